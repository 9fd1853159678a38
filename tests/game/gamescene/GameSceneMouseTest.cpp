// The game scene's mouse orders and previews, driven by a scripted cursor:
// press, drag and release over brigades of a small world, the command kinds
// the scene carries out itself, the refused-command log line, and which
// brigade previews the wheel's command.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameSceneMouseSupport.h"
#include "ScopedLanguageTables.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3LogBufConsole.h"
#include "rv3/script/RV3LogConsole.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace gamescenetest {

// Plays press, drag and release gestures against the scene and checks what they leave behind in
// the selection, the context wheel, the brigades' executed and previewed lists, the recorded
// sounds and the message log. Every test gets a world of its own from the MouseWorld base, whose
// scene, wheel, game and sound it uses as members. Some tests run a whole gesture through Drag;
// others put the scene in the middle of one by writing dragMode and dragState and holding a wheel
// command, then call a single handler. The refusal tests also need language tables and error
// files, which their derived fixture sets up first.
class GameSceneMouseTest : public ::testing::Test, public MouseWorld {
protected:
    // A press where the cursor is, frames while it moves to each point, and the release there.
    void Drag(const RV3Vector& from, const std::vector<RV3Vector>& through, bool toggle = false) {
        // A frame runs at each cursor position before the next handler is called, so the press
        // finds a scene that has already seen the cursor there, and the release follows a frame at
        // the last drag point.
        PointAt(from);
        Frame();
        scene->OnSelectionPress(toggle);
        for (const RV3Vector& at : through) {
            PointAt(at);
            Frame();
        }
        // Press and release get the same toggle value, as if the modifier were held for the whole
        // gesture.
        scene->OnSelectionRelease(toggle);
    }
    std::vector<std::wstring> ConsoleLines() {
        // If the log place is another kind of console the cast gives null and the list comes back
        // empty, so a test that counts lines fails on its count instead of crashing.
        auto* console = dynamic_cast<RV3LogConsole*>(session.GetScriptManager().GetConsoleScript().LogPlace().get());
        if (!console) return {};
        const std::list<std::wstring>& lines = console->GetBuffer().GetLines();
        // Copied out, so a list taken before some action can be compared with one taken after it.
        return {lines.begin(), lines.end()};
    }
    KVTarget TargetOf(KVCmdObject& object) {
        // The target is built from the object's own tracked reference, which GetTrackedSelf writes
        // into ref, not from a bare pointer.
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return KVTarget(ref);
    }
};

void ExpectNear(const RV3Vector& actual, const RV3Vector& expected, const char* what) {
    // The cursor stands on whole pixels: a few hundredths of the ground either way.
    EXPECT_NEAR(actual.x, expected.x, 0.02f) << what;
    // Each axis has its own tolerance, so a point may be off by 0.02 in both directions at once
    // and still pass.
    EXPECT_NEAR(actual.y, expected.y, 0.02f) << what;
}

TEST_F(GameSceneMouseTest, AClickThatNeverLeavesThePressPointSelectsAndIssuesNothing) {
    OrderBrigade& brigade = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    // The only drag point equals the press point: one frame passes between press and release with
    // the button down, but without movement.
    Drag(RV3Vector(5.0f, 5.0f), {RV3Vector(5.0f, 5.0f)});
    // The whole vector is compared, so a second selected object would fail here as well.
    EXPECT_EQ(Selected(), std::vector<KVCmdObject*>{&brigade});
    EXPECT_TRUE(brigade.executed.empty());
    EXPECT_EQ(scene->dragState, 0);
    EXPECT_EQ(wheel->state, KVContextWheel::Hidden);
}

TEST_F(GameSceneMouseTest, ABoxDragSelectsTheBrigadesInsideItAndIssuesNothing) {
    OrderBrigade& a = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    OrderBrigade& b = Brigade(kPlayer, RV3Vector(6.0f, 6.0f));
    OrderBrigade& outside = Brigade(kPlayer, RV3Vector(9.5f, 9.5f));
    // All three brigades get a unit, the outside one too, so that position is the only thing that
    // tells them apart.
    for (OrderBrigade* brigade : {&a, &b, &outside}) StandUnit(*brigade);
    // The box runs from (1, 1) to (7, 7): (5, 5) and (6, 6) lie inside it, (9.5, 9.5) outside. The
    // stop at (4, 4) encloses no brigade yet, so the result has to come from the final corner.
    Drag(RV3Vector(1.0f, 1.0f), {RV3Vector(4.0f, 4.0f), RV3Vector(7.0f, 7.0f)});
    std::vector<KVCmdObject*> selected = Selected();
    EXPECT_EQ(selected.size(), 2u);
    // Membership is looked up one by one because the order in which a box selects is left open.
    EXPECT_NE(std::find(selected.begin(), selected.end(), &a), selected.end());
    EXPECT_NE(std::find(selected.begin(), selected.end(), &b), selected.end());
    for (OrderBrigade* brigade : {&a, &b, &outside}) EXPECT_TRUE(brigade->executed.empty());
}

TEST_F(GameSceneMouseTest, AMoveDragIssuesAMoveWhereTheBrigadeWasDraggedTo) {
    // A plain release replaces the orders, a toggle release queues the Move behind them.
    for (const bool toggle : {false, true}) {
        SCOPED_TRACE(toggle ? "toggle" : "plain");
        // The selection is emptied before the brigades it refers to are cleared. With the sounds
        // cleared too, the executed count and the last sound further down belong to this pass
        // alone.
        game.GetSelection().Reset();
        game.GetBrigades().Clear();
        sound.played.clear();
        OrderBrigade& brigade = Brigade(kPlayer, RV3Vector(3.0f, 3.0f));
        Select({&brigade});
        PointAt(RV3Vector(3.0f, 3.0f));
        Frame();
        // Read back from the cursor instead of assumed to be (3, 3), because the cursor sits on
        // whole pixels and the expected target depends on the exact grab point.
        const RV3Vector press = MouseMapPoint();
        scene->OnSelectionPress(toggle);
        for (const RV3Vector& at : {RV3Vector(5.0f, 4.0f), RV3Vector(7.0f, 6.0f)}) {
            PointAt(at);
            Frame();
        }
        // Checked with ASSERT because the next line dereferences the current command.
        ASSERT_TRUE(wheel->IsCurrentCommandOfType(Kind::kMove));
        EXPECT_EQ(wheel->GetCurrentCommand()->GetErrorCode(), 0);
        // With a press at exactly (3, 3) and a release at (7, 6), the Move is expected at (7 + 3 -
        // 3, 6 + 3 - 3) = (7, 6). If pixel rounding shifts the press by 0.01, the expected point
        // shifts by the same 0.01 the other way.
        const RV3Vector release = MouseMapPoint();
        scene->OnSelectionRelease(toggle);
        EXPECT_EQ(scene->dragState, 0);
        EXPECT_EQ(wheel->state, KVContextWheel::Hidden);
        // Must stop the test on failure: the checks that follow read element 0.
        ASSERT_EQ(brigade.executed.size(), 1u);
        EXPECT_EQ(brigade.executed[0].kind, Kind::kMove);
        // The brigade keeps where it was grabbed: the Move goes to the release point moved by that.
        ExpectNear(brigade.executed[0].point, RV3Vector(release.x + 3.0f - press.x, release.y + 3.0f - press.y),
                   "the dragged-to point");
        // The waypoint mark is what separates a queued order from one that replaces the others, so
        // it has to equal the toggle value.
        EXPECT_EQ(brigade.executed[0].waypoint, toggle);
        // Calling back() on an empty vector is undefined, hence the ASSERT before it.
        ASSERT_FALSE(sound.played.empty());
        EXPECT_EQ(sound.played.back(), KVEntityGameScene::kSoundCommandWaypoint);
    }
}

TEST_F(GameSceneMouseTest, AGestureReleasedAboveTheUnitSelectionHeightIssuesNothing) {
    // The limit comes from the game's globals, so the two heights stay one unit below and one
    // above it if the setting changes.
    const float limit = game.GetGlobals().maxUnitSelectDistance;
    for (const float height : {limit - 1.0f, limit + 1.0f}) {
        SCOPED_TRACE(height);
        game.GetSelection().Reset();
        game.GetBrigades().Clear();
        LookDownAt(5.0f, 5.0f, height);
        OrderBrigade& brigade = Brigade(kPlayer, RV3Vector(3.0f, 3.0f));
        Select({&brigade});
        // As a rotation leaves it: dragging, the wheel locked to its command.
        scene->dragMode = 7;
        scene->dragState = 2;
        wheel->Hold("formationrotate", KVTarget(RV3Vector(3.0f, 3.0f)), KVContextWheel::Locked);
        scene->OnSelectionRelease(false);
        // Only the height differs between the passes: the lower one issues exactly one order, the
        // higher none. The two checks after this hold for both, so a gesture that issues nothing
        // must still hide the wheel and end the drag.
        EXPECT_EQ(brigade.executed.size(), height < limit ? 1u : 0u);
        EXPECT_EQ(wheel->state, KVContextWheel::Hidden);
        EXPECT_EQ(scene->dragState, 0);
    }
}

TEST_F(GameSceneMouseTest, ARotationKeepsItsAngleNearTheAnchorAndTakesTheCursorsSideBeyond) {
    // The brigade faces +u from (5, 5); its 2-deep target formation turns about (4, 5).
    struct Case {
        RV3Vector cursor;
        float     dirOffset;
    };
    // Offsets count from (4, 5). The cursor (5, 7) is (1, 2) away, at length sqrt(5), so its angle
    // to +u has cosine 1 / sqrt(5), about 1.107 radians, negative on the left. (5, 3) is the
    // mirror image with a positive angle. (4.5, 5) is 0.5 away along u, a squared distance of
    // 0.25.
    const Case cases[] = {
        {RV3Vector(4.5f, 5.0f), 0.5f},  // 0.25 from the anchor: kept
        {RV3Vector(5.0f, 7.0f), -std::acos(1.0f / std::sqrt(5.0f))},  // to the left
        {RV3Vector(5.0f, 3.0f), std::acos(1.0f / std::sqrt(5.0f))},   // to the right
    };
    for (const Case& c : cases) {
        game.GetSelection().Reset();
        game.GetBrigades().Clear();
        OrderBrigade& brigade = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
        Select({&brigade});
        KVEntityCommand& held = wheel->Hold("formationrotate", KVTarget(RV3Vector(5.0f, 5.0f)));
        // The starting angle of 0.5 matches none of the angles the cursors would give: straight
        // along +u would be 0, the other two about 1.107 either way. A kept angle can therefore be
        // told from a recomputed one.
        held.SetFloatVariable(Var::kDirOffset, 0.5f);
        PointAt(c.cursor);
        scene->dragMode = 7;
        scene->OnSelectionPress(false);
        EXPECT_EQ(scene->dragState, 2);
        EXPECT_TRUE(wheel->IsLocked());
        KVEntityCommand* command = wheel->GetCurrentCommand();
        // The press has to change the held command in place; the same object must still be in the
        // wheel, now with a new angle and its target marked as chosen.
        ASSERT_EQ(command, &held);
        EXPECT_NEAR(command->GetFloatVariable(Var::kDirOffset), c.dirOffset, 0.005f) << c.cursor.x << " " << c.cursor.y;
        EXPECT_TRUE(command->IsTargetChosen());
        // No frame runs in this test, so the single preview comes from the press itself.
        ASSERT_EQ(brigade.previewed.size(), 1u);
        EXPECT_EQ(brigade.previewed[0].kind, Kind::kFormationRotate);
        // Ends the locked drag, so the next case does not start from it.
        scene->OnSelectionRelease(false);
    }
}

TEST_F(GameSceneMouseTest, AResizePressWithTwoBrigadesSelectedDoesOnlyTheWorldScenesPress) {
    OrderBrigade& a = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    OrderBrigade& b = Brigade(kPlayer, RV3Vector(7.0f, 5.0f));
    Select({&a, &b});
    PointAt(RV3Vector(5.0f, 6.5f));
    // The rotation test gets from its press to dragState 2 with one brigade selected. Here two are
    // selected, and the press must start no drag and put no command in the wheel.
    scene->dragMode = 3;
    scene->OnSelectionPress(false);
    EXPECT_EQ(scene->dragState, 0);
    EXPECT_EQ(wheel->state, KVContextWheel::Hidden);
    EXPECT_EQ(wheel->GetCurrentCommand(), nullptr);
    ExpectNear(RV3Vector(scene->pressMapPos[0], scene->pressMapPos[1]), RV3Vector(5.0f, 6.5f), "the press is recorded");
}

TEST_F(GameSceneMouseTest, AMoveReleasedOverAMergeProposalJoinsTheGroupInsteadOfMoving) {
    OrderBrigade& dragged = Brigade(kPlayer, RV3Vector(3.0f, 3.0f));
    OrderBrigade& target = Brigade(kPlayer, RV3Vector(7.0f, 5.0f));
    Select({&dragged});
    scene->dragMode = 1;
    scene->dragState = 2;
    wheel->Hold("move", KVTarget(RV3Vector(7.0f, 6.0f)));
    // The drop target is reached through a static function and so is shared by all brigades. The
    // proposal is planted directly, and no frame runs between here and the release.
    KVBrigade::GetDropTarget() = {KVBrigadeGroupLinks::TrackedRef(&target), KVBrigade::GroupLinkNext,
                                  KVBrigade::FormationSlotLocalTarget, 0.0f};
    PointAt(RV3Vector(7.0f, 6.0f));
    scene->OnSelectionRelease(false);
    EXPECT_TRUE(dragged.executed.empty());
    EXPECT_TRUE(target.executed.empty());
    // The link is the only trace the release leaves: neither brigade has executed an order, yet
    // both are now in one group.
    EXPECT_TRUE(dragged.IsInSameGroup(&target, 0));
    // The proposal names a brigade of this test's world, so it is cleared before that world goes
    // away.
    KVBrigade::GetDropTarget() = {};
}

TEST_F(GameSceneMouseTest, TheSceneCarriesOutThePageContainerAndCameraKindsItself) {
    OrderBrigade& carrier = Brigade(kPlayer, RV3Vector(8.0f, 8.0f));
    OrderBrigade& inside = Brigade(kPlayer, RV3Vector(8.0f, 8.0f));
    KVCmdObject::Ref carrierRef;
    carrier.GetTrackedSelf(carrierRef);
    inside.SetContainerRef(carrierRef);

    struct Case {
        const char*               name;
        int32_t                   page;      // the command page afterwards
        std::vector<KVCmdObject*> selected;  // the selection afterwards
        size_t                    cameraMoves;
    };
    // Each row departs from the starting state in one result only: the page goes from 1 to 2, the
    // selection from the inner brigade to its carrier, or the camera moves once.
    const Case cases[] = {
        {"FormationMenu", 2, {&inside}, 0},
        {"SelectContainer", 1, {&carrier}, 0},
        {"CenterCameraSelect", 1, {&inside}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selection and page are set again for every row, because an earlier row may have changed
        // them.
        Select({&inside});
        scene->SetCommandPage(1);
        controller->moves.clear();
        KVEntityCommand command(&wheel->TypeOf(c.name));
        // A return of 1 means the scene took the command; the empty executed lists below show that
        // it was not passed on to a brigade. A null command returns 0.
        EXPECT_EQ(scene->IssueCommand(&command), 1);
        EXPECT_EQ(scene->GetCommandPage(), c.page);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(controller->moves.size(), c.cameraMoves);
        EXPECT_TRUE(inside.executed.empty());
        EXPECT_TRUE(carrier.executed.empty());
    }
    EXPECT_EQ(scene->IssueCommand(nullptr), 0);
}

TEST_F(GameSceneMouseTest, NothingSelectedPreviewsNothingAndProposesNoMerge) {
    OrderBrigade& brigade = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    // A merge proposal left over from before: with nothing selected, the preview call has to clear
    // it as well as preview nothing.
    KVBrigade::GetDropTarget().brigade = KVBrigadeGroupLinks::TrackedRef(&brigade);
    // The Move is complete with a chosen target, so the empty selection is the only reason for the
    // missing preview.
    wheel->Hold("move", KVTarget(RV3Vector(6.0f, 6.0f))).SetTargetChosen(true);
    scene->PreviewSiegeFormation();
    EXPECT_TRUE(brigade.previewed.empty());
    EXPECT_FALSE(KVBrigade::GetDropTarget().brigade.IsValid());

    // Selected, a committed Move is previewed by the brigade's group leader.
    Select({&brigade});
    scene->PreviewSiegeFormation();
    ASSERT_EQ(brigade.previewed.size(), 1u);
    EXPECT_EQ(brigade.previewed[0].kind, Kind::kMove);
}

TEST_F(GameSceneMouseTest, APartlySelectedGroupWithAMoveInTheWheelWritesOneConsoleLineAndGoesOn) {
    OrderBrigade& leader = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    OrderBrigade& follower = Brigade(kPlayer, RV3Vector(6.0f, 5.0f));
    OrderBrigade& loose = Brigade(kPlayer, RV3Vector(3.0f, 3.0f));
    // The leader's group now includes the follower, which the selection below leaves out; that
    // makes the group only partly selected.
    leader.GetGroupLinks().SetLink(KVBrigade::GroupLinkNext, 0, KVBrigadeGroupLinks::TrackedRef(&follower));
    Select({&leader, &loose});
    wheel->Hold("move", KVTarget(RV3Vector(8.0f, 8.0f))).SetTargetChosen(true);
    // Lines already in the console are counted first, so the check below sees only what the ten
    // frames add.
    const size_t before = ConsoleLines().size();
    // Ten calls in the same state must neither throw nor repeat the message: one line in all, not
    // one per frame.
    for (int frame = 0; frame < 10; ++frame) ASSERT_NO_THROW(scene->PreviewSiegeFormation()) << frame;
    const std::vector<std::wstring> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), before + 1);
    // Searched for within the line, so whatever the console writes around the message does not
    // matter.
    EXPECT_NE(lines.back().find(L"Error previewing group merge. Sub-group is not all selected."), std::wstring::npos);
    EXPECT_TRUE(leader.previewed.empty());
}

TEST(GameSceneCommandPaths, TheLineWidthFollowsTheEyeHeightWithinItsBounds) {
    struct Case {
        float height, width;
    };
    // Heights 0 and 5 share the lower bound of 0.2, 100 and 1e6 share the upper bound of 1.0, and
    // 20 falls between them at 0.6.
    for (const Case& c : {Case{0.0f, 0.2f}, Case{5.0f, 0.2f}, Case{20.0f, 0.6f}, Case{100.0f, 1.0f}, Case{1e6f, 1.0f}})
        EXPECT_FLOAT_EQ(KVEntityGameScene::CommandPathWidth(c.height), c.width) << c.height;
}

// A refused command's line for the message log: the error's text under "error" of text 1330.
class GameSceneCommandErrorTest : public GameSceneMouseTest {
protected:
    static constexpr uint32_t kLogLine = 1330, kRefusedCaption = 3609;
    void SetUp() override {
        // The fields first, the log line at 1330 with the errors' texts after it, the caption at 3609.
        std::vector<std::string> names = {"HACK", "TITLE", "TOOLTIP", "ERRMSG"};
        // Indices count from 1, so padding stops when the next name added takes the wanted one:
        // filling to 1330 leaves 1,329 names. The number in each padding name keeps them distinct.
        const auto fillTo = [&names](uint32_t index) {
            while (names.size() + 1 < index) names.push_back("Unassigned" + std::to_string(names.size() + 1));
        };
        fillTo(kLogLine);
        // These nine names take 1330 to 1338. The truce error gets a title but no tooltip, which
        // the last step of the test relies on.
        for (const char* name : {"Strings::CommandErrorLine", "cmderrincombat", "cmderrincombat::TITLE",
                                 "cmderrincombat::TOOLTIP", "cmderrnotfriendly", "cmderrnotfriendly::TITLE",
                                 "cmderrnotfriendly::TOOLTIP", "cmderrtruce", "cmderrtruce::TITLE"})
            names.push_back(name);
        fillTo(kRefusedCaption);
        names.push_back("Strings::RefusedCaption");
        // Pointers are taken only once the list is complete, since a growing vector may move its
        // strings and leave earlier pointers dangling.
        std::vector<const char*> pointers;
        for (const std::string& name : names) pointers.push_back(name.c_str());
        RV3Language& table = GetLanguage(kLanguageKV);
        table.RegisterNames(pointers);
        // Ties the parts of a name to the whole: "cmderrincombat::TITLE" makes the pair of
        // "cmderrincombat" and "TITLE" lead to the full name's index. The "Strings::" names are
        // left out because "Strings" is not registered as a name of its own.
        for (const std::string& name : names)
            if (const size_t split = name.find("::"); split != std::string::npos && name.rfind("Strings", 0) != 0)
                table.RegisterPair(table.GetIndex(name.substr(0, split)), table.GetIndex(name.substr(split + 2)),
                                   table.GetIndex(name));
        folder = std::filesystem::path(KESTRION_TEST_HOME) / "gamescene-errors";
        std::filesystem::create_directories(folder / "resources" / "data");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk when LoadFile reads it.
        std::ofstream(folder / "strings.str")
            << "%%LANGUAGE=English\n"
               "%%NAME=Strings::CommandErrorLine\n%%STRING=<p>Refused: <span id=\"error\"></span></p>\n"
               "%%NAME=cmderrincombat::TITLE\n%%STRING=Fighting\n"
               "%%NAME=cmderrincombat::TOOLTIP\n%%STRING=They are fighting\n"
               "%%NAME=cmderrnotfriendly::TITLE\n%%STRING=Not ours\n"
               "%%NAME=cmderrnotfriendly::TOOLTIP\n%%STRING=They are not ours\n"
               "%%NAME=cmderrtruce::TITLE\n%%STRING=Truce\n"
               "%%NAME=Strings::RefusedCaption\n%%STRING=Refused: %ERROR%\n";
        table.LoadFile((folder / "strings.str").string(), "English");
        std::ofstream(folder / "resources" / "data" / "commanderrors.xnt")
            << "<commanderrors><string cmderr=\"cmderrincombat\">cmderrincombat</string>"
               "<string cmderr=\"cmderrnotfriendly\">cmderrnotfriendly</string>"
               "<string cmderr=\"cmderrtruce\">cmderrtruce</string></commanderrors>";
        auto files = std::make_unique<RV3FileManager>(&errorApp.GetStrings());
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder.string())), RV3MakeId("DATA"));
        errorApp.AdoptFileManager(std::move(files));
        // Comes last, once the names, the strings and the mounted folder it draws on are all in
        // place.
        KVEntityCommandType::LoadErrorTexts(&errorApp);
    }
    void TearDown() override {
        // The error texts are static and were loaded from this fixture's app, so they are reset
        // before the app is destroyed and the folder deleted.
        KVEntityCommandType::LoadErrorTexts(nullptr);
        std::filesystem::remove_all(folder);
    }
    // Releases a locked wheel holding a refused Move.
    void ReleaseRefused(int32_t code) {
        // Hold returns the command now in the wheel, so the error code lands on the very command
        // the release will find.
        wheel->Hold("move", KVTarget(RV3Vector(6.0f, 6.0f)), KVContextWheel::Locked).SetErrorCode(code);
        scene->OnSelectionRelease(false);
    }

    // Members are destroyed in reverse order: declared before the app, the tables outlive it.
    ScopedLanguageTables  tables;
    RV3App                errorApp;
    std::filesystem::path folder;
};

TEST_F(GameSceneCommandErrorTest, TheSameRefusalPostsOneLineUntilAnotherLineComesBetween) {
    OrderBrigade& brigade = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    Select({&brigade});
    PointAt(RV3Vector(6.0f, 6.0f));
    const int32_t fighting = KVEntityCommandType::kErrIncombat;
    ReleaseRefused(fighting);
    ReleaseRefused(fighting);
    // Two equal refusals in a row, one log entry. The caption and the error sound further down are
    // not held back like this: both count two.
    ASSERT_EQ(scene->logged.size(), 1u);
    const RV3XMLTree* error = scene->logged[0]->FindChildById(L"error", true);
    ASSERT_NE(error, nullptr);
    // The span with this id is empty in the loaded text, so children in it must have been put
    // there by the refusal.
    EXPECT_FALSE(error->GetChildren().empty());
    EXPECT_EQ(captions->captions, 2);
    EXPECT_TRUE(brigade.executed.empty());
    EXPECT_EQ(std::count(sound.played.begin(), sound.played.end(), KVEntityGameScene::kSoundCommandError), 2);

    // Another line between, or another error, and the refusal is posted again.
    KVSessionView::MessageLogItem other;
    other.markup = std::make_unique<RV3XMLTree>();
    scene->AddLogMessage(std::move(other));
    ReleaseRefused(fighting);
    // One refusal, the foreign line and the refusal posted again make three.
    EXPECT_EQ(scene->logged.size(), 3u);
    ReleaseRefused(KVEntityCommandType::kErrNotfriendly);
    EXPECT_EQ(scene->logged.size(), 4u);

    // An error whose text has no body posts nothing and is not remembered.
    ReleaseRefused(KVEntityCommandType::kErrTruce);
    // The last error posted was this same one. Had the truce error been remembered in between,
    // this release would post a fifth line; the count staying at 4 shows it was not.
    ReleaseRefused(KVEntityCommandType::kErrNotfriendly);
    EXPECT_EQ(scene->logged.size(), 4u);
}

}  // namespace gamescenetest
