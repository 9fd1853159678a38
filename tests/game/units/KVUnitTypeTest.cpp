/*
 * Loads the fixture's soldier definition and checks what comes out: unit type, modes, actions,
 * triggers, and the message given for a broken file. Data runs from the markup through Load into a
 * KVEntityUnitType, whose modes combine the actions built from a skeleton's states with those the
 * file adds or updates. Each loading test builds its own UnitTypes, so nothing loaded carries
 * over, and variations are made by replacing one piece of the file's text with Edited. The last
 * two tests look at work put off until after loading: textures fetched when a unit is made, and
 * detail meshes readied on request.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "UnitTypeFixture.h"
#include "game/world/KVTuning.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"

using namespace kvunittest;

namespace {

// One expected action of the foot mode. Type, variant and next type are the key handed to
// FindAction; the remaining fields are compared with the action it returns.
struct ActionRow {
    int32_t     type;
    const char* variant;
    // The action type this one leads into, or -1 when it is tied to none.
    int32_t     nextType;
    // Skeleton state indices with both ends included: Shuffle at 15, 15 is a single state, Walk at
    // 8, 11 is four.
    uint32_t    first, last;
    // The running threshold within a group of alternatives, not the raw weight. For Idle the
    // weights 1, 1, 2 and 4 sum to 8, giving 1/8 = 0.125, 2/8 = 0.25, 4/8 = 0.5 and 8/8 = 1, so
    // the last of a group ends at 1.
    float       weight;
    float       duration;  // 0: not built from the skeleton
};

}  // namespace

TEST(unit_types, TheSoldierLoadsItsModesFromFileAndSkeleton) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    KVEntityUnitType* soldier = types.Find("soldier");
    ASSERT_NE(soldier, nullptr);
    EXPECT_TRUE(soldier->IsA(KVEntityUnitType::kClassId));
    EXPECT_TRUE(soldier->IsA(kRV3ClassUNKN));
    for (int32_t mode : {0, 1, 2}) EXPECT_NE(soldier->GetMode(mode), nullptr) << mode;
    // GetMode answers null for a mode the type lacks, and for -1 as well, so a caller tests the
    // pointer rather than the number.
    for (int32_t mode : {3, 7, 8, -1}) EXPECT_EQ(soldier->GetMode(mode), nullptr) << mode;
    EXPECT_EQ(soldier->defaultMode, 0);
    EXPECT_TRUE(soldier->faceForward);
    EXPECT_TRUE(soldier->allowShuffle);
    EXPECT_TRUE(soldier->burnOnDestroy);
    ASSERT_EQ(soldier->firePositions.size(), 2u);
    EXPECT_FLOAT_EQ(soldier->firePositions[1][0], -0.1f);
    EXPECT_EQ(soldier->missileEntity.typeName, "javelin");
    EXPECT_EQ(soldier->missileLaunchFrame, 12);
    EXPECT_FLOAT_EQ(soldier->missileLaunchOffset[0], -0.135f);
    ASSERT_EQ(soldier->linkedUnits.size(), 1u);
    // The link holds the cart's own type object, the same one Find returns, not its name.
    EXPECT_EQ(soldier->linkedUnits[0].unitType, types.Find("cart"));
    EXPECT_TRUE(soldier->linkedUnits[0].hinge);
    // The y axis points ahead, so the hitch lies 0.4 behind the soldier and 0.5 ahead of the cart.
    // A cart straight behind a puller at y = 5 therefore stands at 5 - 0.4 - 0.5 = 4.1.
    EXPECT_FLOAT_EQ(soldier->linkedUnits[0].parentOffset[1], -0.4f);
    EXPECT_FLOAT_EQ(soldier->linkedUnits[0].childOffset[1], 0.5f);

    const KVUnitMode& foot = *soldier->GetMode(0);
    EXPECT_EQ(foot.skeletonType, types.entities.FindEntityType("skeleton", "soldierbones", kRV3ClassSKEL));
    EXPECT_EQ(soldier->GetMode(1)->skeletonType, types.entities.FindEntityType("skeleton", "riderbones", kRV3ClassSKEL));
    EXPECT_EQ(soldier->GetMode(1)->moveStyle, KVUnitMode::StyleCavalry);
    ASSERT_EQ(foot.lodMeshes.size(), 1u);
    EXPECT_FLOAT_EQ(foot.lodMeshes[0].distance, 40.0f);
    EXPECT_EQ(foot.soundLayerFlags, 2u);
    EXPECT_EQ(foot.skinTextureName, "soldier_skin.png");
    EXPECT_EQ(foot.weapons.at("righthand"), std::make_pair(std::string("spearmesh"), std::string("spear")));
    EXPECT_EQ(foot.shieldType, KVUnitMode::ShieldPeltast);
    EXPECT_FLOAT_EQ(foot.turnSpeed, 8.0f);
    EXPECT_FLOAT_EQ(foot.shuffleSpeed, 2.0f);
    EXPECT_EQ(foot.moveStyle, KVUnitMode::StylePhalangite);
    EXPECT_FLOAT_EQ(foot.heightRange[1], 1.05f);
    // Index 0 is the shape of the normal stance and index 1 that of the combat stance.
    EXPECT_FLOAT_EQ(foot.blockShapes[0].radius, 0.25f);
    EXPECT_FLOAT_EQ(foot.blockShapes[0].length, 0.0f);
    EXPECT_FLOAT_EQ(foot.blockShapes[1].radius, 0.2f);
    EXPECT_FLOAT_EQ(foot.blockShapes[1].offset[1], 0.1f);
    EXPECT_FLOAT_EQ(foot.blockShapes[1].length, 0.6f);
    EXPECT_FLOAT_EQ(foot.blockWeight[2], 0.5f);
    ASSERT_EQ(foot.impactSoundTriggers.size(), 1u);
    EXPECT_EQ(foot.impactSoundTriggers[0]->soundEvent, 37);  // "actionarmour", named in another case
    EXPECT_FLOAT_EQ(foot.impactSoundTriggers[0]->time, 100.0f);
    EXPECT_EQ(foot.impactSoundTriggers[0]->flags, 64 | 128);

    using A = KVUnitAction;
    // Idle weights 1, 1, 2 from the skeleton and 4 from the file make the thresholds; the
    // AttackMelee that leads into IdleCombat has a fixed next type and gets 1; a lone free action 1.
    const ActionRow expected[] = {
        {A::Idle, "a", -1, 0, 1, 0.125f, 0.2f},
        {A::Idle, "b", -1, 2, 3, 0.25f, 0.3f},
        {A::Idle, "c", -1, 4, 5, 0.5f, 0.3f},
        {A::Idle, "sentry", -1, 2, 3, 1.0f, 0},
        {A::IdleCombat, "", -1, 6, 7, 1.0f, 0.2f},
        {A::Walk, "", -1, 8, 11, 1.0f, 0.6f},
        {A::Shuffle, "", -1, 15, 15, 1.0f, 0.1f},
        {A::AttackMelee, "", -1, 17, 19, 1.0f, 0.4f},
        {A::AttackMelee, "lunge", A::IdleCombat, 17, 18, 1.0f, 0},
        {A::Dead, "", -1, 25, 25, 1.0f, 0.1f},
        {A::SurrenderIdle, "", -1, 28, 28, 1.0f, 0.1f},
    };
    // A row that is not found ends the test here, which lets the code after the loop dereference
    // FindAction's result for Walk and the lunge. Those two rows have to stay in the table.
    for (const ActionRow& row : expected) {
        const KVUnitAction* action = FindAction(&foot, row.type, row.variant, row.nextType, "");
        ASSERT_NE(action, nullptr) << A::ActionTypeToString(row.type) << row.variant;
        // A row without a variant name does not check the name of the action that was found.
        if (*row.variant) {
            EXPECT_EQ(action->variant, row.variant);
        }
        EXPECT_EQ(action->firstState, row.first) << A::GetDescription(action);
        EXPECT_EQ(action->lastState, row.last) << A::GetDescription(action);
        EXPECT_FLOAT_EQ(action->weight, row.weight) << A::GetDescription(action);
        if (row.duration > 0) {
            EXPECT_NEAR(action->duration, row.duration, 1e-5f) << A::GetDescription(action);
        }
        // Looping has no column in the table because it follows from the action type alone.
        EXPECT_EQ(action->looping, A::IsLoopingType(row.type)) << A::GetDescription(action);
    }
    // Three come from the skeleton and the file adds "sentry", which is declared the same as
    // "Idle, b" and so shares that action's states 2 to 3.
    EXPECT_EQ(foot.actions[A::Idle].size(), 4u);
    EXPECT_EQ(foot.actions[A::Walk].size(), 1u);  // the file's Walk updated the skeleton's

    const KVUnitAction& walk = *FindAction(&foot, A::Walk, "", -1, "");
    EXPECT_FLOAT_EQ(walk.defaultSpeed, 1.5f);
    ASSERT_EQ(walk.soundTriggers.size(), 1u);
    const KVUnitActionSoundTrigger& steps = *walk.soundTriggers[0];
    EXPECT_EQ(steps.soundEvent, 39);  // "actionfootsteps"
    EXPECT_FLOAT_EQ(steps.probability, 0.5f);
    EXPECT_FLOAT_EQ(steps.time, 100.0f);  // "frame" wins over "time"
    EXPECT_EQ(steps.flags, 64);
    EXPECT_EQ(steps.notFlags, 1);
    ASSERT_EQ(walk.particleTriggers.size(), 1u);
    const KVUnitActionParticleTrigger& dust = *walk.particleTriggers[0];
    EXPECT_EQ(dust.kind, KVUnitActionParticleTrigger::Dust);
    EXPECT_EQ(dust.actionState, 2u);
    EXPECT_EQ(dust.count, (std::array<int32_t, 2>{2, 5}));
    EXPECT_FLOAT_EQ(dust.offset[2], -0.1f);
    EXPECT_FLOAT_EQ(dust.probability, 1.0f);

    const KVUnitAction& lunge = *FindAction(&foot, A::AttackMelee, "lunge", A::IdleCombat, "");
    ASSERT_EQ(lunge.syncActions.size(), 2u);
    const KVUnitActionSync& parry = *lunge.syncActions[0];
    EXPECT_EQ(parry.actionType, A::DefendMelee);
    // The partner's skeleton is kept as a name here, unlike the mode's own skeletonType, which is
    // a resolved pointer.
    EXPECT_EQ(parry.skeletonType, "soldierbones");
    EXPECT_EQ(parry.nextActionType, -1);
    EXPECT_FLOAT_EQ(parry.position[1], 0.6f);
    EXPECT_FLOAT_EQ(parry.direction[1], -1.0f);
    // Sync times are stored as fractions of a game day: 15/30 of a second is 500 ms, divided by
    // msecInDay. The second sync's two seconds become 2000 ms in the same way.
    EXPECT_FLOAT_EQ(parry.time, 15.0f / 30.0f * 1000.0f / KVTuning().msecInDay);
    EXPECT_FLOAT_EQ(lunge.syncActions[1]->time, 2.0f * 1000.0f / KVTuning().msecInDay);
}

TEST(unit_types, ASecondModeNodeOfTheSameNameAddsToTheFirst) {
    UnitTypes types;
    ASSERT_EQ(types.Load(Edited(SoldierFile(), "<id>routing</id>", "<id>foot</id>")), "");
    const KVEntityUnitType& soldier = *types.Find("soldier");
    // The routing node was the only source of mode 2, so renaming it leaves that slot empty.
    EXPECT_EQ(soldier.GetMode(2), nullptr);
    const KVUnitMode& foot = *soldier.GetMode(0);
    EXPECT_EQ(foot.actions[KVUnitAction::Idle].size(), 4u);
    EXPECT_EQ(foot.actions[KVUnitAction::AttackMelee].size(), 2u);
    // The second node does not reset what the first one set: the move style stays, and the Idle
    // thresholds still end at 1.
    EXPECT_EQ(foot.moveStyle, KVUnitMode::StylePhalangite);
    EXPECT_FLOAT_EQ(foot.actions[KVUnitAction::Idle].back()->weight, 1.0f);
}

// The stance name is matched by case, unlike the sound names. "Combat" is not taken for the combat
// stance, so its length of 0.6 lands in shape 0, and shape 1 keeps a radius of 0.3 instead of the
// file's 0.2.
TEST(unit_types, AStanceSpeltWithACapitalSetsTheNormalShape) {
    UnitTypes types;
    ASSERT_EQ(types.Load(Edited(SoldierFile(), "<stance>combat</stance>", "<stance>Combat</stance>")), "");
    const KVUnitMode& foot = *types.Find("soldier")->GetMode(0);
    EXPECT_FLOAT_EQ(foot.blockShapes[0].length, 0.6f);
    EXPECT_FLOAT_EQ(foot.blockShapes[1].radius, 0.3f);
}

TEST(unit_types, EachFaultInTheFileNamesItself) {
    // One replacement in the soldier file and the text its error must contain. If `from` no longer
    // occurs in the file, nothing is broken, the message is not found and the case fails, so these
    // strings must follow changes to the fixture.
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    // Messages are compared to the letter, case included: the particle type "Smoke" is reported as
    // "smoke", while the action "Jog" keeps its capital.
    const Case cases[] = {
        {"<id>routing</id>", "<id>swimming</id>", "Unrecognized unit mode: swimming."},
        {"<shieldtype>peltast</shieldtype>", "<shieldtype>tower</shieldtype>", "Unknown shield type: tower"},
        {"<actiontype>Walk</actiontype>", "<actiontype></actiontype>", "Unrecognized action type. (Mode: 0, Action: )"},
        {"<actiontype>Walk</actiontype>", "<actiontype>Jog</actiontype>", "Unrecognized unit action: Jog."},
        {"objectmesh, soldierlod", "objectmesh, nolod",
         "Entity Error - Skeleton LOD Mesh Not Found (Class: objectmesh, Type: nolod)"},
        {"sound=\"actionfootsteps\"", "sound=\"hum\"", "Unrecognized sound type in trigger: hum"},
        {"sound=\"ActionArmour\"", "sound=\"hum\"", "Unrecognized sound type in trigger: hum"},
        {">mounted</notflags>", ">flying</notflags>", "Unrecognized object sound layer: flying"},
        {"particletype=\"Dust\"", "particletype=\"Smoke\"", "Unrecognized particle type (smoke) in unit action trigger."},
        {"Idle, b</sameas>", "Idle, z</sameas>",
         "Parsing Error: SameAs Action Type Not Found (Ent: soldier, Mode: 0, Action: Idle, Variant: sentry, "
         "SameAsType: Idle, SameAsVariant: z, SameAsNextType: , SameAsNextVariant: )"},
        {"Idle, b</sameas>", "Hop, b</sameas>", "Unrecognized unit action: Hop."},
        {"actiontype=\"DefendMelee\"", "actiontype=\"Parry\"", "Unrecognized unit action: Parry."},
        {"skeleton, riderbones", "skeleton, badbones",
         "Error encountered while extracting unit actions from bone files.\n\nUnrecognized unit action: Jog."},
    };
    for (const Case& c : cases) {
        UnitTypes types;
        // The skeleton with the unknown state name Jog loads without complaint. The fault shows
        // only when a unit mode extracts its actions from it, which the last case brings about by
        // pointing the riders at badbones.
        ASSERT_EQ(types.Load("<entity><class>skeleton</class><type>badbones</type>"
                             "<skeletonstate><duration>0.1</duration><name>Jog</name></skeletonstate></entity>"),
                  "");
        const std::string error = types.Load(Edited(SoldierFile(), c.from, c.to));
        // A substring is enough, so the loader may put further text around the message.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.to << "\n" << error;
    }
}

TEST(unit_types, TheFirstUnitInAModeLoadsItsTexturesOnceForAll) {
    UnitTypes          types;
    RV3ResourceManager resources;
    // The manager has to be in place before the first Make, since that is when the texture is
    // fetched.
    resources.Init(&types.app);
    ASSERT_EQ(types.Load(SoldierFile()), "");
    KVUnitMode& foot = *types.Find("soldier")->GetMode(KVUnitMode::Foot);
    EXPECT_EQ(foot.skinTexture, nullptr);  // loading the type loads none

    KVEntityUnit& first = types.Make("soldier");
    ASSERT_NE(foot.skinTexture, nullptr);
    // The mode shares the manager's texture of that name rather than holding a copy.
    EXPECT_EQ(foot.skinTexture, resources.GetTexture("soldier_skin.png", 0));
    EXPECT_EQ(foot.bumpTexture, nullptr);  // not named
    // Read after the GetTexture call above, so any reference that call took is already part of the
    // baseline.
    const int32_t held = foot.skinTexture->GetRefCount();
    types.Make("soldier");
    // Leaving foot and entering it again must not take another reference.
    first.SetMode(KVUnitMode::Horseback, -1);
    first.SetMode(KVUnitMode::Foot, -1);
    EXPECT_EQ(foot.skinTexture->GetRefCount(), held);  // the mode keeps its one reference
    // Locals are destroyed in reverse order, so the manager goes before the types; the reference
    // is given back while the manager still exists.
    foot.skinTexture->DecRef();
}

namespace {

// A mesh type that records how it is readied.
struct ReadiedMesh : RV3EntityMeshType {
    using RV3EntityMeshType::RV3EntityMeshType;
    using RV3EntityMeshType::CacheResources;
    // Records the call without passing it to the base class, so no real mesh resources are needed.
    int CacheResources(bool force, RV3Shader* shader) override {
        readied.push_back({force, shader});
        return 1;
    }
    // One entry a call, in order; an empty list means the mesh was passed over.
    std::vector<std::pair<bool, RV3Shader*>> readied;
};

}  // namespace

// The detail meshes from the application's detail distance on are readied for the shader, without
// forcing; nearer records, records without a mesh type and types of no mesh kind are left alone.
TEST(unit_types, TouchingTheDetailMeshesReadiesThoseFromTheDetailDistanceOn) {
    RV3App      app;
    ReadiedMesh near(&app, nullptr), atDistance(&app, nullptr), far(&app, nullptr);
    app.SetDetailDistance(20.0f);
    RV3EntitySkeletonType notMesh(&app, nullptr);
    KVUnitMode mode(KVUnitMode::Foot);
    // At a detail distance of 20 the record at 10 falls short, the one at 20 just counts, and the
    // one at 40 is reached although a null type and a skeleton type stand before it.
    mode.lodMeshes = {{10.0f, &near}, {20.0f, &atDistance}, {0.0f, nullptr}, {30.0f, &notMesh}, {40.0f, &far}};
    RV3Shader   made;
    RV3Shader*  shader = &made;

    mode.TouchLodMeshes(shader);
    EXPECT_TRUE(near.readied.empty());
    using Readied = std::vector<std::pair<bool, RV3Shader*>>;
    EXPECT_EQ(atDistance.readied, (Readied{{false, shader}}));
    EXPECT_EQ(far.readied, (Readied{{false, shader}}));

    // At distance 0 every record is far enough, so the null type at 0 is now skipped for being
    // null and not for its distance. The near mesh gets its first call and the far one its second,
    // this time with the null shader passed through.
    app.SetDetailDistance(0.0f);
    mode.TouchLodMeshes(nullptr);
    EXPECT_EQ(near.readied, (Readied{{false, nullptr}}));
    EXPECT_EQ(far.readied.size(), 2u);
}
