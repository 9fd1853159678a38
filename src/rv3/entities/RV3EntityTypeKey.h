#pragma once
// The pair that names an entity type: its class name and its type name. An
// entity type holds one; the entity manager answers a pointer to it for a
// type it finds or defines.

#include <string>

struct RV3EntityTypeKey {
    std::string className;
    std::string typeName;
};
