/*
 * Holds a target as an object, a fixed point or an object with an offset; m_kind decides which
 * members count, and GetPosition resolves them anew on each call.
 */
#include "game/world/KVTarget.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

KVTarget::KVTarget(const ObjectRef& object) : m_object(object), m_kind(kKindObject) {}

KVTarget::KVTarget(const RV3Vector& point) : m_point(point), m_kind(kKindPoint) {}

KVTarget::KVTarget(const ObjectRef& object, const RV3Vector& offset)
    : m_object(object), m_point(offset), m_kind(kKindObjectOffset) {}

RV3Vector KVTarget::GetPosition() const {
    const bool live = m_object.IsValid();
    // Throws on a mismatch either way: an object kind whose object is gone, or a point kind that
    // still holds a live one.
    if (live != ((m_kind & kKindObject) != 0) || m_kind == kKindNone)
        RV3_THROW(RV3Exception, std::wstring(L"Error getting target pos. Target is invalid."), "KVTarget");
    RV3Vector position;
    switch (m_kind) {
    case kKindObject:
        m_object->GetTargetPoint(position, 0);
        return position;
    case kKindPoint:
        return m_point;
    case kKindObjectOffset:
        m_object->GetTargetPoint(position, 0);
        // An object point of (10, 5) with offset (2, -1) gives (12, 4).
        return RV3Vector(position.x + m_point.x, position.y + m_point.y);
    default:
        RV3_THROW(RV3Exception, std::wstring(L"Error getting target pos. No target properties are invalid."),
                  "KVTarget");
    }
}

bool KVTarget::IsObjectOfKind(int code) const {
    return (m_kind & kKindObject) != 0 && m_object.IsValid() && m_object->IsKindOf(code);
}

void KVTarget::SetPoint(const RV3Vector& point) {
    // The reference must go, or GetPosition would throw while that object lives.
    m_object = ObjectRef();
    m_point = point;
    m_kind = kKindPoint;
}
