#pragma once
// One attribute of a configuration element as read from markup, and the
// key ids of the attribute and element names the readers look for. A key id
// is the index of a name in a small table (1 "type", 2 "encoding",
// 3 "numvals", 4 "name", 5 "id"); 0 stands for every other name. Names are
// matched byte for byte, so "Name" has key id 0.

#include <cstdint>
#include <string>
#include <string_view>

enum RV3ConfigKeyId : int32_t {
    kRV3KeyUnknown  = 0,
    kRV3KeyType     = 1,
    kRV3KeyEncoding = 2,
    kRV3KeyNumVals  = 3,
    kRV3KeyName     = 4,
    kRV3KeyId       = 5,
};

struct RV3ConfigAttribute {
    int32_t     keyId = kRV3KeyUnknown;
    std::string name;   // as written
    std::string value;
};

// The key id of a name (exact, case-sensitive), 0 when it is none of the table's.
int32_t AttributeKeyId(std::string_view name);
// The table's name of a key id ("unknown" for 0 and for ids outside the table).
const char* AttributeKeyName(int32_t keyId);
