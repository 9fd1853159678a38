// The session's list of the objects that show a command preview, as the
// objects join and leave it.
#include <gtest/gtest.h>

#include "CmdObjectTestKinds.h"

using namespace kvworldtest;

namespace {

class CmdObjectPreviewTest : public ::testing::Test {
protected:
    TestApp    host;
    KVGame&    game = host.game;
    RV3App*    app = &host.app;
    TestWorld  world{game};
};

TEST_F(CmdObjectPreviewTest, PreviewListHoldsObjectsUntilTheyEndTheirPreview) {
    TestObject& a = world.Add(new TestObject(app), 1);
    TestObject& b = world.Add(new TestObject(app), 2);
    world.Add(new TestObject(app), 3);
    a.BeginPreview();
    b.BeginPreview();
    world.Ref(3)->BeginPreview();
    world.Destroy(3);
    a.EndPreview(false);
    EXPECT_EQ(game.GetPreviewList().size(), 3u);
    a.EndPreview(true);
    ASSERT_EQ(game.GetPreviewList().size(), 1u);
    EXPECT_EQ(game.GetPreviewList().front().Get(), &b);
}

}  // namespace
