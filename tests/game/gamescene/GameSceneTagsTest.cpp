/*
 * Checks which tags the scene takes into its list, who owns a tag after it is accepted or refused,
 * and which news the scene may dismiss. Tags are handed over as a unique_ptr passed by reference:
 * an accepted tag moves into the list and is reached through a reference, while a refused one is
 * left in the caller's pointer.
 */
#include <gtest/gtest.h>

#include "GameSceneTestSupport.h"
#include "game/present/KVNewsTag.h"
#include "game/present/KVObjectTag.h"

namespace {

using gamescenetest::GameSceneFixture;

struct TestNews : KVNewsTag {
    explicit TestNews(RV3EntityGUIWindow* parent) : KVNewsTag(true, true, parent) {}
    KVTagTooltip& GetTooltip() override { return NewsTooltip(); }
};

// A tag that may not be shown.
struct RefusedTag : KVTagBase {
    explicit RefusedTag(bool* destroyed) : KVTagBase(3, nullptr), destroyed(destroyed) {}
    ~RefusedTag() override { *destroyed = true; }
    // The zero is what makes AddTag turn the tag down.
    int32_t Create() override { return 0; }
    bool* destroyed;
};

class GameSceneTagsTest : public GameSceneFixture {
protected:
    TestNews& AddNews() {
        std::unique_ptr<KVTagBase> news = std::make_unique<TestNews>(scene.get());
        // The address is kept before AddTag empties the pointer, so the returned reference is good
        // only while the scene still lists the tag.
        auto* made = static_cast<TestNews*>(news.get());
        EXPECT_TRUE(scene->AddTag(news).IsValid());
        return *made;
    }
    kvtest::FakeWorld world{*game, {7, 8}};
};

TEST_F(GameSceneTagsTest, AnObjectTagIsListedForALiveObjectAndRefusedForADeadOne) {
    const KVEntityGameScene::TagRef tag = scene->AddObjectTag(world.Ref(7));
    ASSERT_TRUE(tag.IsValid());
    EXPECT_EQ(1u, scene->tags.Size());
    EXPECT_EQ(7u, dynamic_cast<KVObjectTag&>(*tag).GetObject()->GetID());

    // The reference is taken while object 8 is alive, so AddObjectTag receives one that has since
    // gone dead.
    KVCmdObject::Ref dead = world.Ref(8);
    world.Destroy(8);
    EXPECT_FALSE(scene->AddObjectTag(dead).IsValid());
    EXPECT_EQ(1u, scene->tags.Size());

    scene->tags.Clear();
    EXPECT_FALSE(tag.IsValid()) << "the reference empties with the tag";
}

TEST_F(GameSceneTagsTest, ARefusedTagStaysWithItsCaller) {
    // Declared before the tag, since the tag's destructor writes to it when the test ends.
    bool destroyed = false;
    std::unique_ptr<KVTagBase> tag = std::make_unique<RefusedTag>(&destroyed);
    EXPECT_FALSE(scene->AddTag(tag).IsValid());
    EXPECT_NE(nullptr, tag.get());
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(scene->tags.Empty());
}

TEST_F(GameSceneTagsTest, FloatingTagsAreListed) {
    RV3MacroString text;
    scene->AddFloatingTag(text, RV3Vector3D(1.0f, 2.0f, 3.0f), RV3Vector3D(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(1u, scene->tags.Size());
    EXPECT_EQ(3, scene->tags.Front().GetKind());
}

TEST_F(GameSceneTagsTest, OnlyListedNewsIsWithdrawnAndOnlyShownNewsByTheShownRule) {
    TestNews& listed = AddNews();
    TestNews& waiting = AddNews();
    // It has the scene as parent like the others but never goes through AddTag, so membership of
    // the list is what decides.
    TestNews unlisted(scene.get());
    scene->RemoveNewsTag(unlisted);
    EXPECT_FALSE(unlisted.IsDismissed()) << "a news the scene does not list is not the scene's";
    EXPECT_FALSE(listed.IsDismissed());

    // Entering the log is what makes this one count as shown; the other stays out of it and so
    // survives the withdrawal.
    listed.EnterLog();
    scene->WithdrawShownNewsTags();
    EXPECT_TRUE(listed.IsDismissed());
    EXPECT_FALSE(waiting.IsDismissed()) << "news still waiting below the screen stays";
    scene->RemoveNewsTag(waiting);
    EXPECT_TRUE(waiting.IsDismissed());
}

}  // namespace
