/*
 * Checks the rules that decide a brigade's speed, capacity, morale cost, recruiting, merging,
 * blocking, capture and formation changes. A RuleType supplies the type's constants and flags, and
 * a RuleBrigade opens the brigade's inner state so that a case can be set up directly. Most tests
 * walk a table: add a brigade with a given ID, set its state, ask one rule and destroy it so that
 * the next case can use the ID again. The types are members of the fixture and are changed inside
 * tests, before the brigade reads them. The world and its brigades must go before the types they
 * point to.
 */
#include <gtest/gtest.h>

#include "../../rv3/2d/GeometryTestSupport.h"
#include "FormationTestSupport.h"
#include "game/commands/KVEntityCommand.h"
#include "platform/CrtRand.h"

namespace {

using namespace kvformationtest;
using kvworldtest::LinkBrigades;
using kvworldtest::ThrownMessage;
using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

// A type of "basenumunits" 20, "reinforcesize" 10 and the given attack, read from its definition.
struct RuleType : testsupport::BrigadeTypeMarkup {
    explicit RuleType(Subclass subclass, float attack = 1.0f) : BrigadeTypeMarkup("ruletype") {
        SetSubclass(subclass);
        SetFlag("alwaysswarm", false);
        SetBaseUnits(20);
        SetDefinitionKey("reinforcesize", "10");
        Set(KVBrigadeType::kMeleeDamagePerDay, attack);
        Set(KVBrigadeType::kWalkSpeed, 3.0f);
        Set(KVBrigadeType::kRunSpeed, 9.0f);
    }
    // Returns the type itself, so that several constants can be set in one statement.
    RuleType& Set(Constant which, float value) {
        SetConstant(which, value);
        return *this;
    }
};

// Makes protected values settable and replaces movement by a plain switch, so that no orders or
// paths have to run before a rule can be asked.
struct RuleBrigade : FormationBrigade {
    RuleBrigade(RV3App* app, KVBrigadeType* type, uint32_t units) : KVWorldObject(app), FormationBrigade(app, type, units) {}
    // The qualified call goes straight to KVBrigade's own calculation, past any override in the
    // test class between.
    float GetSupplyRatio(KVCmdObject* other) override { return KVBrigade::GetSupplyRatio(other); }
    bool IsMoving() const override { return moving; }
    void SetReinforcements(int32_t n) { m_supply.numreinforcements = n; }
    // A negative length leaves the route list empty, which stands for a home that no path leads
    // to. From zero up, the route holds the home itself.
    void SetHome(const KVCmdObject::Ref& home, float routeLength) {
        m_home = home;
        m_homeRoute.clear();
        if (routeLength >= 0.0f) m_homeRoute.push_back(home);
        m_homeRouteLength = routeLength;
    }
    void SetSkills(int32_t a, int32_t b, int32_t c, int32_t d) {
        m_condition.initiative = a;
        m_condition.logistics = b;
        m_condition.heroics = c;
        m_condition.engineering = d;
    }
    // The unique_ptr gives up the command here, since SetPendingCommand takes a plain pointer.
    void SetPending(std::unique_ptr<KVEntityCommand> command) { SetPendingCommand(command.release()); }
    void SetName(int32_t text) { m_name = text; }
    bool moving = false;
};

class brigaderules : public ::testing::Test {
protected:
    RuleBrigade& Add(uint32_t id, RuleType& type, uint32_t units = 10, int32_t faction = 1) {
        RuleBrigade& b = world.Add(new RuleBrigade(&host.app, type.get(), units), id);
        b.SetOwnFaction(faction);
        return b;
    }
    // The cast is not checked at run time, so the ID must belong to a brigade added through Add
    // and not to a plain TestObject.
    RuleBrigade& B(uint32_t id) { return static_cast<RuleBrigade&>(*world.Ref(id)); }

    // Declared before the app and the world, so these types are destroyed after them and the
    // brigades' type pointers stay valid to the end.
    RuleType foot{Subclass::None}, cavalry{Subclass::None}, general{Subclass::General}, ship{Subclass::Trireme},
        unarmed{Subclass::Worker, 0.0f}, sheep{Subclass::Sheep, 0.0f};
    // "healingbuff"; before the brigades, whose buffs refer to it.
    kvworldtest::TestBuffType healing{13, 1.0f};
    std::unique_ptr<KVEntityFormationType> plain = MakeType<KVEntityFormationType>();
    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

TEST_F(brigaderules, SpeedsComeFromTheTypeOrTheCaptiveDefaults) {
    cavalry.SetMoveStyle(KVBrigadeType::kMoveStyleCavalry);
    struct Case {
        const char* name;
        RuleType*   type;
        Captive     state;
        float       walk, run;
    };
    // Routing and surrendered foot take the fixed 6 and 12 in place of the type's 3 and 9, while
    // routing cavalry keeps the speeds of its type.
    for (const Case& c : {Case{"normal foot", &foot, Captive::Normal, 3, 9},
                          Case{"routing foot", &foot, Captive::Routing, 6, 12},
                          Case{"surrendered foot", &foot, Captive::Surrendered, 6, 12},
                          Case{"routing cavalry", &cavalry, Captive::Routing, 3, 9}}) {
        SCOPED_TRACE(c.name);
        RuleBrigade& b = Add(1, *c.type);
        b.SetCaptive(c.state);
        b.UpdateSpeeds();
        EXPECT_FLOAT_EQ(b.GetWalkSpeed(), c.walk);
        EXPECT_FLOAT_EQ(b.GetRunSpeed(), c.run);
        world.Destroy(1);
    }
    // A run speed of zero is an error just where the type's speeds are read. The surrendered
    // brigade takes the fixed speeds first, so the later failure must leave its walk speed at 6.
    foot.Set(KVBrigadeType::kRunSpeed, 0.0f);
    Add(2, foot).SetCaptive(Captive::Surrendered);
    EXPECT_EQ(ThrownMessage([&] { B(2).UpdateSpeeds(); }), "nothing raised") << "the type's speeds are not read";
    B(2).SetCaptive(Captive::Normal);
    EXPECT_EQ(ThrownMessage([&] { B(2).UpdateSpeeds(); }), "Brigade's walk and run speed cannot be zero. (ruletype)");
    EXPECT_FLOAT_EQ(B(2).GetWalkSpeed(), 6.0f) << "unchanged";
}

// The dummy's own type, with 3 and 9, does not count. Without followers it gets 100 for both
// speeds, the value that any real follower then lowers.
TEST_F(brigaderules, AGroupMarchesAtItsSlowestFollower) {
    RuleBrigade& head = Add(1, foot);
    head.SetDummy(true);
    head.UpdateGroupSpeeds();
    EXPECT_FLOAT_EQ(head.GetWalkSpeed(), 100.0f);
    EXPECT_FLOAT_EQ(head.GetRunSpeed(), 100.0f);
    cavalry.Set(KVBrigadeType::kWalkSpeed, 5.0f).Set(KVBrigadeType::kRunSpeed, 7.0f);
    LinkBrigades(head, 2, Add(2, foot));
    LinkBrigades(B(2), 3, Add(3, cavalry));
    head.UpdateGroupSpeeds();
    // Walk and run are found separately: 3 comes from the foot brigade, since min(3, 5) = 3, and 7
    // from the cavalry, since min(9, 7) = 7.
    EXPECT_FLOAT_EQ(head.GetWalkSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(head.GetRunSpeed(), 7.0f);
}

TEST_F(brigaderules, CapacityCountsReinforcementsAndWhatANonCarrierHolds) {
    RuleBrigade& line = Add(1, foot);
    line.SetReinforcements(2);
    // 20 base units and two reinforcements of 10 each: 20 + 2 * 10 = 40.
    EXPECT_EQ(line.GetMaxUnits(), 40u);
    for (Captive state : {Captive::Slave, Captive::Rebel}) {
        Add(2, ship).SetCaptive(state);
        EXPECT_EQ(B(2).GetMaxUnits(), 40u) << "whatever its type";
        world.Destroy(2);
    }
    ship.SetFlag("carrytroops", true);
    RuleBrigade& transport = Add(3, ship);
    // The carrying flag is set on the type and the ship is on the water. Its passenger then adds
    // nothing to the 20.
    transport.onWater = true;
    transport.AddContained(world.Ref(1));
    EXPECT_EQ(transport.GetMaxUnits(), 20u) << "a transport's passengers are not its own";
    RuleBrigade& hosting = Add(4, foot);
    hosting.AddContained(world.Ref(Add(5, general).GetID()));
    // The general's type has 20 base units as well, so the host's 20 becomes 40.
    EXPECT_EQ(hosting.GetMaxUnits(), 40u) << "a general inside adds its own";
}

TEST_F(brigaderules, TheAlternateMessageTextTakesTheFirstRuleThatMatches) {
    RuleType escort{Subclass::Escort};
    struct Case {
        const char*     what;
        RuleType*       type;
        Captive         state;
        int32_t         captor;
        bool            named;
        bool            alternate;
    };
    // The rows pin down the order of the rules. General and escort win over a name, a name wins
    // over routing or surrendered, and those win over being held. Slaves, rebels and sheep use the
    // alternate text without a name or a captor. A captor of -1 means that nobody holds the
    // brigade.
    const Case cases[] = {
        {"a plain brigade", &foot, Captive::Normal, -1, false, false},
        {"a held one", &foot, Captive::Normal, 2, false, true},
        {"a named one", &foot, Captive::Normal, -1, true, true},
        {"a slave", &foot, Captive::Slave, -1, false, true},
        {"a rebel", &foot, Captive::Rebel, -1, false, true},
        {"sheep", &sheep, Captive::Normal, -1, false, true},
        {"a routing one, though held", &foot, Captive::Routing, 2, false, false},
        {"a surrendered one", &foot, Captive::Surrendered, 2, false, false},
        {"a named routing one", &foot, Captive::Routing, -1, true, true},
        {"a general, though named", &general, Captive::Slave, 2, true, false},
        {"an escort", &escort, Captive::Rebel, 2, false, false},
    };
    for (const Case& c : cases) {
        RuleBrigade& b = Add(1, *c.type);
        b.SetCaptive(c.state);
        b.SetCaptorFaction(c.captor);
        if (c.named) b.SetName(4242);
        EXPECT_EQ(b.UsesAlternateMessageText(), c.alternate) << c.what;
        world.Destroy(1);
    }
}

TEST_F(brigaderules, RecruitsSlowerAlongALongerPathHome) {
    foot.Set(KVBrigadeType::kRecruitDays, 10.0f).Set(KVBrigadeType::kRecruitsPerMan, 0.5f);
    RuleBrigade& b = Add(1, foot);
    EXPECT_FLOAT_EQ(b.GetRecruitRate(), 0.0f) << "no home";
    world.Add(new kvworldtest::TestObject(&host.app), 9);
    b.SetHome(world.Ref(9), -1.0f);
    EXPECT_FLOAT_EQ(b.GetRecruitRate(), 0.0f) << "no path home";
    b.SetHome(world.Ref(9), 150.0f);
    // Half of the 20 base units over 10 days makes 1 a day, and the path of 150 divides it by 2.5,
    // leaving 0.4.
    EXPECT_FLOAT_EQ(b.GetRecruitRate(), 0.5f * 20.0f / 10.0f / 2.5f);
    auto& camp = world.Add(new kvworldtest::TestObject(&host.app), 2);
    camp.AddContained(world.Ref(1));
    // The buff is placed on the object that contains the brigade, not on the brigade, and has the
    // ID of the fixture's healing buff. It lifts the rate back to 1.
    camp.AddBuff(13, 1.0f, -1.0f);
    EXPECT_FLOAT_EQ(b.GetRecruitRate(), 0.5f * 20.0f / 10.0f) << "healing where it stands: the path does not matter";
}

TEST_F(brigaderules, CasualtiesCostMoreMoraleAsTheBrigadeShrinks) {
    struct Case {
        uint32_t units;
        float    perUnit;
    };
    // The steps follow the share of the type's 20 base units still alive: 12 is 60 percent and
    // costs 2.5, 11 and 6 are 55 and 30 percent and cost 3.5, and 5 is 25 percent and costs 5. The
    // result is divided by 20 as well.
    for (const Case& c : {Case{12, 2.5f}, Case{11, 3.5f}, Case{6, 3.5f}, Case{5, 5.0f}}) {
        SCOPED_TRACE(c.units);
        EXPECT_FLOAT_EQ(Add(1, foot, c.units).GetCasualtyMoraleFactor(), c.perUnit / 20.0f);
        world.Destroy(1);
    }
    RuleType empty{Subclass::None};
    // With no base units there is neither a share nor a divisor, so the factor is 0.
    empty.SetBaseUnits(0);
    EXPECT_FLOAT_EQ(Add(2, empty, 0).GetCasualtyMoraleFactor(), 0.0f);
}

// A unit whose condition value 1 a test sets.
struct ConditionUnit : KVEntityUnit {
    ConditionUnit(RV3App* app, float value) : KVWorldObject(app), KVEntityUnit(app), value(value) {}
    // Other condition codes give 0, which would count as weak. The share therefore comes out right
    // only if value 1 is the one asked for.
    float GetConditionValue(int code) override { return code == 1 ? value : 0.0f; }
    float value;
};

TEST_F(brigaderules, CountsTheShareOfWeakUnits) {
    RuleBrigade& b = Add(1, foot, 0);
    EXPECT_FLOAT_EQ(b.GetLowUnitFraction(), 0.0f) << "no units";
    for (float value : {0.05f, 0.074f, 0.075f, 0.5f}) b.AddUnit(std::make_unique<ConditionUnit>(&host.app, value));
    // Two of the four lie under the limit: 0.05 and 0.074 count as weak, 0.075 does not.
    EXPECT_FLOAT_EQ(b.GetLowUnitFraction(), 0.5f);
    // Clears just this flag. The four units are still in the brigade, but the rule must not read
    // them once they are not marked as cached.
    b.SetFlags(b.GetFlags() & ~KVBrigade::kFlagUnitsCached);
    EXPECT_FLOAT_EQ(b.GetLowUnitFraction(), 0.0f) << "units not in the world";
}

TEST_F(brigaderules, SharesSupplyOnlyWithBrigadesThatHoldSome) {
    RuleBrigade& a = Add(1, foot);
    RuleBrigade& b = Add(2, foot);
    a.capacity = 30.0f;
    b.capacity = 20.0f;
    // The ratio is the asking brigade's capacity over the other's, 30 / 20 = 1.5. The other's
    // capacity is the divisor, which is why a zero there raises.
    EXPECT_FLOAT_EQ(a.GetSupplyRatio(&b), 1.5f);
    b.capacity = 0.0f;
    EXPECT_EQ(ThrownMessage([&] { a.GetSupplyRatio(&b); }),
              "Error calc supply ratio. Brigade capacity cannot be zero. (ID: 2, Num Units: 10, Type: ruletype)");
    kvworldtest::TestObject& city = world.Add(new kvworldtest::TestObject(&host.app), 3);
    EXPECT_EQ(ThrownMessage([&] { a.GetSupplyRatio(&city); }),
              "Can't calculate supply ratio for object. Brigades can only share with other brigades. (ID: 3, Type: 1)");
}

TEST_F(brigaderules, MergesAGeneralIntoAnArmyAndSlavesIntoSlaves) {
    struct Case {
        const char* name;
        RuleType *  first, *second;
        Captive     state1, state2;
        uint32_t    units1, units2;
        bool        merge;
    };
    // The limit of 40 slaves is held against each brigade and not against their sum: 39 and 39 may
    // merge, while 40 and 10 may not because the first is already full.
    for (const Case& c :
         {Case{"slaves of 39 and 39", &unarmed, &unarmed, Captive::Slave, Captive::Slave, 39, 39, true},
          Case{"slaves of 40 and 10", &unarmed, &unarmed, Captive::Slave, Captive::Slave, 40, 10, false},
          Case{"a slave and a free brigade", &foot, &foot, Captive::Slave, Captive::Normal, 5, 5, false},
          Case{"a general and an armed brigade", &general, &foot, Captive::Normal, Captive::Normal, 1, 10, true},
          Case{"two generals", &general, &general, Captive::Normal, Captive::Normal, 1, 1, false},
          Case{"two ordinary brigades", &foot, &foot, Captive::Normal, Captive::Normal, 10, 10, false},
          Case{"a general and workers", &general, &unarmed, Captive::Normal, Captive::Normal, 1, 10, false},
          Case{"a general and a trireme", &general, &ship, Captive::Normal, Captive::Normal, 1, 10, false},
          Case{"a general and a routing army", &general, &foot, Captive::Normal, Captive::Routing, 1, 10, false},
          Case{"a general and an empty army", &general, &foot, Captive::Normal, Captive::Normal, 1, 0, false}}) {
        SCOPED_TRACE(c.name);
        Add(1, *c.first, c.units1).SetCaptive(c.state1);
        Add(2, *c.second, c.units2).SetCaptive(c.state2);
        EXPECT_EQ(B(1).CanMergeWith(&B(2)), c.merge);
        // Asked from both sides, since the answer must not depend on which brigade is the general
        // or which one moves.
        EXPECT_EQ(B(2).CanMergeWith(&B(1)), c.merge);
        world.Destroy(1);
        world.Destroy(2);
    }
    Add(1, general, 1);
    Add(2, foot, 10, 2);
    EXPECT_FALSE(B(1).CanMergeWith(&B(2))) << "another faction";
    EXPECT_FALSE(B(1).CanMergeWith(&B(1)));
}

TEST_F(brigaderules, AStandingEnemyBlocksWhenHalfAsStrong) {
    std::array<float, KVBrigade::kThreatClassCount> table{};
    // With the other classes at zero, a unit of class heavy counts 1, so in this test a brigade's
    // threat equals its number of units.
    table[4] = 1.0f;
    host.game.SetBrigadeThreatTable(table);
    foot.SetDefinitionKey("threatclass", "heavy");
    RuleBrigade& us = Add(1, foot, 10);
    struct Case {
        const char* name;
        uint32_t    units;
        bool        moving;
        bool        blocks;
    };
    // Half of our 10 is 5. An enemy of exactly 5 does not block yet, one of 6 does, and a moving
    // one does not block however large it is.
    for (const Case& c : {Case{"threat 6 against 10", 6, false, true}, Case{"threat 5 against 10", 5, false, false},
                          Case{"a moving enemy of 60", 60, true, false}}) {
        SCOPED_TRACE(c.name);
        RuleBrigade& enemy = Add(2, foot, c.units, 2);
        enemy.moving = c.moving;
        EXPECT_EQ(us.IsPathBlockedBy(&enemy), c.blocks);
        world.Destroy(2);
    }
    RuleBrigade& friendOfOurs = Add(3, foot, 60);
    EXPECT_FALSE(us.IsPathBlockedBy(&friendOfOurs));
    RuleBrigade& flock = Add(4, sheep, 60, 2);
    EXPECT_FALSE(us.IsPathBlockedBy(&flock));
    RuleBrigade& strong = Add(5, foot, 60, 2);
    strong.SetCaptive(Captive::Surrendered);
    EXPECT_FALSE(us.IsPathBlockedBy(&strong));
    strong.SetCaptive(Captive::Normal);
    // Shows that the brigade blocks again once it is free, so the last check below can fail to
    // block only because of the capture order.
    EXPECT_TRUE(us.IsPathBlockedBy(&strong));
    us.SetPending(KVEntityCommand::Create(host.registry, "Capture", KVTarget(world.Ref(5))));
    EXPECT_FALSE(us.IsPathBlockedBy(&strong)) << "the brigade it goes for";
}

// A slave with units can be taken even from the own side, while a surrendered brigade has to
// belong to another faction.
TEST_F(brigaderules, CapturesSlavesAndOthersSurrenders) {
    Add(1, foot);
    Add(2, foot).SetCaptive(Captive::Surrendered);
    Add(3, foot).SetCaptive(Captive::Slave);
    Add(4, foot, 10, 2).SetCaptive(Captive::Surrendered);
    Add(5, foot, 0).SetCaptive(Captive::Slave);
    EXPECT_FALSE(B(1).IsCaptureTarget(&B(2))) << "surrendered to its own side";
    EXPECT_TRUE(B(1).IsCaptureTarget(&B(3)));
    EXPECT_TRUE(B(1).IsCaptureTarget(&B(4)));
    EXPECT_FALSE(B(1).IsCaptureTarget(&B(5))) << "no units";
    EXPECT_FALSE(B(1).IsCaptureTarget(world.Ref(1).Get())) << "a free brigade";
}

TEST_F(brigaderules, EntersByTheSidePanelsMode) {
    RuleBrigade& mover = Add(1, foot);
    RuleBrigade& dummy = Add(2, foot);
    dummy.SetDummy(true);
    RuleBrigade& member = Add(3, foot);
    LinkBrigades(dummy, 2, member);
    RuleBrigade& alone = Add(4, foot);
    struct Case {
        int32_t mode;
        bool    selected;
        bool    dummyOk, memberOk, aloneOk;
    };
    // In mode 0 the selection makes no difference and the dummy is refused. In mode 1 a selected
    // group is entered through its dummy and not through a member, and an unselected one the other
    // way round. In mode 2 both are accepted.
    for (const Case& c : {Case{0, false, false, true, true}, Case{0, true, false, true, true},
                          Case{1, false, false, true, true}, Case{1, true, true, false, true},
                          Case{2, true, true, true, true}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.selected ? ", group selected" : ""));
        host.game.SetSidePanelMode(c.mode);
        for (KVBrigade* b : {static_cast<KVBrigade*>(&dummy), static_cast<KVBrigade*>(&member)})
            c.selected ? b->Select() : b->Deselect();
        EXPECT_EQ(mover.CanEnter(world.Ref(2)), c.dummyOk);
        EXPECT_EQ(mover.CanEnter(world.Ref(3)), c.memberOk);
        EXPECT_EQ(mover.CanEnter(world.Ref(4)), c.aloneOk);
    }
    // Selected in mode 1, the state in which a group's member is refused. This brigade has no
    // dummy to stand for it, so it can still be entered.
    alone.Select();
    host.game.SetSidePanelMode(1);
    EXPECT_TRUE(mover.CanEnter(world.Ref(4))) << "an ungrouped brigade";
    world.Destroy(4);
    EXPECT_FALSE(mover.CanEnter(KVCmdObject::Ref())) << "nothing there";
}

TEST_F(brigaderules, TheSidePanelModeStartsAtZero) {
    kvworldtest::TestApp fresh;
    EXPECT_EQ(fresh.game.GetSidePanelMode(), 0);
}

TEST_F(brigaderules, StanceDelaysByRowOrAtRandom) {
    RuleBrigade& b = Add(1, foot, 0);
    auto formation = std::make_unique<SizedFormation>(plain.get(), 2.0f, 1.0f);
    formation->AddPlace(0, 0);
    // Puts the second place 0.3 behind the first, which gives the two units different rows to take
    // their delays from.
    formation->AddPlace(0, -0.3f);
    b.GetGroupLinks().SetFormation(0, std::move(formation));
    KVEntityUnit& front = b.AddUnit(std::make_unique<KVEntityUnit>(&host.app));
    KVEntityUnit& second = b.AddUnit(std::make_unique<KVEntityUnit>(&host.app));
    second.targets.formationIndex = 1;

    foot.SetDefinitionKey("stancechangestyle", "rows");
    b.SetStanceDelays(true);
    // By rows the front unit starts after 0.1 and the one behind it after 0.5. In unison both
    // would wait for the same 0.3.
    EXPECT_FLOAT_EQ(front.stance.stanceDelay, 0.1f);
    EXPECT_FLOAT_EQ(second.stance.stanceDelay, 0.5f);
    EXPECT_TRUE(b.IsFormed());
    foot.SetDefinitionKey("stancechangestyle", "unison");
    b.SetStanceDelays(true);
    EXPECT_FLOAT_EQ(front.stance.stanceDelay, 0.3f);

    // A fixed seed repeats the same draws on every run, so the comparison after the loop, which
    // looks at the last pair drawn, cannot fail by chance.
    plat::crt::srand(7);
    for (int i = 0; i < 50; ++i) {
        b.SetStanceDelays(false);
        for (const KVEntityUnit* unit : {&front, &second}) {
            EXPECT_GE(unit->stance.stanceDelay, 0.1f);
            EXPECT_LT(unit->stance.stanceDelay, 0.7f);
        }
    }
    EXPECT_NE(front.stance.stanceDelay, second.stance.stanceDelay) << "one draw each";
    EXPECT_FALSE(b.IsFormed());

    foot.SetDefinitionKey("stancechangestyle", "rows");
    // The formation has two places, so 5 points past its end. The index is checked before use, and
    // the formed state set to false by the loop above must survive the failed call.
    second.targets.formationIndex = 5;
    EXPECT_EQ(ThrownMessage([&] { b.SetStanceDelays(true); }), "Formation index (5) exceeds number of positions (2).");
    EXPECT_FALSE(b.IsFormed()) << "not stored after a failure";
}

TEST_F(brigaderules, FormationKeysActOnBrigadesFreeToChangeTheirFormation) {
    RuleType caravan{Subclass::Caravan};
    RuleType scout{Subclass::None};
    // The base size of the type is what counts here: the scout brigade is still added with ten
    // units and is refused all the same. The ship gets the same base size to show its exception.
    scout.SetBaseUnits(1);
    ship.SetBaseUnits(1);
    Add(1, foot);
    EXPECT_TRUE(B(1).CanAdjustFormation());
    Add(2, caravan);
    EXPECT_FALSE(B(2).CanAdjustFormation());
    Add(3, scout);
    EXPECT_FALSE(B(3).CanAdjustFormation()) << "a brigade of one unit";
    Add(4, ship);
    EXPECT_TRUE(B(4).CanAdjustFormation()) << "a single ship turns";
    B(1).SetCaptive(Captive::Routing);
    EXPECT_FALSE(B(1).CanAdjustFormation());
    B(1).SetCaptive(Captive::Normal);

    RuleBrigade& head = Add(5, foot);
    head.SetDummy(true);
    LinkBrigades(head, 2, B(1));
    kvworldtest::TestCommandType move(KVEntityCommandType::kMove, "move");
    // The brigade has no order of its own. The order that holds it back belongs to the head of its
    // group, so the rule has to look there.
    head.SetPending(std::make_unique<KVEntityCommand>(&move));
    EXPECT_FALSE(B(1).CanAdjustFormation()) << "its group moves without a facing";
    KVEntityCommand::VariableData facing{};
    // Gives the facing (0, 1). It is added to the order that is already pending, which turns the
    // refusal into a yes without a new order.
    facing.point[1] = 1.0f;
    head.GetPendingCommand()->SetVariable(KVEntityCommandType::kDir, facing);
    EXPECT_TRUE(B(1).CanAdjustFormation()) << "its group moves to a facing";
    head.SetPending(KVEntityCommand::Create(host.registry, "Siege", KVTarget(world.Ref(4))));
    EXPECT_FALSE(B(1).CanAdjustFormation()) << "its group is under another order";
    B(1).Drag(geomtest::Line(0, 0, 1, 0));
    EXPECT_FALSE(B(1).CanAdjustFormation()) << "a line is being dragged for it";
    B(1).Drag(nullptr);
    // The head still has its siege order, which was enough for a refusal above. A line dragged for
    // the head therefore overrides it, while a line dragged for the member itself blocks the
    // change.
    head.Drag(geomtest::Line(0, 0, 1, 0));
    EXPECT_TRUE(B(1).CanAdjustFormation()) << "a line is being dragged for its group";
}

}  // namespace
