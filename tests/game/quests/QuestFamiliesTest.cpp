// The subtask families: their fields, the records they make and accept, the
// multi-match rule over brigades and what they contain, counting each object
// once and the last match's macros.

#include "QuestTestSupport.h"
#include "game/quests/KVQuestSubTaskCounted.h"
#include "game/quests/KVQuestSubTaskCountedMultiMatch.h"
#include "game/quests/KVQuestSubTaskCountedUnique.h"
#include "game/quests/KVQuestSubTaskIncremental.h"
#include "game/quests/KVQuestSubTaskSimple.h"

namespace questtest {
namespace {

using QuestFamilyFields = QuestTest;

// Reading writes every total, even an absent one: the 9 set beforehand has to become 1, so a
// reused subtask keeps nothing from before. Writing leaves the element out at exactly that
// default, which is why a total of 3 appears in the text and a total of 1 does not.
TEST_F(QuestFamilyFields, ACountedElementWithoutATotalCountsToOneAndOneIsNotWritten) {
    KVQuestSubTaskCounted subtask;
    subtask.numtotal = 9;
    Read(subtask, "<s><name>n</name></s>");
    EXPECT_EQ(subtask.numtotal, 1u);
    EXPECT_EQ(Write(subtask).find("numtotal"), std::string::npos);
    subtask.numtotal = 3;
    EXPECT_NE(Write(subtask).find("<numtotal>3</numtotal>"), std::string::npos);
}

TEST_F(QuestFamilyFields, AMultiMatchElementNamesATagOrAFactionAndItsErrorsComeInsideTheSubtasksText) {
    // Builds the expected text the way a subtask error is worded, with the subtask's name and the
    // inner error put into the shared wording. The name is empty when the missing name is itself
    // the error, as in the last case.
    const auto wrapped = [](const std::wstring& name, const std::wstring& error) {
        std::wstring message = kSubTaskErrorWording;
        ReplaceAll(message, L"%NAME%", name);
        ReplaceAll(message, L"%ERROR%", error);
        return ToUTF8(message);
    };
    struct Case {
        const char* element;
        std::string message;  // empty: reads
    };
    // A type alone does not make a valid target: the first case has only targettype and raises.
    // One targetfaction, nativefaction or targettag is enough to read.
    const Case cases[] = {
        {"<s><name>k</name><targettype>Hoplites</targettype></s>", wrapped(L"k", GameText(5376))},
        {"<s><name>k</name><targetfaction>athens</targetfaction></s>", ""},
        {"<s><name>k</name><nativefaction>athens</nativefaction></s>", ""},
        {"<s><name>k</name><targettag>t</targettag></s>", ""},
        {"<s><numtotal>2</numtotal><targettag>t</targettag></s>", wrapped(L"", L"Subtasks must have a name.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // A fresh subtask for each case, so no target read earlier can make a later element valid.
        KVQuestSubTaskCountedMultiMatch subtask;
        EXPECT_EQ(MessageOf([&] { Read(subtask, c.element); }), c.message.empty() ? "nothing raised" : c.message);
    }
}

TEST_F(QuestFamilyFields, TheMultiMatchListsKeepTheirOrderAndWriteBack) {
    KVQuestSubTaskCountedMultiMatch subtask;
    // The type stands between the tags on purpose. Tags are gathered in document order and
    // duplicates stay, so the list is a, b, a and not a sorted or unique set.
    Read(subtask, "<s><name>k</name><allowincontainer>true</allowincontainer><targettag>a</targettag>"
                  "<targettype>T</targettype><targettag>b</targettag><targettag>a</targettag>"
                  "<nativefaction>sparta</nativefaction></s>");
    EXPECT_EQ(subtask.targettag, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_TRUE(subtask.allowincontainer);
    KVQuestSubTaskCountedMultiMatch again;
    // Comparing the two written texts covers all written fields at once, so a field lost on
    // reading or writing shows up without a check of its own.
    Read(again, Write(subtask));
    EXPECT_EQ(Write(again), Write(subtask));
    const std::string written = Write(subtask);
    // The written order is fixed by the class and not by the input: the element read above has
    // targettype before nativefaction, yet it is written after it.
    EXPECT_LT(written.find("allowincontainer"), written.find("targettag"));
    EXPECT_LT(written.find("nativefaction"), written.find("targettype"));
}

// Acceptance goes by the exact record kind. No family takes the base record or the capture record,
// and the counted and counted unique families refuse each other's. The plain counted and
// multi-match rows are equal because both keep a KVQuestSubTaskCountedData.
TEST_F(QuestFamilyFields, EachFamilyAcceptsExactlyTheRecordItMakes) {
    KVQuestSubTaskSimple simple;
    KVQuestSubTaskCounted counted;
    KVQuestSubTaskCountedUnique unique;
    KVQuestSubTaskCountedMultiMatch multi;
    KVQuestSubTaskIncremental incremental;
    const KVQuestSubTaskData base;
    const KVQuestSubTaskSimpleData simpleData;
    const KVQuestSubTaskCaptureData captureData;
    const KVQuestSubTaskCountedData countedData;
    const KVQuestSubTaskCountedUniqueData uniqueData;
    const KVQuestSubTaskIncrementalData incrementalData;
    const KVQuestSubTask* families[] = {&simple, &counted, &unique, &multi, &incremental};
    const KVQuestSubTaskData* kinds[] = {&base, &simpleData, &captureData, &countedData, &uniqueData, &incrementalData};
    // Rows: families; columns: record kinds.
    const bool accepts[5][6] = {
        {false, true, false, false, false, false},
        {false, false, false, true, false, false},
        {false, false, false, false, true, false},
        {false, false, false, true, false, false},
        {false, false, false, false, false, true},
    };
    for (int f = 0; f < 5; ++f) {
        for (int k = 0; k < 6; ++k) EXPECT_EQ(families[f]->AcceptsData(*kinds[k]), accepts[f][k]) << f << ", " << k;
        // Ties the table to NewData: whatever record a family creates must pass its own check.
        EXPECT_TRUE(families[f]->AcceptsData(*families[f]->NewData())) << f;
    }
}

// Brigades of the types "Hoplites" and "Archers" in a session of the factions
// neutral (0), athens (1) and sparta (2).
class QuestMultiMatch : public QuestTest {
protected:
    // Link has to run before any test calls Count, which reads through subtask.data. The total of
    // 10 leaves room for the seven matches of the longest table below, since counting stops once
    // the total is reached.
    QuestMultiMatch() {
        hoplites->SetKey("brigade", "Hoplites");
        archers->SetKey("brigade", "Archers");
        Link(subtask);
        subtask.numtotal = 10;
    }
    // Each call takes the next ID, starting at 100 and shared with City, so no two objects of a
    // test have the same one. Containment and the unique count both go by ID.
    kvworldtest::TestBrigade& Brigade(const std::string& tag, int32_t faction, KVBrigadeType& type,
                                      RV3Vector at = RV3Vector()) {
        auto& brigade = world.Add(new kvworldtest::TestBrigade(&session, &type), nextId++);
        brigade.SetScriptTag(tag);
        brigade.SetOwnFaction(faction);
        brigade.at = at;
        return brigade;
    }
    kvworldtest::TestHabitation& City() { return world.Add(new kvworldtest::TestHabitation(&session), nextId++); }
    // The cast holds because a multi-match subtask makes a KVQuestSubTaskCountedData.
    uint32_t Count() const { return static_cast<KVQuestSubTaskCountedData*>(subtask.data)->numcompleted; }

    std::unique_ptr<KVBrigadeType> hoplites = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    std::unique_ptr<KVBrigadeType> archers = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    // Declared after the brigade types and so destroyed before them, as the brigades added to it
    // are given raw pointers to those types.
    kvworldtest::TestWorld          world{*session.game};
    uint32_t                        nextId = 100;
    KVQuestSubTaskCountedMultiMatch subtask;
};

// A tag match counts by itself. Failing that, one of the two faction lists must match, and if
// types are listed the type must match too. Names compare without regard to case. targetfaction is
// held against the controller, which is the captor if there is one, and nativefaction against the
// brigade's own faction.
TEST_F(QuestMultiMatch, ConsiderObjectCountsTheBrigadesTheTargetsMatch) {
    struct Case {
        const char* rule;
        std::vector<std::string> tags, factions, natives, types;
        std::string tag;
        int32_t own, captor;
        bool archer;
        bool counts;
    };
    // Worked example: a brigade with own faction 2 (sparta) and captor 1 (athens) matches
    // targetfaction athens and nativefaction sparta, but not targetfaction sparta. A captor of -1
    // means the brigade is not captured, so its own faction controls it.
    const Case cases[] = {
        {"a tag in other letter case", {"ford"}, {}, {}, {}, "FORD", 0, -1, false, true},
        {"a tag counts whatever faction and type", {"ford"}, {"sparta"}, {}, {"Archers"}, "ford", 1, -1, false, true},
        {"no tag match and no other target", {"ford"}, {}, {}, {}, "hill", 1, -1, false, false},
        {"controlling faction, any type", {}, {"Athens"}, {}, {}, "", 1, -1, false, true},
        {"the captor controls a captured brigade", {}, {"athens"}, {}, {}, "", 2, 1, false, true},
        {"a captured brigade's own faction is not its controller", {}, {"sparta"}, {}, {}, "", 2, 1, false, false},
        {"native faction is the own faction while captured", {}, {}, {"sparta"}, {}, "", 2, 1, false, true},
        {"either faction list suffices", {}, {"neutral"}, {"athens"}, {}, "", 1, -1, false, true},
        {"faction and type both required: type fails", {}, {"athens"}, {}, {"archers"}, "", 1, -1, false, false},
        {"faction and type both required: both pass", {}, {"athens"}, {}, {"ARCHERS"}, "", 1, -1, true, true},
        {"faction and type both required: faction fails", {}, {"sparta"}, {}, {"Archers"}, "", 1, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        subtask.targettag = c.tags;
        subtask.targetfaction = c.factions;
        subtask.nativefaction = c.natives;
        subtask.targettype = c.types;
        auto& brigade = Brigade(c.tag, c.own, c.archer ? *archers : *hoplites);
        brigade.SetCaptorFaction(c.captor);
        // The count runs on through all cases, so each one is judged by the difference it makes.
        const uint32_t before = Count();
        subtask.ConsiderObject(brigade);
        EXPECT_EQ(Count() - before, c.counts ? 1u : 0u);
    }
}

// ConsiderObject looks at the object and then walks down through its contents. allowincontainer
// decides whether a brigade held by a city may count; it does not stop the walk, and brigades
// carried by other brigades count without it.
TEST_F(QuestMultiMatch, ABrigadeInsideACityCountsOnlyWhenContainersAreAllowedAndContentsAreAlwaysConsidered) {
    subtask.targettag = {"ford"};
    auto& city = City();
    auto& inCity = Brigade("ford", 1, *hoplites);
    auto& carrier = Brigade("", 1, *hoplites);
    auto& carried = Brigade("ford", 1, *hoplites);
    auto& deeper = Brigade("ford", 1, *hoplites);
    // Has to be set before AddContained, since being on water is what lets a brigade take others
    // in.
    carrier.onWater = carried.onWater = true;  // ships, which take any brigade in
    city.AddContained(world.Ref(inCity.GetID()));
    carrier.AddContained(world.Ref(carried.GetID()));
    carried.AddContained(world.Ref(deeper.GetID()));

    subtask.ConsiderObject(city);
    EXPECT_EQ(Count(), 0u) << "inside a city";
    // The carrier has no tag and adds nothing itself. The two come from carried, one level down,
    // and deeper, two levels down.
    subtask.ConsiderObject(carrier);
    EXPECT_EQ(Count(), 2u) << "inside brigades in no container, found recursively";
    subtask.allowincontainer = true;
    // The same city now adds its one brigade, taking the count from 2 to 3.
    subtask.ConsiderObject(city);
    EXPECT_EQ(Count(), 3u);
}

// Damaged saves can leave two objects inside each other: the walk ends at the containers' depth bound.
TEST_F(QuestMultiMatch, AContainmentLoopEndsTheWalk) {
    subtask.targettag = {"ford"};
    subtask.allowincontainer = true;
    // Far above the expected count, so that it is the depth bound that ends the walk and not a
    // reached total.
    subtask.numtotal = 1000;
    auto& a = Brigade("ford", 1, *hoplites);
    auto& b = Brigade("ford", 1, *hoplites);
    a.onWater = b.onWater = true;
    a.AddContained(world.Ref(b.GetID()));
    b.AddContained(world.Ref(a.GetID()));
    subtask.ConsiderObject(a);
    // The walk starts with a at depth 0 and goes on b, a, b, counting every visit because this
    // family remembers no IDs. Depths 0 up to and including the bound are visited, hence the extra
    // one: a bound of 3 would give 4.
    EXPECT_EQ(Count(), static_cast<uint32_t>(KVCmdObject::kMaxContainerDepth) + 1);
}

// The first match fills the total of 1 and completes the subtask. The second is dropped before
// anything is recorded, so the position stays that of the first brigade and the task is activated
// a single time.
TEST_F(QuestMultiMatch, NothingCountsPastTheTotalNotEvenTheLastMatchPosition) {
    subtask.targettag = {"ford"};
    subtask.numtotal = 1;
    subtask.ConsiderObject(Brigade("ford", 1, *hoplites, RV3Vector(1234.5f, 88.0f)));
    subtask.ConsiderObject(Brigade("ford", 1, *hoplites, RV3Vector(5.0f, 6.0f)));
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(subtask.lastMatchX, 1234.5f);
    EXPECT_EQ(subtask.lastMatchY, 88.0f);
    EXPECT_TRUE(subtask.data->complete);
    EXPECT_EQ(task.activations, std::vector<bool>{true});
}

// Faction names are resolved late, while a brigade is being matched, and not when the targets are
// set. The city holds no brigade and so never gets that far, and a tag match is decided before the
// factions are looked at.
TEST_F(QuestMultiMatch, AnUnknownFactionRaisesOnlyWhenABrigadeReachesItsLookup) {
    subtask.targettag = {"ford"};
    subtask.nativefaction = {"atlantis"};
    auto& city = City();
    subtask.ConsiderObject(city);
    subtask.ConsiderObject(Brigade("ford", 1, *hoplites));
    EXPECT_EQ(Count(), 1u) << "a tag match looks up no faction";
    // The brigade below misses the tag and is a Hoplites, so it could not count anyway. The
    // faction lookup still runs and raises, which shows that a failed type does not cut it short.
    subtask.targettype = {"Archers"};
    auto& other = Brigade("hill", 1, *hoplites);
    EXPECT_EQ(MessageOf([&] { subtask.ConsiderObject(other); }),
              "Error considering multi-match subtask. Faction not found: atlantis")
        << "raised even though the type already failed";
    EXPECT_EQ(Count(), 1u);
}

// The subtasks hearing one event share its lookup of faction names: each name found once answers
// for all of them whatever its case, and a name that names no faction raises for each subtask.
TEST_F(QuestMultiMatch, OneLookupOfFactionNamesServesEverySubtaskOfAnEvent) {
    subtask.targetfaction = {"SPARTA"};
    KVQuestSubTaskCountedMultiMatch again;
    Link(again, L"t");
    again.numtotal = 10;
    again.targetfaction = {"sparta"};
    // One lookup for the whole event. The caller passes it to each ConsiderBrigade call, so the
    // first subtask's SPARTA also has to answer the second subtask's sparta.
    KVQuestFactionLookup factions;
    auto& spartan = Brigade("", 2, *hoplites);
    auto& athenian = Brigade("", 1, *hoplites);
    for (KVBrigade* brigade : {static_cast<KVBrigade*>(&spartan), static_cast<KVBrigade*>(&athenian)}) {
        subtask.ConsiderBrigade(*brigade, factions);
        again.ConsiderBrigade(*brigade, factions);
    }
    // Of the two brigades only the spartan one matches, once for each subtask.
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(static_cast<KVQuestSubTaskCountedData*>(again.data)->numcompleted, 1u);

    std::vector<KVEntityFaction*>& all = session.game->GetFactions();
    EXPECT_EQ(factions.Find(all, "Sparta"), 2);
    // Asked twice because a failed name must not be remembered as answered: the second call has to
    // raise like the first.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(MessageOf([&] { factions.Find(all, "atlantis"); }),
                  "Error considering multi-match subtask. Faction not found: atlantis");
    // Another list of factions is searched afresh.
    std::vector<KVEntityFaction*> fewer(all.begin(), all.begin() + 2);
    // The shorter list holds just neutral and athens. Sparta was found in the full list a moment
    // ago, so an answer kept from there would wrongly return 2 here.
    EXPECT_EQ(MessageOf([&] { factions.Find(fewer, "sparta"); }),
              "Error considering multi-match subtask. Faction not found: sparta");
}

// Three conditions gate the count: requirements met, task discovered and objective discovered.
// Each is closed while the other two are open, so each zero has one cause. A brigade turned away
// leaves no trace, and the same one counts once all three hold.
TEST_F(QuestMultiMatch, NothingCountsUntilTheSubtaskIsLiveAndItsRequirementsAreMet) {
    subtask.targettag = {"ford"};
    auto& brigade = Brigade("ford", 1, *hoplites);
    Objective other;
    manager->paths = {{L"other", {&other, nullptr, nullptr}}};
    // The requirement carries only its path. manager->paths leads from that path to the objective
    // other, so setting other.complete is what meets it.
    subtask.requirements.push_back({nullptr, nullptr, nullptr, L"other"});
    subtask.Start();
    subtask.ConsiderObject(brigade);
    EXPECT_EQ(Count(), 0u) << "requirements unmet";
    other.complete = true;
    task.discovered = false;
    subtask.ConsiderObject(brigade);
    EXPECT_EQ(Count(), 0u) << "task not started";
    task.discovered = true;
    objective.discovered = false;
    subtask.ConsiderObject(brigade);
    EXPECT_EQ(Count(), 0u) << "objective not started";
    objective.discovered = true;
    subtask.ConsiderObject(brigade);
    EXPECT_EQ(Count(), 1u);
}

// Before any match both macros give 0. Afterwards every occurrence is replaced, including a
// repeated one, and whole coordinates are written without decimals: 88.0 becomes 88.
TEST_F(QuestMultiMatch, TheLastMatchMacrosGiveWhereTheLastBrigadeWasCounted) {
    EXPECT_EQ(subtask.ExpandMacros(L"%LASTMATCHX% %LASTMATCHY%"), L"0 0");
    subtask.targettag = {"ford"};
    subtask.ConsiderObject(Brigade("ford", 1, *hoplites, RV3Vector(1234.5f, 88.0f)));
    EXPECT_EQ(subtask.ExpandMacros(L"spawn %LASTMATCHX% %LASTMATCHY% %LASTMATCHX%"), L"spawn 1234.5 88 1234.5");
}

using QuestCountedUnique = QuestMultiMatch;

// CountObject skips the target matching and counts what it is given, so these brigades need no
// tag. An ID already in the set changes nothing.
TEST_F(QuestCountedUnique, CountObjectCountsAnIdOnceAndTheCountIsTheSetsSize) {
    KVQuestSubTaskCountedUnique unique;
    Link(unique, L"u");
    unique.numtotal = 3;
    auto& record = *static_cast<KVQuestSubTaskCountedUniqueData*>(unique.data);
    auto& first = Brigade("", 1, *hoplites);
    auto& second = Brigade("", 1, *hoplites);
    unique.CountObject(first);
    unique.CountObject(first);
    unique.CountObject(second);
    EXPECT_EQ(record.numcompleted, 2u);
    EXPECT_EQ(record.idscounted.size(), 2u);
    // Reset clears the number but keeps the IDs. The next new brigade makes the set three strong,
    // and the count is taken from its size, so it goes from 0 straight to 3 and completes the
    // subtask.
    record.Reset();
    EXPECT_EQ(record.numcompleted, 0u);
    unique.CountObject(Brigade("", 1, *hoplites));
    EXPECT_EQ(record.numcompleted, 3u) << "the kept IDs count on after a reset";
    EXPECT_TRUE(record.complete);
}

}  // namespace
}  // namespace questtest
