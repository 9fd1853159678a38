#pragma once
// What a command aims at: a commandable object, a point on the ground, or a
// point given as an offset from an object. Held by value; asked for a ground
// position each time, so a target on an object follows it, and a target
// whose object was destroyed reads as invalid instead of pointing at freed
// memory.

#include <cstdint>

#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVTarget {
public:
    using ObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;

    // Kinds: bit 1 the object, bit 2 the point.
    static constexpr int32_t kKindNone = 0;
    static constexpr int32_t kKindObject = 1;
    static constexpr int32_t kKindPoint = 2;
    static constexpr int32_t kKindObjectOffset = 3;

    // Aims at nothing.
    KVTarget() = default;
    // Aims at the object's target point.
    explicit KVTarget(const ObjectRef& object);
    // Aims at a ground point.
    explicit KVTarget(const RV3Vector& point);
    // Aims at the object's target point moved by the offset.
    KVTarget(const ObjectRef& object, const RV3Vector& offset);

    // A new reference to the target's object; empty when there is none or it is gone.
    ObjectRef GetObject() const { return m_object; }
    // The ground position now; raises when the target is invalid.
    RV3Vector GetPosition() const;
    // True when the target aims at a live object of that kind.
    bool IsObjectOfKind(int code) const;
    int32_t GetKind() const { return m_kind; }
    // The ground point, or the offset from the object.
    const RV3Vector& GetPoint() const { return m_point; }
    // Drops the object and aims at the ground point.
    void SetPoint(const RV3Vector& point);

private:
    ObjectRef m_object;
    RV3Vector m_point;
    int32_t   m_kind = kKindNone;
};
