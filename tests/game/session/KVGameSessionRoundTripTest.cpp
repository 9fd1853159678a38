// A whole session through the saved game: tests/data/scenario/session.xml
// holds every item of the document whose objects the game can make so far,
// each away from its default, written as the game writes it. Loaded into the
// fixture map's game and saved again it must come back the same, and
// save, load, save must give the same file in both forms.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "SavedSessionWorld.h"
#include "game/session/KVGame.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

const std::string kSessionDocument = std::string(KESTRION_TEST_DATA_DIR) + "/scenario/session.xml";

// Where two files first differ, and their sizes ("same" when they do not).
std::string Difference(const std::string& a, const std::string& b) {
    if (a == b) return "same";
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "first difference at " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size()) + ": ..." + a.substr(at, 60) + " / ..." + b.substr(at, 60);
}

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
    EXPECT_TRUE(game.FindMapRegionById(3)->m_discovered);
    EXPECT_TRUE(game.FindMapRegionById(7)->m_discovered);
    EXPECT_EQ(-1.25f, world.camera->GetAngle());
    EXPECT_EQ(2u, world.GetScriptManager().GetScripts().Size());
    EXPECT_EQ(1u, world.GetScriptManager().GetShortcuts().size());
    EXPECT_EQ(2u, game.GetSelectGroup(9).members.size());
    EXPECT_FALSE(game.m_allowAlliances);
    ASSERT_NE(nullptr, game.m_boundary);
    EXPECT_EQ(4u, game.m_boundary->GetCount());
    ASSERT_NE(nullptr, game.m_messageLog);
    const RV3XMLTree* link = game.m_messageLog->FindChild(L"a", true);
    ASSERT_NE(nullptr, link) << "the camera jump of a discovered region stays a link";
    EXPECT_NE(nullptr, link->FindAttribute(L"script"));
    EXPECT_TRUE(game.GetGameTime().IsPaused()) << "a loaded game waits for the player";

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
        EXPECT_EQ(!c.recoverable, world.game->m_unsaveable);
        if (c.recoverable)
            EXPECT_EQ("same", Difference(before, Saved("after", true)));
        else
            EXPECT_EQ(0u, world.GetScriptManager().GetScripts().Size()) << "cleared to the map";
    }
}

}  // namespace
