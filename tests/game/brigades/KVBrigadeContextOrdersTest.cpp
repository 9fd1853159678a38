// The context wheel's offers for the player's selection: on open ground, on a brigade, and on a
// city or building of every kind, each case a small scene and the eight (name, code) pairs it gives.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "WheelWorld.h"
#include "game/hud/KVContextWheel.h"
#include "rv3/2d/RV3StaticPoly.h"

namespace kvwheeltest {
namespace {

// Recomputes the brigade's order codes, then returns the table by value. Callers that need the
// codes as the wheel would find them must refresh first, and a case can then overwrite entries in
// its own copy without writing to the table held by the brigade.
Codes Refreshed(RecordBrigade& brigade) {
    brigade.UpdateContextOrderCodes();
    return brigade.GetContextOrderCodes();
}

// A value-initialised slot, compared against wherever no offer is expected. The wheel tables
// further down write the same thing as an empty pair of braces.
const Slot kEmpty{};

// The offers on open ground sit in slot 0 alone, the default staying 0.
TEST(contextorders, GroundOrdersFollowTheRegionTheBoundaryAndTheSelection) {
    // One question to the wheel: which kind of brigade is selected, which point is under the
    // mouse, what is changed beforehand, and the single slot expected back. The other seven slots
    // are checked in the loop, so a row doesn't list them.
    struct Case {
        const char*                       name;
        bool                              ships;
        RV3Vector                         point;
        // Receives the world and the already refreshed codes, so a row can change the
        // surroundings, the selection's abilities, or both. It runs after the refresh, which is
        // why its writes to the codes are still there when the wheel is asked.
        std::function<void(WheelWorld&, Codes&)> set;
        Slot                              expected;
    };
    // A do-nothing setup. The loop calls the setup of a row without testing it, and calling an
    // empty std::function would throw std::bad_function_call.
    const auto none = [](WheelWorld&, Codes&) {};
    // The points differ in x alone. Sea and lake are the same coordinates under two names: a foot
    // selection there gets code 1, while ships get 0 on a summer day.
    const RV3Vector land(0.5f, 2.5f), sea(1.5f, 2.5f), shore(2.5f, 2.5f), lake(1.5f, 2.5f);
    // Fences off x from 0 to 2 and y from 0 to 11. The shore at x 2.5 falls outside it, so the
    // same foot order that gives 0 on the shore without a boundary gives 2 with one.
    const auto boundary = [](WheelWorld& w, Codes&) {
        auto poly = std::make_unique<RV3StaticPoly>();
        // The corners are added in order round the rectangle, since a polygon is defined by the
        // sequence of its points and another order could make its edges cross.
        for (RV3Vector p : {RV3Vector(0, 0), RV3Vector(2, 0), RV3Vector(2, 11), RV3Vector(0, 11)}) poly->AddPoint(p);
        // Ownership of the polygon moves to the game here, so the local pointer is null
        // afterwards.
        w.game.SetBoundary(std::move(poly));
    };
    // The rows vary one condition at a time. The "merged" rows select a plain foot brigade and
    // imitate the mix by writing 63 into the water entry. They also show an order of precedence:
    // ships over land give 1, but with 63 in that entry the same land point gives 63, so the merge
    // code comes ahead of the terrain refusal.
    const Case cases[] = {
        {"foot on empty land", false, land, none, {"move", 0}},
        {"foot over a lake", false, lake, none, {"move", 1}},
        {"foot on a shore", false, shore, none, {"move", 0}},
        {"no region at all", false, RV3Vector(40.0f, 40.0f), none, {"move", 1}},
        {"a region without land or water", false, RV3Vector(3.5f, 2.5f), none, {"move", 1}},
        {"a blocked shore", false, RV3Vector(4.5f, 2.5f), none, {"move", 1}},
        {"a closed shore", false, RV3Vector(6.5f, 2.5f), none, {"move", 1}},
        {"foot outside the boundary", false, shore, boundary, {"move", 2}},
        {"outside the boundary while debugging", false, shore,
         [&](WheelWorld& w, Codes& c) {
             // Reuses the same fence, so the shore is still outside it and the sole difference
             // from the previous row is the debug setting on the next line. With it the code goes
             // from 2 back to 0.
             boundary(w, c);
             w.session.SetDebug(1);
         },
         {"move", 0}},
        {"foot that cannot walk", false, land, [](WheelWorld&, Codes& c) { c[Codes::landMove] = 36; }, {"move", 36}},
        {"ships at sea in summer", true, sea, [](WheelWorld& w, Codes&) { w.GoToDayOfYear(180.0f); }, {"move", 0}},
        {"ships at sea in winter", true, sea, [](WheelWorld& w, Codes&) { w.GoToDayOfYear(40.0f); },
         {"moveroughwater", 0}},
        {"ships on rough water in summer", true, RV3Vector(8.5f, 2.5f), [](WheelWorld& w, Codes&) { w.GoToDayOfYear(180.0f); },
         {"moveroughwater", 0}},
        {"ships on a shore", true, shore, none, {"movebeach", 0}},
        {"ships over land", true, land, [](WheelWorld& w, Codes&) { w.GoToDayOfYear(180.0f); }, {"move", 1}},
        {"ships and foot merged, at sea", false, sea,
         [](WheelWorld& w, Codes& c) {
             // The day is pinned because the offer's name depends on it: at this same sea point
             // ships get "move" on day 180 and "moveroughwater" on day 40.
             w.GoToDayOfYear(180.0f);
             // Any water entry that differs from the plain foot brigade's sends the question down
             // the ship rules. Here 63 is carried through as the code of the offer, and on the
             // shore row it also brings the name "movebeach".
             c[Codes::waterMove] = 63;
         },
         {"move", 63}},
        {"ships and foot merged, on a shore", false, shore, [](WheelWorld&, Codes& c) { c[Codes::waterMove] = 63; },
         {"movebeach", 63}},
        {"ships and foot merged, on land", false, land,
         [](WheelWorld& w, Codes& c) {
             // Pinned to summer here too, although the point is land, so that the season can't be
             // what decides the name in this row.
             w.GoToDayOfYear(180.0f);
             c[Codes::waterMove] = 63;
         },
         {"move", 63}},
    };
    // A new world is built per row, so a boundary, debug setting or date from one row can't reach
    // the next.
    for (const Case& c : cases) {
        // Puts the row's name into the message of a failed check, which would otherwise give the
        // same source line for every row.
        SCOPED_TRACE(c.name);
        WheelWorld world;
        // The brigade starts on ground that suits it: ships at (1.5, 2.5), which is water, and
        // foot at (0.5, 2.5), which is land. The point asked about is separate from this position.
        RecordBrigade& brigade = world.Make(c.ships ? world.Ships() : world.Type(Subclass::None, 1.0f), 0,
                                            c.ships ? RV3Vector(1.5f, 2.5f) : RV3Vector(0.5f, 2.5f));
        world.Select({&brigade});
        // The refresh has to come before the row's setup. The other way round, the fresh table
        // would replace the entries the row had just overwritten.
        Codes codes = Refreshed(brigade);
        c.set(world, codes);
        const WheelAnswer answer = AskWheel(world, codes, c.point);
        EXPECT_EQ(answer.slots[0], c.expected);
        for (size_t i = 1; i < 8; ++i) EXPECT_EQ(answer.slots[i], kEmpty) << "slot " << i;
        EXPECT_EQ(answer.defaultSlot, 0);
    }
}

// A brigade locked in combat carries the lock on its ground orders unless the terrain refuses first,
// and on an enemy only while that enemy is not one it attacked.
TEST(contextorders, TheCombatLockBindsUnlessTheTargetIsOneItFights) {
    WheelWorld world;
    RecordType& foot = world.Type(Subclass::None, 1.0f);
    RecordBrigade& mine = world.Make(foot);
    RecordBrigade& enemy = world.Make(foot, 1);
    RecordBrigade& other = world.Make(foot, 1);
    world.Select({&mine});
    // The lock is in place before the table is taken. That one const table then serves all four
    // questions, so differences between the answers come from the point, the highlighted enemy and
    // the recorded target.
    mine.AddBuff(KVEntityBuff::kLockedInCombat, 1.0f, -1.0f);
    const Codes codes = Refreshed(mine);
    EXPECT_EQ(AskWheel(world, codes).slots[0], (Slot{"move", 30}));
    // Two refusals apply here, 30 for the lock and 1 for the water, and 1 is the one shown.
    // Terrain is therefore decided before the lock on ground orders.
    EXPECT_EQ(AskWheel(world, codes, RV3Vector(1.5f, 2.5f)).slots[0], (Slot{"move", 1})) << "the lake refuses first";
    // Recorded after the codes were taken. The attack code is 0 on this enemy and 30 on the other
    // one with the same table, so the wheel consults the brigade's targets when asked and doesn't
    // rely on the table alone.
    mine.RecordTarget(&enemy, 0.0f);
    world.Highlight(enemy.Ref());
    EXPECT_EQ(AskWheel(world, codes).slots[0], (Slot{"attack", 0})) << "the enemy it fights";
    // Same type and same side as the first enemy. Having no target record is what separates the
    // two, and it brings the lock's 30 back.
    world.Highlight(other.Ref());
    EXPECT_EQ(AskWheel(world, codes).slots[0], (Slot{"attack", 30}));
}

TEST(contextorders, CargoPilesAndTradeRoutesLetTheGroundOrdersThroughAndPropsGiveNothing) {
    WheelWorld world;
    RecordBrigade& mine = world.Make(world.Type(Subclass::None, 1.0f));
    world.Select({&mine});
    const Codes codes = Refreshed(mine);
    // A world object whose kind is chosen at run time, so four kinds can be tried without building
    // the real objects.
    struct Kind : kvworldtest::TestObject {
        // KVWorldObject is initialised here although it isn't a direct base of Kind. It is a
        // virtual base, and the most derived class has to construct it, so leaving this
        // initialiser out would change or break how the application pointer reaches it.
        Kind(RV3App* app, int code) : KVWorldObject(app), kvworldtest::TestObject(app), code(code) {}
        // Answers yes to its own code and passes other questions straight to KVCmdObject,
        // bypassing whatever the classes in between would say. That keeps the object from also
        // claiming a kind the test didn't choose.
        bool IsKindOf(int c) const override { return c == code || KVCmdObject::IsKindOf(c); }
        int code;
    };
    // The point used below is the lake, which makes the two outcomes easy to tell apart. A kind
    // that lets the ground rules through gives "move" with the terrain's code 1, while a kind that
    // blocks them leaves slot 0 empty. A point on land would not show that the terrain had been
    // consulted.
    for (const auto& [code, expected] : {std::pair{KVWorldObject::kTypeCargoPile, Slot{"move", 1}},
                                         std::pair{KVWorldObject::kTypeTradeRoute, Slot{"move", 1}},
                                         std::pair{KVWorldObject::kTypeTerrainProp, kEmpty},
                                         std::pair{KVWorldObject::kTypeRaidNode, kEmpty}}) {
        SCOPED_TRACE(code);
        // The list lives for one pass of the loop and holds the object while the highlight refers
        // to it through the reference taken from the list node.
        RV3PtrList<KVCmdObject> list;
        auto ref = KVCmdObject::Ref(list.PushBack(new Kind(&world.session, code)));
        world.Highlight(ref);
        const WheelAnswer answer = AskWheel(world, codes, RV3Vector(1.5f, 2.5f));
        EXPECT_EQ(answer.slots[0], expected) << "the lake under the mouse";
        for (size_t i = 1; i < 8; ++i) EXPECT_EQ(answer.slots[i], kEmpty);
        // The highlight is dropped before the list is emptied, so the world isn't left with a
        // highlight on an object that has gone from its list.
        world.ClearHighlight();
        list.Clear();
    }
}

// Slots 0 attack/execute, 2 join, 3 cancel, 4 capture, 5 supplies, 7 ranged; 1 and 6 stay empty.
TEST(contextorders, OrdersOnABrigadeByTheTargetsSideAndKind) {
    // Describes a whole wheel, unlike the ground cases: the target brigade, changes to the world
    // or the codes, the eight slots in index order and the default slot. The target is built
    // before the codes are refreshed, and the changes run after.
    struct Case {
        const char*                                         name;
        std::function<RecordBrigade&(WheelWorld&)>          target;
        std::function<void(WheelWorld&, Codes&)>            set;
        Wheel                                               expected;
        int32_t                                             defaultSlot;
    };
    const auto none = [](WheelWorld&, Codes&) {};
    // The explicit reference return type matters. A lambda without it would deduce a plain
    // RecordBrigade and return a copy, which can't bind to the reference result the std::function
    // promises, and the highlight has to refer to the brigade that lives in the world.
    const auto enemyFoot = [](WheelWorld& w) -> RecordBrigade& { return w.Make(w.Type(Subclass::None, 1.0f), 1); };
    // Read the rows against the first one. Enemy targets keep 8 in slots 2 and 5, and own ones
    // show 9 for capture and ranged attack. The default slot isn't simply the first offer with
    // code 0: enemy sheep and migrants default to capture, slot 4, though its code is 7. For
    // archers, a ranged code of 0 moves the default to 7, while 63 shows in the slot but leaves
    // the default at 0.
    const Case cases[] = {
        {"enemy infantry", enemyFoot, none,
         {{{"attack", 0}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 7}, {"pickupcargo", 8}, {}, {"attackrange", 7}}}, 0},
        {"enemy infantry, archers selected", enemyFoot, [](WheelWorld&, Codes& c) { c[Codes::rangedAttack] = 0; },
         {{{"attack", 0}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 7}, {"pickupcargo", 8}, {}, {"attackrange", 0}}}, 7},
        {"enemy infantry, merged selection without archers", enemyFoot, [](WheelWorld&, Codes& c) { c[Codes::rangedAttack] = 63; },
         {{{"attack", 0}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 7}, {"pickupcargo", 8}, {}, {"attackrange", 63}}}, 0},
        {"a capturable enemy", [](WheelWorld& w) -> RecordBrigade& {
             // Capturability is set on the type before the brigade is made from it. It turns the
             // capture code from 7 into 0 and leaves the other slots and the default as they are
             // for ordinary enemy infantry.
             RecordType& type = w.Type(Subclass::None, 1.0f);
             type.SetCapturable(true);
             return w.Make(type, 1);
         }, none,
         {{{"attack", 0}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 0}, {"pickupcargo", 8}, {}, {"attackrange", 7}}}, 0},
        {"enemy infantry under truce", enemyFoot, [](WheelWorld& w, Codes&) { w.game.GetFactionRelation(0, 1).status = Status::Truce; },
         {{{"attack", 51}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 51}, {"pickupcargo", 8}, {}, {"attackrange", 51}}}, 0},
        {"a routing enemy", [](WheelWorld& w) -> RecordBrigade& {
             // The row also writes 17 into the attackBeaten entry, and that number comes out in
             // slot 0. Against a routing target the attack code is thus taken from that entry and
             // not from the one used for a standing enemy.
             RecordBrigade& b = w.Make(w.Type(Subclass::None, 1.0f), 1);
             b.SetCaptive(Captive::Routing);
             return b;
         }, [](WheelWorld&, Codes& c) { c[Codes::attackBeaten] = 17; },
         {{{"attack", 17}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 7}, {"pickupcargo", 8}, {}, {"attackrange", 7}}}, 0},
        {"surrendered enemies", [](WheelWorld& w) -> RecordBrigade& {
             // Surrendering changes three things compared with standing infantry: slot 0 is named
             // "execute", capture goes from 7 to 0, and the default moves to slot 4.
             RecordBrigade& b = w.Make(w.Type(Subclass::None, 1.0f), 1);
             b.SetCaptive(Captive::Surrendered);
             return b;
         }, none,
         {{{"execute", 0}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 0}, {"pickupcargo", 8}, {}, {"attackrange", 7}}}, 4},
        {"enemy sheep", [](WheelWorld& w) -> RecordBrigade& { return w.Make(w.Type(Subclass::Sheep, 0.0f), 1); }, none,
         {{{"execute", 0}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 7}, {"pickupcargo", 8}, {}, {"attackrange", 7}}}, 4},
        {"enemy migrants", [](WheelWorld& w) -> RecordBrigade& { return w.Make(w.Type(Subclass::Migrant, 0.0f), 1); }, none,
         {{{"attack", 7}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 7}, {"pickupcargo", 8}, {}, {"attackrange", 7}}}, 4},
        {"an own brigade", [](WheelWorld& w) -> RecordBrigade& { return w.Make(w.Type(Subclass::None, 1.0f)); },
         [](WheelWorld&, Codes& c) { c[Codes::attachLeader] = 0; },
         {{{"attack", 9}, {}, {"attachleader", 0}, {"cancel", 0}, {"capture", 9}, {"pickupcargo", 7}, {}, {"attackrange", 9}}}, 2},
        {"an own brigade, foot selected", [](WheelWorld& w) -> RecordBrigade& { return w.Make(w.Type(Subclass::None, 1.0f)); }, none,
         {{{"attack", 9}, {}, {"attachleader", 7}, {"cancel", 0}, {"capture", 9}, {"pickupcargo", 7}, {}, {"attackrange", 9}}}, 3},
        {"an own general", [](WheelWorld& w) -> RecordBrigade& { return w.Make(w.Type(Subclass::General, 1.0f)); }, none,
         {{{"attack", 9}, {}, {"attachleader", 0}, {"cancel", 0}, {"capture", 9}, {"pickupcargo", 7}, {}, {"attackrange", 9}}}, 2},
        {"an own transport on a shore", [](WheelWorld& w) -> RecordBrigade& { return w.Make(w.Ships(), 0, RV3Vector(2.5f, 2.5f)); }, none,
         {{{"attack", 9}, {}, {"boardship", 0}, {"cancel", 0}, {"capture", 9}, {"pickupcargo", 7}, {}, {"attackrange", 9}}}, 2},
        {"an own transport at sea", [](WheelWorld& w) -> RecordBrigade& { return w.Make(w.Ships(), 0, RV3Vector(1.5f, 2.5f)); }, none,
         {{{"attack", 9}, {}, {"boardship", 1}, {"cancel", 0}, {"capture", 9}, {"pickupcargo", 7}, {}, {"attackrange", 9}}}, 2},
        {"an own transport, ships selected", [](WheelWorld& w) -> RecordBrigade& { return w.Make(w.Ships(), 0, RV3Vector(2.5f, 2.5f)); },
         [](WheelWorld&, Codes& c) { c[Codes::boardShip] = 7; },
         {{{"attack", 9}, {}, {"boardship", 7}, {"cancel", 0}, {"capture", 9}, {"pickupcargo", 7}, {}, {"attackrange", 9}}}, 3},
        {"own slaves, 39", [](WheelWorld& w) -> RecordBrigade& {
             // With 39 men the merge offer keeps the code 0 written by the row. The next row
             // differs in one man, 40, and gets 49, so the limit lies exactly between these two
             // sizes.
             RecordBrigade& b = w.Make(w.Type(Subclass::None, 1.0f), 0, RV3Vector(0.5f, 2.5f), 39);
             b.SetCaptive(Captive::Slave);
             return b;
         }, [](WheelWorld&, Codes& c) { c[Codes::slaveMerge] = 0; },
         {{{"execute", 0}, {}, {"slavemerge", 0}, {"cancel", 0}, {"capture", 9}, {"pickupcargo", 7}, {}, {"attackrange", 9}}}, 2},
        {"own slaves, 40", [](WheelWorld& w) -> RecordBrigade& {
             // The first size that is refused. The default stays on slot 2 even though its offer
             // now carries 49.
             RecordBrigade& b = w.Make(w.Type(Subclass::None, 1.0f), 0, RV3Vector(0.5f, 2.5f), 40);
             b.SetCaptive(Captive::Slave);
             return b;
         }, [](WheelWorld&, Codes& c) { c[Codes::slaveMerge] = 0; },
         {{{"execute", 0}, {}, {"slavemerge", 49}, {"cancel", 0}, {"capture", 9}, {"pickupcargo", 7}, {}, {"attackrange", 9}}}, 2},
        {"own slaves, merged selection", [](WheelWorld& w) -> RecordBrigade& {
             // Twenty men is well under the limit, so the size can't be the reason for the
             // refusal. The row merges the table with itself, and the slave merge entry still
             // becomes 63: merging marks that entry even when both sides agree.
             RecordBrigade& b = w.Make(w.Type(Subclass::None, 1.0f), 0, RV3Vector(0.5f, 2.5f), 20);
             b.SetCaptive(Captive::Slave);
             return b;
         }, [](WheelWorld&, Codes& c) { c = MergeContextOrderCodes(c, c); },
         {{{"execute", 0}, {}, {"slavemerge", 63}, {"cancel", 0}, {"capture", 9}, {"pickupcargo", 7}, {}, {"attackrange", 9}}}, 2},
        {"an enemy outside the boundary", enemyFoot, [](WheelWorld& w, Codes&) {
             // A small square from (5, 5) to (6, 6) that leaves the target outside. Attack,
             // capture and ranged attack all become 2, replacing the 0 and the two 7s of the plain
             // enemy row, while the 8s in slots 2 and 5 stay. The boundary thus outranks the
             // missing ability but not the wrong side.
             auto poly = std::make_unique<RV3StaticPoly>();
             for (RV3Vector p : {RV3Vector(5, 5), RV3Vector(6, 5), RV3Vector(6, 6), RV3Vector(5, 6)}) poly->AddPoint(p);
             w.game.SetBoundary(std::move(poly));
         },
         {{{"attack", 2}, {}, {"attachleader", 8}, {"cancel", 0}, {"capture", 2}, {"pickupcargo", 8}, {}, {"attackrange", 2}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WheelWorld world;
        // The selection is a single plain foot brigade in every row. Archers, slaves to merge and
        // the like are imitated by writing to its codes, so a row's outcome depends on one visible
        // change.
        RecordBrigade& selected = world.Make(world.Type(Subclass::None, 1.0f));
        world.Select({&selected});
        RecordBrigade& target = c.target(world);
        // Highlighting makes the wheel answer for this brigade and not for the ground under the
        // mouse.
        world.Highlight(target.Ref());
        Codes codes = Refreshed(selected);
        c.set(world, codes);
        const WheelAnswer answer = AskWheel(world, codes);
        EXPECT_EQ(answer.slots, c.expected);
        EXPECT_EQ(answer.defaultSlot, c.defaultSlot);
    }
}

TEST(contextorders, ABrigadeOfTheSelectionUnderTheMouseOffersNothing) {
    WheelWorld world;
    RecordType& foot = world.Type(Subclass::None, 1.0f);
    RecordBrigade& a = world.Make(foot);
    RecordBrigade& b = world.Make(foot);
    // Both brigades are selected and the mouse is on one of them. Even the cancel offer, which is
    // present for every other brigade target in these tests, is missing, so the comparison is with
    // a completely empty wheel.
    world.Select({&a, &b});
    world.Highlight(b.Ref());
    const WheelAnswer answer = AskWheel(world, MergeContextOrderCodes(Refreshed(a), Refreshed(b)));
    EXPECT_EQ(answer.slots, Wheel{});
    EXPECT_EQ(answer.defaultSlot, 0);
}

// The scene's sequence for a selection: refresh each table, merge them, ask the wheel.
TEST(contextorders, AMergedSelectionOfShipsAndFootTakesTheShipBranchWithTheMergeCode) {
    WheelWorld world;
    // Summer, so that the sea point is named "move" and not "moveroughwater".
    world.GoToDayOfYear(180.0f);
    RecordBrigade& ship = world.Make(world.Ships(), 0, RV3Vector(1.5f, 2.5f));
    RecordBrigade& foot = world.Make(world.Type(Subclass::None, 1.0f));
    world.Select({&ship, &foot});
    // Here the 63 comes from merging two real tables, one of ships and one of foot. It confirms
    // the value that the ground cases write into the water entry by hand.
    const Codes merged = MergeContextOrderCodes(Refreshed(ship), Refreshed(foot));
    EXPECT_EQ(AskWheel(world, merged, RV3Vector(1.5f, 2.5f)).slots[0], (Slot{"move", 63}));
    EXPECT_EQ(AskWheel(world, merged, RV3Vector(2.5f, 2.5f)).slots[0], (Slot{"movebeach", 63}));

    // What the scene hands the wheel: the offers, the default slot, the object and the point.
    struct RecordingWheel : KVContextWheel {
        // Stores what it is handed in place of showing it, so the checks below can read back the
        // name in slot 0, the default slot, and whether an object came along.
        void SetCommands(const KVContextWheelSlots& entries, int32_t slot, const KVCmdObject::Ref& object,
                         const RV3Vector& at) override {
            first = entries[0].name;
            defaultSlot = slot;
            hasObject = object.IsValid();
            point = at;
        }
        std::string first;
        // Starts at a value the check can't accept, as does the flag below it. The expected
        // results are 0 and false, so the checks pass only if SetCommands was really called.
        int32_t     defaultSlot = -1;
        bool        hasObject = true;
        RV3Vector   point;
    } wheel;
    KVContextWheelSlots slots;
    // Deliberately not 0. GetContextCommands takes this by reference, and the check for 0 at the
    // end shows that it overwrites whatever the caller left there.
    int32_t defaultSlot = 5;
    const RV3Vector mouse(2.5f, 2.5f);
    KVBrigade::GetContextCommands(&world.session, world.game, merged, slots, defaultSlot, mouse);
    // Nothing has been highlighted in this world, so the reference passed on is an invalid one,
    // and that is how the wheel is told that the order is for open ground.
    wheel.SetCommands(slots, defaultSlot, world.game.GetSelection().TrackFirstHighlighted(0), mouse);
    EXPECT_EQ(wheel.first, "movebeach");
    EXPECT_EQ(wheel.defaultSlot, 0) << "every call starts from slot 0";
    EXPECT_FALSE(wheel.hasObject);
}

// Slots: 0 capture/attackrange/siege/settle/entercity, 1 dropcargocity, 2 constructcitydefenses,
// 3 cancel, 5 pickupcargo/movesupplyrange, 6 dismantlecitydefenses, 7 changehome.
TEST(contextorders, OrdersOnACityBySideWallsSiegeAndSelection) {
    // Like the brigade cases, but the setup also gets the city. The default slot is initialised to
    // 0, so a row names it only when it matters; in this table that is mostly when building or
    // demolition is under way.
    struct Case {
        const char*                                          name;
        int32_t                                              faction;
        std::function<void(WheelWorld&, WheelCity&, Codes&)> set;
        Wheel                                                expected;
        int32_t                                              defaultSlot = 0;
    };
    const auto none = [](WheelWorld&, WheelCity&, Codes&) {};
    // Full walls. On an enemy city this alone changes slot 0 from "capture" to "siege" and the
    // supply range code from 0 to 64.
    const auto walled = [](WheelWorld&, WheelCity& x, Codes&) { x.SetWalls(1.0f); };
    // Enemy cities show 8 for the four offers about cargo, walls and home. Slot 5 has three
    // outcomes: "pickupcargo" when that entry is 0, otherwise "movesupplyrange", and empty when
    // the supply range entry is 7 as well, as the last row shows.
    const Case cases[] = {
        {"an enemy city without walls", 1, none,
         {{{"capture", 0}, {"dropcargocity", 8}, {"constructcitydefenses", 8}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 8}, {"changehome", 8}}}},
        {"an enemy city with walls, infantry", 1, walled,
         {{{"siege", 0}, {"dropcargocity", 8}, {"constructcitydefenses", 8}, {"cancel", 0}, {}, {"movesupplyrange", 64},
           {"dismantlecitydefenses", 8}, {"changehome", 8}}}},
        {"an enemy city with walls, catapults", 1,
         [](WheelWorld&, WheelCity& x, Codes& c) {
             // Walls are needed for this row to mean anything: slot 0 is "siege" for infantry
             // before the same walls. With the bombard entry at 0 it becomes "attackrange"
             // instead.
             x.SetWalls(1.0f);
             c[Codes::bombardSettlement] = 0;
         },
         {{{"attackrange", 0}, {"dropcargocity", 8}, {"constructcitydefenses", 8}, {"cancel", 0}, {}, {"movesupplyrange", 64},
           {"dismantlecitydefenses", 8}, {"changehome", 8}}}},
        {"an enemy city besieged by a third side", 1,
         [](WheelWorld&, WheelCity& x, Codes&) {
             // Walled, because a city without walls is offered for capture and not for siege. The
             // besieger is side 2, neither the player's 0 nor the owner's 1, and the siege offer
             // then carries 33.
             x.SetWalls(1.0f);
             x.siege.besiegers = 2;
         },
         {{{"siege", 33}, {"dropcargocity", 8}, {"constructcitydefenses", 8}, {"cancel", 0}, {}, {"movesupplyrange", 64},
           {"dismantlecitydefenses", 8}, {"changehome", 8}}}},
        {"an enemy city under truce with a full siege line", 1,
         [](WheelWorld& w, WheelCity& x, Codes&) {
             // Two refusals are set up at once, a siege line that takes no more and a truce. The
             // truce's 51 is shown; the next row has the same line without the truce and gives 44.
             x.SetWalls(1.0f);
             x.siege.leader = &w.Make(w.Type(Subclass::None, 0.0f), 1);
             x.siege.rowTakes = false;
             w.game.GetFactionRelation(0, 1).status = Status::Truce;
         },
         {{{"siege", 51}, {"dropcargocity", 8}, {"constructcitydefenses", 8}, {"cancel", 0}, {}, {"movesupplyrange", 64},
           {"dismantlecitydefenses", 8}, {"changehome", 8}}}},
        {"an enemy city with a full siege line", 1,
         [](WheelWorld& w, WheelCity& x, Codes&) {
             x.SetWalls(1.0f);
             x.siege.leader = &w.Make(w.Type(Subclass::None, 0.0f), 1);
             x.siege.rowTakes = false;
         },
         {{{"siege", 44}, {"dropcargocity", 8}, {"constructcitydefenses", 8}, {"cancel", 0}, {}, {"movesupplyrange", 64},
           {"dismantlecitydefenses", 8}, {"changehome", 8}}}},
        {"an own city with walls, its siege line full", 0,
         [](WheelWorld& w, WheelCity& x, Codes&) {
             // Walls at 0.5 leave work for both wall orders. At 1.0 building would be refused with
             // 25 and at 0 dismantling with 26, so here the 44 on both can only come from the full
             // siege line. Entering the city remains at 0.
             x.SetWalls(0.5f);
             x.siege.leader = &w.Make(w.Type(Subclass::None, 0.0f), 1);
             x.siege.rowTakes = false;
         },
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 44}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 44}, {"changehome", 0}}}},
        {"an own city, walls whole", 0, walled,
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 25}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 0}, {"changehome", 0}}}},
        {"an own city, no walls", 0, none,
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 0}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 26}, {"changehome", 0}}}},
        {"an own city held by an ally", 0,
         [](WheelWorld& w, WheelCity& x, Codes&) {
             // The city's own faction becomes 1 and its captor 0, with the two allied. The offers
             // stay those of the player's side, and building remains allowed, but dismantling gets
             // 28.
             x.SetWalls(0.5f);
             w.game.GetFactionRelation(0, 1).status = Status::Alliance;
             x.SetOwnFaction(1);
             x.SetCaptorFaction(0);
         },
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 0}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 28}, {"changehome", 0}}}},
        {"an own city in the tutorial", 0,
         [](WheelWorld& w, WheelCity& x, Codes&) {
             // Half walls again, so the 45 on both wall orders comes from the Prelude phase and
             // not from walls that are whole or absent.
             x.SetWalls(0.5f);
             w.game.SetGamePhase(KVGame::GamePhase::Prelude);
         },
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 45}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 45}, {"changehome", 0}}}},
        {"an own city besieged by another", 0,
         [](WheelWorld& w, WheelCity& x, Codes&) {
             // Building is started as well, yet the default stays 0. The next row runs the same
             // command without besiegers and gets default 2, so a running command moves the
             // default only while its offer isn't refused by the siege.
             x.SetWalls(0.5f);
             x.siege.besiegers = 1;
             w.Run(x, KVEntityCommandType::kConstruct);
         },
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 33}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 33}, {"changehome", 0}}}, 0},
        {"an own city building walls", 0,
         [](WheelWorld& w, WheelCity& x, Codes&) {
             // With no siege, the running construction moves the default to its own slot, 2. The
             // codes themselves don't change.
             x.SetWalls(0.5f);
             w.Run(x, KVEntityCommandType::kConstruct);
         },
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 0}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 0}, {"changehome", 0}}}, 2},
        {"an own city pulling walls down", 0,
         [](WheelWorld& w, WheelCity& x, Codes&) {
             // The mirror of the previous row: running demolition makes slot 6 the default.
             x.SetWalls(0.5f);
             w.Run(x, KVEntityCommandType::kDestruct);
         },
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 0}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 0}, {"changehome", 0}}}, 6},
        {"an own city, ships only at the coast", 0,
         [](WheelWorld&, WheelCity&, Codes& c) {
             // Imitates ships by allowing water movement and refusing land with 7. Entering is
             // still 0 because the city is on the coast, while the supply range offer takes the
             // land code 7.
             c[Codes::waterMove] = 0;
             c[Codes::landMove] = 7;
         },
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 0}, {"cancel", 0}, {}, {"movesupplyrange", 7},
           {"dismantlecitydefenses", 26}, {"changehome", 0}}}},
        {"an own inland city, ships only", 0,
         [](WheelWorld&, WheelCity& x, Codes& c) {
             // The same codes as the previous row with the coast removed, which turns the enter
             // code from 0 into 7.
             x.SetCoastal(false);
             c[Codes::waterMove] = 0;
             c[Codes::landMove] = 7;
         },
         {{{"entercity", 7}, {"dropcargocity", 23}, {"constructcitydefenses", 0}, {"cancel", 0}, {}, {"movesupplyrange", 7},
           {"dismantlecitydefenses", 26}, {"changehome", 0}}}},
        {"migrants at an own city with full places", 0,
         [](WheelWorld&, WheelCity& x, Codes& c) {
             // Five natives fill this city, so settling is refused with 50. The row after it uses
             // four and gets 0. Writing 0 to the settle entry is also what renames slot 0 from
             // "entercity" to "settle".
             x.SetNatives(5.0f);
             c[Codes::settleMigrants] = 0;
         },
         {{{"settle", 50}, {"dropcargocity", 23}, {"constructcitydefenses", 0}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 26}, {"changehome", 0}}}},
        {"migrants at an own city with a free place", 0,
         [](WheelWorld&, WheelCity& x, Codes& c) {
             x.SetNatives(4.0f);
             c[Codes::settleMigrants] = 0;
         },
         {{{"settle", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 0}, {"cancel", 0}, {}, {"movesupplyrange", 0},
           {"dismantlecitydefenses", 26}, {"changehome", 0}}}},
        {"a caravan at an enemy walled city", 1,
         [](WheelWorld&, WheelCity& x, Codes& c) {
             // The cargo entry at 0 puts "pickupcargo" in slot 5, where it takes the wrong side's
             // 8. Without that entry the same walled city shows "movesupplyrange" with 64.
             x.SetWalls(1.0f);
             c[Codes::pickupCargo] = 0;
         },
         {{{"siege", 0}, {"dropcargocity", 8}, {"constructcitydefenses", 8}, {"cancel", 0}, {}, {"pickupcargo", 8},
           {"dismantlecitydefenses", 8}, {"changehome", 8}}}},
        {"supply range at an enemy walled city", 1,
         [](WheelWorld&, WheelCity& x, Codes&) { x.SetWalls(1.0f); },
         {{{"siege", 0}, {"dropcargocity", 8}, {"constructcitydefenses", 8}, {"cancel", 0}, {}, {"movesupplyrange", 64},
           {"dismantlecitydefenses", 8}, {"changehome", 8}}}},
        {"no cargo and no supply range", 0, [](WheelWorld&, WheelCity&, Codes& c) { c[Codes::supplyRange] = 7; },
         {{{"entercity", 0}, {"dropcargocity", 23}, {"constructcitydefenses", 0}, {"cancel", 0}, {}, {},
           {"dismantlecitydefenses", 26}, {"changehome", 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WheelWorld world;
        RecordBrigade& selected = world.Make(world.Type(Subclass::None, 1.0f));
        world.Select({&selected});
        // The city exists before the codes are refreshed, and the row's changes to it are complete
        // before it is highlighted and the wheel asked.
        WheelCity& city = world.City(c.faction);
        Codes codes = Refreshed(selected);
        c.set(world, city, codes);
        world.Highlight(city);
        const WheelAnswer answer = AskWheel(world, codes);
        EXPECT_EQ(answer.slots, c.expected);
        EXPECT_EQ(answer.defaultSlot, c.defaultSlot);
    }
}

TEST(contextorders, ChangingHomeAsksForOneSideOneRebelFlagAndACoastForShips) {
    WheelWorld world;
    RecordType& foot = world.Type(Subclass::None, 1.0f);
    RecordBrigade& a = world.Make(foot);
    RecordBrigade& b = world.Make(foot);
    WheelCity& target = world.City(0);
    WheelCity& calm = world.City(0);
    WheelCity& restless = world.City(0);
    // Only one of the two home cities gets the flag, so the homes of the two brigades disagree on
    // it. The existing flags are kept by combining them with the new bit.
    calm.SetFlags(calm.GetFlags() | KVBrigade::kFlagCityDontRebel);
    a.SetHome(calm.GetListRef());
    b.SetHome(restless.GetListRef());
    world.Select({&a, &b});
    world.Highlight(target);
    // Merged once and never refreshed again. The answers below still change as homes, sides and
    // flags are altered, so the change-home rule must read the selected brigades and the cities at
    // the moment of asking.
    const Codes merged = MergeContextOrderCodes(Refreshed(a), Refreshed(b));
    EXPECT_EQ(AskWheel(world, merged).slots[7], (Slot{"changehome", 59})) << "homes disagree";
    // The target now matches one of the homes and the code stays 59. What counts is that the
    // selected brigades' homes agree with each other.
    target.SetFlags(target.GetFlags() | KVBrigade::kFlagCityDontRebel);
    EXPECT_EQ(AskWheel(world, merged).slots[7], (Slot{"changehome", 59})) << "whatever the target's flag";
    // Both brigades now have the same home, which removes the disagreement and gives 0.
    b.SetHome(calm.GetListRef());
    EXPECT_EQ(AskWheel(world, merged).slots[7], (Slot{"changehome", 0}));
    // The homes still agree, so the 61 comes from the brigades belonging to different sides. The
    // side is put back below before the next condition is tried.
    b.SetOwnFaction(1);
    EXPECT_EQ(AskWheel(world, merged).slots[7], (Slot{"changehome", 61})) << "mixed sides";
    b.SetOwnFaction(0);
    RecordBrigade& ship = world.Make(world.Ships(), 0, RV3Vector(1.5f, 2.5f));
    // The selection now has a ship, but the codes passed are still those merged from the two foot
    // brigades. The refusal 7 therefore comes from the selected ship together with the inland
    // target, not from the table.
    world.Select({&a, &ship});
    target.SetCoastal(false);
    EXPECT_EQ(AskWheel(world, merged).slots[7], (Slot{"changehome", 7})) << "ships need a coast";
}

// Shared by the fort, villa, mine, shrine and outpost tests. Besides the side, a site has a kind
// and a stage of completion, and the stage decides much of which orders are open.
struct SiteCase {
    const char*                                          name;
    int                                                  kind;
    int32_t                                              faction;
    float                                                stage;
    std::function<void(WheelWorld&, WheelSite&, Codes&)> set;
    Wheel                                                expected;
    int32_t                                              defaultSlot;
};

// Runs the rows against a selection of one kind. The kind is a parameter because some offers
// depend on who is selected, such as entering a mine, where workers and plain foot get different
// codes.
void RunSiteCases(std::initializer_list<SiteCase> cases, Subclass selection = Subclass::None) {
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.name);
        WheelWorld world;
        RecordBrigade& selected = world.Make(world.Type(selection, selection == Subclass::Worker ? 0.0f : 1.0f));
        world.Select({&selected});
        WheelSite& site = world.Site(c.kind, c.faction, c.stage);
        Codes codes = Refreshed(selected);
        // The setup may change the site, the world and the codes, and must do so before the wheel
        // is asked. It comes after the refresh, so that entries it overwrites are kept.
        c.set(world, site, codes);
        world.Highlight(site);
        const WheelAnswer answer = AskWheel(world, codes);
        EXPECT_EQ(answer.slots, c.expected);
        EXPECT_EQ(answer.defaultSlot, c.defaultSlot);
    }
}

// At namespace scope because the tests that use the site table share it.
const auto kNone = [](WheelWorld&, WheelSite&, Codes&) {};

TEST(contextorders, OrdersOnAFortByStageSideAndSiege) {
    constexpr int kFort = KVWorldObject::kTypeFort;
    // Stage drives these rows. An enemy fort at 0 can be captured and even built on, and at 1.0 it
    // is besieged. An own fort at 0.5 refuses entry with 35 and defaults to building; at 1.0 entry
    // is 0 and building gets 25. Compare the enemy rows for slot 5: 64 appears where the fort was
    // given hit points, and 0 where it wasn't. A third side's siege gives 64 here, where a city
    // gives 33.
    RunSiteCases({
        {"a ruined enemy fort", kFort, 1, 0.0f, kNone,
         {{{"capture", 0}, {"dropcargo", 8}, {"construct", 0}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"destruct", 8}, {}}}, 2},
        {"a standing enemy fort", kFort, 1, 1.0f, [](WheelWorld&, WheelSite& x, Codes&) { x.SetHitPoints(5.0f); },
         {{{"siege", 0}, {"dropcargo", 8}, {"construct", 8}, {"cancel", 0}, {}, {"movesupplyrange", 64}, {"destruct", 8}, {}}}, 0},
        {"an enemy fort besieged by a third side", kFort, 1, 1.0f, [](WheelWorld&, WheelSite& x, Codes&) { x.siege.besiegers = 2; },
         {{{"siege", 64}, {"dropcargo", 8}, {"construct", 8}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"destruct", 8}, {}}}, 0},
        {"an enemy fort, catapults", kFort, 1, 1.0f, [](WheelWorld&, WheelSite&, Codes& c) { c[Codes::bombardSettlement] = 0; },
         {{{"attackrange", 0}, {"dropcargo", 8}, {"construct", 8}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"destruct", 8}, {}}}, 0},
        {"an own fort half built", kFort, 0, 0.5f, kNone,
         {{{"enter", 35}, {"dropcargo", 23}, {"construct", 0}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"destruct", 0}, {}}}, 2},
        {"an own fort complete", kFort, 0, 1.0f, kNone,
         {{{"enter", 0}, {"dropcargo", 23}, {"construct", 25}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"destruct", 0}, {}}}, 0},
        {"an own fort being pulled down", kFort, 0, 1.0f,
         [](WheelWorld& w, WheelSite& x, Codes&) { w.Run(x, KVEntityCommandType::kDestruct); },
         {{{"enter", 0}, {"dropcargo", 23}, {"construct", 25}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"destruct", 0}, {}}}, 6},
        {"an own fort with a full siege line", kFort, 0, 0.5f,
         [](WheelWorld& w, WheelSite& x, Codes&) {
             // A leader and a row that takes nobody together make the siege line full. Building
             // and demolition both become 44, but entry keeps the 35 of a half-built fort and the
             // default stays on building.
             x.siege.leader = &w.Make(w.Type(Subclass::None, 0.0f), 1);
             x.siege.rowTakes = false;
         },
         {{{"enter", 35}, {"dropcargo", 23}, {"construct", 44}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"destruct", 44}, {}}}, 2},
    });
}

TEST(contextorders, OrdersOnAVillaAMineAShrineAndAnOutpost) {
    constexpr int kVilla = KVWorldObject::kTypeVilla, kMine = KVWorldObject::kTypeMine;
    constexpr int kShrine = KVWorldObject::kTypeShrine, kOutpost = KVWorldObject::kTypeOutpost;
    // An own mine leaves slot 0 empty, where the own villa, shrine and outpost still show
    // "capture" with 9. Mines have stages beyond 1.0: an enemy one can be worked on at 1.0 but
    // gives 8 at 1.5, and an own one at 2 is complete, with 25. Its default is slot 7 even though
    // plain foot gets 64 there, and running work moves it to 2.
    RunSiteCases({
        {"an enemy villa", kVilla, 1, 1.0f, kNone,
         {{{"capture", 0}, {}, {"construct", 8}, {"cancel", 0}, {}, {}, {}, {}}}, 0},
        {"an own villa half built in the tutorial", kVilla, 0, 0.5f,
         [](WheelWorld& w, WheelSite&, Codes&) { w.game.SetGamePhase(KVGame::GamePhase::Prelude); },
         {{{"capture", 9}, {}, {"construct", 45}, {"cancel", 0}, {}, {}, {}, {}}}, 2},
        {"an enemy mine at 1.0", kMine, 1, 1.0f, kNone,
         {{{"capture", 0}, {}, {"constructmine", 0}, {"cancel", 0}, {}, {}, {}, {}}}, 2},
        {"an enemy mine at 1.5", kMine, 1, 1.5f, kNone,
         {{{"capture", 0}, {}, {"constructmine", 8}, {"cancel", 0}, {}, {}, {}, {}}}, 0},
        {"an own mine at 2", kMine, 0, 2.0f, kNone,
         {{{}, {}, {"constructmine", 25}, {"cancel", 0}, {}, {}, {}, {"enter", 64}}}, 7},
        {"an own mine at 2 under work", kMine, 0, 2.0f,
         [](WheelWorld& w, WheelSite& x, Codes&) { w.Run(x, KVEntityCommandType::kConstruct); },
         {{{}, {}, {"constructmine", 25}, {"cancel", 0}, {}, {}, {}, {"enter", 64}}}, 2},
        {"an own shrine", kShrine, 0, 1.0f, kNone,
         {{{"capture", 9}, {}, {}, {"cancel", 0}, {}, {}, {}, {}}}, 0},
        {"an own complete outpost", kOutpost, 0, 1.0f, kNone,
         {{{"capture", 9}, {}, {"construct", 25}, {"cancel", 0}, {}, {}, {"destruct", 0}, {}}}, 6},
        {"an enemy outpost: no faction term on its works", kOutpost, 1, 0.5f, kNone,
         {{{"capture", 0}, {}, {"construct", 0}, {"cancel", 0}, {}, {}, {"destruct", 0}, {}}}, 0},
    });
    // The same own mine with workers selected. At stage 2 the enter code is 0 in place of the 64
    // that foot gets, and at 1.5 it is 35, with the default back on building.
    RunSiteCases({
        {"workers at an own mine at 2", kMine, 0, 2.0f, kNone,
         {{{}, {}, {"constructmine", 25}, {"cancel", 0}, {}, {}, {}, {"enter", 0}}}, 7},
        {"workers at an own mine at 1.5", kMine, 0, 1.5f, kNone,
         {{{}, {}, {"constructmine", 0}, {"cancel", 0}, {}, {}, {}, {"enter", 35}}}, 2},
    }, Subclass::Worker);
}

// Slots: 0 capture, 2 extinguishcrops, 3 cancel, 5 pickupcargo/movesupplyrange, 6 burncrops.
TEST(contextorders, OrdersOnAFarmByFireAndSide) {
    // The same shape as the city cases, with a farm passed to the setup. The default slot has no
    // initial value here, so a row has to give one.
    struct Case {
        const char*                                          name;
        int32_t                                              faction;
        std::function<void(WheelWorld&, WheelFarm&, Codes&)> set;
        Wheel                                                expected;
        int32_t                                              defaultSlot;
    };
    // On an own farm without fire the default is slot 5, and it stays 5 even when that slot is
    // empty. An enemy farm defaults to capture, also when a truce refuses it with 51, but a
    // selection whose capture entry is 7 falls back to slot 5. Fire on an own farm moves the
    // default to extinguishing, slot 2.
    const Case cases[] = {
        {"an own farm not burning", 0, [](WheelWorld&, WheelFarm&, Codes&) {},
         {{{"capture", 9}, {}, {"extinguishcrops", 64}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"burncrops", 0}, {}}}, 5},
        {"an own farm on fire, working hands", 0, [](WheelWorld&, WheelFarm& x, Codes&) { x.SetBurnLevels(0.0f, 0.5f); },
         {{{"capture", 9}, {}, {"extinguishcrops", 0}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"burncrops", 0}, {}}}, 2},
        {"an enemy farm burnt out without food", 1, [](WheelWorld&, WheelFarm& x, Codes&) { x.SetBurnLevels(1.0f, 0.0f); },
         {{{"capture", 0}, {}, {"extinguishcrops", 64}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"burncrops", 64}, {}}}, 0},
        {"an enemy farm burnt out with food left", 1,
         [](WheelWorld&, WheelFarm& x, Codes&) {
             // The burn levels are those of the previous row, and the three units of supplies are
             // the difference. With food left, burning is offered with 0 again instead of 64.
             x.SetBurnLevels(1.0f, 0.0f);
             x.AddCargo(KVCmdObject::kCargoSupplies, 3.0f);
         },
         {{{"capture", 0}, {}, {"extinguishcrops", 64}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"burncrops", 0}, {}}}, 0},
        {"an enemy farm, a selection that cannot capture", 1, [](WheelWorld&, WheelFarm&, Codes& c) { c[Codes::captureTarget] = 7; },
         {{{"capture", 7}, {}, {"extinguishcrops", 64}, {"cancel", 0}, {}, {"movesupplyrange", 0}, {"burncrops", 0}, {}}}, 5},
        {"a farm and a selection without cargo or supply range: the default names the empty slot", 0,
         [](WheelWorld&, WheelFarm&, Codes& c) { c[Codes::supplyRange] = 7; },
         {{{"capture", 9}, {}, {"extinguishcrops", 64}, {"cancel", 0}, {}, {}, {"burncrops", 0}, {}}}, 5},
        {"a caravan at an enemy farm under truce", 1,
         [](WheelWorld& w, WheelFarm&, Codes& c) {
             // The cargo entry names slot 5 "pickupcargo", and the truce then puts 51 on it as
             // well as on capture and burning. Extinguishing keeps 64, since the farm isn't on
             // fire.
             c[Codes::pickupCargo] = 0;
             w.game.GetFactionRelation(0, 1).status = Status::Truce;
         },
         {{{"capture", 51}, {}, {"extinguishcrops", 64}, {"cancel", 0}, {}, {"pickupcargo", 51}, {"burncrops", 51}, {}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WheelWorld world;
        RecordBrigade& selected = world.Make(world.Type(Subclass::None, 1.0f));
        world.Select({&selected});
        WheelFarm& farm = world.Farm(c.faction);
        Codes codes = Refreshed(selected);
        // Runs on the refreshed copy and the new farm before the highlight is set, so the wheel
        // sees the finished scene.
        c.set(world, farm, codes);
        world.Highlight(farm);
        const WheelAnswer answer = AskWheel(world, codes);
        EXPECT_EQ(answer.slots, c.expected);
        EXPECT_EQ(answer.defaultSlot, c.defaultSlot);
    }
}

}  // namespace
}  // namespace kvwheeltest
