// "disbandbrigade", "setfaction", "capture", "setskills", "select",
// "addgeneral", "expandunit" and "unitaction": who owns an object, what a
// brigade can do, what the player has selected and what the units play; each
// refused line leaves the game as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../world/core/WorldTestKinds.h"
#include "BrigadeCommandFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntityCargoPile.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using brigadecommandstest::BrigadeCommandTest;
using scriptstest::Raised;
constexpr int kRosterDone = RV3ScriptCommand::kDone;
using RosterSkills = std::array<int32_t, 4>;

class scriptBrigadeRoster : public BrigadeCommandTest {
protected:
    scriptBrigadeRoster() {
        EXPECT_EQ(Run(L"addbrigade -pos 190 86 -tag scouts cmdfoot"), kRosterDone);
        EXPECT_EQ(Run(L"addbrigade -pos 190 86 -tag general1 cmdgeneral"), kRosterDone);
        EXPECT_EQ(Run(L"addbrigade -pos 190 86 -tag workers cmdworker"), kRosterDone);
        EXPECT_EQ(Run(L"addbrigade -faction Kyme -pos 190 86 -tag k1 cmdfoot"), kRosterDone);
        EXPECT_EQ(Run(L"addbrigade -faction Kyme -pos 190 86 -tag kgeneral cmdgeneral"), kRosterDone);
        // This brigade belongs to Kyme but is held by Teos, so it counts for faction 3 while its
        // own faction is 2. The tests of ownership and capture depend on that split.
        EXPECT_EQ(Run(L"addbrigade -faction Kyme -captorfaction Teos -pos 190 86 -tag held cmdfoot"), kRosterDone);
        // The session's factions record what joins and leave them; their lists are filed here, as the
        // game's own factions keep them.
        for (KVBrigade& brigade : game().GetBrigades())
            Faction(brigade.GetFactionIndex()).AddBrigade(KVBrigadeGroupLinks::TrackedRef(&brigade));
        // The city is filed under faction 1 and the fort under faction 2. The fort has to be in
        // Kyme's list for the handover of a whole faction to find it.
        Faction(1).AddCity(game().GetCities().FindById(700));
        Faction(2).AddBuilding(game().GetBuildings().FindById(520));
        // Filing the objects counts as joining, so the records are emptied here; otherwise each
        // test would begin with entries it didn't cause.
        ClearRecords();
    }

    // The tests use index 1 for Abdera, 2 for Kyme and 3 for Teos.
    kvworldtest::TestFaction& Faction(int32_t index) { return *host.factions[static_cast<std::size_t>(index)]; }
    // Empties only the logs of joins, departures and recounts. The factions still list their
    // objects, so a later handover finds them.
    void ClearRecords() {
        for (auto* faction : host.factions) {
            faction->added.clear();
            faction->removed.clear();
            faction->totalsRecounts = 0;
        }
    }
    static bool Listed(const std::vector<uint32_t>& ids, const KVCmdObject& object) {
        return std::find(ids.begin(), ids.end(), object.GetID()) != ids.end();
    }
    // The object left the one faction's lists and joined the other's, and no other faction's.
    void ExpectPassed(const KVCmdObject& object, int32_t from, int32_t to) {
        // Goes through the four factions, so a stray entry in one that took no part fails as well.
        // When from and to are equal, the object must have both left and rejoined that faction.
        for (int32_t index = 0; index < 4; ++index) {
            EXPECT_EQ(Listed(Faction(index).removed, object), index == from) << object.GetID() << " left " << index;
            EXPECT_EQ(Listed(Faction(index).added, object), index == to) << object.GetID() << " joined " << index;
        }
    }
    std::wstring Id(const std::string& tag) { return std::to_wstring(Tagged(tag)->GetID()); }
    // Keeps the order of the selection, so comparing with a list also checks the order in which
    // objects were selected.
    std::vector<uint32_t> SelectedIds() {
        std::vector<uint32_t> ids;
        for (const KVCmdObject* object : game().GetSelection().GetLiveEntries()) ids.push_back(object->GetID());
        return ids;
    }
    // The cast to a reference throws if the host's manager is of another class, which would stop
    // the test at once.
    KVEntityUnitType& ManType() {
        auto& entities = dynamic_cast<RV3EntityManager&>(*host.GetEntityManager());
        return *dynamic_cast<KVEntityUnitType*>(entities.FindEntityType("unit", "cmdman", KVEntityUnitType::kClassId));
    }
    // Files the action in the list of its type. The list holds pointers to heap objects, so a
    // returned reference stays valid when later additions make the list grow.
    static KVUnitAction& AddRosterAction(KVUnitMode& mode, int32_t type, const std::string& variant,
                                         int32_t nextType = KVUnitAction::NoType) {
        auto action = std::make_unique<KVUnitAction>();
        action->type = type;
        action->variant = variant;
        action->nextType = nextType;
        mode.actions[static_cast<std::size_t>(type)].push_back(std::move(action));
        return *mode.actions[static_cast<std::size_t>(type)].back();
    }
};

TEST_F(scriptBrigadeRoster, DisbandBrigadeRemovesOnlyABrigade) {
    KVBrigade& scouts = *Tagged("scouts");
    // Selects a city, so that "selected" resolves to a real object and the refusal is about its
    // kind, not about a missing one.
    game().GetSelection().SelectObject(700);
    ASSERT_EQ(SelectedIds(), std::vector<uint32_t>{700u});
    EXPECT_EQ(Raised([&] { Run(L"disbandbrigade selected"); }), "Object is not a brigade.");
    EXPECT_EQ(SelectedIds(), std::vector<uint32_t>{700u}) << "a refused line keeps the selection";
    EXPECT_EQ(Raised([&] { Run(L"disbandbrigade"); }), "Usage: disbandbrigade selected|<id>|<tag>");
    EXPECT_EQ(Raised([&] { Run(L"disbandbrigade nobody"); }), "Object ID not found (nobody)");
    // Checked after the three refusals and before the line that succeeds, so the removal below
    // can't be the work of an earlier one.
    EXPECT_FALSE(scouts.IsPendingRemoval());

    ASSERT_EQ(Run(L"disbandbrigade " + Id("scouts")), kRosterDone);
    // Disbanding marks the brigade for removal, and it stays readable until then, which is why the
    // reference still works here.
    EXPECT_TRUE(scouts.IsPendingRemoval());
    // The city was selected, not the disbanded brigade, so a successful line empties the whole
    // selection.
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_FALSE(Tagged("general1")->IsPendingRemoval());
}

TEST_F(scriptBrigadeRoster, SetFactionHandsAnObjectOrAWholeFactionOver) {
    KVBrigade& held = *Tagged("held");
    KVBrigade& k1 = *Tagged("k1");
    // The faction an object counts for is its captor's while it has one, here 3, although its own
    // faction is 2.
    ASSERT_EQ(held.GetFactionIndex(), 3);

    // The flag reads the same wherever it stands; the new faction's name in any letter case.
    for (const wchar_t* line : {L"setfaction -keepcaptor held abdera", L"setfaction held -keepcaptor ABDERA",
                                L"setfaction held Abdera -keepcaptor"}) {
        SCOPED_TRACE(ToUTF8(line));
        // The previous round gave the brigade to Abdera, so its own faction is put back to Kyme
        // before the next spelling is tried.
        held.SetOwnFaction(2);
        ClearRecords();
        ASSERT_EQ(Run(line), kRosterDone);
        EXPECT_EQ(held.GetOwnFactionIndex(), 1);
        EXPECT_EQ(held.GetCaptorFaction(), 3) << "the captor is kept";
        // Its own faction changes from 2 to 1, but it counts for its captor before and after, so
        // it leaves and rejoins faction 3.
        ExpectPassed(held, 3, 3);
    }
    ClearRecords();
    ASSERT_EQ(Run(L"setfaction held KYME"), kRosterDone);
    EXPECT_EQ(held.GetOwnFactionIndex(), 2);
    // Without the flag the captor is dropped, and -1 means none. The brigade now counts for its
    // own faction, so it passes from 3 to 2.
    EXPECT_EQ(held.GetCaptorFaction(), -1);
    ExpectPassed(held, 3, 2);
    EXPECT_EQ(Faction(3).totalsRecounts, 1);
    EXPECT_EQ(Faction(2).totalsRecounts, 1);

    // Everything Kyme lists passes to Teos: its fort and its brigades, the one held by Teos too.
    KVCmdObject& fort = *game().FindCmdObject(520);
    // Starts the recount counters from zero, so the counts checked below belong to this one line.
    ClearRecords();
    ASSERT_EQ(Run(L"setfaction -wholefaction kyme Teos"), kRosterDone);
    for (KVCmdObject* object : std::initializer_list<KVCmdObject*>{&k1, Tagged("kgeneral"), &fort}) {
        EXPECT_EQ(object->GetFactionIndex(), 3);
        ExpectPassed(*object, 2, 3);
    }
    EXPECT_EQ(Tagged("scouts")->GetFactionIndex(), 1) << "another faction's brigade stays";
    // Several objects changed hands, yet each of the two factions recounts its totals once for the
    // whole line, not once per object.
    EXPECT_EQ(Faction(2).totalsRecounts, 1);
    EXPECT_EQ(Faction(3).totalsRecounts, 1);

    // Unknown names are refused in both positions, and a line that is short of a word gets the
    // usage text.
    const struct {
        const wchar_t* line;
        std::string    message;
    } refused[] = {
        {L"setfaction k1 Sparta", "No faction is named 'Sparta'."},
        {L"setfaction -wholefaction Sparta Kyme", "No faction is named 'Sparta'."},
        {L"setfaction nobody Kyme", "Object ID not found (nobody)"},
        {L"setfaction k1", "Usage: setfaction [-keepcaptor] [-wholefaction] selected|<id>|<tag>|<oldfaction> <newfaction>"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        ClearRecords();
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.message);
        // The handover above left k1 with Teos, so 3 is the unchanged value here.
        EXPECT_EQ(k1.GetFactionIndex(), 3);
        for (auto* faction : host.factions) EXPECT_TRUE(faction->added.empty() && faction->removed.empty());
    }
}

TEST_F(scriptBrigadeRoster, CaptureTakesOnlyWhatCountsForAnotherFaction) {
    KVCmdObject& fort = *game().FindCmdObject(520);
    // The fort counts for Kyme already, so the line succeeds without recording a captor.
    ASSERT_EQ(Run(L"capture 520 KYME"), kRosterDone);
    EXPECT_EQ(fort.GetCaptorFaction(), -1) << "already Kyme's: nothing happens";
    ASSERT_EQ(Run(L"capture held teos"), kRosterDone);
    // The brigade is Kyme's but already counts for Teos through its captor. What matters is the
    // faction it counts for, so its own faction stays 2 and nothing changes.
    EXPECT_EQ(Tagged("held")->GetOwnFactionIndex(), 2);
    EXPECT_EQ(Tagged("held")->GetFactionIndex(), 3);

    ASSERT_EQ(Run(L"capture 520 Teos"), kRosterDone);
    EXPECT_EQ(fort.GetFactionIndex(), 3);

    // A cargo pile has no capture of its own: the object's error goes on to the script.
    static kvworldtest::TestPileType pileType;  // outlives the game, which owns the pile
    // The pile is handed to the game, so the test doesn't delete it. The tag is what lets the
    // script line name it.
    auto* pile = new KVEntityCargoPile(&pileType, &host);
    pile->SetScriptTag("pile");
    game().AddCargoPile(pile);
    // Remembered before the attempt, so the check doesn't rest on which faction a new pile starts
    // with.
    const int32_t pileFaction = pile->GetFactionIndex();
    EXPECT_EQ(Raised([&] { Run(L"capture pile Teos"); }), "Object doesn't have capture func defined.");
    EXPECT_EQ(pile->GetFactionIndex(), pileFaction);

    // In the second row the object exists and the faction doesn't, so that lookup is reached. The
    // fort keeps 3 from the capture above.
    const struct {
        const wchar_t* line;
        std::string    message;
    } refused[] = {
        {L"capture nobody Sparta", "Object ID not found (nobody)"},  // the object is looked up first
        {L"capture 520 Sparta", "No faction is named 'Sparta'."},
        {L"capture 520", "Missing Parameters. capture selected|<id>|<tag> <faction>"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.message);
        EXPECT_EQ(fort.GetFactionIndex(), 3);
    }
}

TEST_F(scriptBrigadeRoster, SetSkillsChangesTheBrigadesThatEarnExperienceOrLead) {
    KVBrigade& scouts = *Tagged("scouts");
    KVBrigade& general = *Tagged("general1");
    KVBrigade& workers = *Tagged("workers");
    KVBrigade& kgeneral = *Tagged("kgeneral");
    KVBrigade& k1 = *Tagged("k1");
    // Starts each brigade from 1 in the four skills, so a change in either direction shows up.
    for (KVBrigade* b : {&scouts, &general, &workers, &kgeneral, &k1})
        for (int32_t skill = 0; skill < 4; ++skill) b->SetSkillLevel(skill, 1);
    const RosterSkills ones{1, 1, 1, 1};

    // Levels stop at 4, so 7 becomes 4. With no filter the line reaches both scouts and the
    // general of the player's faction.
    ASSERT_EQ(Run(L"setskills -initiative 7"), kRosterDone);
    EXPECT_EQ(scouts.GetSkillLevels(), (RosterSkills{4, 1, 1, 1}));
    EXPECT_EQ(general.GetSkillLevels(), (RosterSkills{4, 1, 1, 1}));
    EXPECT_EQ(workers.GetSkillLevels(), ones) << "workers earn no experience";
    EXPECT_EQ(k1.GetSkillLevels(), ones) << "only the player's faction";

    // A plain -1 means "leave this skill as it is". It is not a level to be clamped, or initiative
    // would have dropped from 4 to 0.
    ASSERT_EQ(Run(L"setskills -initiative -1"), kRosterDone);
    EXPECT_EQ(scouts.GetSkillLevels(), (RosterSkills{4, 1, 1, 1}));
    // With "-relative" a negative number is a real change: heroics goes from 1 to 1 - 3 = -2 and
    // is held at 0.
    ASSERT_EQ(Run(L"setskills -relative -heroics -3"), kRosterDone);
    EXPECT_EQ(scouts.GetSkillLevels(), (RosterSkills{4, 1, 0, 1}));
    // The filters combine: k1 is of the right faction but no general, and general1 is a general of
    // another faction, so only kgeneral changes. The levels are listed as initiative, logistics,
    // heroics, engineering.
    ASSERT_EQ(Run(L"setskills -subclass general -faction kyme -logistics 3"), kRosterDone);
    EXPECT_EQ(kgeneral.GetSkillLevels(), (RosterSkills{1, 3, 1, 1}));
    EXPECT_EQ(k1.GetSkillLevels(), ones);
    EXPECT_EQ(general.GetSkillLevels(), (RosterSkills{4, 1, 0, 1}));
    // Naming a brigade reaches beyond the player's faction without "-faction". A plain 0 is a
    // level of its own, unlike -1.
    ASSERT_EQ(Run(L"setskills -brigade k1 -engineering 0"), kRosterDone);
    EXPECT_EQ(k1.GetSkillLevels(), (RosterSkills{1, 1, 1, 0}));

    // An object that exists but isn't a brigade, and a brigade that can't have skills, give the
    // same answer as an empty search. A name that isn't found has its own message.
    const struct {
        const wchar_t* line;
        std::string    message;
    } refused[] = {
        {L"setskills -brigade 700 -initiative 0", "No matching brigades found."},
        {L"setskills -brigade workers -initiative 0", "No matching brigades found."},
        {L"setskills -faction Sparta -initiative 0", "Faction not found when trying to set skills."},
        {L"setskills -brigade nobody -initiative 0", "Object ID not found (nobody)"},
        {L"setskills -faction independent -initiative 0", "No matching brigades found."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.message);
        EXPECT_EQ(scouts.GetSkillLevels(), (RosterSkills{4, 1, 0, 1}));
        EXPECT_EQ(workers.GetSkillLevels(), ones);
    }
}

TEST_F(scriptBrigadeRoster, SelectChoosesByTagThenByIdOrEmptiesTheSelection) {
    const uint32_t scouts = Tagged("scouts")->GetID();
    const uint32_t general = Tagged("general1")->GetID();
    // An ID of 0 counts as none given and empties the selection, as the bare command does. When
    // both a tag and an ID are given, the tag decides: scouts is selected and the general's ID is
    // ignored.
    const struct {
        std::wstring          line;
        std::vector<uint32_t> before;
        std::vector<uint32_t> after;
    } cases[] = {
        {L"select", {scouts}, {}},
        {L"select -id 0", {scouts}, {}},
        {L"select -tag scouts -id " + std::to_wstring(general), {}, {scouts}},
        {L"select -tag general1 -add", {scouts}, {scouts, general}},
        // Adding what is selected already keeps it (the pointer's additive click would toggle it off).
        {L"select -tag general1 -add", {scouts, general}, {scouts, general}},
        {FormatWString(L"select -id %u -add", static_cast<unsigned>(scouts)), {scouts}, {scouts}},
        {L"select -tag general1", {scouts}, {general}},
        {L"select -id 700", {}, {700u}},
        // The link the upkeep and capture messages carry.
        {FormatWString(L"select -id %u", static_cast<unsigned>(scouts)), {general}, {scouts}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // Rebuilds the starting selection one object at a time; the check that follows makes sure
        // a row really begins from its "before" list.
        game().GetSelection().ClearSelection();
        for (uint32_t id : c.before) game().GetSelection().SetSelection({game().FindCmdObject(id)}, true, false);
        ASSERT_EQ(SelectedIds(), c.before);
        // The mask is cleared just before the line, so the full 0xff afterwards must come from the
        // command. It is set even where the selection ends up unchanged.
        game().GetSelectionRefresh().SetMask(0);
        ASSERT_EQ(Run(c.line), kRosterDone);
        EXPECT_EQ(SelectedIds(), c.after);
        EXPECT_EQ(game().GetSelectionRefresh().GetMask(), 0xffu);
    }

    // An unknown tag is an error even with a good ID beside it: the command doesn't fall back on
    // the ID.
    const struct {
        const wchar_t* line;
        std::string    message;
    } refused[] = {
        {L"select -tag nobody -id 700", "nobody tag not found."},
        {L"select -id 999", "ID 999 not found."},
        {L"select -id x", "Invalid syntax: select [-tag <tag>] [-id <id>] [-add]"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.message);
        // The last row above left scouts selected, and a refused line must keep exactly that.
        EXPECT_EQ(SelectedIds(), std::vector<uint32_t>{scouts});
    }
}

TEST_F(scriptBrigadeRoster, AddGeneralPutsAGeneralOfTheTypeIntoThePool) {
    // Held by reference, so the later checks see the pool as it is at that moment, not as it was
    // here.
    const auto& pool = game().GetFactionTable().GetGeneralPool();
    ASSERT_TRUE(pool.empty());
    // The skills are given out of order on purpose: they are stored by kind as initiative,
    // logistics, heroics, engineering, which makes {1, 2, 0, 3} below.
    ASSERT_EQ(Run(L"addgeneral cmdgeneral -engineering 3 -initiative 1 -logistics 2 -heroics 0 -name Abdera "
                  L"-tooltip Abdera::TOOLTIP"),
              kRosterDone);
    ASSERT_EQ(pool.size(), 1u);
    const auto& [key, general] = *pool.begin();
    // The key has the length of a GUID in braces: 32 hex digits, 4 hyphens and 2 braces make 38.
    EXPECT_EQ(key.size(), 38u);
    EXPECT_EQ(key.front(), L'{');
    EXPECT_EQ(general.typeName, "cmdgeneral");
    EXPECT_EQ(general.skills, (std::array<int32_t, 4>{1, 2, 0, 3}));
    // Texts are stored as indices into the language table, not as strings; the one left out on the
    // line stays 0.
    EXPECT_EQ(general.nameText, static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex("Abdera")));
    EXPECT_EQ(general.tooltipText, static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex("Abdera::TOOLTIP")));
    EXPECT_EQ(general.pediaText, 0);

    // The four skills are required, so the refused lines carry a full set and can fail only for
    // the reason under test.
    const std::string skills = " -initiative 1 -logistics 2 -heroics 0 -engineering 3";
    const struct {
        std::string line;
        std::string message;
    } refused[] = {
        {"addgeneral cmdfoot" + skills, "Cannot add non-general brigade to general pool. (cmdfoot)"},
        // An option before the type is taken as the type.
        {"addgeneral -name Abdera cmdgeneral" + skills, "General type not found: -name"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Raised([&] { Run(ToWide(c.line)); }), c.message);
        EXPECT_EQ(pool.size(), 1u);
    }
    // A skill left out is the end of the parameters, not the syntax line; an unknown key is the table's error.
    try {
        // Engineering is missing here. The line fails while it is read, so nothing needs to run.
        CreateCommand(L"addgeneral cmdgeneral -initiative 1 -logistics 2 -heroics 0");
        ADD_FAILURE() << "a missing skill was read";
    } catch (const RV3ExceptionUnexpectedEndOfParams&) {
    }
    // The line reads well and fails when run. The pool still holds one general afterwards, so the
    // key must be looked up before the general is added.
    EXPECT_THROW(Run(ToWide("addgeneral cmdgeneral" + skills + " -pedia NoSuchText")), RV3LanguageException);
    EXPECT_EQ(pool.size(), 1u);
}

TEST_F(scriptBrigadeRoster, ExpandUnitGivesTheBrigadeOneReinforcementMore) {
    KVBrigade&    scouts = *Tagged("scouts");
    // Compared with the count read beforehand, so the test doesn't depend on how many
    // reinforcements the type starts with.
    const int32_t before = scouts.GetNumReinforcements();
    ASSERT_EQ(Run(L"expandunit scouts"), kRosterDone);
    EXPECT_EQ(scouts.GetNumReinforcements(), before + 1);
    EXPECT_EQ(Raised([&] { Run(L"expandunit nobody"); }), "TODO: Make error message");
    EXPECT_EQ(Raised([&] { Run(L"expandunit " + Id("scouts")); }), "TODO: Make error message") << "tags only";
    EXPECT_EQ(scouts.GetNumReinforcements(), before + 1);
}

TEST_F(scriptBrigadeRoster, UnitActionAsksEveryUnitOnTheMapForItsFootAction) {
    KVUnitMode& foot = *ManType().GetMode(KVUnitMode::Foot);
    // Filed first on purpose: a search that took the first action of the type would pick this one
    // and fail the test.
    AddRosterAction(foot, KVUnitAction::Dance, "", KVUnitAction::Idle);  // has a follow-up: never chosen
    KVUnitAction& dance = AddRosterAction(foot, KVUnitAction::Dance, "");
    // Same type with a variant name, so "Dance" alone must choose the plain action and "dance JIG"
    // this one; the words are read in any letter case.
    KVUnitAction& jig = AddRosterAction(foot, KVUnitAction::Dance, "jig");
    ASSERT_EQ(Run(L"addbrigade -container Abdera -tag inside cmdfoot"), kRosterDone);

    KVBrigade& scouts = *Tagged("scouts");
    // Without cached units the lists compared below would be empty and would match whatever the
    // command did.
    ASSERT_TRUE(scouts.AreUnitsCached());
    ASSERT_FALSE(scouts.GetUnits().empty());
    // Each unit's request: the action asked for (null for none), or nothing when it holds no request.
    using Request = std::optional<const KVUnitAction*>;
    // Separates three states: no request gives nullopt, a request without an action gives a null
    // pointer, and otherwise the action itself. Entries whose unit is gone are skipped.
    const auto requested = [&](KVBrigade& brigade) {
        std::vector<Request> actions;
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits())
            if (const KVEntityUnit* unit = entry.unit.Get())
                actions.push_back(unit->scriptedAction ? Request(unit->scriptedAction->action) : std::nullopt);
        return actions;
    };
    // Sized by the number of unit entries, so an entry without a live unit makes the lists differ
    // in length and the comparison fail.
    const auto all = [&](const KVUnitAction* action) {
        return std::vector<Request>(scouts.GetUnits().size(), Request(action));
    };
    ASSERT_EQ(Run(L"unitaction scouts Dance"), kRosterDone);
    EXPECT_EQ(requested(scouts), all(&dance));
    ASSERT_EQ(Run(L"unitaction scouts dance JIG"), kRosterDone);
    EXPECT_EQ(requested(scouts), all(&jig));
    // The type has no Taunt action, but the word is known. The request is still made and replaces
    // the earlier one, with a null action in it.
    ASSERT_EQ(Run(L"unitaction scouts Taunt"), kRosterDone);
    EXPECT_EQ(requested(scouts), all(nullptr)) << "a request with no action";

    // A brigade in a city and an unknown tag are left alone.
    ASSERT_EQ(Run(L"unitaction inside Dance"), kRosterDone);
    for (const KVBrigade::UnitEntry& entry : Tagged("inside")->GetUnits())
        if (entry.unit.IsValid()) EXPECT_EQ(entry.unit->scriptedAction, nullptr);
    // An unknown tag still answers done, unlike an unknown action word, which is refused while the
    // line is read.
    ASSERT_EQ(Run(L"unitaction nobody Dance"), kRosterDone);
    EXPECT_EQ(Raised([&] { CreateCommand(L"unitaction scouts Jump"); }), "Unrecognized unit action: Jump.");

    // With the scene taken away the line is refused before any unit is asked, so the units keep
    // the empty request from "Taunt".
    game().SetGameScene(nullptr);
    EXPECT_EQ(Raised([&] { Run(L"unitaction scouts Dance"); }), "The game scene is not running.");
    EXPECT_EQ(requested(scouts), all(nullptr));
    // Puts the scene back, so the game is torn down in the state the fixture set up.
    game().SetGameScene(scene.get());
}

}  // namespace
