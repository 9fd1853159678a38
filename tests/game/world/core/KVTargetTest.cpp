/*
 * Checks what a KVTarget gives as its position when built from nothing, a point, an object, or an
 * object with an offset. The fixture's list holds the objects and a target only refers to them, so
 * clearing the list shows what a target does once its object is gone.
 */
#include "game/world/KVTarget.h"

#include <gtest/gtest.h>

#include <string>

#include "WorldTestKinds.h"
#include "rv3/core/RV3PtrList.h"

namespace {

using kvtest::RaisedBy;

// A commandable object whose target point is where it stands.
class StandingObject : public kvworldtest::PlainObject {
public:
    // KVWorldObject is a virtual base, so this most derived class has to initialise it itself.
    StandingObject() : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr) {}
    // Reads the position at each call, so a later move shows in targets already made.
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = position; }
    RV3Vector position;
};

class targetTest : public testing::Test {
protected:
    KVTarget::ObjectRef Place(float x, float z) {
        auto* object = new StandingObject();
        object->position = RV3Vector(x, z);
        return KVTarget::ObjectRef(m_objects.PushBack(object));
    }

    RV3PtrList<KVCmdObject> m_objects;
};

TEST_F(targetTest, ATargetOnADestroyedObjectIsInvalid) {
    const KVTarget target(Place(10.0f, 20.0f));
    EXPECT_EQ(RV3Vector(10.0f, 20.0f), target.GetPosition());
    EXPECT_TRUE(target.IsObjectOfKind(KVWorldObject::kTypeAny));
    m_objects.Clear();
    // The kind test answers false for a lost object, but asking for the position raises an error
    // instead of giving the last known point.
    EXPECT_FALSE(target.GetObject().IsValid());
    EXPECT_FALSE(target.IsObjectOfKind(KVWorldObject::kTypeAny));
    EXPECT_EQ("Error getting target pos. Target is invalid.", RaisedBy([&] { target.GetPosition(); }));
}

TEST_F(targetTest, APointTargetGivesItsPointWhateverObjectsExist) {
    Place(1.0f, 1.0f);
    const KVTarget target(RV3Vector(-3.5f, 7.25f));
    EXPECT_EQ(RV3Vector(-3.5f, 7.25f), target.GetPosition());
    EXPECT_FALSE(target.IsObjectOfKind(KVWorldObject::kTypeAny));
    m_objects.Clear();
    EXPECT_EQ(RV3Vector(-3.5f, 7.25f), target.GetPosition());
}

TEST_F(targetTest, AnOffsetTargetFollowsItsObject) {
    const KVTarget::ObjectRef object = Place(10.0f, 20.0f);
    const KVTarget            target(object, RV3Vector(1.0f, -2.0f));
    EXPECT_EQ(RV3Vector(11.0f, 18.0f), target.GetPosition());
    // The cast relies on Place having made the object. The offset is added on each query: (10 + 1,
    // 20 - 2) before the move, the bare offset after it.
    static_cast<StandingObject*>(object.Get())->position = RV3Vector(0.0f, 0.0f);
    EXPECT_EQ(RV3Vector(1.0f, -2.0f), target.GetPosition());
}

TEST_F(targetTest, ADefaultTargetIsInvalid) {
    const KVTarget target;
    EXPECT_EQ(KVTarget::kKindNone, target.GetKind());
    EXPECT_EQ("Error getting target pos. Target is invalid.", RaisedBy([&] { target.GetPosition(); }));
}

}  // namespace
