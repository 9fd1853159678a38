#pragma once
// What configuration files need of the entity manager: its cache of parsed
// include files and its registry of entity types. The entity manager
// implements this interface; configuration nodes reach it through their
// application.

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypeKey.h"

class RV3ConfigNode;
class RV3EntityBase;

// The kind tag configuration readers pass when they look a type up.
inline constexpr uint32_t kRV3UnknownKindTag = kRV3ClassUNKN;

class RV3EntityManagerServices {
public:
    virtual ~RV3EntityManagerServices() = default;

    // The tree cached under the file name (ASCII-lowercased), or null; the cache keeps it.
    virtual RV3ConfigNode* FindInclude(const std::string& fileName) = 0;
    // Caches the tree under the file name (ASCII-lowercased), deleting a tree cached there before.
    virtual void StoreInclude(const std::string& fileName, std::unique_ptr<RV3ConfigNode> tree) = 0;
    // The key of the type registered as class name + "|" + type name, or null.
    virtual const RV3EntityTypeKey* FindType(const std::string& className, const std::string& typeName,
                                             uint32_t kindTag) = 0;
    // Defines and registers a type from a definition node ("class" and "type"
    // children; anonymous definitions have no "type"); the new type's key, or null.
    virtual const RV3EntityTypeKey* LoadEntityType(RV3ConfigNode* definition, bool anonymous) = 0;
    // A new entity of the type, owned by the caller; null only when both names are empty.
    virtual std::unique_ptr<RV3EntityBase> CreateEntity(const std::string& className, const std::string& typeName,
                                                        uint32_t classId) = 0;
};
