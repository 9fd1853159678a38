#pragma once
// One tag of the configuration markup, parsed from the text between "<" and
// ">" inclusive: a start tag, an end tag ("</name>"), an empty element
// ("<name/>") or a declaration ("<!...>", "<?...?>", which reads as an empty
// element without a name).
//
// Tag grammar (blanks are tab, LF, CR and space):
//   - blanks may precede "<" and the name, and separate attributes;
//   - names are ASCII letters, digits, "_" and ":"; the name is folded to
//     lower case after its key id is taken from it as written;
//   - attribute names are letters, digits, "-", ":" and "_"; "=" is optional
//     and blanks may surround it;
//   - a value is quoted with " or ' (leading blanks inside the quotes are
//     dropped; any other byte, the other quote included, is kept), or
//     unquoted: letters, digits, "#", "-" and ".";
//   - entity references are not decoded.
// A malformed tag keeps what was parsed before the fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rv3/entities/RV3ConfigAttribute.h"
#include "rv3/entities/RV3XMLBlock.h"

class RV3XMLTag : public RV3XMLBlock {
public:
    RV3XMLTag() : RV3XMLBlock(kTag) {}

    // Parses the tag text into this (empty) tag; false when the text is malformed.
    bool Parse(std::string_view text);

    // Converts the value of the first attribute with the key id (a narrow
    // string) into out of the value kind; 0 when there is none.
    int GetAttribute(int32_t keyId, void* out, int32_t kind) const;
    // The value of the first attribute whose name equals ignoring ASCII case, or "".
    std::string GetAttributeText(std::string_view name) const;
    // The value of the first attribute with the key id, or "".
    std::string GetAttributeTextById(int32_t keyId) const;

    int32_t                         keyId = 0;
    std::string                     name;  // lower case
    bool                            isEndTag = false;
    bool                            isEmptyElement = false;
    std::vector<RV3ConfigAttribute> attributes;
};
