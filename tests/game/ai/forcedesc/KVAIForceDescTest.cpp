/*
 * Checks how forces are summed per role and how a pair of preferred and required forces turns into
 * a choice of role and brigade. The first two tests work on plain role and value pairs. The
 * fixture tests use brigades of the shared test types, whose role scores decide which candidate is
 * expected to win. Refused calls are turned into their message text, so that they can be compared
 * like any other result.
 */
#include "game/ai/KVAIForceDesc.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "../../brigades/BrigadeFixture.h"
#include "rv3/core/RV3Exception.h"

namespace kvforcedesctest {

using Role = KVAIForceDesc::Role;

KVAIForceDesc Desc(std::initializer_list<std::pair<int32_t, float>> values) {
    KVAIForceDesc desc;
    for (const auto& [role, value] : values) desc.AddToRole(role, value);
    return desc;
}

// A call that returns normally gives an empty string, so comparing with a message also fails when
// nothing was thrown. Exceptions of other types pass through to the test framework.
std::string Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace kvforcedesctest

using namespace kvforcedesctest;

TEST(ForceDescTest, ArithmeticKeepsRolesInRangeAndRemainingNeverNegative) {
    KVAIForceDesc desc = Desc({{Role::kDefender, 3.0f}, {Role::kSieger, 2.0f}});
    EXPECT_FLOAT_EQ(desc.GetTotal(), 5.0f);
    for (int32_t role : {-1, 14}) {
        EXPECT_EQ(Raised([&] { desc.AddToRole(role, 1.0f); }), "Invalid AI role.") << role;
        EXPECT_EQ(Raised([&] { desc.GetRole(role); }), "Invalid AI role.") << role;
    }
    EXPECT_FLOAT_EQ(desc.GetTotal(), 5.0f) << "a refused role changes nothing";

    const KVAIForceDesc more = Desc({{Role::kDefender, 1.0f}, {Role::kSieger, 4.0f}});
    // Roles are subtracted one by one and held at 0: defender 3 - 1 = 2, sieger 2 - 4 gives 0 and
    // not -2.
    const KVAIForceDesc rest = desc.Remaining(more);
    EXPECT_FLOAT_EQ(rest.GetRole(Role::kDefender), 2.0f);
    EXPECT_FLOAT_EQ(rest.GetRole(Role::kSieger), 0.0f) << "not below 0";
    // The total is 5 - 5 = 0 although 2 is still left in the defender role, so it is not the sum
    // of the clamped roles.
    EXPECT_FLOAT_EQ(rest.GetTotal(), 0.0f);
    const KVAIForceDesc none = desc.Remaining(desc);
    // Two empty forces are equal, and equal does not count as below.
    EXPECT_FALSE(KVAIForceDesc().IsBelow(none));
    EXPECT_FLOAT_EQ(none.GetTotal(), 0.0f);

    // One short role is enough: defender 3 against 1 does not make up for the missing siegers.
    EXPECT_TRUE(desc.IsBelow(more)) << "sieger 2 against 4";
    EXPECT_FALSE(more.IsBelow(Desc({{Role::kSieger, 4.0f}})));
    EXPECT_FALSE(Desc({{Role::kNone, 10.0f}}).IsBelow(Desc({{Role::kNone, 1.0f}, {Role::kDefender, 0.0f}})))
        << "the total is not compared";
    KVAIForceDesc sum = desc;
    sum.Add(more);
    EXPECT_FLOAT_EQ(sum.GetRole(Role::kSieger), 6.0f);
    EXPECT_FLOAT_EQ(sum.GetTotal(), 10.0f);
    sum.Clear();
    EXPECT_FLOAT_EQ(sum.GetTotal() + sum.GetRole(Role::kSieger), 0.0f);
}

TEST(ForceDescTest, TheMostNeededRoleIsPreferredFirstAndTheLowerRoleOnATie) {
    // In the tie the sieger is added first and the raider still wins, so the order of adding plays
    // no part. In the last case a preferred need of 1 beats a required need of 9: the required
    // force is asked only when the preferred one names no role.
    const struct {
        KVAIForceDesc preferred, required;
        int32_t       role;
        const char*   what;
    } cases[] = {
        {{}, Desc({{Role::kDefender, 2.0f}}), Role::kDefender, "only required"},
        {{}, {}, Role::kNone, "nothing needed"},
        {Desc({{Role::kSieger, 3.0f}, {Role::kRaider, 3.0f}}), {}, Role::kRaider, "a tie"},
        {Desc({{Role::kGarrison, 1.0f}}), Desc({{Role::kDefender, 9.0f}}), Role::kGarrison, "preferred first"},
    };
    for (const auto& c : cases) EXPECT_EQ((KVAINeeds{c.preferred, c.required}.MostNeededRole()), c.role) << c.what;
}

// Makes candidates from type names and turns a picked iterator into an index, so that a table
// written before its lists exist can state the expected pick.
class ForceDescBrigadesTest : public testing::Test {
protected:
    KVAINeeds::BrigadeRef Make(const std::string& type) { return types.Make(type).SelfRef(); }
    KVAINeeds::Candidates List(std::initializer_list<const char*> names) {
        KVAINeeds::Candidates list;
        for (const char* name : names) list.push_back(Make(name));
        return list;
    }
    // The place of a pick in its list; -1 for the end.
    static int Place(const KVAINeeds::Candidates& list, KVAINeeds::Candidates::const_iterator at) {
        return at == list.end() ? -1 : static_cast<int>(std::distance(list.begin(), at));
    }

    kvbrigadetest::BrigadeTypes types;
};

// Role scores of the fixture's types: escort raider 1.865, raidersupport 5.065, raiderheavy
// 4.865, defender 3, offensesupport 5.4; catapult defender 0.1, offensesupport 22.67,
// siegeequipment 1; levy builder 0.5; slaves builder 1, miner 1; flock none.
TEST_F(ForceDescBrigadesTest, PickingTakesTheBestCandidateForTheMostNeededRole) {
    // Catapult wins the first case with 22.67 against 5.4. In the third, naval combat is needed
    // most but scored by no candidate; escort is taken for its raider support of 5.065, and the
    // role returned is still naval combat.
    const struct {
        std::initializer_list<const char*> candidates;
        KVAIForceDesc                      preferred;
        bool                               allowNone;
        int32_t                            role;
        int                                place;
        const char*                        what;
    } cases[] = {
        {{"escort", "catapult"}, Desc({{Role::kOffenseSupport, 1.0f}}), false, Role::kOffenseSupport, 1, "the best"},
        {{"escort", "escort"}, Desc({{Role::kDefender, 1.0f}}), false, Role::kDefender, 0, "a tie: the first"},
        {{"flock", "levy", "escort"}, Desc({{Role::kNavalCombat, 5.0f}, {Role::kRaiderSupport, 1.0f}}), false,
         Role::kNavalCombat, 2, "nobody serves the role: the first that serves another need, with the role"},
        {{"flock", "levy"}, Desc({{Role::kNavalCombat, 5.0f}}), false, Role::kNone, -1, "nobody serves a need"},
        {{"flock", "levy"}, {}, false, Role::kNone, -1, "nothing needed"},
        {{"flock", "levy"}, {}, true, Role::kNone, 0, "nothing needed, none allowed: the first"},
    };
    for (const auto& c : cases) {
        // The list must outlive the pick, because the returned iterator points into it.
        const KVAINeeds::Candidates list = List(c.candidates);
        const auto [role, at] = KVAINeeds{c.preferred, {}}.PickBrigade(list, c.allowNone);
        EXPECT_EQ(role, c.role) << c.what;
        EXPECT_EQ(Place(list, at), c.place) << c.what;
    }
    // An empty list is refused even when no role is allowed, since there is no first brigade to
    // fall back on.
    EXPECT_EQ(Raised([] { KVAINeeds().PickBrigade({}, true); }),
              "Cannot add brigade from list to reinforcement. List is empty.");
}

TEST_F(ForceDescBrigadesTest, ABrigadesBestRoleCountsOnlyWhatItsTypeServesAndIsPreferred) {
    // Sieger is the greatest need, but slaves have no score for it. Builder and miner then tie,
    // each with need 2 and score 1.
    const KVAINeeds needs{Desc({{Role::kBuilder, 2.0f}, {Role::kMiner, 2.0f}, {Role::kSieger, 9.0f}}),
                          Desc({{Role::kFoodCarrier, 9.0f}})};
    EXPECT_EQ(needs.BestRoleFor(*Make("slaves")), Role::kBuilder) << "a tie keeps the lower role";
    EXPECT_EQ(needs.BestRoleFor(*Make("escort")), Role::kNone) << "required needs do not count";
    EXPECT_EQ(needs.BestRoleFor(*Make("flock")), Role::kNone);
}

TEST_F(ForceDescBrigadesTest, BrigadesAndTypesAddTheirThreatAgainstTheTable) {
    std::array<float, 10> table{};
    // The entries run from 1 to 10, all different and none 0, so reading the wrong threat class
    // would change the product below.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = 1.0f + static_cast<float>(i);
    const KVBrigadeType& catapult = *types.Find("catapult");
    KVAIForceDesc desc;
    desc.AddBrigadeType(catapult, Role::kSiegeEquipment, table.data());
    const float perMan = table[static_cast<std::size_t>(catapult.GetDefinition().threatclass)];
    EXPECT_FLOAT_EQ(desc.GetRole(Role::kSiegeEquipment), perMan * catapult.GetBuildValues().unitCount);
    // Without a table the call is accepted and adds nothing.
    desc.AddBrigadeType(catapult, Role::kSieger, nullptr);
    EXPECT_FLOAT_EQ(desc.GetRole(Role::kSieger), 0.0f);

    kvbrigadetest::UnitBrigade& escort = types.Make("escort");
    escort.SpawnUnits(3);
    KVAIForceDesc brigades;
    brigades.AddBrigade(escort, Role::kDefender, table.data());
    EXPECT_FLOAT_EQ(brigades.GetRole(Role::kDefender), escort.GetThreatFromTable(false, table.data()));
    // Keeps the comparison above from passing with 0 on both sides.
    EXPECT_GT(brigades.GetTotal(), 0.0f);
}
