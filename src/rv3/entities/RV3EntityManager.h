#pragma once
// The registry of everything entity-related; the application owns exactly
// one. It keeps the entity classes by name (each with its prototype), the
// entity types by "class|type" key text, and a cache of parsed include files;
// it makes types from definitions (entity files ".xnt" and ".ent", inline
// definitions, code) and entities from types.
//
// Entity files hold top-level "entity" (or, for the older line form,
// "legacy") elements, one type each, with the children "class", "type",
// "_requires" (class, type and the file that defines it), "var" (a named
// expression) and whatever the class's type constructor reads. A second
// definition of a key is refused with a debugger line and the first stays;
// a definition of an unregistered class is skipped silently. Types without a
// name are named "Anon" and a counter that only grows.
//
// Loader progress goes to the debugger output only; failures are raised as
// RV3Exception. Entities belong to whoever asked for them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/entities/RV3EntityTypeKey.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3EntityBase;
class RV3EntityBaseType;
class RV3EntityTypePrototype;
class RV3FileReference;
class RV3XMLTree;

class RV3EntityManager : public RV3EntityManagerServices {
public:
    // Flags of FlushTypeResources and CacheTypeResources.
    static constexpr int kSkipScenes = 1;    // leave scene and dialog types alone
    static constexpr int kSkipUncached = 2;  // leave types whose resources were never cached alone

    RV3EntityManager();
    // Deletes the cached include files, then does what Clear does.
    ~RV3EntityManager() override;
    RV3EntityManager(const RV3EntityManager&) = delete;
    RV3EntityManager& operator=(const RV3EntityManager&) = delete;

    // Binds the manager to the application (its file manager is reached through it); 1.
    int Init(RV3EntityHost* app);
    RV3EntityHost* GetApp() const { return m_app; }

    // 1 when registered, 0 when the name is taken (the first prototype stays).
    int RegisterClass(const RV3EntityTypePrototype* prototype, const std::string& className);
    bool IsClassRegistered(const std::string& className) const;
    // Forgets the classes, then flushes and deletes every type in key order; 1.
    int Clear();

    // The type of the key, or null; also null when it does not answer IsA(classId).
    RV3EntityBaseType* FindEntityType(const std::string& className, const std::string& typeName,
                                      uint32_t classId) const;
    // The first type in key order whose type name equals the name, or null.
    RV3EntityBaseType* FindTypeByTypeName(const std::string& typeName) const;
    // Makes and stores the type a definition node describes; anonymous types
    // are named "Anon<counter>". The new type's key, or null (unregistered
    // class, duplicate). Raises "Error creating entity." around an
    // RV3Exception of the type's constructor, and for a type whose entities
    // would contain one of their own type (directly or through the parts of
    // other types), naming the types of the cycle.
    const RV3EntityTypeKey* LoadEntityType(RV3ConfigNode* definition, bool anonymous) override;
    // Makes and stores a type without a definition; an empty type name takes
    // the counter's name. The new type's key, or null.
    const RV3EntityTypeKey* DefineEntityType(const std::string& className, const std::string& typeName);
    // A new type of the class under the counter's name, as the manager stores it; null when it makes none.
    RV3EntityBaseType* DefineAnonymousType(const std::string& className);
    // Defines a type from an XML element (written as configuration text and
    // read back); anonymous when it has no "type" child. The new key, or null.
    const RV3EntityTypeKey* DefineTypeFromXML(const RV3XMLTree& element);
    // Calls FlushResources on every type the flags let through; 1.
    int FlushTypeResources(int flags);
    // Calls CacheResources(force) on every type the flags let through; 1.
    int CacheTypeResources(bool force, int flags);
    // Every type in key order, for listings.
    const std::map<std::string, std::unique_ptr<RV3EntityBaseType>>& Types() const { return m_types; }
    // The counter that names the next anonymous type.
    int32_t GetAnonymousCounter() const { return m_anonymousCounter; }

    // A new entity of the type; null when both names are empty. Raises
    // RV3Exception when the type is missing or does not answer the class id.
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string& className, const std::string& typeName,
                                                uint32_t classId) override;
    // CreateEntity with the names of the key.
    std::unique_ptr<RV3EntityBase> CreateEntityFromRef(const RV3EntityTypeKey& key, uint32_t classId);
    // A new entity of the type, or null for no type.
    static std::unique_ptr<RV3EntityBase> CreateEntityFromType(RV3EntityBaseType* type);
    // A new entity of the first type of that name answering the class id, or null.
    std::unique_ptr<RV3EntityBase> CreateEntityByTypeName(const std::string& typeName, uint32_t classId);

    // Loads every definition of the file. Progress and files that do not
    // open or parse go to the debugger output; errors are raised as
    // RV3Exception naming the file.
    void LoadEntityFile(const RV3FileReference& file);
    // Reads the definitions of existing types again from every entity file
    // (types whose class overrides Load change); false without managers.
    bool LoadEntityFiles();
    // Loads every "*.xnt", then every "*.ent" file of every mounted system,
    // quietly; false without managers.
    bool LoadAllEntityTypes();
    // LoadEntityFiles for one file, with progress lines; false without managers.
    bool ReloadEntityFile(const RV3FileReference& file);

    // The parsed include file cached under the path (ASCII-lowercased), or null.
    RV3ConfigNode* FindCachedConfig(const std::string& path) const;
    // Caches the parsed file under the path (ASCII-lowercased), deleting one cached there before.
    void CacheConfig(const std::string& path, std::unique_ptr<RV3ConfigNode> node);
    // Forgets every cached include file, once the definitions that include them are read.
    void ClearIncludeCache();

    // Configuration readers reach the manager through these.
    RV3ConfigNode* FindInclude(const std::string& fileName) override;
    void StoreInclude(const std::string& fileName, std::unique_ptr<RV3ConfigNode> tree) override;
    const RV3EntityTypeKey* FindType(const std::string& className, const std::string& typeName,
                                     uint32_t kindTag) override;

private:
    // Stores a new type under its key with a zero count; answers its key.
    const RV3EntityTypeKey* StoreType(std::unique_ptr<RV3EntityBaseType> type, const std::string& className,
                                      const std::string& typeName);
    // The keys by which a new type would contain itself through the parts
    // of stored types, from it back to it ("class|type > ... > class|type");
    // empty when it would not.
    std::string ContainmentCycle(const RV3EntityBaseType& type, const std::string& className,
                                 const std::string& typeName) const;
    // True when the flags leave the type alone.
    static bool IsFilteredOut(const RV3EntityBaseType& type, int flags);
    // Every "*.xnt", then every "*.ent" file of every mounted system.
    template <class Container>
    void ListEntityFiles(Container& files) const;
    // Loads the definitions of a parsed file (requirements first).
    void LoadDefinitions(RV3ConfigNode& root);
    // Hands each definition of a parsed file to the Load of its existing type.
    void ReloadDefinitions(RV3ConfigNode& root);
    // True with an application that has a file manager.
    bool HasFileManager() const;
    // Parses every entity file that opens and hands each parsed file to apply;
    // false without a file manager.
    bool ForEachEntityFile(void (RV3EntityManager::*apply)(RV3ConfigNode& root));

    RV3EntityHost*                                                m_app = nullptr;  // not owned
    std::map<std::string, const RV3EntityTypePrototype*>   m_classes;        // prototypes not owned
    std::map<std::string, std::unique_ptr<RV3EntityBaseType>> m_types;
    std::map<std::string, std::unique_ptr<RV3ConfigNode>>  m_configCache;
    int32_t                                                m_anonymousCounter = 0;
};
