/*
 * Saves and loads AI goals through KVAIGoalDispatch against an in-memory policy, then compares the
 * XML, the goals made and the lines reported. FakePolicy plays the game's part: it lists factions
 * and goals, finds a faction by name, creates goals and picks a serializer for their kind. GoalOf
 * ties a goal class to a number that doubles as its index in kKeys, so the writer and Describe
 * agree on names. The serializer specializations stand ahead of the tests, since they must be
 * declared before the dispatch template is instantiated with these goals.
 */
#include "game/session/KVAIGoalDispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "../../rv3/types/SznTestSupport.h"

namespace aigoaltest {

// Declared ahead because the two types refer to each other: a goal points back at its faction,
// while the faction owns its goals.
struct Faction;

// The goal base writes its kind's key and its faction's name first.
struct Goal {
    virtual ~Goal() = default;
    virtual int32_t Type() const = 0;

    Faction*    faction       = nullptr;
    bool        reinforcement = false;
    int32_t     target        = 0;
    const void* context       = nullptr;  // what the type serializer carried when the goal was read
};

// Id must be a valid index into kKeys, 0 to 11, because the writer and Describe look the key up
// with it unchecked.
template <int32_t Id>
struct GoalOf : Goal {
    int32_t Type() const override { return Id; }
};

struct Faction {
    std::string                        name;
    std::vector<std::unique_ptr<Goal>> goals;
};

// The order is the contract: position n is the key of GoalOf<n>, so 0 is rout and 8 is offense.
// Moving an entry changes what the tests write and describe.
inline const char* const kKeys[] = {"rout",           "holdground", "managemigrants", "managetraderoute",
                                    "managesheep",    "raid",       "defensemanager", "defend",
                                    "offense",        "combat",     "player",         "seapatrol"};

}  // namespace aigoaltest

using aigoaltest::GoalOf;

// Carries a context pointer from the policy to the bound serializer, which leaves it on the goal
// so that a test can see which serializer read it.
template <int32_t Id>
class RV3Serializer<GoalOf<Id>> : public RV3SerializerBase<GoalOf<Id>> {
public:
    explicit RV3Serializer(const void* context = nullptr) : context(context) {}
    const void* context;
};

template <int32_t Id>
class RV3BoundSerializer<GoalOf<Id>> : public RV3BoundSerializerBase<GoalOf<Id>> {
public:
    using RV3BoundSerializerBase<GoalOf<Id>>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        std::string key = aigoaltest::kKeys[Id];
        MakeBoundSerializer(&key).WriteAttributeNotify(L"goaltype", tree);
        MakeBoundSerializer(&this->m_value->faction->name).WriteAttributeNotify(L"faction", tree);
        // The 0 is the default, and a target equal to it is left out: target 1 gives a target
        // element, while target 0 leaves the aigoal element empty.
        MakeBoundSerializer(&this->m_value->target, 0).WriteElementNotify(L"target", tree);
    }
    // Neither the faction nor the kind is read here, because the goal already has both from Create
    // by the time its fields are read.
    void ReadXML(const RV3XMLTree& tree) override {
        MakeBoundSerializer(&this->m_value->target, 0).ReadElementNotify(L"target", tree);
        this->m_value->context = this->GetSerializer().context;
    }
};

namespace {

using aigoaltest::Faction;
using aigoaltest::Goal;
using szntest::Xml;

// The kinds named here are the ones the tests expect to be saved and loaded. Numbers 1, 3, 9, 10
// and 11 have no alias, and the tests use them as the kinds to be passed over.
struct FakePolicy {
    using Faction        = aigoaltest::Faction;
    using Goal           = aigoaltest::Goal;
    using Rout           = GoalOf<0>;
    using ManageMigrants = GoalOf<2>;
    using ManageSheep    = GoalOf<4>;
    using Raid           = GoalOf<5>;
    using DefenseManager = GoalOf<6>;
    using Defend         = GoalOf<7>;
    using Offense        = GoalOf<8>;

    std::vector<Faction*> Factions() {
        std::vector<Faction*> all;
        for (auto& faction : factions) all.push_back(faction.get());
        return all;
    }
    std::vector<Goal*> Goals(Faction& faction) {
        std::vector<Goal*> all;
        for (auto& goal : faction.goals) all.push_back(goal.get());
        return all;
    }
    int32_t GoalType(const Goal& goal) { return goal.Type(); }
    bool IsReinforcement(const Goal& goal) { return goal.reinforcement; }
    Faction* FindFaction(const std::string& name) {
        for (auto& faction : factions)
            if (faction->name == name) return faction.get();
        // Null tells the caller that the name is unknown; the load test expects a reported line
        // for Thebes rather than a goal.
        return nullptr;
    }
    template <class Kind>
    Kind* Create(Faction& faction, const RV3XMLTree&) {
        auto goal     = std::make_unique<Kind>();
        goal->faction = &faction;
        // The raw pointer is taken before the move empties the unique_ptr. It stays good
        // afterwards because the faction's list now owns the same heap object.
        Kind* made    = goal.get();
        faction.goals.push_back(std::move(goal));
        return made;
    }
    // Only the rout goal carries the game.
    template <class Kind>
    RV3Serializer<Kind> SerializerFor() {
        // The policy itself serves as the context, so a rout goal ends up holding its address and
        // the other kinds hold null.
        return RV3Serializer<Kind>(std::is_same_v<Kind, Rout> ? this : nullptr);
    }
    void Output(const std::string& line) { lines.push_back(line); }

    Faction& AddFaction(const std::string& name) {
        factions.push_back(std::make_unique<Faction>());
        factions.back()->name = name;
        // The reference survives later AddFaction calls: a growing vector moves the unique_ptrs,
        // not the factions they own.
        return *factions.back();
    }

    std::vector<std::unique_ptr<Faction>> factions;
    std::vector<std::string>              lines;
};

template <int32_t Id>
Goal& AddGoal(Faction& faction, int32_t target = 0) {
    faction.goals.push_back(std::make_unique<GoalOf<Id>>());
    Goal& goal   = *faction.goals.back();
    goal.faction = &faction;
    goal.target  = target;
    return goal;
}

// "key:target" per goal of the faction, in order.
std::string Describe(const Faction& faction) {
    std::string text;
    for (const auto& goal : faction.goals) {
        if (!text.empty()) text += ' ';
        text += std::string(aigoaltest::kKeys[goal->Type()]) + ':' + std::to_string(goal->target);
    }
    return text;
}

class gameserializersAIGoalTest : public testing::Test {
protected:
    szntest::EngineStrings m_strings;
};

// Athens mixes kinds that are saved with kinds that are not. Of its ten goals four are written;
// the second offense goal, target 2, is dropped for its reinforcement mark alone, since the one
// with target 1 is kept.
TEST_F(gameserializersAIGoalTest, SavesGoalsOfTheSavedKindsFactionByFactionInListOrder) {
    FakePolicy policy;
    Faction&   athens = policy.AddFaction("Athens");
    AddGoal<11>(athens);
    AddGoal<8>(athens, 1);
    AddGoal<8>(athens, 2).reinforcement = true;
    AddGoal<1>(athens);
    AddGoal<0>(athens, 3);
    AddGoal<9>(athens);
    AddGoal<2>(athens);
    AddGoal<3>(athens);
    AddGoal<4>(athens);
    AddGoal<10>(athens);
    Faction& sparta = policy.AddFaction("Sparta");
    AddGoal<7>(sparta, 4);
    AddGoal<6>(sparta);
    AddGoal<5>(sparta);

    RV3XMLTree root(L"scenario");
    KVAIGoalDispatch<FakePolicy>::Save(policy, root);
    EXPECT_EQ(
        "<scenario>"
        "<aigoal faction='Athens' goaltype='offense'><target>1</target></aigoal>"
        "<aigoal faction='Athens' goaltype='rout'><target>3</target></aigoal>"
        "<aigoal faction='Athens' goaltype='managemigrants'/>"
        "<aigoal faction='Athens' goaltype='managesheep'/>"
        "<aigoal faction='Sparta' goaltype='defend'><target>4</target></aigoal>"
        "<aigoal faction='Sparta' goaltype='defensemanager'/>"
        "<aigoal faction='Sparta' goaltype='raid'/>"
        "</scenario>",
        Xml(root));
}

// Thebes comes with an unsaved kind yet yields just the faction line, so the faction is looked up
// first. Raid with a capital fails because keys match by case, an absent goaltype is reported as
// an empty name, and the goal element is passed over without a line.
TEST_F(gameserializersAIGoalTest, LoadsEachElementIntoANewGoalOfItsKindOrSkipsItWithALine) {
    FakePolicy policy;
    Faction&   athens = policy.AddFaction("Athens");
    Faction&   sparta = policy.AddFaction("Sparta");
    RV3XMLTree root;
    root.LoadTextFromMemory(
        "<scenario>"
        "<aigoal faction='Athens' goaltype='managesheep'><target>3</target></aigoal>"
        "<aigoal faction='Thebes' goaltype='seapatrol'/>"
        "<aigoal faction='Sparta' goaltype='rout'><target>5</target></aigoal>"
        "<aigoal faction='Sparta' goaltype='holdground'/>"
        "<aigoal faction='Athens' goaltype='Raid'/>"
        "<aigoal faction='Athens' goaltype='offense'><target>6</target></aigoal>"
        "<aigoal faction='Sparta'/>"
        "<goal faction='Sparta' goaltype='raid'/>"
        "<aigoal faction='Athens' goaltype='managetraderoute'/>"
        "<aigoal faction='Sparta' goaltype='defensemanager'/><aigoal faction='Sparta' goaltype='defend'/>"
        "<aigoal faction='Athens' goaltype='raid'/><aigoal faction='Athens' goaltype='managemigrants'/>"
        "</scenario>");
    KVAIGoalDispatch<FakePolicy>::Load(policy, root);

    EXPECT_EQ("managesheep:3 offense:6 raid:0 managemigrants:0", Describe(athens));
    EXPECT_EQ("rout:5 defensemanager:0 defend:0", Describe(sparta));
    EXPECT_EQ(&policy, sparta.goals[0]->context) << "the rout goal reads with the game";
    // Index 1 is the offense goal, the second Athens element that loaded, as the skipped ones
    // leave no gap in the list.
    EXPECT_EQ(nullptr, athens.goals[1]->context);
    EXPECT_EQ((std::vector<std::string>{
                  "Unable to load ai goal. Faction not found: Thebes.",
                  "Unable to load ai goal. Goal type not found: holdground.",
                  "Unable to load ai goal. Goal type not found: Raid.",
                  "Unable to load ai goal. Goal type not found: .",
                  "Unable to load ai goal. Goal type not found: managetraderoute.",
              }),
              policy.lines);
}

}  // namespace
