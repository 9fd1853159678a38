#pragma once
// An entity that carries its own type, made in code without an entity file:
// a widget's caret or its page quad. The type is built from the application
// alone and lives exactly as long as the entity; the entity is destroyed
// first, so its last look at its type (the instance count) finds it alive.

#include <utility>

#include "rv3/entities/RV3EntityBaseType.h"

class RV3EntityHost;

namespace rv3detail {

// Holds the type ahead of the entity class, so the type exists when the entity's constructor reads it.
template <class T>
struct RuntimeEntityTypeHolder {
    // The type, built with no configuration node.
    class TBaseAccessor : public T {
    public:
        explicit TBaseAccessor(RV3EntityHost* app) : T(app, nullptr) {}
    };

    explicit RuntimeEntityTypeHolder(RV3EntityHost* app) : runtimeType(app) { runtimeType.AddInstance(); }

    TBaseAccessor runtimeType;
};

}  // namespace rv3detail

template <class E, class T>
class RV3RuntimeEntity : private rv3detail::RuntimeEntityTypeHolder<T>, public E {
public:
    using TBaseAccessor = typename rv3detail::RuntimeEntityTypeHolder<T>::TBaseAccessor;

    explicit RV3RuntimeEntity(RV3EntityHost* app)
        : rv3detail::RuntimeEntityTypeHolder<T>(app), E(&this->runtimeType) {}

    // The embedded type.
    TBaseAccessor& GetRuntimeType() { return this->runtimeType; }
    const TBaseAccessor& GetRuntimeType() const { return this->runtimeType; }
};
