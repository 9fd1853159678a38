// The camera commands on the game's camera controller: moves to points,
// brigades and objects with their zoom, angle and time scale, the report, the
// named views, following a brigade and a brigade's last known place.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "BrigadeCommandFixture.h"
#include "CommandSceneFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraActions.h"
#include "game/camera/CameraLogic.h"
#include "game/dialogs/KVPediaPage.h"
#include "game/map/KVMapRegion.h"
#include "game/session/KVGameScenario.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Language.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/script/RV3Script.h"
#include "rv3/xml/RV3XMLTree.h"
#include "../../world/CmdObjectTestKinds.h"

namespace {

constexpr float kLongEnough = 6000.0f;  // ms: any jump has landed

// Runs a line in a script of its own, whose log the test reads.
class ScriptRun {
public:
    // Makes the command and a script for it to run in, then swaps the script's log for a string
    // stream.
    ScriptRun(RV3ScriptManager& scripts, const std::wstring& line) : m_command(scripts.CreateCommand(line)) {
        m_script = scripts.CreateScript(L"", L"camera");
        auto log = std::make_unique<std::wostringstream>();
        // The script takes over the stream in the next line, so the plain pointer is saved first.
        // Log() may be called only while the script still holds that stream.
        m_log = log.get();
        m_script->SetLog(std::move(log));
    }
    // Executes the command once and returns its status; errors raised by the command pass through.
    int Answer() { return m_command->Execute(33.0f, 33.0f, m_script); }
    std::wstring Log() const { return m_log->str(); }

private:
    std::unique_ptr<RV3ScriptCommand> m_command;
    RV3Script*                        m_script = nullptr;
    std::wostringstream*              m_log = nullptr;
};

class scriptcommandsCamera : public scriptcommandstest::CommandSceneTest {
protected:
    // The camera needs its scene before it is placed. The tests count on this start: the point
    // (50, 60), distance 30 and angle 0.5.
    scriptcommandsCamera() {
        Camera().Init(scene.get());
        Camera().SetPosition({50.0f, 60.0f}, 30.0f);
        Camera().SetAngle(0.5f);
    }
    ~scriptcommandsCamera() override {
        // A test may have taken the game away, and then there is no camera to reach. Otherwise the
        // camera lets go of the scene before the base fixture is torn down.
        if (host.game) Camera().Init(nullptr);
    }

    int Run(const std::wstring& line) { return ScriptRun(Scripts(), line).Answer(); }
    // The line run, then the camera given time for any jump it started.
    void Move(const std::wstring& line) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(Run(line), RV3ScriptCommand::kDone) << ToUTF8(line);
        Camera().Update(kLongEnough);
    }
    void ExpectAt(float x, float y) {
        EXPECT_NEAR(Camera().GetMapPosition().x, x, 1e-3f);
        EXPECT_NEAR(Camera().GetMapPosition().y, y, 1e-3f);
    }
};

TEST_F(scriptcommandsCamera, AMoveGoesToTheMeanOfItsPointsOrStaysWithoutAny) {
    struct Case {
        const wchar_t* line;
        float          x, y, zoom;
    };
    // Two points give their mean: (100 + 300) / 2 = 200 and (200 + 400) / 2 = 300. A tag that
    // matches no brigade adds no point and raises nothing, and with no points left the camera
    // stays where it is. The zoom is a power of 5: 1 gives 5 and 2 gives 25.
    const Case cases[] = {
        {L"cameramove -move 100 200 -move 300 400", 200.0f, 300.0f, 30.0f},
        {L"cameramove -instant -move 100 200 -move 300 400", 200.0f, 300.0f, 30.0f},
        {L"cameramove -unit nobody -move 10 20", 10.0f, 20.0f, 30.0f},
        {L"cameramove -unit nobody -zoom 2", 50.0f, 60.0f, 25.0f},
        {L"cameramove -zoom 1 -instant", 50.0f, 60.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // Ends what the last case may have left running, which could otherwise move the camera
        // away from the start set next.
        Camera().DeleteAllActions();
        Camera().SetPosition({50.0f, 60.0f}, 30.0f);
        Move(c.line);
        ExpectAt(c.x, c.y);
        EXPECT_NEAR(Camera().GetZoom(), c.zoom, 1e-3f) << "a normalized zoom from the base 5";
        EXPECT_NEAR(Camera().GetAngle(), 0.5f, 1e-5f);
    }
    // An angle alone is enough for a move: the camera turns without being given a point.
    Move(L"cameramove -angle 1.25 -instant");
    EXPECT_NEAR(Camera().GetAngle(), 1.25f, 1e-5f);
    Move(L"cameramove -autoangle -angle 0.25 -instant");
    EXPECT_NEAR(Camera().GetAngle(), 0.25f, 1e-5f) << "no object: the flag changes nothing";
}

TEST_F(scriptcommandsCamera, AJumpRefusesANullTimeScaleThatAnInstantMoveNeverUses) {
    // The scale is checked when the jump is set up, so the camera has not moved when the error
    // comes out.
    EXPECT_EQ(scriptstest::Raised([&] { Run(L"cameramove -move 1 2 -timescale 0"); }),
              "Error initializing camera jump. Timescale must be greater than 0.");
    ExpectAt(50.0f, 60.0f);
    Move(L"cameramove -move 1 2 -timescale 0 -instant");
    ExpectAt(1.0f, 2.0f);
    // The empty slot shows that the camera was placed directly and not by a very short jump.
    EXPECT_EQ(Camera().GetAction(CameraLogic::kSlotJump), nullptr);
}

TEST_F(scriptcommandsCamera, AnObjectIsTheCapitalMacroAnIdOrATagAndAnythingElseRaises) {
    struct Case {
        const wchar_t* line;
        const char*    raised;
    };
    // The raised text tells which lookup was tried. "%capital" is no known macro, while
    // "%playercapital" is known but the player has no capital here. "12ab" is converted as an id
    // and fails, 999 converts but names no object, and "selected" is looked up as a tag, not as
    // the current selection.
    const Case cases[] = {
        {L"cameramove -obj %capital", "Error in camera command. Unknown object macro: %capital"},
        {L"cameramove -obj 12ab", "Bad lexical cast."},
        {L"cameramove -obj 999", "Error in camera command. Object not found: 999"},
        {L"cameramove -obj selected", "Error in camera command. Object not found: selected"},
        {L"cameramove -obj %playercapital", "Error in camera command. Object not found: %playercapital"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scriptstest::Raised([&] { Run(c.line); }), c.raised) << ToUTF8(c.line);
    }
    // None of the failed lines moved the camera.
    ExpectAt(50.0f, 60.0f);
}

TEST_F(scriptcommandsCamera, WithoutAGameSceneTheMovesRaiseAndTheReportStillWrites) {
    // Destroying the scene also takes it out of the game, as the next line makes sure. The game
    // and its camera remain.
    scene.reset();
    ASSERT_EQ(game().GetGameScene(), nullptr);
    // The text comes from the language table, so the test holds whatever the wording is.
    const std::string noScene = ToUTF8(GetLanguageText("Strings::ScriptExceptionNoScene"));
    for (const wchar_t* line : {L"cameramove -move 1 2", L"cameratrack scout", L"cameradisable", L"cameraclear",
                                L"lastknownpos 5"}) {
        EXPECT_EQ(scriptstest::Raised([&] { Run(line); }), noScene) << ToUTF8(line);
    }
    Camera().SetAngle(0.5f);
    ScriptRun report(Scripts(), L"camerareport");
    EXPECT_EQ(report.Answer(), RV3ScriptCommand::kDone);
    // The eye, the direction and the linear zoom are worked out by the camera, so they are read
    // from it. Position, distance and angle are written out as literals, which pins how they are
    // printed.
    const RV3Vector3D eye = Camera().GetEyePosition();
    std::wostringstream expected;
    expected << L"Camera Position: (50,60)\nZoom Pos Linear: " << Camera().GetNormalizedZoom()
             << L"\nZoom Pos Actual: 30\nCamera Angle: 0.5\nCamera Dir: (" << Camera().GetDirection().x << L","
             << Camera().GetDirection().y << L")\nActual Camera Position: (" << eye.x << L"," << eye.y << L","
             << eye.z << L")\n";
    EXPECT_EQ(report.Log(), expected.str());
    // A forced update needs no scene either.
    EXPECT_EQ(Run(L"cameraforceupdate"), RV3ScriptCommand::kDone);
}

TEST_F(scriptcommandsCamera, NamedViewsKeepTheFirstAndARecallReadsItsNameFirst) {
    // The first "home" is stored at (50, 60). The second save, at (80, 90), finds the name taken
    // and changes nothing, which the recall further down proves by landing at (50, 60).
    Move(L"camerasavepos home");
    Camera().SetPosition({80.0f, 90.0f}, 30.0f);
    Move(L"camerasavepos home");
    Camera().SetPosition({5.0f, 5.0f}, 30.0f);

    // The first word is the name whatever it looks like, so this recalls "-jump". An unknown name
    // is no error: the command finishes and the camera stays.
    Move(L"camerarecallpos -jump home");
    ExpectAt(5.0f, 5.0f);  // a view named "-jump" is not stored
    // Run and not Move, because the jump has to be seen in its slot before an update lets it land.
    ASSERT_EQ(Run(L"camerarecallpos home -jump"), RV3ScriptCommand::kDone);
    EXPECT_NE(Camera().GetAction(CameraLogic::kSlotJump), nullptr) << "a jump, not an instant move";
    Camera().Update(kLongEnough);
    ExpectAt(50.0f, 60.0f);

    Camera().SetPosition({5.0f, 5.0f}, 30.0f);
    // Once cleared, "home" behaves like a name that was never stored.
    Move(L"cameraclearpos home");
    Move(L"camerarecallpos home");
    ExpectAt(5.0f, 5.0f);
}

TEST_F(scriptcommandsCamera, DisableLocksThePlayerOutUntilClearEndsEveryAction) {
    Move(L"cameradisable");
    EXPECT_TRUE(Camera().IsLocked());
    Move(L"cameraclear");
    EXPECT_FALSE(Camera().IsLocked());
}

TEST_F(scriptcommandsCamera, EveryCameraCommandFailsWithoutAGame) {
    const std::wstring lines[] = {L"cameramove -move 1 2", L"camerareport", L"cameratrack scout", L"cameradisable",
                                  L"cameraclear", L"cameraforceupdate", L"cameraloadpath paths/a.xml",
                                  L"camerasavepos a", L"camerarecallpos a", L"cameraclearpos a", L"lastknownpos 1"};
    std::vector<std::unique_ptr<RV3ScriptCommand>> commands;
    // The commands are made while the game is still there; only their Execute meets its absence.
    for (const std::wstring& line : lines) commands.push_back(CreateCommand(line));
    // The camera lets go of the scene first, then the scene goes, then the game, so nothing is
    // left pointing at a destroyed object.
    Camera().Init(nullptr);
    scene.reset();
    host.AdoptGame(nullptr);
    // The fixture's destructor looks at this pointer and leaves the camera alone when it is null.
    host.game = nullptr;
    RV3Script* script = CreateScript(L"", L"nogame");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Without a game the commands answer with a failed status, unlike the missing scene, which
        // raises.
        EXPECT_EQ(commands[i]->Execute(33.0f, 33.0f, script), RV3ScriptCommand::kFailed) << ToUTF8(lines[i]);
    }
}

// The brigade commands' map: brigades to follow and to look for.
class scriptcommandsCameraOnMap : public brigadecommandstest::BrigadeCommandTest {
protected:
    scriptcommandsCameraOnMap() {
        // Gives the game a CameraLogic of its own; the cast in Camera() is valid only because of
        // this.
        game().SetCameraLogic(std::make_unique<CameraLogic>(&game(), &game()));
        Camera().Init(scene.get());
        Camera().SetPosition(brigadecommandstest::kLand, 30.0f);
    }
    // Runs before the base class's destructor, so the camera drops the scene while it still
    // exists.
    ~scriptcommandsCameraOnMap() override { Camera().Init(nullptr); }

    CameraLogic& Camera() { return static_cast<CameraLogic&>(*game().GetCameraLogic()); }
    void Move(const std::wstring& line) {
        ASSERT_EQ(Run(line), RV3ScriptCommand::kDone) << ToUTF8(line);
        Camera().Update(kLongEnough);
    }
    // The position comes back through the out parameter; a point on the map has no height.
    RV3Vector At(const KVBrigade& brigade) {
        RV3Vector at;
        brigade.GetPosition2D(at);
        return at;
    }
};

TEST_F(scriptcommandsCameraOnMap, TaggedBrigadesCountAsPointsAndObjectsAreFoundByIdTagAndCapital) {
    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -tag scout cmdfoot"), RV3ScriptCommand::kDone);
    ASSERT_EQ(Run(L"addbrigade -pos 186 88 -tag selected cmdfoot"), RV3ScriptCommand::kDone);
    KVBrigade* scout = Tagged("scout");
    KVBrigade* named = Tagged("selected");
    ASSERT_TRUE(scout && named);
    // The place is read from the brigade, so the expected mean does not rest on where exactly
    // "addbrigade" put it.
    const RV3Vector s = At(*scout);

    // Three points count: the two given and the scout's. "nobody" does not raise the divisor to 4.
    Move(L"cameramove -move 184 84 -move 188 86 -unit scout -unit nobody -instant");
    EXPECT_NEAR(Camera().GetMapPosition().x, (184.0f + 188.0f + s.x) / 3.0f, 1e-3f);
    EXPECT_NEAR(Camera().GetMapPosition().y, (84.0f + 86.0f + s.y) / 3.0f, 1e-3f);

    Move(L"cameramove -obj selected -instant");
    EXPECT_NEAR(Camera().GetMapPosition().x, named->GetPosition().x, 1e-3f) << "a script tag, not the selection";
    // The same option takes an id as well as a tag.
    Move(L"cameramove -obj " + std::to_wstring(scout->GetID()) + L" -autoangle -angle 3 -instant");
    EXPECT_NEAR(Camera().GetMapPosition().x, scout->GetPosition().x, 1e-3f);
    EXPECT_NEAR(Camera().GetAngle(), 3.0f, 1e-5f) << "a brigade has no heading: the angle given";

    const KVCmdObject::Ref fort = game().FindCmdObject(520);
    // A finite heading is what lets -autoangle win here; the brigade above has none to offer and
    // fell back to the angle given.
    ASSERT_TRUE(std::isfinite(fort->GetHeading()));
    Move(L"cameramove -obj 520 -autoangle -angle 3 -instant");
    EXPECT_NEAR(Camera().GetAngle(), fort->GetHeading(), 1e-5f) << "the object's heading over the angle given";

    KVEntityFaction* player = game().GetFaction(game().GetPlayerFactionIndex());
    // With a capital set, the macro that finds nothing in the other fixture now leads to city 700.
    player->SetCapital(KVEntityFaction::CityRef(game().FindCmdObject(700)));
    Move(L"cameramove -obj %playercapital -instant");
    EXPECT_NEAR(Camera().GetMapPosition().x, game().FindCmdObject(700)->GetPosition().x, 1e-3f);
    EXPECT_NEAR(Camera().GetMapPosition().y, game().FindCmdObject(700)->GetPosition().y, 1e-3f);
}

TEST_F(scriptcommandsCameraOnMap, TrackingFollowsATaggedBrigadeWithTheSlideFlagOnEitherSide) {
    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -tag scout cmdfoot"), RV3ScriptCommand::kDone);
    for (const wchar_t* line : {L"cameratrack -noslide scout", L"cameratrack scout -noslide", L"cameratrack scout"}) {
        SCOPED_TRACE(ToUTF8(line));
        ASSERT_EQ(Run(line), RV3ScriptCommand::kDone);
        // The cast also fails on an empty slot, so this shows both that an action was started and
        // that it is the tracking one.
        auto* track = dynamic_cast<CameraLogic::ActionTrack*>(Camera().GetAction(CameraLogic::kSlotTrack));
        ASSERT_NE(track, nullptr);
        // Sliding is the default; -noslide turns it off on either side of the tag, so only the
        // last line slides.
        EXPECT_EQ(track->IsSliding(), std::wstring(line) == L"cameratrack scout");
    }
    std::wstring text = GetLanguageText("Strings::ScriptBrigadeNotFound");
    // The message is a template, and the name has to be filled in before it can match.
    ReplaceAll(text, L"%NAME%", L"nobody");
    EXPECT_EQ(scriptstest::Raised([&] { Run(L"cameratrack nobody"); }), ToUTF8(text));
}

TEST_F(scriptcommandsCameraOnMap, TheLastKnownPlaceUsesAZoomDistanceAndTheFlaggedPointUnlessItIsNone) {
    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -tag scout cmdfoot"), RV3ScriptCommand::kDone);
    KVBrigade* scout = Tagged("scout");
    ASSERT_NE(scout, nullptr);
    const std::wstring id = std::to_wstring(scout->GetID());
    // Not seen yet: the point (0, 0), which the camera holds inside the map.
    ASSERT_EQ(scout->GetLastKnownPosition(), RV3Vector(0.0f, 0.0f));
    // A second camera, apart from the game's, works out where (0, 0) ends up inside the map, so
    // the test need not know the map's limits.
    CameraLogic held(&game(), &game());
    held.SetMapPosition(scout->GetLastKnownPosition());
    const RV3Vector seen = held.GetMapPosition();

    // Here -zoom 2 means a distance of 2, while the same option of "cameramove" gives 25.
    Move(L"lastknownpos " + id + L" -zoom 2");
    EXPECT_NEAR(Camera().GetMapPosition().x, seen.x, 1e-3f);
    EXPECT_NEAR(Camera().GetMapPosition().y, seen.y, 1e-3f);
    EXPECT_NEAR(Camera().GetZoom(), 2.0f, 1e-4f) << "a distance, not a normalized zoom";

    scout->SetLastKnownAlternative(true, {185.0f, 84.0f});
    // The flagged point replaces the last known one. No zoom is given, so the distance of 2 from
    // the move before stays.
    Move(L"lastknownpos " + id + L" -instant");
    EXPECT_NEAR(Camera().GetMapPosition().x, 185.0f, 1e-3f);
    EXPECT_NEAR(Camera().GetZoom(), 2.0f, 1e-4f);

    // A flagged point of (0, 0) counts as no point at all and does not fall back to the last known
    // place. The camera is put on land first, so that staying there can be told from moving.
    scout->SetLastKnownAlternative(true, {0.0f, 0.0f});
    Camera().SetPosition(brigadecommandstest::kLand, 30.0f);
    Move(L"lastknownpos " + id + L" -instant");
    EXPECT_NEAR(Camera().GetMapPosition().x, brigadecommandstest::kLand.x, 1e-3f) << "no point: no move";

    EXPECT_EQ(scriptstest::Raised([&] { Run(L"lastknownpos 4000000"); }), "No brigade with id 4000000 could be found.");
}

// The first element at or below tree that holds the attribute, or null.
RV3XMLTree* WithAttribute(RV3XMLTree& tree, const wchar_t* name) {
    // The element itself is tested before its children, and each child's whole branch before the
    // next child, so the first match in document order is returned.
    if (tree.FindAttribute(name)) return &tree;
    for (RV3XMLElement* child : tree.GetChildren())
        if (RV3XMLTree* below = child->AsTree())
            if (RV3XMLTree* found = WithAttribute(*below, name)) return found;
    return nullptr;
}

// The links the game writes into a discovered region's message and into an
// encyclopedia page's city rows, clicked: each starts a script whose
// "cameramove" jumps to the region's centre at the normalized zoom 3.
TEST_F(scriptcommandsCameraOnMap, TheRegionLinksOfTheMessageLogAndTheEncyclopediaMoveTheCamera) {
    // The camera must drop the old scene before it is destroyed; it is given the new one once the
    // game has it.
    Camera().Init(nullptr);
    scene.reset();
    auto  news = std::make_unique<kvworldtest::TestGameScene>();
    // Taken before the pointer is moved. The scene itself stays where it is in memory, so the
    // reference remains good.
    auto& logged = news->log;
    scene = std::move(news);
    game().SetGameScene(scene.get());
    Camera().Init(scene.get());
    // An existing text stands in for the region's title; its wording plays no part in the test.
    const RV3LanguageEntry* title = GetLanguage(kLanguageKV).GetStringByName("Strings::ScriptBrigadeNotFound");
    ASSERT_NE(title, nullptr);

    // A click takes three steps: the handler starts the script, Think lets it run its
    // "cameramove", and the update gives the jump time to land.
    const auto click = [&](RV3XMLTree* anchor) {
        ASSERT_NE(anchor, nullptr);
        game().OnAnchorClicked({nullptr, anchor});
        Think();
        Camera().Update(kLongEnough);
    };
    KVMapRegion region;
    region.m_centre = RV3Vector(185.5f, 84.25f);
    region.m_titleText = title;
    game().DiscoverRegion(&region);
    ASSERT_EQ(logged.size(), 1u);
    // A copy, because the filter in the next line changes the tree it is given. The link has to
    // survive that filter to be found and clicked.
    RV3XMLTree kept(*logged[0].markup);
    KVRemoveUntrustedLinks(kept);  // as a loaded game's message log keeps its lines
    click(kept.FindChildById(L"gotoanchor", true));
    EXPECT_NEAR(Camera().GetMapPosition().x, 185.5f, 1e-3f);
    EXPECT_NEAR(Camera().GetMapPosition().y, 84.25f, 1e-3f);
    // The link's zoom of 3 gives 5 * 5 * 5 = 125.
    EXPECT_NEAR(Camera().GetZoom(), 125.0f, 1e-2f);

    KVMapRegion coast;
    coast.m_centre = RV3Vector(188.0f, 85.0f);
    coast.m_titleText = title;
    const auto city = game().GetCities().FindById(700);
    ASSERT_TRUE(city.IsValid());
    // The city keeps a pointer to a local object, which the last line of the test has to undo.
    city->SetMapRegion(&coast);
    // The page is a single placeholder that names the city. Expanding it writes the city's rows,
    // and the first element with a script is the link to click.
    RV3XMLTree page(L"placeholder");
    page.SetAttribute(L"id", new RV3XMLCData(L"placeholder-city-cats"));
    page.SetAttribute(L"city", new RV3XMLCData(ToWide(city->GetName())));
    KVPediaPage(nullptr, &game()).ExpandPlaceholders(page, 0);
    click(WithAttribute(page, L"script"));
    // This centre differs from the first region's, so the camera can only be here because of the
    // second click.
    EXPECT_NEAR(Camera().GetMapPosition().x, 188.0f, 1e-3f);
    EXPECT_NEAR(Camera().GetMapPosition().y, 85.0f, 1e-3f);
    // The region ends with this test while the city lives on in the game, so the pointer is
    // cleared before it would dangle.
    city->SetMapRegion(nullptr);
}

}  // namespace
