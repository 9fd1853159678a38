#include "rv3/core/RV3Utils.h"

#include "rv3/core/RV3LexicalCast.h"

std::wstring UIntToWString(uint32_t value) {
    return LexicalCast<std::wstring>(value);
}

std::string& ToLowerInPlace(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
