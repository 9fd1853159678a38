/*
 * Words and raises the errors that the map templates in the header report when an entry's key
 * attribute clashes, is absent or repeats.
 */
#include "rv3/types/RV3SznMap.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

// Raised before the element joins its parent, so the entry at fault leaves nothing in the tree.
void RV3SznThrowMapKeyAttributeTaken(const std::wstring& keyAttribute) {
    RV3_THROW(RV3Exception,
              L"Attempted to set attribute for key named '" + keyAttribute +
                  L"' but the type being serialized already used an attribute with the same name!",
              "RV3Serialize");
}

void RV3SznThrowMapKeyMissing(const std::wstring& name, const std::wstring& keyAttribute) {
    RV3_THROW(RV3Exception, L"Key named '" + name + L"' was expected to have an attribute named '" + keyAttribute + L"'.",
              "RV3Serialize");
}

// Raised before insertion, so the first entry with that key stays in the map.
void RV3SznThrowMapKeyDuplicate(const std::wstring& name, const std::wstring& keyAttribute,
                                const std::wstring& keyText) {
    RV3_THROW(RV3Exception,
              L"Key named '" + name + L"' with attribute " + keyAttribute + L"='" + keyText + L"' is a duplicate!",
              "RV3Serialize");
}
