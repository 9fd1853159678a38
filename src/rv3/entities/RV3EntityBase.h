#pragma once
// The base of every entity: meshes, skeletons, particle systems, terrain
// patches, interface windows and the game's world objects. An entity is an
// instance made from an entity type (RV3EntityBaseType), which it keeps but
// does not own; the type counts its living entities, so a type must outlive
// them all. The entity also answers expression variables: "Self" hands the
// rest of the path to the entity again, "Vars" reads a named expression of
// its type.
//
// Property ids are plain numbers chosen by each class; the accessors of the
// base know none and answer 0.

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/types/RV3ExpressionVarResolver.h"

class RV3EntityBaseType;
class RV3ExpressionVar;

class RV3EntityBase : public RV3ExpressionVarResolver {
public:
    // Stores the type first; the count was raised by whoever asked the type for this entity.
    explicit RV3EntityBase(RV3EntityBaseType* type);
    // Lowers the type's instance count.
    ~RV3EntityBase() override;
    RV3EntityBase(const RV3EntityBase&) = delete;
    RV3EntityBase& operator=(const RV3EntityBase&) = delete;

    // Answers "Self" and "Vars" paths; other scopes are left to derived classes (false).
    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override;

    // The type this entity was made from.
    virtual RV3EntityBaseType* GetType() const;
    // A new entity of the same type, none of this one's state copied; raises the type's count.
    virtual std::unique_ptr<RV3EntityBase> Clone();

    virtual int SetIntProperty(int32_t id, int32_t value);
    virtual int SetBoolProperty(int32_t id, bool value);
    virtual int SetStringProperty(int32_t id, const std::string& value);
    virtual int SetFloatProperty(int32_t id, float value);
    virtual int GetIntProperty(int32_t id, int32_t& out);
    virtual int GetBoolProperty(int32_t id, bool& out);
    virtual int GetStringProperty(int32_t id, std::string& out);
    virtual int GetFloatProperty(int32_t id, float& out);

    // Advances the entity by one frame; the base does nothing.
    virtual void Think(float frameMs);
    // Draws the entity; the base draws nothing and answers 1.
    virtual int Draw();

    // Compiles the text (one variable path) with the application's expression
    // manager and resolves it as ResolveVariable does. False when the text is
    // no variable or nobody answers it.
    bool ResolveExpression(const std::string& text, void* value, int32_t kind, bool write);

protected:
    RV3EntityBaseType* m_type;  // not owned
};
