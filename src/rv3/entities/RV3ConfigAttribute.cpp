#include "rv3/entities/RV3ConfigAttribute.h"

namespace {

constexpr const char* kKeyNames[] = {"unknown", "type", "encoding", "numvals", "name", "id"};
constexpr int32_t kKeyCount = static_cast<int32_t>(sizeof kKeyNames / sizeof kKeyNames[0]);

}  // namespace

int32_t AttributeKeyId(std::string_view name) {
    for (int32_t id = 1; id < kKeyCount; ++id)
        if (name == kKeyNames[id]) return id;
    return kRV3KeyUnknown;
}

const char* AttributeKeyName(int32_t keyId) {
    return keyId > 0 && keyId < kKeyCount ? kKeyNames[keyId] : kKeyNames[0];
}
