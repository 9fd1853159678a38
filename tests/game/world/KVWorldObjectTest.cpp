/*
 * Checks the base world object in small games made for each test: how it gets its ID, what it
 * answers by default, and how it tracks drawing and age. Objects ask the game for an ID or are
 * given one, and the game's map must then find them under it until they change it or die. RaisedBy
 * turns a refusal into its message, so that results and errors can be compared as text. An object
 * must die before the game whose map it stands in, which is why the game is declared first in each
 * test.
 */
#include "game/world/KVWorldObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../session/KVGameTestSupport.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"

namespace {

using kvtest::GameApp;
using kvtest::RaisedBy;

// A world object standing at a point, counting how often its render cache goes.
class PlacedObject : public KVWorldObject {
public:
    explicit PlacedObject(RV3App* app, RV3Vector position = {}) : KVWorldObject(app), m_position(position) {}
    RV3Vector GetPosition() const override { return m_position; }
    // Only counts, so a test can see when MarkDrawn asks for the cache to go.
    void ReleaseRenderCache() override { ++releases; }

    int releases = 0;

private:
    RV3Vector m_position;
};

// Upper-case digits without a prefix, the form of the expected lists; 16 characters are ample for
// the eight digits of a 32-bit ID.
std::string Hex(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", id);
    return text;
}

// The IDs the objects hold, as "10000 10002".
std::string Ids(const std::vector<std::unique_ptr<PlacedObject>>& objects) {
    std::string text;
    for (const auto& object : objects) text += (text.empty() ? "" : " ") + Hex(object->GetID());
    return text;
}

// Makes n objects, each taking an ID from the space; stops at the first
// refusal and answers its message, or the IDs handed out.
std::string AllocateMany(GameApp& world, std::vector<std::unique_ptr<PlacedObject>>& objects, int n,
                         uint32_t andMask, uint32_t orMask) {
    // The objects stay in the vector, since an ID is free again once its holder dies. An object
    // that is refused is in the vector as well and is destroyed with the rest.
    for (int i = 0; i < n; ++i) {
        objects.push_back(std::make_unique<PlacedObject>(&world.app));
        const std::string raised = RaisedBy([&] { objects.back()->AllocateID(andMask, orMask); });
        if (raised != "<nothing raised>") return raised;
    }
    return Ids(objects);
}

// The AND mask gives the bits that are counted through and the OR mask the bits set in every ID.
// With bit 0 as the highest digit, mask 0x7 counts 0, 2, 4, 6 and only then 1, 3, 5, 7.
TEST(worldobjectIdTest, IdSpacesHandOutTheirIdsInWalkOrderAndRefuseWhatTheyCannotGive) {
    struct Case {
        const char* what;
        int         objects;
        uint32_t    andMask;
        uint32_t    orMask;
        const char* expected;
    };
    // The refusals follow from the size of the space: mask 0x6 has the four values 100 to 106, so
    // the fifth object fails; mask 0 has the OR mask alone, so the second fails; mask 0x3 without
    // an OR mask loses 0 and has three left, so the fourth fails. 0x18000 and 0x10000 share bit
    // 0x10000 and are refused at the first object.
    const Case cases[] = {
        {"objects made in play", 3, 0xFFFF, 0x10000, "10000 10002 10004"},
        {"missiles and turrets", 3, 0xFFFF, 0x80000000, "80000000 80000002 80000004"},
        // Bit 0 is the highest digit of the count: the odd values come last.
        {"a space of eight", 8, 0x7, 0x100, "100 102 104 106 101 103 105 107"},
        {"a space of four filled", 5, 0x6, 0x100, "Ran out of ID space!"},
        {"a space of one", 2, 0, 0x200, "Ran out of ID space!"},
        // Without an OR mask the all-clear value is 0, which means no ID.
        {"zero is never an ID", 4, 0x3, 0, "Ran out of ID space!"},
        {"overlapping masks", 1, 0x18000, 0x10000, "AND mask and OR mask overlap."},
    };
    for (const Case& c : cases) {
        // Twice: a fresh game hands out the same IDs again.
        for (int run = 0; run < 2; ++run) {
            // Declared before the objects so that it outlives them: their destructors still take
            // their entries out of its map.
            GameApp                                    world;
            std::vector<std::unique_ptr<PlacedObject>> objects;
            EXPECT_EQ(c.expected, AllocateMany(world, objects, c.objects, c.andMask, c.orMask)) << c.what;
        }
    }
}

TEST(worldobjectIdTest, TheMapHoldsEachObjectUnderItsIdUntilItMovesOrDies) {
    GameApp world;
    auto    first = std::make_unique<PlacedObject>(&world.app);
    auto    second = std::make_unique<PlacedObject>(&world.app);
    first->AllocateID(0xFFFF, 0x10000);
    second->SetID(70000);
    EXPECT_EQ(first.get(), &world.game->GetObjectById(0x10000));
    EXPECT_EQ(second.get(), &world.game->GetObjectById(70000));

    // A new ID frees the old one.
    first->AllocateID(0xFFFF, 0x10000);
    EXPECT_EQ(0x10002u, first->GetID());
    EXPECT_EQ("Could not find object!", RaisedBy([&] { world.game->GetObjectById(0x10000); }));
    auto third = std::make_unique<PlacedObject>(&world.app);
    third->SetID(0x10000);
    EXPECT_EQ(third.get(), &world.game->GetObjectById(0x10000));

    // The object's own ID changes nothing.
    second->SetID(70000);
    EXPECT_EQ(second.get(), &world.game->GetObjectById(70000));

    // Destruction alone takes the entry out. The first and third objects remain, hence two IDs.
    second.reset();
    EXPECT_EQ("Could not find object!", RaisedBy([&] { world.game->GetObjectById(70000); }));
    EXPECT_EQ(2u, world.game->GetObjectIds().size());
}

TEST(worldobjectIdTest, AConflictingIdLeavesTheHoldersEntryWhenTheRefusedObjectDies) {
    GameApp world;
    auto    holder = std::make_unique<PlacedObject>(&world.app);
    auto    latecomer = std::make_unique<PlacedObject>(&world.app);
    holder->SetID(70000);
    latecomer->SetID(12);
    // The map knows one holder for each ID, and the later object is the one refused.
    EXPECT_EQ("Conflicting IDs: 70000", RaisedBy([&] { latecomer->SetID(70000); }));
    // Its old entry went before the refusal.
    EXPECT_EQ("Could not find object!", RaisedBy([&] { world.game->GetObjectById(12); }));

    // The refused object's destructor must not remove the entry for 70000, which belongs to the
    // holder.
    latecomer.reset();
    EXPECT_EQ(holder.get(), &world.game->GetObjectById(70000));
}

TEST(worldobjectIdTest, AnOverlapRefusalChangesNothing) {
    GameApp world;
    auto    object = std::make_unique<PlacedObject>(&world.app);
    object->SetID(300);
    // The masks are compared before anything is touched, so unlike after a conflict the object
    // keeps both its ID and its map entry.
    EXPECT_EQ("AND mask and OR mask overlap.", RaisedBy([&] { object->AllocateID(0x18000, 0x10000); }));
    EXPECT_EQ(300u, object->GetID());
    EXPECT_EQ(object.get(), &world.game->GetObjectById(300));
}

TEST(worldobjectKindTest, TheBaseIsOnlyAnyWorldObject) {
    GameApp      world;
    PlacedObject object(&world.app);
    EXPECT_EQ(KVWorldObject::kTypeAny, object.GetObjectType());
    // Walks the kind codes from 0 up to the missile's; a derived kind would answer to its own code
    // as well.
    for (int code = 0; code <= KVWorldObject::kTypeMissile; ++code)
        EXPECT_EQ(code == KVWorldObject::kTypeAny, object.IsKindOf(code)) << code;
}

TEST(worldobjectBaseTest, TheBaseAnswersOfTheOperationsAreNeutral) {
    GameApp      world;
    PlacedObject object(&world.app, {10.0f, 20.0f});
    // Infinity stands for having no heading, since every finite number could be a real one.
    EXPECT_TRUE(std::isinf(object.GetHeading()));
    const RV3VRect bounds = object.GetBounds();
    // The bounds are a square reaching 0.1 to each side of the position, so even an object without
    // a size has an area. The 3D position, by contrast, stays at zero and does not follow
    // GetPosition.
    EXPECT_FLOAT_EQ(9.9f, bounds.left);
    EXPECT_FLOAT_EQ(19.9f, bounds.top);
    EXPECT_FLOAT_EQ(10.1f, bounds.right);
    EXPECT_FLOAT_EQ(20.1f, bounds.bottom);
    EXPECT_EQ(&object, object.GetStrikeTarget(0, 0));
    EXPECT_EQ(RV3Vector3D(), object.GetPosition3D(0, 0));
    EXPECT_FALSE(object.IsMoving() || object.IsTargetMoving() || object.IsUnderAttack());
    EXPECT_EQ(0.0f, object.GetConditionValue('h'));
}

TEST(worldobjectBaseTest, AnObjectIsOutsideTheFrustumOnlyWhenItsWholeSquareIsBehindAPlane) {
    GameApp      world;
    PlacedObject object(&world.app, {10.0f, 0.0f});
    // With no planes there is nothing to be behind, so a null list with count 0 is allowed.
    EXPECT_FALSE(object.IsOutsideFrustum(nullptr, 0));
    // The square's half-diagonal is 0.1 * sqrt(2), about 0.1414.
    const RV3Vector3D facing[] = {{1.0f, 0.0f, -10.0f}, {-1.0f, 0.0f, 10.1f}};
    // The third number is the plane's offset: the centre lies at 10 - 10 = 0 from the first plane
    // and at -10 + 10.1 = 0.1 from the second, so part of the square is in view of both.
    EXPECT_FALSE(object.IsOutsideFrustum(facing, 2));
    const RV3Vector3D behind[] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -10.15f}};
    // The first plane has the object well in front, the second at 10 - 10.15 = -0.15, just beyond
    // the half-diagonal. One such plane is enough.
    EXPECT_TRUE(object.IsOutsideFrustum(behind, 2));
}

TEST(worldobjectBaseTest, MarkingDrawnDropsTheRenderCacheOnlyWhenTheObjectComesIntoViewOrChangesLevel) {
    GameApp      world;
    PlacedObject object(&world.app);
    EXPECT_FALSE(object.IsDrawn(KVWorldObject::kAnyDetail));
    // The object was not drawn before, so coming into view costs one release.
    object.MarkDrawn(1);
    EXPECT_EQ(1, object.releases);
    object.SetDrawState(1);  // the next frame begins
    object.MarkDrawn(1);
    EXPECT_EQ(1, object.releases);
    EXPECT_TRUE(object.IsDrawn(1));
    EXPECT_TRUE(object.IsDrawn(KVWorldObject::kAnyDetail));
    EXPECT_FALSE(object.IsDrawn(2));
    // The level changes from 1 to 2 while the object is in view, so the cache goes a second time.
    object.MarkDrawn(2);
    EXPECT_EQ(2, object.releases);
    object.ClearDrawState();
    EXPECT_FALSE(object.IsDrawn(KVWorldObject::kAnyDetail));
}

TEST(worldobjectTimeTest, AgesRunFromTheLastStampOnTheRealAndCalendarClocks) {
    GameApp world;
    world.game->StepWorld(KVFrameStep::ClockOnly(1000.0f));
    // Made after a second has passed, so the stamp is 1.0 and an age measured from zero would show
    // up as wrong.
    PlacedObject object(&world.app);  // stamped by its construction
    EXPECT_EQ(1.0, object.GetClockStamp());

    // One day of the default length: GetAge answers in real seconds, GetFrameAge in calendar days.
    world.game->StepWorld(KVFrameStep::ClockOnly(KVSession::kDefaultMsecInDay));
    EXPECT_FLOAT_EQ(KVSession::kDefaultMsecInDay / 1000.0f, object.GetAge());
    EXPECT_FLOAT_EQ(1.0f, object.GetFrameAge());

    // Paused: the real clock runs on, the calendar stands.
    world.game->SetPaused(true);
    world.game->StepWorld(KVFrameStep::ClockOnly(500.0f));
    EXPECT_FLOAT_EQ(KVSession::kDefaultMsecInDay / 1000.0f + 0.5f, object.GetAge());
    EXPECT_FLOAT_EQ(1.0f, object.GetFrameAge());

    object.SetFlags(0x10);
    object.MarkDrawn(1);
    // Reset clears the flags and the draw state and stamps both clocks anew, so both ages start
    // from 0 even while the game is paused.
    object.Reset();
    EXPECT_EQ(0u, object.GetFlags());
    EXPECT_FALSE(object.IsDrawn(KVWorldObject::kAnyDetail));
    EXPECT_EQ(0.0f, object.GetAge());
    EXPECT_EQ(0.0f, object.GetFrameAge());
}

// Without an app there is no map and no clock: IDs are kept in the object only, allocation starts
// at the first value of the space, and the age is 0.
TEST(worldobjectIdTest, AnObjectWithoutAGameKeepsItsIdAlone) {
    PlacedObject object(nullptr);
    object.SetID(5);
    EXPECT_EQ(5u, object.GetID());
    object.AllocateID(0xFFFF, 0x10000);
    EXPECT_EQ(0x10000u, object.GetID());
    EXPECT_EQ(0.0f, object.GetAge());
}

}  // namespace
