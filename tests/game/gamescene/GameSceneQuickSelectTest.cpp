/*
 * Drives the scene's quick selection of the player's capital and king, checking what ends up
 * selected, which interface sound plays and whether the camera is told to move. The fixture swaps
 * in a camera that only records, so a jump shows as an entry in its move list. Objects reach the
 * scene through the player faction, and the selection is read back as a string of ids.
 */
#include <gtest/gtest.h>

#include "../session/SessionTestKinds.h"
#include "GameSceneTestSupport.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGameCamera.h"
#include "game/world/KVSelectionRefresh.h"

namespace {

using gamescenetest::GameSceneFixture;

// A camera controller that records the moves it is asked for.
struct RecordingCamera : KVGameCamera {
    struct Move {
        RV3Vector point;
        bool      jump;
        float     timeScale;
    };
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector& point, bool jump, float, float, float timeScale) override {
        moves.push_back({point, jump, timeScale});
        return true;
    }
    float GetZoom() const override { return 50.0f; }
    float GetAngle() const override { return 0.0f; }
    void WriteRow(const wchar_t*, RV3XMLTree&) override {}
    void ReadRow(const wchar_t*, const RV3XMLChildIndex&) override {}
    std::vector<Move> moves;
};

// An object of the player's, in view, at a map point.
struct Royal : kvworldtest::PlainObject {
    // KVWorldObject is a virtual base, so this most derived constructor has to initialise it
    // itself.
    Royal(uint32_t id, RV3Vector at) : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr), at(at) {
        SetID(id);
        SetOwnFaction(1);
        SetFogFlags(false, true);
    }
    RV3Vector GetPosition() const override { return at; }
    RV3Vector at;
};

class GameSceneQuickSelectTest : public GameSceneFixture {
protected:
    GameSceneQuickSelectTest() : GameSceneFixture(SessionOf({"neutral", "athens"}, 1)) {
        auto owned = std::make_unique<RecordingCamera>();
        // The raw pointer is taken before the move because the game owns the camera afterwards; it
        // stays usable until the destructor hands the game a null camera.
        camera = owned.get();
        game->SetCameraLogic(std::move(owned));
        // Starts from an empty mask, so a refresh bit found later was set by the call under test.
        game->GetSelectionRefresh().SetMask(0);
    }
    ~GameSceneQuickSelectTest() override {
        // The selection lets go of its entries before the base destructor takes the scene and
        // session down.
        game->GetSelection().Reset();
        game->SetCameraLogic(nullptr);
    }
    KVEntityFaction& Player() { return *game->GetFaction(1); }
    // Ids are joined by single spaces in selection order, and an entry whose object is gone reads
    // "dead", so objects 20 and 9 give "20 9" and an empty selection gives "".
    std::string Selected() {
        std::string ids;
        for (const KVCmdObject::Ref& entry : game->GetSelection().GetEntries())
            ids += (ids.empty() ? "" : " ") + (entry.IsValid() ? std::to_string(entry->GetID()) : "dead");
        return ids;
    }

    RecordingCamera* camera = nullptr;
};

TEST_F(GameSceneQuickSelectTest, TheCapitalIsSelectedAndJumpedToOnlyWhenAsked) {
    auto* city = sessiontest::Made<sessiontest::TestCity>(20, &session, RV3Vector(30.0f, 40.0f));
    city->SetOwnFaction(1);
    city->SetFogFlags(false, true);
    Player().SetCapital(game->GetCities().Insert(city));

    scene->SelectCapital(false);
    EXPECT_EQ("20", Selected());
    EXPECT_TRUE(camera->moves.empty());
    EXPECT_EQ(0x02u, game->GetSelectionRefresh().GetMask() & 0x02u);
    EXPECT_EQ((std::vector<int32_t>{1}), sound.sounds) << "buttonsmall";

    // Without this the second "20" could be left over from the first call.
    game->GetSelection().ClearSelection();
    scene->SelectCapital(true);
    EXPECT_EQ("20", Selected());
    ASSERT_EQ(1u, camera->moves.size());
    EXPECT_EQ(RV3Vector(30.0f, 40.0f), camera->moves[0].point);
    EXPECT_TRUE(camera->moves[0].jump);
    EXPECT_EQ(1.0f, camera->moves[0].timeScale);
}

TEST_F(GameSceneQuickSelectTest, TheKingIsSelectedAndJumpedToAndNothingHappensWithoutOne) {
    scene->SelectKing(true);
    EXPECT_EQ("", Selected());
    EXPECT_TRUE(sound.sounds.empty()) << "no king, nothing at all";

    RV3PtrList<KVCmdObject> royals;
    const KVCmdObject::Ref king(royals.PushBack(new Royal(9, RV3Vector(5.0f, 6.0f))));
    Player().SetKing(king);
    scene->SelectKing(false);
    EXPECT_EQ("9", Selected());
    EXPECT_TRUE(camera->moves.empty());
    scene->SelectKing(true);
    ASSERT_EQ(1u, camera->moves.size());
    EXPECT_EQ(RV3Vector(5.0f, 6.0f), camera->moves[0].point);
    EXPECT_EQ((std::vector<int32_t>{1, 1}), sound.sounds);
    // The list holding the king is local and dies before the fixture's destructor runs, so the
    // selection must be emptied here.
    game->GetSelection().Reset();
}

}  // namespace
