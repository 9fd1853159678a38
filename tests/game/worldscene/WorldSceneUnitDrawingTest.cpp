// The unit lists' drawing: what every list sets before it draws, the
// developer labels over units and brigades, and their limit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../scenes/WorldSceneTestSupport.h"
#include "WorldSceneDrawingSupport.h"
#include "game/brigades/KVBrigade.h"
#include "game/session/KVSessionSound.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Profiler.h"

namespace worldscenetest {
namespace {

// Names every object it is asked about, as the sound designer describes emitters.
struct DescribingSound : KVSessionSound {
    void PlayGUISound(int32_t) override {}
    void Think(float) override {}
    // The ID in the text lets a test tell which unit a label was made for.
    std::string GetObjectDebugText(const KVWorldObject& object) const override {
        return "emitter " + std::to_string(object.GetID());
    }
};

// The draw routine is a plain function and cannot capture anything, so its record has to be
// global. The fixture empties it before each test.
std::vector<const void*> g_drawn;
void RecordDraw(void* owner, RV3EntityMesh*, RV3Shader* shader, const std::array<float, 3>&) {
    g_drawn.push_back(owner);
}

class world_scene_units : public WorldSceneTest {
protected:
    // The shader parameters are registered before the scene is made and initialised, since the
    // tests read them by index. The profiler is a singleton: it is reset to drop what an earlier
    // test recorded, and a frame is opened so that FrameTag has one to read.
    world_scene_units() {
        g_drawn.clear();
        idle.type = KVUnitAction::Idle;
        dying.type = KVUnitAction::Dying;
        walk.type = KVUnitAction::Walk;
        walk.variant = "slow";
        run.type = KVUnitAction::Run;
        run.variant = "fast";
        leading.type = KVUnitAction::AttackMelee;
        leading.variant = "a";
        leading.nextType = KVUnitAction::Idle;
        leading.nextVariant = "b";
        RegisterGameShaderParams(*app.GetShaderManager());
        MakeScene();
        EXPECT_TRUE(scene->Init());
        RV3Profiler::Instance().Reset();
        RV3Profiler::Instance().SetRecording(true);
        RV3Profiler::Instance().NewFrame();
    }
    // The sound designer is a local of the test that set it, so the game must not keep the
    // pointer. The scene goes in this body, before the units its render list points to, which are
    // members and are destroyed afterwards.
    ~world_scene_units() override {
        RV3Profiler::Instance().Reset();
        game->SetSoundDesigner(nullptr);
        game->GetBrigades().Clear();
        scene.reset();
        }
    // IDs follow the count after adding, so the first unit is 101 and the second 102, whatever
    // slot they go to. The references stay good as the vector grows because it holds pointers to
    // the units.
    KVEntityUnit& AddUnit(int slot = 0) {
        auto& unit = *units.emplace_back(std::make_unique<KVEntityUnit>(&app));
        unit.SetID(static_cast<uint32_t>(100 + units.size()));
        unit.position = {4.0f, 6.0f};
        unit.height = 2.0f;
        scene->AddRenderObject(slot, 0, 0, RecordDraw, &unit, nullptr, {}, 0);
        return unit;
    }
    // The brigade is handed to the game, whose brigades the destructor clears. A detail of 0
    // leaves it unmarked, which stands for a brigade out of view.
    KVBrigade& AddBrigade(bool cached, int detail) {
        auto* brigade = new KVBrigade(&app);
        game->AddBrigade(brigade);
        if (cached) brigade->SetFlags(brigade->GetFlags() | KVBrigade::kFlagUnitsCached);
        if (detail) brigade->MarkDrawn(detail);
        return *brigade;
    }
    // The owners of a list in the order the list holds them.
    std::vector<const void*> Owners(int slot) {
        // The list groups units as they are added, so tests compare against this order and not the
        // order of the AddUnit calls.
        std::vector<const void*> out;
        for (const KVRenderList::Entry& entry : scene->GetRenderList().GetLayer(slot)) out.push_back(entry.owner);
        return out;
    }
    std::string FrameTag() const { return RV3Profiler::Instance().Root().children.back().tag; }

    // The actions outlive the units that play them.
    KVUnitAction idle, dying, walk, run, leading;
    std::vector<std::unique_ptr<KVEntityUnit>> units;
};

TEST_F(world_scene_units, AnEmptyListStillSetsTheUnitsFaceTextureAndLightAndTagsTheFrame) {
    auto* terrain = game->GetTerrain();
    ASSERT_TRUE(terrain);
    RV3ShaderManager& shaders = *app.GetShaderManager();
    for (int slot : {0, 3}) {
        SCOPED_TRACE(slot);
        // Clearing the face texture first, in each round, means that the value read back can only
        // have been set by this DrawUnits call.
        RV3TextureResource* unset = nullptr;
        shaders.SetTextureParam(47, unset);
        scene->DrawUnits(slot);
        ASSERT_EQ(shaders.GetParam(47)->name, "FaceTexture");
        RV3TextureResource* face = nullptr;
        shaders.GetTextureParam(47, face);
        EXPECT_EQ(face, scene->unitTextures[4]);
        const gfx9::D3DXVECTOR3 light = terrain->GetInterpolatedLight(4);
        const float* lightDir = shaders.GetParam(14)->Values();
        EXPECT_EQ(std::vector<float>(lightDir, lightDir + 4), (std::vector<float>{light.x, light.y, light.z, 0.0f}));
        EXPECT_NE(FrameTag().find("Shader: " + scene->shaders[slot]->GetFileName() + ", Num: 0; "), std::string::npos);
    }
    EXPECT_TRUE(g_drawn.empty());
    EXPECT_TRUE(scene->GetDebugLabels().empty());
}

// The third unit sits in slot 1 and must not be drawn with slot 0, hence a count of 2.
TEST_F(world_scene_units, EveryEntryIsDrawnInListOrderEvenWithoutLabels) {
    AddUnit();
    AddUnit();
    AddUnit(1);
    scene->drawFlags = 0;
    scene->DrawUnits(0);
    EXPECT_EQ(g_drawn, Owners(0));
    EXPECT_NE(FrameTag().find(", Num: 2; "), std::string::npos);
    EXPECT_TRUE(scene->GetDebugLabels().empty());
}

TEST_F(world_scene_units, UnitForcesWinsOverAudioUnitsAndDyingUnitsGetNoLabel) {
    DescribingSound sound;
    game->SetSoundDesigner(&sound);
    KVEntityUnit& standing = AddUnit();
    standing.currentAction = standing.nextAction = &idle;
    // Its current action is still idle; the dying next action alone is enough to cost it the
    // label.
    KVEntityUnit& falling = AddUnit();
    falling.currentAction = &idle;
    falling.nextAction = &dying;

    const uint32_t both = KVEntityWorldScene::kDrawUnitForces | KVEntityWorldScene::kDrawAudioUnits;
    scene->drawFlags = both;
    scene->DrawUnits(0);
    ASSERT_EQ(scene->GetDebugLabels().size(), 1u) << "the dying unit has none";
    const KVEntityWorldScene::DebugLabel& label = scene->GetDebugLabels()[0];
    EXPECT_EQ(label.object, &standing);
    EXPECT_EQ(label.kind, KVEntityWorldScene::kLabelUnit);
    EXPECT_EQ(label.text.rfind("101", 0), 0u) << label.text;
    // Half a unit above the unit, on its map point (map u is world z).
    EXPECT_EQ(label.position, (std::array<float, 3>{6.0f, 2.5f, 4.0f}));

    scene->drawFlags = KVEntityWorldScene::kDrawAudioUnits;
    scene->DrawUnits(0);
    // Two labels and not three: the one from the first draw is gone, so each DrawUnits starts the
    // labels afresh. The dying unit is among them, since only the unit forces label leaves it out.
    ASSERT_EQ(scene->GetDebugLabels().size(), 2u);
    EXPECT_EQ(scene->GetDebugLabels()[0].text, "emitter " + std::to_string(static_cast<const KVEntityUnit*>(Owners(0)[0])->GetID()));
    EXPECT_EQ(scene->GetDebugLabels()[1].text, "emitter " + std::to_string(static_cast<const KVEntityUnit*>(Owners(0)[1])->GetID()));
}

// The steps build on one unit without undoing earlier ones, so each new form of the label has to
// win over those whose conditions still hold. The unit stays outside the game's list, which lets
// it survive when that list is cleared at the end.
TEST_F(world_scene_units, TheUnitLabelFollowsWhatTheUnitIsDoing) {

    auto unit = std::make_unique<KVEntityUnit>(&app);
    auto partner = std::make_unique<KVEntityUnit>(&app);
    auto target = std::make_unique<KVEntityUnit>(&app);
    const auto partnerRef = game->AddUnit(std::move(partner));
    const auto targetRef = game->AddUnit(std::move(target));
    KVEntityUnit& u = *unit;
    u.SetID(7);
    u.blocking.blocked = true;
    u.moveBehaviour = 3;
    u.targets.formationIndex = 4;
    u.mode = 1;
    u.health = 0.5f;
    u.fatigue = 0.25f;
    u.debugTickValue = 1.25f;
    u.combatTarget.distance = 2.0f;
    u.contact.hitAgeFromBrigades = 3.0f;
    u.contact.hitAgeFromOthers = 1.5f;
    // The start shared by every form: ID 7, blocked (B), formation index 4 and mode 1, health,
    // fatigue, and the tick value 1.25 cut to one decimal as 1.2.
    const std::string first = "7(B)Sk, 4/1, 0.50, 0.25, 1.2\n";
    const std::string targetId = std::to_string(targetRef->GetID());
    const std::string partnerId = std::to_string(partnerRef->GetID());

    // D: plain, with and without actions and target.
    EXPECT_EQ(KVEntityWorldScene::UnitLabelText(u), first + "Undefined_/Undefined_\n0 (0) 2.00/1.50");
    u.currentAction = &walk;
    u.nextAction = &run;
    u.combatTarget.unit = targetRef;
    EXPECT_EQ(KVEntityWorldScene::UnitLabelText(u), first + "Walk_slow/Run_fast\n" + targetId + " (0) 2.00/1.50");
    // C: the current action leads into another.
    u.currentAction = &leading;
    // The next action is still run, but the label names the follow-up stored in the current action
    // itself, Idle_b.
    EXPECT_EQ(KVEntityWorldScene::UnitLabelText(u),
              first + "AttackMelee_a => Idle_b\n" + targetId + " (0) 2.00/1.50");
    // B: a partner it keeps time with, which outranks C.
    u.syncPartner = partnerRef;
    // The next action shows again in place of the follow-up, and the partner's ID is added at the
    // end.
    EXPECT_EQ(KVEntityWorldScene::UnitLabelText(u),
              first + "AttackMelee_a/Run_fast\n" + targetId + " (0) 2.00/1.50, " + partnerId);
    // A: a paired action waiting for a live partner outranks them all and names that partner.
    u.pendingSync = std::make_unique<KVEntityUnit::PendingSync>();
    u.pendingSync->partner = partnerRef;
    u.pendingSync->actionType = KVUnitAction::DefendMelee;
    u.pendingSync->variant = "v";
    u.pendingSync->delay = 0.125f;
    // The awaited partner's ID takes the place of the target's, and the action, variant and delay
    // follow where the other form had its partner.
    EXPECT_EQ(KVEntityWorldScene::UnitLabelText(u),
              first + "AttackMelee_a/Run_fast\n" + partnerId + " (0) 2.00/1.50, DefendMelee_v, 0.125");
    // Once that partner is gone, B's partner is gone too and C shows again.
    game->GetUnits().Clear();
    // Clearing the units also removed the target, so its ID reads 0. The pending action is still
    // set, which shows that it counts only while its partner lives.
    EXPECT_EQ(KVEntityWorldScene::UnitLabelText(u), first + "AttackMelee_a => Idle_b\n0 (0) 2.00/1.50");
}

// Only two of the four brigades get a label. With the limit at 1000 that leaves 998 for the units,
// so the last label belongs to entry 997 of the list although 1005 units are drawn.
TEST_F(world_scene_units, BrigadeLabelsComeFirstAndAllLabelsStopAtAThousand) {
    KVBrigade& shown = AddBrigade(true, 1);
    AddBrigade(true, 0);    // cached, out of view, not a dummy
    AddBrigade(false, 1);   // in view, not cached
    KVBrigade& orphan = AddBrigade(true, 2);
    orphan.SetDummy(true);  // a dummy without container, though drawn on the strategy map
    scene->drawFlags = KVEntityWorldScene::kDrawUnitForces;
    for (int i = 0; i < 1005; ++i) AddUnit().currentAction = &idle;
    scene->DrawUnits(0);
    EXPECT_EQ(g_drawn.size(), 1005u) << "every unit is drawn, labelled or not";
    const auto& labels = scene->GetDebugLabels();
    // An assertion that stops the test, because the lines below index into the labels.
    ASSERT_EQ(labels.size(), KVEntityWorldScene::kMaxDebugLabels);
    EXPECT_EQ(labels[0].object, &shown);
    EXPECT_EQ(labels[1].object, &orphan);
    EXPECT_EQ(labels[0].kind, KVEntityWorldScene::kLabelBrigade);
    EXPECT_FLOAT_EQ(labels[1].position[1], 2.5f) << "a dummy's label stands at 2.5";
    const std::vector<const void*> order = Owners(0);
    EXPECT_EQ(labels[2].object, order[0]);
    EXPECT_EQ(labels.back().object, order[997]);
    units.clear();
}

TEST_F(world_scene_units, TheBrigadeLabelMarksItsFlagsAndNamesItsEnemy) {
    KVBrigade& brigade = AddBrigade(true, 1);
    // The flags are added to those already set, so the brigade stays cached.
    brigade.SetFlags(brigade.GetFlags() | 0x4 | 0x8);
    const std::string text = KVEntityWorldScene::BrigadeLabelText(brigade);
    // A search from the end limited to position 0 matches only at the start, so this checks the
    // prefix.
    EXPECT_EQ(text.rfind(std::to_string(brigade.GetID()) + " (CB)\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "\n\n0") << "no command, no enemy";
}

// The unit in slot 0 is there to be left out: only the one in slot 5 may reach the draw routine.
TEST_F(world_scene_units, TheShadowListDrawsListFiveOnly) {
    KVEntityUnit& near = AddUnit(0);
    KVEntityUnit& shadow = AddUnit(5);
    scene->DrawUnitShadowMap();
    EXPECT_EQ(g_drawn, (std::vector<const void*>{&shadow}));
    (void)near;
}

}  // namespace
}  // namespace worldscenetest
