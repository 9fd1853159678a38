// gfxdemo --world --debug-goal: the AI-actions layer over the demo world draws what the chosen
// goal knows and plans. In the demo campaign with Teos's soldiers (teosraid.xml) the hoplites on
// the fields east of the player's hold their ground under goal 5 from the first frames (goals 1
// and 2 are the independents' migrants and sheep, 3 and 4 the defense managers of Kyme and Teos); with the
// goal chosen the layer writes its points' labels, their routes and its plans' lines over the
// fields, and without one it draws nothing. In the demo world at war with Kyme raiding from its
// city (kymeraid.xml), the raid (goal 3, after the two defense managers) marks its node on the
// ridge with a magenta cross and its ID, and draws a blue line from there to each of the node's
// targets.

#include <gtest/gtest.h>

#include <string>

#include "WorldPicture.h"

// A named namespace: the folder's files share one unity build.
namespace gfxdemoaigoal {

using gfxdemopictures::Blue;
using gfxdemopictures::DrawWorld;
using gfxdemopictures::Green;
using gfxdemopictures::Red;
using gfxdemopictures::World;

// The fields between the player's hoplites (40, 60) and Teos's (56, 52 and 58, 72).
const std::string kFields = "--campaign 'resources\\entities\\campaigns\\teosraid.xml' --scene KVGameScene --look 50 60 "
                            "--zoom 14 --heading 0 --size 640x480 --frames 150";

// The layer's labels: white text.
bool IsLabel(gfx9::D3DCOLOR c) { return Red(c) > 215 && Green(c) > 215 && Blue(c) > 215; }

TEST(gfxdemoAIGoal, TheDebugGoalsPointsRoutesAndPlansShowOverTheFields) {
    const World plain = DrawWorld("aigoal-none", kFields + " --draw default,aiactions");
    SKIP_WITHOUT_OPENGL(plain);
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.out;
    const World debugged = DrawWorld("aigoal-holdground", kFields + " --draw default,aiactions --debug-goal 5");
    ASSERT_EQ(debugged.run.exitCode, 0) << debugged.run.out;
    ASSERT_TRUE(plain.pixels && debugged.pixels);
    EXPECT_EQ(debugged.run.out.find("no faction held AI goal"), std::string::npos) << debugged.run.out;
    // The world's own frame shows hardly any pure white in the fields; the goal's labels do.
    const double before = plain.ShareIn(IsLabel, 0.0, 0.0, 1.0, 0.8);
    const double after = debugged.ShareIn(IsLabel, 0.0, 0.0, 1.0, 0.8);
    EXPECT_GT(after, 3.0 * before + 0.0002) << before << " then " << after;

    // A goal that never comes to be is told of, and the picture is still written.
    const World missing = DrawWorld("aigoal-missing", kFields + " --draw default,aiactions --debug-goal 99");
    ASSERT_EQ(missing.run.exitCode, 0) << missing.run.out;
    EXPECT_NE(missing.run.out.find("gfxdemo: no faction held AI goal 99"), std::string::npos) << missing.run.out;
}

// The raid's drawing, loud and unlike anything of the world's own.
bool IsRaidMagenta(gfx9::D3DCOLOR c) { return Red(c) > 180 && Blue(c) > 180 && Green(c) < 90; }
bool IsRaidBlue(gfx9::D3DCOLOR c) { return Blue(c) > 180 && Red(c) < 70 && Green(c) < 70; }

TEST(gfxdemoAIGoal, TheRaidMarksItsNodeAndTheLinesToItsTargets) {
    // The ridge's raid node (112, 60) seen from the east, so that its cross lies low in the middle
    // of the picture and the line to Abdera's capital runs up to the right.
    const World raid = DrawWorld("aigoal-raid", "--campaign 'resources\\entities\\campaigns\\kymeraid.xml' "
                                                "--scene KVGameScene --look 112 60 --zoom 20 --heading 180 "
                                                "--size 640x480 --frames 10 --draw default,aiactions --debug-goal 3");
    SKIP_WITHOUT_OPENGL(raid);
    ASSERT_EQ(raid.run.exitCode, 0) << raid.run.out;
    ASSERT_TRUE(raid.pixels);
    EXPECT_EQ(raid.run.out.find("no faction held AI goal"), std::string::npos) << raid.run.out;
    // The cross's arms meet at the node, below the middle of the picture; nothing else is magenta.
    EXPECT_GT(raid.ShareIn(IsRaidMagenta, 0.4, 0.8, 0.6, 0.98), 0.002);
    EXPECT_LT(raid.ShareIn(IsRaidMagenta, 0.0, 0.0, 1.0, 0.6), 0.0001);
    // The line leaves the cross for the capital, up and to the right, never to the left.
    EXPECT_GT(raid.ShareIn(IsRaidBlue, 0.6, 0.3, 1.0, 0.8), 0.0005);
    EXPECT_LT(raid.ShareIn(IsRaidBlue, 0.2, 0.0, 0.45, 0.75), 0.0001);
}

TEST(gfxdemoAIGoal, RefusesADebugGoalThatIsNoId) {
    for (const char* id : {"0", "-3", "one", "12x"}) {
        const World refused = DrawWorld("aigoal-refused", std::string("--debug-goal ") + id);
        EXPECT_NE(refused.run.exitCode, 0) << id;
    }
}

}  // namespace gfxdemoaigoal
