#include "rv3/xml/FIDecodingVocabulary.h"

#include "rv3/xml/RV3XMLCData.h"

FIDecodingVocabulary::FIDecodingVocabulary()
    : localNames(1), elementNames(1, 0), attributeNames(1, 0) {
    attributeValues.push_back(std::make_unique<RV3XMLCData>());
    characterChunks.push_back(std::make_unique<RV3XMLCData>());
}
