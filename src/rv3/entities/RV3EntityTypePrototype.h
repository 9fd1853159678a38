#pragma once
// The factory of one entity class: the entity manager keeps one per
// registered class name and asks it for a new type when a definition of
// that class is loaded or defined in code. Prototypes hold no state; each
// exists once, made on first use and kept until the program ends, so the
// registry holds plain pointers and never deletes them.

#include <memory>

class RV3EntityHost;
class RV3ConfigNode;
class RV3EntityBaseType;

class RV3EntityTypePrototype {
public:
    virtual ~RV3EntityTypePrototype() = default;

    // A new type of the class built from the definition (null: a type defined
    // in code). Whatever the type's constructor raises passes to the caller.
    virtual std::unique_ptr<RV3EntityBaseType> CreateType(RV3EntityHost* app, RV3ConfigNode* definition) const = 0;
};

// The prototype of the class whose types are TypeClass; its one object is
// Instance().
template <class TypeClass>
class RV3EntityTypePrototypeOf : public RV3EntityTypePrototype {
public:
    std::unique_ptr<RV3EntityBaseType> CreateType(RV3EntityHost* app, RV3ConfigNode* definition) const override {
        return std::make_unique<TypeClass>(app, definition);
    }

    // The prototype object, made the first time it is asked for.
    static const RV3EntityTypePrototypeOf& Instance() {
        static const RV3EntityTypePrototypeOf prototype;
        return prototype;
    }
};
