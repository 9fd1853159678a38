// The operations of the world's objects that the brigade and faction commands
// share with the rest of the game: handing an object to a faction, filing it
// with one, the units' fade, standing a brigade somewhere, merged generals.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BrigadeCommandFixture.h"
#include "CommandSceneFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/cities/KVCity.h"
#include "game/nav/KVPathRegion.h"
#include "game/scripts/KVRosterScriptCommands.h"
#include "game/units/KVEntityUnit.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using brigadecommandstest::BrigadeCommandTest;

// Exercises operations on brigades, cities and factions directly, with the brigades made by
// running real addbrigade lines on the command map. Make runs such a line and finds the new
// brigade again by its tag, so the operation under test starts from a brigade the game made
// itself. The fixture's factions log what is added to and removed from them as lists of IDs, and
// Has searches those logs. Tests that read the logs empty them first, so that only the measured
// call can fill them.
class scriptObjectOperations : public BrigadeCommandTest {
protected:
    // The tag goes last, after the caller's options, so the options carry the type name and the
    // place or container but no tag of their own. A container named in the options has to be made
    // by an earlier call.
    KVBrigade& Make(const std::wstring& options, const std::string& tag) {
        EXPECT_EQ(Run(L"addbrigade " + options + L" -tag " + ToWide(tag)), RV3ScriptCommand::kDone);
        return *Tagged(tag);
    }
    static bool Has(const std::vector<uint32_t>& ids, uint32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

// An object is filed with its effective faction, which is the captor if there is one and the owner
// otherwise. The switch has to take it out of the old effective faction's list and file it under
// the new one.
TEST_F(scriptObjectOperations, SwitchingAnObjectsFactionMovesItBetweenTheEffectiveFactionsLists) {
    struct Case {
        const char* what;
        int32_t     own, captor;
        bool        keepCaptor;
        int32_t     leaves;  // -1: no list
        int32_t     ownAfter, captorAfter, joins;
    };
    // In the second row city 700 is owned by 1 and held by 2. It leaves list 2, its owner becomes
    // 3, and since captor 2 stays it joins list 2 again. In the third row the captor is dropped,
    // so it leaves list 2 and joins list 3.
    const Case cases[] = {
        {"an uncaptured city", 1, -1, false, 1, 3, -1, 3},
        {"a captured city, the captor kept", 1, 2, true, 2, 3, 2, 2},
        {"a captured city, the captor dropped", 1, 2, false, 2, 3, -1, 3},
        {"a faction index naming no faction", 9, -1, false, -1, 3, -1, 3},
    };
    KVCity& city = *game().GetCities().FindById(700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one city, so the logs of the row before have to go. The comma makes both
        // clears the body of the loop.
        for (auto* faction : host.factions) faction->added.clear(), faction->removed.clear();
        city.SetOwnFaction(c.own);
        city.SetCaptorFaction(c.captor);
        scriptcommandstest::Completed<KVScriptCommandSetFaction> command;
        command.keepCaptor = c.keepCaptor;
        // The functor is applied straight to the city, without running the command, so no faction
        // name or object has to be looked up. It takes keepCaptor from the command and 3 as the
        // new faction's index.
        KVScriptCommandSetFaction::SwitchObjectFaction{command, 3}(city);
        EXPECT_EQ(city.GetOwnFactionIndex(), c.ownAfter);
        EXPECT_EQ(city.GetCaptorFaction(), c.captorAfter);
        // All four logs are checked, so an entry in a wrong list fails too. With leaves at -1 no
        // index matches, and none of the removed lists may hold 700.
        for (int32_t index = 0; index < 4; ++index) {
            const auto& faction = *host.factions[static_cast<std::size_t>(index)];
            EXPECT_EQ(Has(faction.removed, 700), index == c.leaves) << "removed from " << index;
            EXPECT_EQ(Has(faction.added, 700), index == c.joins) << "added to " << index;
        }
    }
}

TEST_F(scriptObjectOperations, FilingAnObjectWithAFactionNeedsTheFactionAndTheObjectsId) {
    KVBrigade& brigade = Make(L"-pos 190 86 cmdfoot", "filed");
    // Empties what making the brigade may have logged, so the size check at the end counts only
    // the calls below.
    for (auto* faction : host.factions) faction->added.clear();
    game().AddObjectToFaction(3, brigade);
    EXPECT_TRUE(Has(host.factions[3]->added, brigade.GetID()));
    // Valid indices are 0 to 3, so 4 is the first one past the end and -1 lies just below the
    // start. Both calls have to return without filing anything.
    game().AddObjectToFaction(4, brigade);  // the count of factions
    game().AddObjectToFaction(-1, brigade);
    // Faction 2 exists, so only the unknown ID can be the reason that nothing is filed here.
    kvtest::FakeCmdObject stranger;
    stranger.SetID(4242);
    game().AddObjectToFaction(2, stranger);  // an ID the game does not know
    // Sizes are compared instead of IDs: one entry with faction 3 and none elsewhere shows that
    // the three refused calls left nothing behind, under whatever ID.
    for (std::size_t index = 0; index < 4; ++index)
        EXPECT_EQ(host.factions[index]->added.size(), index == 3 ? 1u : 0u) << index;
}

TEST_F(scriptObjectOperations, UnitsFadeOnlyWhileTheBrigadesUnitsAreCached) {
    KVBrigade& brigade = Make(L"-pos 190 86 cmdfoot", "fading");
    std::vector<KVEntityUnit*> units;
    for (KVBrigade::UnitEntry& entry : brigade.GetUnits()) units.push_back(entry.unit.Get());
    ASSERT_EQ(units.size(), 4u);
    for (KVEntityUnit* unit : units) {
        ASSERT_NE(unit, nullptr);
        // A state and alpha that differ from what the next call passes, so that a change of either
        // one shows.
        unit->SetFade(2, 0.5f);
    }
    // The state is applied although the alpha is negative: 2 becomes 0 while 0.5 stays.
    brigade.SetUnitsFade(0, -1.0f);
    for (KVEntityUnit* unit : units) {
        EXPECT_EQ(unit->fading.fadeState, 0);
        EXPECT_FLOAT_EQ(unit->fading.fade, 0.5f) << "a negative alpha keeps each alpha";
    }
    brigade.SetFlagBits(KVBrigade::kFlagUnitsCached, false);
    EXPECT_FALSE(brigade.GetFlags() & KVBrigade::kFlagUnitsCached);
    // State 4 and alpha 0.25 both differ from the present 0 and 0.5, so a write to any unit would
    // be seen.
    brigade.SetUnitsFade(4, 0.25f);
    for (KVEntityUnit* unit : units) {
        EXPECT_EQ(unit->fading.fadeState, 0) << "without the flag nothing changes";
        EXPECT_FLOAT_EQ(unit->fading.fade, 0.5f);
    }
    brigade.SetFlagBits(KVBrigade::kFlagUnitsCached, true);
    // The same call as before now takes effect, which shows that the flag alone held it back.
    brigade.SetUnitsFade(4, 0.25f);
    EXPECT_EQ(units.front()->fading.fadeState, 4);
    EXPECT_FLOAT_EQ(units.back()->fading.fade, 0.25f);
}

TEST_F(scriptObjectOperations, PlacingABrigadeMovesItsPlaceRegionAndUnits) {
    KVBrigade& brigade = Make(L"-pos 190 86 cmdfoot", "placed");
    // Only x changes, from 190 to 178. Position, destination, 2D position, path region and units
    // all have to follow from this one call.
    brigade.PlaceAt(RV3Vector(178.0f, 86.0f));
    EXPECT_FLOAT_EQ(brigade.GetPosition().x, 178.0f);
    EXPECT_FLOAT_EQ(brigade.GetDestination().x, 178.0f);
    RV3Vector at;
    brigade.GetPosition2D(at);
    EXPECT_FLOAT_EQ(at.x, 178.0f);
    ASSERT_NE(brigade.GetPathRegion(), nullptr);
    EXPECT_EQ(brigade.GetPathRegion()->GetId(), 2);
    for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) {
        ASSERT_NE(entry.unit.Get(), nullptr);
        // Units stand spread around the brigade's place, hence the tolerance. It is smaller than
        // the 12 the brigade moved, so units left around 190 would be noticed.
        EXPECT_NEAR(entry.unit->GetPosition().x, 178.0f, 5.0f) << "the units came along";
    }
}

TEST_F(scriptObjectOperations, AGeneralIsAttachedOnlyInsideABrigadeThatCarriesNoTroops) {
    KVBrigade& alone = Make(L"-pos 190 86 cmdgeneral", "alone");
    KVBrigade& foot = Make(L"-pos 190 86 cmdfoot", "foot");
    KVBrigade& ship = Make(L"-pos 184 124 cmdship", "ship");
    // The containers foot and ship were made above, because the line refers to them by tag.
    KVBrigade& withFoot = Make(L"-container foot cmdgeneral", "withfoot");
    KVBrigade& aboard = Make(L"-container ship cmdgeneral", "aboard");
    KVBrigade& soldiers = Make(L"-container ship cmdfoot", "soldiers");
    EXPECT_FALSE(alone.IsAttachedGeneral());
    EXPECT_EQ(alone.GetContainerBrigade(), nullptr);
    EXPECT_TRUE(withFoot.IsAttachedGeneral());
    EXPECT_EQ(withFoot.GetContainerBrigade(), &foot);
    // The ship's type carries troops, so a general aboard is a passenger and not attached,
    // although the ship is still reported as its container.
    EXPECT_FALSE(aboard.IsAttachedGeneral());
    EXPECT_EQ(aboard.GetContainerBrigade(), &ship);
    EXPECT_FALSE(soldiers.IsAttachedGeneral()) << "not a general";
    EXPECT_TRUE(ship.TypeCarriesTroops());
    EXPECT_FALSE(foot.TypeCarriesTroops());
    // Here the container is given by ID and is not a brigade, so asking for the container brigade
    // gives null just as it does for a brigade standing alone.
    KVBrigade& inFort = Make(L"-container 520 cmdfoot", "infort");
    EXPECT_EQ(inFort.GetContainerBrigade(), nullptr) << "a fort is no brigade";
}

TEST_F(scriptObjectOperations, CampingNeedsACampFormationAndTheFormationTableEndsWithTheRoutAtSeventeen) {
    EXPECT_TRUE(Make(L"-pos 190 86 cmdfoot", "a").CanCamp());
    EXPECT_FALSE(Make(L"-pos 190 86 cmdworker", "b").CanCamp());
    const KVBrigadeType& type = *Tagged("a")->GetBrigadeType();
    EXPECT_NE(type.GetFormationType(FormationKind::Camp), nullptr);
    // A kind the type does not define and a kind past the table both give null, so this type
    // cannot show where the table ends. The workers, which do define entry 17, can.
    EXPECT_EQ(type.GetFormationType(static_cast<FormationKind>(17)), nullptr) << "no rout formation defined";
    EXPECT_EQ(type.GetFormationType(static_cast<FormationKind>(18)), nullptr) << "past the table";
    const KVBrigadeType& workers = *Tagged("b")->GetBrigadeType();
    const KVEntityFormationType* rout = workers.GetFormationType(static_cast<FormationKind>(17));
    ASSERT_NE(rout, nullptr) << "the last entry of the table";
    EXPECT_EQ(rout->GetTypeName(), "cmdrout");
    EXPECT_EQ(workers.GetFormationType(static_cast<FormationKind>(18)), nullptr);
}

TEST_F(scriptObjectOperations, ABrigadesLinkByTagIsTheFirstOfThatExactTagAndEmptiesWhenItGoes) {
    KVBrigade& first = Make(L"-pos 190 86 cmdfoot", "twin");
    Make(L"-pos 190 86 cmdfoot", "twin");
    // The link is a reference that follows the brigade's life, unlike a plain pointer, and is
    // checked again after the brigade is erased.
    KVBrigade::BrigadeRef link = game().FindBrigadeLinkByTag("twin");
    ASSERT_TRUE(link.IsValid());
    EXPECT_EQ(link.Get(), &first) << "the first in the list";
    EXPECT_FALSE(game().FindBrigadeLinkByTag("Twin").IsValid()) << "letter case counts";
    // An empty tag finds nothing instead of matching some brigade by accident.
    EXPECT_FALSE(game().FindBrigadeLinkByTag("").IsValid()) << "every brigade has a tag";
    EXPECT_FALSE(game().FindBrigadeLinkByTag("twin ").IsValid());
    // Erasing the first twin also frees the tag for the second, which the next lookup then finds.
    game().EraseBrigade(first.GetSelfRef());
    EXPECT_FALSE(link.IsValid()) << "the link follows the brigade out";
    EXPECT_NE(game().FindBrigadeLinkByTag("twin").Get(), nullptr) << "the second is found now";
}

TEST_F(scriptObjectOperations, QueriesOfHitsBuildingAndGroupsAnswerFromTheBrigadesState) {
    KVBrigade& lone = Make(L"-pos 190 86 cmdfoot", "lone");
    // A new brigade's hit timers stand at their cap of 10: only a longer span holds a hit.
    for (float within : {1.0f, 10.0f}) {
        EXPECT_FALSE(lone.HitByBrigadeWithin(within)) << within;
        EXPECT_FALSE(lone.HitByOtherWithin(within)) << within;
        EXPECT_FALSE(lone.WasHitWithin(within)) << within;
    }
    // The span has to be longer than the timer: 10 within 10 is no hit, 10 within 11 is one.
    EXPECT_TRUE(lone.HitByBrigadeWithin(11.0f));
    EXPECT_TRUE(lone.HitByOtherWithin(11.0f));
    // A hit a day ago: a span of one day does not reach it, a longer one does; each timer alone.
    lone.SetCombatTimer(1, 1.0f);
    EXPECT_FALSE(lone.HitByBrigadeWithin(1.0f));
    EXPECT_TRUE(lone.HitByBrigadeWithin(1.5f));
    EXPECT_FALSE(lone.HitByOtherWithin(1.5f)) << "the other timer is still at its cap";
    // Timer 1 answers for hits by brigades and timer 2 for the others, so setting one must not
    // change the answer of the other.
    lone.SetCombatTimer(2, 1.0f);
    EXPECT_TRUE(lone.HitByOtherWithin(1.5f));

    struct Builds {
        const wchar_t* type;
        bool           builds;
    };
    for (const Builds& b : {Builds{L"cmdfoot", true}, Builds{L"cmdgeneral", false}, Builds{L"cmdworker", true},
                            Builds{L"cmdslaves", true}}) {
        // The type's name serves as the tag as well, which keeps the four brigades apart.
        KVBrigade& made = Make(std::wstring(L"-pos 190 86 ") + b.type, ToUTF8(b.type));
        EXPECT_EQ(made.CanBuild(), b.builds) << ToUTF8(b.type);
        EXPECT_EQ(made.GetBrigadeType()->CanBuild(), b.builds) << ToUTF8(b.type);
    }

    KVBrigade& head = Make(L"-pos 190 86 cmdfoot", "head");
    KVBrigade& follower = Make(L"-pos 190 86 cmdfoot", "follower");
    KVBrigade& leader = Make(L"-pos 190 86 cmdfoot", "leader");
    // A group head has a brigade behind it and none in front in the same layer. The head gets a
    // back link in layer 0 and a front link in layer 1, so the answer has to differ by layer.
    head.GetGroupLinks().SetLink(KVBrigade::GroupLinkBack, 0, follower.GetSelfRef());
    head.GetGroupLinks().SetLink(KVBrigade::GroupLinkFront, 1, leader.GetSelfRef());
    EXPECT_FALSE(lone.IsGroupHead(0));
    EXPECT_TRUE(head.IsGroupHead(0)) << "followed in layer 0, following nobody there";
    EXPECT_FALSE(head.IsGroupHead(1)) << "following in layer 1";
    EXPECT_FALSE(follower.IsGroupHead(0));
}

}  // namespace
