/*
 * Drives the scene's message log with a hand-stepped clock and reads the page's XML back as text.
 * Post() queues a line, Frame() moves the clock and runs the log's step, and Lines() or LastLine()
 * show what reached the page body. A posted line stays in the queue until logTimer has passed 0.75
 * s, so tests that want the first line in at once set the timer to 2 s beforehand. The fade test
 * works on a background window instead and calls UpdateLogBackground() itself.
 */
#include <gtest/gtest.h>

#include "GameSceneTestSupport.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using gamescenetest::GameSceneFixture;
using gamescenetest::Markup;
using gamescenetest::Text;

class GameSceneLogTest : public GameSceneFixture {
protected:
    GameSceneLogTest() : page(AddPage("MessageLog")) {}

    // The default sound, 17, is the one that plays nothing, so tests that don't care about sound
    // leave the sound record untouched. A continued item is meant to join a list already on the
    // page.
    void Post(const std::string& markup, int32_t sound = 17, bool continued = false) {
        KVSessionView::MessageLogItem item;
        item.markup = Markup(markup);
        item.sound = sound;
        item.continued = continued;
        scene->AddLogMessage(std::move(item));
    }
    // One frame of the clock, then the log's step.
    void Frame(float ms) {
        // The clock must move first: the log's step compares the time gathered so far with the
        // pace, so the other order would let lines in one frame late.
        Step(ms);
        scene->UpdateLogMessages();
    }
    // The body is the root's first child, and the paragraphs are the body's children. The root
    // must already have a child, so call this after a line has entered or a saved log was
    // restored.
    RV3XMLTree& Body() {
        RV3XMLTree& root = page.GetPageTexture().GetXML();
        EXPECT_FALSE(root.GetChildren().empty());
        return *root.GetChildren().front()->AsTree();
    }
    // The lines of the body as text, blank lines included.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (RV3XMLElement* child : Body().GetChildren()) lines.push_back(Text(*child));
        return lines;
    }
    std::string LastLine() { return Lines().back(); }

    gamescenetest::UnlaidPage& page;
};

// The first frame brings the timer to 2.016 s, far past the pace, yet one line enters and the next
// must wait again. That shows the timer restarts at zero: had 0.75 been subtracted, the 1.266 s
// left over would let the second line in before its time. The second enters at 0.751 s and the
// third after 0.7 + 0.06 s.
TEST_F(GameSceneLogTest, LinesEnterOneAtATimeAtTheirPaceEachWithItsSound) {
    scene->logTimer = 2.0f;  // a quiet spell
    Post("<b>one</b>", 4);
    Post("<b>two</b>", 17);
    Post("<b>three</b>", 6);
    Frame(16.0f);
    EXPECT_EQ(2u, scene->GetQueuedLogLines()) << "the first line enters at once";
    EXPECT_EQ((std::vector<int32_t>{4}), sound.sounds);
    Frame(750.0f);
    EXPECT_EQ(2u, scene->GetQueuedLogLines()) << "exactly 0.75 s is not enough";
    Frame(1.0f);
    EXPECT_EQ(1u, scene->GetQueuedLogLines());
    EXPECT_EQ((std::vector<int32_t>{4}), sound.sounds) << "sound 17 plays nothing";
    Frame(700.0f);
    EXPECT_EQ(1u, scene->GetQueuedLogLines());
    Frame(60.0f);
    EXPECT_EQ(0u, scene->GetQueuedLogLines());
    EXPECT_EQ((std::vector<int32_t>{4, 6}), sound.sounds);
    EXPECT_EQ(3, page.thinks) << "the page thinks once for each line";
    EXPECT_NE(std::string::npos, LastLine().find("three"));
}

TEST_F(GameSceneLogTest, TheSystemPauseHoldsTheLinesAndTheTimerTheUserPauseDoesNot) {
    Post("<b>held</b>");
    game->SetPauseLock(true);
    // These frames add up to 2.5 s, enough for the line to enter had the timer been running.
    for (int i = 0; i < 5; ++i) Frame(500.0f);
    EXPECT_EQ(1u, scene->GetQueuedLogLines());
    EXPECT_EQ(0.0f, scene->logTimer);
    game->SetPauseLock(false);
    // The timer is still at zero here, so the 760 ms frame alone must carry it past 0.75 s while
    // the user pause is on.
    game->SetPaused(true);
    Frame(760.0f);
    EXPECT_EQ(0u, scene->GetQueuedLogLines());
}

TEST_F(GameSceneLogTest, AFreshLogStartsWithTenBlankLinesAndKeepsTwentySixParagraphs) {
    scene->logTimer = 2.0f;
    Post("<b>first</b>");
    Frame(0.0f);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(11u, lines.size());
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ("<p align='left' margin-bottom='0.1'> </p>", lines[i]) << i;
    EXPECT_EQ("<p align='left' margin-bottom='0.1'><b>first</b></p>", lines[10]);
    for (int i = 0; i < 30; ++i) {
        Post("<b>line " + std::to_string(i) + "</b>");
        Frame(800.0f);
        EXPECT_LE(Body().GetChildren().size(), 26u);
    }
    lines = Lines();
    ASSERT_EQ(26u, lines.size());
    EXPECT_NE(std::string::npos, lines.back().find("line 29"));
    EXPECT_NE(std::string::npos, lines.front().find("line 4")) << "the oldest went first";
}

TEST_F(GameSceneLogTest, AContinuedLineJoinsTheListOfTheLastParagraphWithoutAddingOne) {
    scene->logTimer = 2.0f;
    // The id "continue" marks the list that later continued items are put into.
    Post("<ul id=\"continue\" marker=\"-\"/>");
    Frame(0.0f);
    // Counted after the list itself has entered, so the two items that follow must leave the
    // number unchanged.
    const size_t paragraphs = Body().GetChildren().size();
    Post("<li>a</li>", 17, true);
    Frame(800.0f);
    Post("<li>b</li>", 17, true);
    Frame(800.0f);
    EXPECT_EQ(paragraphs, Body().GetChildren().size());
    EXPECT_EQ("<p align='left' margin-bottom='0.1'><ul id='continue' marker='-'><li>a</li><li>b</li></ul></p>",
              LastLine());
}

// Season, region and command-error lines come at any time, so a list's later
// item may find another line last; it stands as a line of its own.
TEST_F(GameSceneLogTest, AContinuedLineThatFindsNoListStartsAParagraphOfItsOwn) {
    scene->logTimer = 2.0f;
    Post("<ul id=\"continue\"/>");
    Post("<b>winter</b>");
    Post("<li>item</li>", 17, true);
    // One frame for each of the three queued lines. The item comes up when "winter" is the last
    // paragraph, which holds no list to join.
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(Frame(800.0f));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(13u, lines.size()) << "three paragraphs below the blank lines";
    EXPECT_EQ("<p align='left' margin-bottom='0.1'><li>item</li></p>", lines[12]);

    // Emptying the tree takes the body away as well, so the next continued line has neither a list
    // nor a last paragraph to look at.
    GameSceneLogTest::page.GetPageTexture().GetXML().Clear();
    Post("<li>alone</li>", 17, true);
    EXPECT_NO_THROW(Frame(800.0f)) << "a fresh log";
    EXPECT_EQ("<p align='left' margin-bottom='0.1'><li>alone</li></p>", LastLine());
}

TEST_F(GameSceneLogTest, WithoutVerboseMessagesOnlyTheFirstVerboseElementIsHidden) {
    scene->logTimer = 2.0f;
    session.settings.VerboseMessages = false;
    Post("<p><b id=\"verbose\">detail</b><i id=\"verbose\">more</i></p>");
    // Both lines are still queued when the setting is switched back on. The first is hidden all
    // the same, so the setting counts at the time of posting and not when the line enters.
    session.settings.VerboseMessages = true;
    Post("<p><b id=\"verbose\">shown</b></p>");
    Frame(0.0f);
    EXPECT_EQ("<p align='left' margin-bottom='0.1'><p><b id='verbose' visible='false'>detail</b>"
              "<i id='verbose'>more</i></p></p>",
              LastLine());
    Frame(800.0f);
    EXPECT_EQ("<p align='left' margin-bottom='0.1'><p><b id='verbose'>shown</b></p></p>", LastLine());
}

TEST_F(GameSceneLogTest, PostingALineLetsTheSameCommandErrorBePostedAgain) {
    scene->lastCommandError = 12;
    Post("<b>x</b>");
    // No frame has run, so the error is cleared by the posting itself while the line still waits.
    EXPECT_EQ(0, scene->lastCommandError);
}

TEST_F(GameSceneLogTest, TheBackgroundFadesInInHalfASecondAndOutInOne) {
    auto background = std::make_unique<RV3EntityGUIWindow>(nullptr);
    RV3EntityGUIWindow& shown = *background;
    Items().AddChild(std::move(background), "MessageLogBackground", 0.0f);
    shown.SetRect(0.0f, 0.0f, 4.0f / 3.0f, 1.0f);  // the whole screen: the cursor is over it
    // Starting from zero, five steps of 0.1 s make the half second of the fade in, 0.2 of alpha a
    // step.
    shown.SetAlpha(0.0f);
    for (int i = 0; i < 5; ++i) {
        Step(100.0f);
        scene->UpdateLogBackground();
    }
    EXPECT_FLOAT_EQ(1.0f, shown.GetAlpha());
    EXPECT_TRUE(shown.IsVisible());
    shown.SetRect(10.0f, 10.0f, 0.1f, 0.1f);  // far from the cursor
    // Fading out takes twice as long: 0.5 s brings alpha from 1 to 0.5, and the next 0.5 s to 0,
    // where the window is also made invisible.
    Step(500.0f);
    scene->UpdateLogBackground();
    EXPECT_FLOAT_EQ(0.5f, shown.GetAlpha());
    Step(500.0f);
    scene->UpdateLogBackground();
    EXPECT_FLOAT_EQ(0.0f, shown.GetAlpha());
    EXPECT_FALSE(shown.IsVisible());
}

TEST_F(GameSceneLogTest, ASavedLogBecomesThePageAndLaterLinesJoinItsBody) {
    auto saved = std::make_unique<RV3XMLTree>(L"messages");
    auto body = std::make_unique<RV3XMLTree>(L"");
    // The tree must have the page's own shape, a root holding an unnamed body holding paragraphs,
    // because Lines() and later posts look for the body there. Each release() hands the child over
    // to its parent.
    body->AddChild(Markup("<p>saved</p>").release());
    saved->AddChild(body.release());
    game->SetMessageLog(std::move(saved));
    scene->RestoreSavedLog();
    EXPECT_EQ(nullptr, game->GetMessageLog());
    scene->logTimer = 2.0f;
    Post("<b>new</b>");
    Frame(0.0f);
    const std::vector<std::string> lines = Lines();
    // Two lines and not twelve: a restored body gets no blank lines in front of the new one.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("<p>saved</p>", lines[0]);
}

}  // namespace
