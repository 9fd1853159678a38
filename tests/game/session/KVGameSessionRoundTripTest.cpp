// A whole session through the saved game: tests/data/scenario/session.xml
// holds every item of the document whose objects the game can make so far,
// each away from its default, written as the game writes it. Loaded into the
// fixture map's game and saved again it must come back the same, and
// save, load, save must give the same file in both forms.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "SavedSessionWorld.h"
#include "SessionFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVFactionTable.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlate.h"
#include "game/session/KVGame.h"
#include "game/session/KVScenarioCheck.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using sessiontest::Difference;

const std::string kSessionDocument = std::string(KESTRION_TEST_DATA_DIR) + "/scenario/session.xml";

class sessionRoundTripTest : public testing::Test {
protected:
    sessionRoundTripTest() {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    std::string Saved(const std::string& name, bool plain) {
        world.Save(Path(name), plain);
        return mapgametest::FileText(Path(name));
    }
    // Loads the file over the session of the fixture document: the
    // refusal's message, with "recoverable" when the session was left as it
    // was, or "accepted".
    std::string Outcome(const std::string& path) {
        try {
            world.Load(path);
        } catch (const KVScenarioLoadRecoverableException& error) {
            return std::string("recoverable: ") + error.what();
        } catch (const RV3Exception& error) {
            return std::string("while applying: ") + error.what();
        }
        return "accepted";
    }

    // Each case's text put in place of the first of its find in the session document is
    // refused before the session changes: the check names it, the session stays saveable and
    // saves as it did before.
    template <typename Cases>
    void ExpectEachRefusedBeforeTheSessionChanges(const Cases& cases, const std::string& before, const char* file) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.replacement);
            std::string text = mapgametest::FileText(kSessionDocument);
            const std::string find = c.find;
            const std::size_t at = text.find(find);
            ASSERT_NE(std::string::npos, at);
            text.replace(at, find.size(), c.replacement);
            std::ofstream(Path(file), std::ios::binary) << text;
            const std::string outcome = Outcome(Path(file));
            EXPECT_EQ(0u, outcome.find("recoverable: ")) << outcome;
            EXPECT_NE(std::string::npos, outcome.find(c.message)) << outcome;
            EXPECT_FALSE(world.game->IsUnsaveable());
            EXPECT_EQ("same", Difference(before, Saved("after", true)));
        }
    }

    savedsession::BuiltStringTables tables;
    savedsession::FixedClock        clock;
    savedsession::SessionWorld      world;

private:
    std::filesystem::path m_folder = std::filesystem::path(KESTRION_TEST_HOME) / "session-round-trip";
};

TEST_F(sessionRoundTripTest, TheSessionDocumentLoadsIntoTheGameAndSavesAsItWasWritten) {
    world.Load(kSessionDocument);
    KVGame& game = *world.game;

    // A few items where they land, so that the comparison below cannot pass
    // by an item going nowhere and coming from nowhere.
    EXPECT_EQ(123.25f, game.GetGameTime().GetDay());
    EXPECT_TRUE(game.GetRegionIndex().FindMapRegionById(3)->m_discovered);
    EXPECT_TRUE(game.GetRegionIndex().FindMapRegionById(7)->m_discovered);
    EXPECT_EQ(1.5f, game.GetBuildings().FindById(500)->GetConstructionStage());
    EXPECT_EQ(20.0f, game.GetBuildings().FindById(500)->GetHitPoints());
    EXPECT_EQ(2.0f, game.GetBuildings().FindById(501)->GetConstructionStage()) << "a whole hall writes no stage";
    EXPECT_EQ(-1.25f, world.camera->GetAngle());
    EXPECT_EQ(2u, world.GetScriptManager().GetScripts().Size());
    EXPECT_EQ(1u, world.GetScriptManager().GetShortcuts().size());
    EXPECT_EQ(2u, game.GetSelectGroup(9).members.size());
    EXPECT_FALSE(game.GetFactionTable().GetAllowAlliances());
    ASSERT_NE(nullptr, game.GetBoundary());
    EXPECT_EQ(4u, game.GetBoundary()->GetCount());
    ASSERT_NE(nullptr, game.GetMessageLog());
    const RV3XMLTree* link = game.GetMessageLog()->FindChild(L"a", true);
    ASSERT_NE(nullptr, link) << "the camera jump of a discovered region stays a link";
    EXPECT_NE(nullptr, link->FindAttribute(L"script"));
    EXPECT_TRUE(game.GetGameTime().IsPaused()) << "a loaded game waits for the player";
    const KVCity& abdera = *game.GetCities().FindById(700);
    EXPECT_TRUE(abdera.IsCapital());
    EXPECT_EQ(0.5f, abdera.GetWalls());
    EXPECT_EQ(12.5f, abdera.GetHitPoints());
    EXPECT_TRUE(game.GetCities().FindById(710)->GetRebelling());
    EXPECT_EQ(2u, game.GetBuildings().FindById(520)->GetStockpileLevel()) << "the fort's stockpile";
    EXPECT_EQ(30.0f, game.GetBuildings().FindById(520)->GetHitPoints());
    ASSERT_TRUE(game.TrackRaidNodeById(900).IsValid()) << "the map's raid node";
    EXPECT_EQ(40.5f, game.TrackRaidNodeById(900)->GetLastRaid());
    EXPECT_EQ(6.0f, game.TrackRaidNodeById(900)->GetLastThreat());

    // The brigades where the document puts them: the king at home in Abdera, on the plate, on
    // its path, with its order; the group linked both ways; the garrison inside Delos.
    const auto brigade = [&game](uint32_t id) -> KVBrigade& {
        return dynamic_cast<KVBrigade&>(game.GetObjectById(id));
    };
    KVBrigade& king = brigade(65536);
    EXPECT_TRUE(king.GetFlags() & KVBrigade::kFlagKing);
    EXPECT_EQ(6u, king.GetUnits().size()) << "one reinforcement of two on four";
    EXPECT_EQ(700u, king.GetHome()->GetID());
    EXPECT_EQ(2, king.GetHomeCityNumber());
    ASSERT_EQ(1u, abdera.GetHomeBrigades().size());
    EXPECT_EQ(&king, abdera.GetHomeBrigades().front().Get());
    ASSERT_EQ(1u, king.GetPressurePlates().size());
    EXPECT_EQ("gate", king.GetPressurePlates().front()->GetName());
    EXPECT_EQ(4, king.GetPathRegion()->GetId());
    ASSERT_NE(nullptr, king.GetPath());
    EXPECT_EQ(1.5f, king.GetPathPosition());
    ASSERT_NE(nullptr, king.GetPendingCommand());
    EXPECT_EQ("sessionmarch", king.GetPendingCommand()->GetCommandType()->GetTypeName());
    EXPECT_EQ((std::array<int32_t, 4>{0, 3, 2, 0}), king.GetSkillLevels()) << "initiative, logistics, heroics, engineering";
    KVBrigade& head = brigade(65538);
    KVBrigade& rear = brigade(65540);
    EXPECT_EQ(&rear, head.GetGroupLinks().GetLink(KVBrigade::GroupLinkBack, 0));
    EXPECT_EQ(&head, rear.GetGroupLinks().GetLink(KVBrigade::GroupLinkFront, 0));
    EXPECT_EQ(-3.0f, rear.GetGroupLinks().GetSlotOffset(KVBrigade::FormationSlotGroupTarget).y);
    KVBrigade& garrison = brigade(65542);
    EXPECT_EQ(710u, garrison.GetContainer()->GetID());
    EXPECT_EQ(KVBrigade::BrigadeCaptiveState::Rebel, garrison.GetCaptiveState());
    EXPECT_EQ(8u, garrison.GetUnits().size());

    // Four factions in index order, the player's by name, and a relation of each status.
    KVFactionTable& factions = game.GetFactionTable();
    ASSERT_EQ(4u, factions.GetFactions().size());
    EXPECT_EQ("Teos", factions.GetFaction(3)->GetTypeName());
    EXPECT_EQ(1, factions.GetPlayerFactionIndex());
    EXPECT_TRUE(factions.GetFaction(1)->IsDiscovered());
    EXPECT_EQ(250, factions.GetFaction(1)->GetBaseIncome());
    using Status = KVEntityFactionRelation::Status;
    EXPECT_EQ(Status::Friendly, factions.GetFactionRelation(2, 2).status);
    EXPECT_EQ(Status::Hostile, factions.GetFactionRelation(0, 1).status);
    const KVEntityFactionRelation& alliance = factions.GetFactionRelation(1, 2);
    EXPECT_EQ(Status::Alliance, alliance.status);
    EXPECT_EQ(1u, alliance.primaryFaction);
    EXPECT_EQ(-40, alliance.activeCost);
    EXPECT_TRUE(alliance.fixedCost);
    const KVEntityFactionRelation& truce = factions.GetFactionRelation(1, 3);
    EXPECT_EQ(Status::Truce, truce.status);
    EXPECT_EQ(110.5f, truce.violationDay);
    EXPECT_EQ(100.25f, truce.costChangeDay);

    // The fixture is the save indented for reading, as rv3-savehdr prints it.
    RV3XMLTree saved;
    saved.LoadTextFromMemory(Saved("first", true));
    std::ostringstream indented;
    saved.WriteIndented(indented, "", true);
    EXPECT_EQ("same", Difference(mapgametest::FileText(kSessionDocument), indented.str()));
}

TEST_F(sessionRoundTripTest, SaveLoadSaveOfTheWholeSessionGivesTheSameBytesInBothForms) {
    world.Load(kSessionDocument);
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "binary");
        const std::string first = Saved("slot", plain);
        world.Load(Path("slot"));
        EXPECT_EQ("same", Difference(first, Saved("slot", plain)));
    }
}

// A captured city is its captor's after a load, and again after that game is saved and loaded:
// its captor read back, in the captor's holdings and out of its natives'.
TEST_F(sessionRoundTripTest, ACapturedCityComesBackHeldByItsCaptor) {
    std::string text = mapgametest::FileText(kSessionDocument);
    const std::string delos = "<id>710</id>\n\t\t<faction>Independent</faction>\n\t\t<captorfaction/>";
    const std::size_t at = text.find(delos);
    ASSERT_NE(std::string::npos, at);
    text.replace(at, delos.size(), "<id>710</id>\n\t\t<faction>Independent</faction>\n\t\t<captorfaction>Kyme</captorfaction>");
    std::ofstream(Path("captured"), std::ios::binary) << text;
    const auto holds = [](const KVEntityFaction& faction, const KVCity& city) {
        for (const KVEntityFaction::CityRef& held : faction.GetCities())
            if (held.Get() == &city) return true;
        return false;
    };
    for (const char* file : {"captured", "saved"}) {
        SCOPED_TRACE(file);
        world.Load(Path(file));
        KVGame& game = *world.game;
        const KVCity& city = *game.GetCities().FindById(710);
        KVFactionTable& factions = game.GetFactionTable();
        EXPECT_EQ(2, city.GetCaptorFaction()) << "Kyme";
        EXPECT_EQ(0, city.GetOwnFactionIndex()) << "its natives";
        EXPECT_TRUE(holds(*factions.GetFaction(2), city));
        EXPECT_FALSE(holds(*factions.GetFaction(0), city));
        if (std::string(file) == "captured") Saved("saved", true);
    }
}

// A group led by a head made in play (an army on the march) is saved with its head, a brigade of
// the document like any other: the links to it, its force and its members' group offsets come
// back, so that a loaded army marches on as one instead of its brigades standing each on its own
// until the computer forms them up anew. A head that leads no group is left out.
TEST_F(sessionRoundTripTest, AGroupUnderAHeadMadeInPlayComesBackWhole) {
    world.Load(kSessionDocument);
    KVGame& game = *world.game;
    std::vector<KVBrigade*> members;
    for (KVBrigade& brigade : game.GetBrigades())
        if (!brigade.IsDummy() && brigade.GetFactionIndex() == 0 && !brigade.IsGrouped(0) &&
            !brigade.GetTaskForce().IsValid())
            members.push_back(&brigade);
    ASSERT_GE(members.size(), 2u);
    savedsession::SessionBrigade& head = world.MakeBrigade("sessionfoot", members[0]->GetPosition(), RV3Vector(0.0f, 1.0f));
    head.SetOwnFaction(0);
    head.SetDummy(true);
    EXPECT_FALSE(head.IsKeptBySave()) << "a head without a group";
    EXPECT_EQ(std::string::npos, Saved("alone", true).find("<id>" + std::to_string(head.GetID()) + "</id>"));
    head.GetGroupLinks().SetLink(KVBrigade::GroupLinkBack, 0, members[0]->GetSelfRef());
    members[0]->GetGroupLinks().SetLink(KVBrigade::GroupLinkBack, 0, members[1]->GetSelfRef());
    ASSERT_EQ(members[1]->GetGroupLeader(0), &head);
    ASSERT_TRUE(head.IsKeptBySave());
    const RV3Vector offset(0.0f, -1.45f);
    members[1]->GetGroupLinks().SetSlotOffset(KVBrigade::FormationSlotGroupTarget, offset);
    // The group's formation, which the offset goes with: the king's own, as the document has it.
    const auto& king = dynamic_cast<const KVBrigade&>(game.GetObjectById(65536));
    ASSERT_NE(nullptr, king.GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget));
    members[1]->GetGroupLinks().SetFormation(
        KVBrigade::FormationSlotGroupTarget,
        king.GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget)->CloneFormation());
    KVEntityFaction& natives = *game.GetFactionTable().GetFaction(0);
    const auto force = natives.MakeTaskForce(L"marchers", 0.0f, 0.0f);
    ASSERT_TRUE(force.IsValid());
    force->AddBrigade(&head, 0);
    force->AddBrigade(members[0], 0);
    const uint32_t headId = head.GetID();
    const uint32_t ids[] = {members[0]->GetID(), members[1]->GetID()};

    const std::string saved = Saved("marching", true);
    ASSERT_EQ("accepted", Outcome(Path("marching")));
    const auto brigadeOf = [&](uint32_t id) {
        const KVGame::CmdObjectRef found = world.game->FindCmdObject(id);
        return found.IsValid() ? dynamic_cast<const KVBrigade*>(found.Get()) : nullptr;
    };
    const KVBrigade* loadedHead = brigadeOf(headId);
    ASSERT_NE(loadedHead, nullptr);
    EXPECT_TRUE(loadedHead->IsDummy());
    for (const uint32_t id : ids) {
        const KVBrigade* brigade = brigadeOf(id);
        ASSERT_NE(brigade, nullptr) << id;
        EXPECT_EQ(brigade->GetGroupLeader(0), loadedHead) << id;
    }
    const KVBrigade& rear = *brigadeOf(ids[1]);
    EXPECT_EQ(offset.y, rear.GetGroupLinks().GetSlotOffset(KVBrigade::FormationSlotGroupTarget).y);
    ASSERT_TRUE(loadedHead->GetTaskForce().IsValid());
    EXPECT_EQ(loadedHead->GetTaskForce()->GetScriptTag(), L"marchers");
    EXPECT_EQ("same", Difference(saved, Saved("again", true))) << "save, load, save";
}

TEST_F(sessionRoundTripTest, TheHelpersSessionSavedLoadedIntoAFreshSessionAndSavedAgainKeepsItsBytes) {
    world.GiveSessionState();
    // The camera's starting point lies off this small map, and reading a
    // focus point holds it to the terrain: put it on the map first.
    world.camera->SetMapPosition(RV3Vector(100.0f, 60.0f));
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "binary");
        EXPECT_EQ("same", world.RoundTrip(Path("slot"), plain));
    }
}

// A value that is no number raises the lexical cast's error, which is no
// error of the engine's family: where the check meets it ("four" as a
// quick-select slot) the document is refused before the session changes;
// where only the camera's reader meets it ("'0.75" as the zoom, while the
// session is being filled) the load ends with the session cleared and
// unsaveable. Either way the engine's error leaves the load.
TEST_F(sessionRoundTripTest, AValueThatIsNoNumberEndsTheLoadAsTheEnginesError) {
    world.Load(kSessionDocument);
    const std::string before = Saved("before", true);
    const struct {
        const char* what;
        const char* find;
        const char* replacement;
        bool        recoverable;
    } cases[] = {
        {"in the check", "<quickselect slot='9'>", "<quickselect slot='four'>", true},
        {"while applying", "<zoomposlinear>0.75", "<zoomposlinear>'0.75", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.Load(kSessionDocument);
        std::string text = mapgametest::FileText(kSessionDocument);
        const std::size_t at = text.find(c.find);
        ASSERT_NE(std::string::npos, at);
        text.replace(at, std::strlen(c.find), c.replacement);
        std::ofstream(Path("not a number.xml"), std::ios::binary) << text;

        std::string message;
        bool recoverable = false;
        try {
            world.Load(Path("not a number.xml"));
        } catch (const KVScenarioLoadRecoverableException& error) {
            message = error.what();
            recoverable = true;
        } catch (const RV3Exception& error) {
            message = error.what();
        }
        EXPECT_NE(std::string::npos, message.find("Bad lexical cast.")) << message;
        EXPECT_EQ(c.recoverable, recoverable) << message;
        EXPECT_EQ(!c.recoverable, world.game->IsUnsaveable());
        if (c.recoverable)
            EXPECT_EQ("same", Difference(before, Saved("after", true)));
        else
            EXPECT_EQ(0u, world.GetScriptManager().GetScripts().Size()) << "cleared to the map";
    }
}

// "nan" and "inf" are read by no reader of the text form, and a Fast Infoset
// float may hold either: the check refuses both before the session changes,
// naming the element. A word "nan" among other words is text, not a number.
TEST_F(sessionRoundTripTest, NonFiniteNumbersAreRefusedBeforeTheSessionChanges) {
    world.Load(kSessionDocument);
    const std::string before = Saved("before", true);
    const struct {
        const char* find;
        const char* replacement;
        const char* message;  // empty: accepted
    } cases[] = {
        {"<angle>-1.25", "<angle>nan", "\"angle\" holds 'nan'"},
        {"<angle>-1.25", "<angle>-Infinity", "\"angle\" holds '-Infinity'"},
        {"<day>123.25", "<day>-inf", "\"day\" holds '-inf'"},
        {"<zoomposlinear>0.75", "<zoomposlinear> NaN ", "\"zoomposlinear\" holds 'NaN'"},
        {"<focuspt>180 100", "<focuspt>180 nan", "\"focuspt\" holds 'nan'"},
        {"<boundarypt>165 85", "<boundarypt>inf 85", "\"boundarypt\" holds 'inf'"},
        {"<timeplayed>7384.5", "<timeplayed>+inf", "\"timeplayed\" holds '+inf'"},
        {"<radius>8", "<radius>INF", "\"radius\" holds 'INF'"},
        {"<quickselect slot='9'>", "<quickselect slot='nan'>", "\"quickselect\" has slot='nan'"},
        {"<name>follow</name>", "<name>nan bread</name>", ""},
        {"echo welcome", "echo inf", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replacement);
        world.Load(kSessionDocument);
        std::string text = mapgametest::FileText(kSessionDocument);
        const std::size_t at = text.find(c.find);
        ASSERT_NE(std::string::npos, at);
        text.replace(at, std::strlen(c.find), c.replacement);
        std::ofstream(Path("non-finite.xml"), std::ios::binary) << text;
        const std::string outcome = Outcome(Path("non-finite.xml"));
        if (*c.message == '\0') {
            EXPECT_EQ("accepted", outcome);
            continue;
        }
        EXPECT_EQ(0u, outcome.find("recoverable: ")) << outcome;
        EXPECT_NE(std::string::npos, outcome.find(std::string(c.message) + ", which is no finite number.")) << outcome;
        EXPECT_FALSE(world.game->IsUnsaveable());
        EXPECT_EQ("same", Difference(before, Saved("after", true)));
    }

    for (const wchar_t* name : {L"angle", L"day", L"radius"}) {
        for (const float value : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
            SCOPED_TRACE(ToUTF8(name));
            world.Load(kSessionDocument);
            RV3XMLTree document;
            document.LoadTextFromMemory(mapgametest::FileText(kSessionDocument));
            RV3XMLTree* element = document.FindChild(name, true);
            ASSERT_NE(nullptr, element);
            element->Clear();
            element->AddChild(new RV3XMLFloat(value));
            {
                std::ofstream out(Path("non-finite.fi"), std::ios::binary);
                document.WriteFastInfoset(out);
            }
            const std::string outcome = Outcome(Path("non-finite.fi"));
            EXPECT_EQ(0u, outcome.find("recoverable: ")) << outcome;
            EXPECT_NE(std::string::npos, outcome.find("\"" + ToUTF8(name) + "\" holds '")) << outcome;
            EXPECT_EQ("same", Difference(before, Saved("after", true)));
        }
    }
}

// What a brigade's or a city's reader would fail on half-way, or a tie to an object that is no
// brigade, is refused before the session changes, naming the element.
TEST_F(sessionRoundTripTest, BrigadesAndCitiesTheReadersWouldFailOnAreRefusedBeforeTheSessionChanges) {
    world.Load(kSessionDocument);
    const std::string before = Saved("before", true);
    const struct {
        const char* find;
        const char* replacement;
        const char* message;
    } cases[] = {
        {"<brigade enttype='sessionfoot'>", "<brigade enttype='sessionhorse'>",
         "\"brigade\" 65536 names type 'sessionhorse', which is no brigade type."},
        {"<homecitynumber>2<", "<homecitynumber>15<", "\"brigade\" 65536 has homecitynumber 15;"},
        {"<homecitynumber>2<", "<tooltip>nosuchtext</tooltip><homecitynumber>2<",
         "\"brigade\" 65536 names the text 'nosuchtext' as its tooltip, which the game's texts do not hold."},
        {"<numreinforcements>1<", "<numreinforcements>400000000<",
         "\"brigade\" 65536 has numreinforcements 400000000, which gives 800000004 units; its type 'sessionfoot' "
         "fields at most 10."},
        {"<numunits>8<", "<numunits>11<", "\"brigade\" 65542 has numunits 11; its type 'sessionfoot' fields at most 10."},
        {"<pressureplate>gate<", "<pressureplate>moat<",
         "\"brigade\" 65536 stands on pressure plate 'moat', which no document makes."},
        {"<supplies>40</supplies>", "<supplies>40</supplies><supplylevel>7</supplylevel>",
         "\"city\" 700 has supplylevel 7; a stockpile goes to level 3."},
        {"brigade-id='65542'", "brigade-id='710'",
         "\"xref-brigade-container\" names object 710, which is not a brigade of the map or of the document."},
        {"brigade2-id='65540'", "brigade2-id='501'", "\"xref-brigade-brigade\" names object 501, which is not a brigade"},
        {"brigadeid='65536'", "brigadeid='7'", "\"brigade-command\" names object 7, which is not a brigade"},
    };
    ExpectEachRefusedBeforeTheSessionChanges(cases, before, "hostile.xml");
}

// A faction of a type the game lacks, a relation of a faction the documents do not make, a
// primary faction past the pair's two, a friendship between two factions (the think's cost review
// and the diplomacy window raise for either every time they meet it), a status of no name and a
// player faction the documents do not make are refused before the session changes; so is a last id
// of the faction's id pool that leaves its next ids to wrap round to 0 (a negative one read as
// unsigned).
TEST_F(sessionRoundTripTest, FactionsAndRelationsTheGameWouldFailOnAreRefusedBeforeTheSessionChanges) {
    world.Load(kSessionDocument);
    const std::string before = Saved("before", true);
    const struct {
        const char* find;
        const char* replacement;
        const char* message;
    } cases[] = {
        {"<faction enttype='Teos'>", "<faction enttype='Samos'>",
         "\"faction\" names faction type 'Samos', which is not a faction type of the game."},
        {"faction1='Kyme' faction2='Teos'", "faction1='Kyme' faction2='Samos'",
         "\"factionrelation\" names faction 'Samos', which is not a faction of the document."},
        {"<primaryfaction>1<", "<primaryfaction>2<",
         "\"factionrelation\" of 'Abdera' and 'Kyme' has primary faction 2; it is 0 or 1."},
        {"<status>truce</status>\n\t\t<activecost>2000", "<status>friendly</status>\n\t\t<activecost>2000",
         "\"factionrelation\" of 'Kyme' and 'Teos' is friendly; only a faction is friendly with itself."},
        {"<status>alliance<", "<status>peace<", "peace"},
        {"<maxfactionid>12<", "<maxfactionid>twelve<", "Bad lexical cast."},
        {"<maxfactionid>12<", "<maxfactionid>-12<",
         "\"faction\" 'Abdera' has maxfactionid 4294967284; it is from 0 to 2147483647."},
        {"<playerfaction>Abdera<", "<playerfaction>Samos<",
         "\"playerfaction\" names faction 'Samos', which is not a faction of the document."},
    };
    ExpectEachRefusedBeforeTheSessionChanges(cases, before, "hostile factions.xml");
}

// A brigade inside itself, through one container or two, would make every walk up its containers
// go round for ever, the load's first; a brigade linked to itself, or a ring of group links, the
// first think's walk to its group's leader. Each is refused before the session changes, naming
// the brigades.
TEST_F(sessionRoundTripTest, CyclesOfContainersAndRingsOfLinksAreRefusedBeforeTheSessionChanges) {
    world.Load(kSessionDocument);
    const std::string before = Saved("before", true);
    const std::string container = "<xref-brigade-container brigade-id='65542' container-id='710'/>";
    const std::string link = "<xref-brigade-brigade brigade1-id='65538' brigade2-id='65540' linkdir='behind'/>";
    const struct {
        std::string find;
        std::string replacement;
        const char* message;
    } cases[] = {
        {container, "<xref-brigade-container brigade-id='65542' container-id='65542'/>",
         "\"xref-brigade-container\" puts brigade 65542 inside itself."},
        {container,
         "<xref-brigade-container brigade-id='65542' container-id='65540'/>"
         "<xref-brigade-container brigade-id='65540' container-id='65542'/>",
         "\"xref-brigade-container\" makes a cycle of containers: brigade 65542 in 65540 in 65542."},
        {container,
         container + "<xref-brigade-container brigade-id='65536' container-id='65538'/>"
                     "<xref-brigade-container brigade-id='65538' container-id='65540'/>"
                     "<xref-brigade-container brigade-id='65540' container-id='65536'/>",
         "\"xref-brigade-container\" makes a cycle of containers: brigade 65536 in 65538 in 65540 in 65536."},
        {link, "<xref-brigade-brigade brigade1-id='65538' brigade2-id='65538' linkdir='behind'/>",
         "\"xref-brigade-brigade\" links brigade 65538 to itself."},
        {link, link + "<xref-brigade-brigade brigade1-id='65540' brigade2-id='65538' linkdir='right'/>",
         "\"xref-brigade-brigade\" links brigades 65540 and 65538 in a ring."},
        {link,
         link + "<xref-brigade-brigade brigade1-id='65540' brigade2-id='65542' linkdir='right'/>"
                "<xref-brigade-brigade brigade1-id='65542' brigade2-id='65538' linkdir='right'/>",
         "\"xref-brigade-brigade\" links brigades 65542, 65540 and 65538 in a ring."},
    };
    ExpectEachRefusedBeforeTheSessionChanges(cases, before, "cycle.xml");
    // A chain of links that branches stays a tree, and loads.
    std::string text = mapgametest::FileText(kSessionDocument);
    text.replace(text.find(link), link.size(),
                 link + "<xref-brigade-brigade brigade1-id='65538' brigade2-id='65542' linkdir='right'/>");
    std::ofstream(Path("tree.xml"), std::ios::binary) << text;
    EXPECT_EQ("accepted", Outcome(Path("tree.xml")));
}

// A message log nested far deeper than any log the game writes (the size
// that overflowed the stack of the link cleaning) is refused by the check;
// one at the limit loads, its deepest link cleaned.
TEST_F(sessionRoundTripTest, ADocumentNestedPastTheLimitIsRefusedBeforeTheSessionChanges) {
    world.Load(kSessionDocument);
    const std::string before = Saved("before", true);
    const std::string session = mapgametest::FileText(kSessionDocument);
    const std::size_t log = session.find("<messages>");
    ASSERT_NE(std::string::npos, log);
    // scenario, messages, then paragraphs down to the given level.
    const auto nested = [&](uint32_t levels) {
        std::string text = session.substr(0, log) + "<messages>";
        for (uint32_t level = 3; level <= levels; ++level) text += "<p>";
        text += "<a href='x' script='quit'>deepest</a>";
        for (uint32_t level = 3; level <= levels; ++level) text += "</p>";
        return text + "</messages></scenario>";
    };
    const struct {
        uint32_t levels;  // of the paragraphs' deepest; the link lies one below
        bool     accepted;
    } cases[] = {{KVScenarioCheck::kMaxNesting - 1, true}, {KVScenarioCheck::kMaxNesting, false}, {105'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        std::ofstream(Path("nested.xml"), std::ios::binary) << nested(c.levels);
        const std::string outcome = Outcome(Path("nested.xml"));
        if (c.accepted) {
            ASSERT_EQ("accepted", outcome);
            ASSERT_NE(nullptr, world.game->GetMessageLog());
            const RV3XMLTree* link = world.game->GetMessageLog()->FindChild(L"a", true);
            ASSERT_NE(nullptr, link);
            EXPECT_EQ(nullptr, link->FindAttribute(L"script"));
            EXPECT_NE(nullptr, link->FindAttribute(L"href"));
            world.Load(kSessionDocument);
            continue;
        }
        EXPECT_EQ(0u, outcome.find("recoverable: ")) << outcome.substr(0, 200);
        EXPECT_NE(std::string::npos, outcome.find("nests elements more than 256 levels deep")) << outcome.substr(0, 200);
        EXPECT_FALSE(world.game->IsUnsaveable());
        EXPECT_EQ("same", Difference(before, Saved("after", true)));
    }
}

// Loading resolves every id it reads through FindCmdObject, which answers from the object-ID map;
// over the whole session it must give what a walk through the game's lists, one after another,
// gives.
TEST_F(sessionRoundTripTest, FindCmdObjectAnswersFromTheIdMapWhatWalkingTheListsFinds) {
    world.Load(kSessionDocument);
    KVGame& game = *world.game;
    auto walk = [&game](uint32_t id) -> KVCmdObject* {
        auto inList = [id](auto& list) -> KVCmdObject* {
            for (auto it = list.Begin(); it.IsValid(); ++it)
                if (it->GetID() == id) return it.Get();
            return nullptr;
        };
        if (KVCmdObject* found = inList(game.GetBrigades())) return found;
        if (KVCmdObject* found = game.GetCities().FindById(id).Get()) return found;
        if (KVCmdObject* found = game.GetBuildings().FindById(id).Get()) return found;
        if (KVCmdObject* found = inList(game.GetTradeRoutes())) return found;
        if (KVCmdObject* found = game.GetCargoPileIndex().FindById(id).Get()) return found;
        if (KVCmdObject* found = inList(game.GetCargoPiles())) return found;
        return inList(game.GetRaidNodes());
    };
    std::vector<uint32_t> ids;
    for (const auto& [id, object] : game.GetObjectIds()) ids.push_back(id);
    ASSERT_FALSE(ids.empty());
    uint32_t commandObjects = 0;
    for (const uint32_t id : ids) {
        SCOPED_TRACE(id);
        KVCmdObject* walked = walk(id);
        EXPECT_EQ(walked, game.FindCmdObject(id).Get());
        if (walked) ++commandObjects;
    }
    EXPECT_GT(commandObjects, 0u) << "the fixture holds command objects to find";
    for (const uint32_t absent : {0u, 0xFFFFu, 0x7FFFFFFFu}) EXPECT_FALSE(game.FindCmdObject(absent).IsValid());
}

}  // namespace
