#pragma once
// The base of every entity type: one object per definition (class name and
// type name), shared by all entities made from it. It holds the type key,
// counts its living entities, remembers whether its device resources are
// cached, and keeps the named expressions of the definition's "var"
// children, which its entities answer under the scope "Vars".
//
// Types are made by their class's prototype (RV3EntityTypePrototype), named
// and stored by the entity manager, and deleted only by it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rv3/entities/RV3EntityTypeKey.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3EntityBase;
class RV3ExpressionNode;

// A type whose entities an entity of another type makes as its parts, and
// the class id the part must answer (a type that does not is never made).
struct RV3ContainedType {
    const RV3EntityTypeKey* key;
    uint32_t                classId;
};

class RV3EntityBaseType {
public:
    // Keeps the application; with a definition, reads its "var" children
    // (the first of each non-empty id counts). Raises RV3Exception when a
    // "var" holds no expression.
    RV3EntityBaseType(RV3EntityHost* app, RV3ConfigNode* definition);
    RV3EntityBaseType(const RV3EntityBaseType&) = delete;
    RV3EntityBaseType& operator=(const RV3EntityBaseType&) = delete;

    // A new entity of this type; callers raise the instance count first.
    virtual std::unique_ptr<RV3EntityBase> CreateInstance() = 0;
    // Clears the resources-cached flag and deletes the variables.
    virtual ~RV3EntityBaseType();
    // Reads the definition again (types whose data may change on disk); the base answers 1.
    virtual int Load(RV3ConfigNode* definition);

    // Typed properties of the type; the base knows no id and answers 0.
    virtual int SetIntProperty(int32_t id, int32_t value);
    virtual int SetBoolProperty(int32_t id, bool value);
    virtual int SetStringProperty(int32_t id, const std::string& value);
    virtual int SetFloatProperty(int32_t id, float value);
    virtual int GetIntProperty(int32_t id, int32_t& out);
    virtual int GetBoolProperty(int32_t id, bool& out);
    virtual int GetStringProperty(int32_t id, std::string& out);
    virtual int GetFloatProperty(int32_t id, float& out);
    virtual int SetVector2Property(int32_t id, float x, float y);

    // Makes the type's device resources ready (force: flush first where a
    // type has any); the base sets the flag and answers 1.
    virtual int CacheResources(bool force);
    // Drops the device resources; the base clears the flag and answers 1.
    virtual int FlushResources();
    // True when the type belongs to the class with that id or derives from it; the base answers only 'UNKN'.
    virtual bool IsA(uint32_t classId) const;
    // Appends the types of the parts this type's entities make by name (a
    // scene's elements, a page's bars); the base makes none. The entity
    // manager refuses a type that would contain itself through them.
    virtual void ListContainedTypes(std::vector<RV3ContainedType>& parts) const;

    RV3EntityHost* GetApp() const { return m_app; }
    // The class and type names; empty until the entity manager stores the type.
    const RV3EntityTypeKey& GetKey() const { return m_key; }
    const std::string& GetClassName() const { return m_key.className; }
    const std::string& GetTypeName() const { return m_key.typeName; }
    void SetKey(std::string className, std::string typeName);

    int32_t GetInstanceCount() const { return m_instanceCount; }
    void SetInstanceCount(int32_t count) { m_instanceCount = count; }
    void AddInstance() { ++m_instanceCount; }
    void RemoveInstance() { --m_instanceCount; }

    bool AreResourcesCached() const { return m_resourcesCached; }
    // The expression of the variable, or null.
    const RV3ExpressionNode* FindVariable(const std::string& id) const;

protected:
    RV3EntityHost*          m_app;  // not owned
    RV3EntityTypeKey m_key;
    int32_t          m_instanceCount = 0;
    bool             m_resourcesCached = false;
    std::map<std::string, std::unique_ptr<RV3ExpressionNode>> m_variables;
};
