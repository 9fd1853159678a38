#include "rv3/xml/FIEncodingVocabulary.h"

FIEncodingVocabulary::FIEncodingVocabulary() { localNames.emplace(std::wstring(), 0); }
