#pragma once
// Shared by the tests of serializers that read command lines: what a
// parameter list still offers.

#include <string>

#include "rv3/types/RV3ParamList.h"

namespace szntest {

// The tokens not yet consumed, each followed by one space.
inline std::wstring AvailableTokens(const RV3ParamList& params) {
    std::wstring left;
    for (const RV3ParamList::Token& token : params.Tokens())
        if (token.available) left += token.text + L' ';
    return left;
}

}  // namespace szntest
