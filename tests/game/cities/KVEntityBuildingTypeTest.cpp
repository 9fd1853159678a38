/*
 * Checks how building types are read from XML entity definitions, and how separate constant blocks
 * then fill in their numbers. The tests look types up by name in a BuildingTypes object and
 * compare what the getters return: "market" shows the defaults, "houses" the keys when set. Others
 * load small definitions of their own through Load, which returns an empty string on success and
 * the error text otherwise. LoadConstants reports in the same way, but works on types that are
 * already loaded, so a definition has to come before its constants.
 */
#include <gtest/gtest.h>

#include "BuildingFixture.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVSoundEvents.h"
#include "rv3/core/RV3Language.h"

namespace {

using kvbuildingtest::BuildingTypes;
using Type = KVEntityBuildingType;

// Asks the language table for the number of a text key, so the expected values follow the table
// instead of repeating its numbers.
uint32_t Text(const char* key) { return GetLanguage(kLanguageKV).GetIndex(key); }

// Wraps the given keys in a complete building entity, so a test spells out only the part it is
// about. Definitions that should fail keep the name "probe", which is then looked up to show that
// no such type was left behind.
std::string Building(const std::string& keys, const std::string& name = "probe") {
    return "<entity><class>building</class><type>" + name + "</type>" + keys + "</entity>";
}

// Every test gets a BuildingTypes object of its own, so a definition that one test loads is not
// written into the object another test reads.
class BuildingTypeTest : public testing::Test {
protected:
    BuildingTypes types;
};

TEST_F(BuildingTypeTest, EveryKeyOfTheMarketIsAtItsDefault) {
    const Type* market = types.Find("market");
    // The lookup gives null for an unknown name, so the test has to stop here before the pointer
    // is used.
    ASSERT_NE(market, nullptr);
    EXPECT_TRUE(market->IsA(Type::kClassId));
    EXPECT_TRUE(market->IsA(RV3MakeId("UNKN")));
    EXPECT_EQ(market->GetBlockMode(), Type::BlockMode::None);
    EXPECT_FLOAT_EQ(market->GetBlockRadius(), 2.0f);
    EXPECT_TRUE(market->GetBlockPoints().empty());
    EXPECT_EQ(market->GetEntranceOffset(), (std::array<float, 2>{0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(market->GetBuildRadius(), 2.0f);
    EXPECT_FLOAT_EQ(market->GetSupplyRadius(), 1.5f);
    EXPECT_EQ(market->GetSplatName(), "");
    EXPECT_FLOAT_EQ(market->GetSplatRadius(), 0.0f);
    EXPECT_FLOAT_EQ(market->GetMaxSplatSlope(), 0.0f);
    EXPECT_FLOAT_EQ(market->GetLodDistance(), 12.5f);
    // These keys share one type, so one loop covers them; a part that the definition leaves out
    // has an empty type name.
    for (const RV3EntityTypeKey* key : {&market->GetBuildingMesh(), &market->GetBuildingMeshLow(),
                                        &market->GetRuinsMesh(), &market->GetScaffoldMesh(),
                                        &market->GetMiniatureMesh(), &market->GetFlagEntity(),
                                        &market->GetFlagSkeleton()})
        EXPECT_EQ(key->typeName, "");
    EXPECT_TRUE(market->GetRuinsStage().terrainDecals.empty());
    EXPECT_FALSE(market->AllowsConstruction());
    EXPECT_FALSE(market->HasDynamicShadows());
    EXPECT_EQ(market->GetConstructCommand(), "construct");
    EXPECT_EQ(market->GetDismantleCommand(), "destruct");
    EXPECT_EQ(market->GetFlagCoord(), (std::array<float, 4>{}));
    EXPECT_EQ(market->GetFlagStage(), 0);
    EXPECT_EQ(market->GetSpriteSize(), (std::array<float, 2>{}));
    EXPECT_EQ(market->GetArticle(), Text("BuildingMarket"));
    EXPECT_EQ(market->GetPortraitSlot(), 0);
    EXPECT_EQ(market->GetPortraitCount(), 0);
    EXPECT_EQ(market->GetTradeNode(), Type::TradeNode::None);
    EXPECT_TRUE(market->AllowsOwnNameTexts());
    // Listed in the order of Type::Message, since the loop uses the index as the message. It runs
    // up to kMessageCount, so a message added to the enum needs its number here too, or the loop
    // reads past the end of the array.
    const uint32_t messages[] = {1316, 1320, 1378, 1321, 1317, 1319, 1318};
    for (int32_t i = 0; i < Type::kMessageCount; ++i)
        EXPECT_EQ(market->GetMessage(static_cast<Type::Message>(i)), messages[i]) << Type::kMessageKeys[i];
    // Even a type with nothing but defaults has one stage, because a definition without any is
    // refused. The stage must exist before the next line takes the first one.
    ASSERT_EQ(market->GetStageCount(), 1);
    const KVBuildingStage& stage = *market->GetStages()[0];
    EXPECT_EQ(stage.fromLayer, 0);
    EXPECT_EQ(stage.meshlayer, 0);
    EXPECT_TRUE(stage.particles.empty());
    EXPECT_EQ(stage.sound, kNoSoundEvent);
    EXPECT_TRUE(stage.buffs.empty());
    // Its block sets the hit points; a view range it cannot read stays 0.
    EXPECT_EQ(market->GetConstants(), (std::array<float, Type::kConstantCount>{0.0f, 400.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(BuildingTypeTest, TheHousesSetEveryKey) {
    const Type& houses = *types.Find("houses");
    EXPECT_EQ(houses.GetBlockMode(), Type::BlockMode::Region) << "the word ignores case";
    EXPECT_FLOAT_EQ(houses.GetBlockRadius(), 3.5f);
    // The points come from a flat list of numbers taken two at a time, so six values make three
    // points.
    EXPECT_EQ(houses.GetBlockPoints(),
              (std::vector<std::array<float, 2>>{{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}}));
    EXPECT_EQ(houses.GetEntranceOffset(), (std::array<float, 2>{0.5f, -2.0f}));
    EXPECT_FLOAT_EQ(houses.GetBuildRadius(), 4.0f);
    EXPECT_FLOAT_EQ(houses.GetSupplyRadius(), 2.5f);
    EXPECT_EQ(houses.GetSplatName(), "dirt");
    EXPECT_FLOAT_EQ(houses.GetSplatRadius(), 6.0f);
    EXPECT_FLOAT_EQ(houses.GetMaxSplatSlope(), 20.0f);
    // Class and type name are joined with a bar so that one comparison covers both halves of the
    // key.
    EXPECT_EQ(houses.GetRuinsMesh().className + "|" + houses.GetRuinsMesh().typeName, "objmesh|housesruins");
    EXPECT_EQ(houses.GetScaffoldMesh().typeName, "scaffold");
    EXPECT_EQ(houses.GetBuildingMesh().typeName, "houses");
    EXPECT_EQ(houses.GetBuildingMeshLow().typeName, "houseslow");
    EXPECT_FLOAT_EQ(houses.GetLodDistance(), 40.0f);
    EXPECT_TRUE(houses.AllowsConstruction());
    EXPECT_EQ(houses.GetConstructCommand(), "buildhouses");
    EXPECT_EQ(houses.GetDismantleCommand(), "destruct");
    EXPECT_TRUE(houses.HasDynamicShadows());
    EXPECT_EQ(houses.GetFlagCoord(), (std::array<float, 4>{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(houses.GetFlagStage(), 3);
    EXPECT_EQ(houses.GetSpriteSize(), (std::array<float, 2>{4.0f, 4.0f}));
    EXPECT_EQ(houses.GetSpriteUVs(), (std::array<float, 4>{0.0f, 0.5f, 0.25f, 0.75f}));
    EXPECT_EQ(houses.GetPortraitSlot(), 12);
    EXPECT_EQ(houses.GetPortraitCount(), 3);
    // The messages are set one by one: this key and the destroyed one name texts of their own,
    // while the lost one between them keeps its number.
    EXPECT_EQ(houses.GetMessage(Type::kMsgCaptured), Text("BuildingMarket"));
    EXPECT_EQ(houses.GetMessage(Type::kMsgLost), 1320u) << "an absent key keeps its default";
    EXPECT_EQ(houses.GetMessage(Type::kMsgDestroyed), Text("BuildingDocks"));
    // The order is that of the constant indices: the second value is the hit points and the last
    // the capture days.
    EXPECT_EQ(houses.GetConstants(), (std::array<float, Type::kConstantCount>{25.0f, 600.0f, 90.0f, 45.0f, 1.5f}));

    // Ruins decals: the rectangle is (u, v) to (u + du, v + dv); a bare name takes the defaults.
    const auto& ruins = houses.GetRuinsStage().terrainDecals;
    ASSERT_EQ(ruins.size(), 2u);
    // With (u, v) at (0.25, 0.5) and an extent of (0.25, 0.5), the far corner comes to (0.5, 1.0).
    // Size and corners are put into one array so that a failure shows all five values together.
    const KVBuildingDecal& first = *ruins.front();
    EXPECT_EQ((std::array<float, 5>{first.size, first.uMin, first.vMin, first.uMax, first.vMax}),
              (std::array<float, 5>{3.0f, 0.25f, 0.5f, 0.5f, 1.0f}));
    // Without numbers of its own the decal has size 2 and covers the whole texture, from (0, 0) to
    // (1, 1).
    const KVBuildingDecal& scorch = *ruins.back();
    EXPECT_EQ((std::array<float, 5>{scorch.size, scorch.uMin, scorch.vMin, scorch.uMax, scorch.vMax}),
              (std::array<float, 5>{2.0f, 0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(scorch.flag, 0);
}

TEST_F(BuildingTypeTest, StagesChainTheirMeshLayersAndCarryTheirEffects) {
    const Type& houses = *types.Find("houses");
    ASSERT_EQ(houses.GetStageCount(), 4);
    // A stage starts from the layer at which the one before it ended: 0 to 1, 1 to 3, 3 to 3, 3 to
    // 4. The third ends where it starts, and the fourth still goes on from 3.
    const struct {
        int32_t from, layer;
    } layers[] = {{0, 1}, {1, 3}, {3, 3}, {3, 4}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(houses.GetStages()[i]->fromLayer, layers[i].from) << i;
        EXPECT_EQ(houses.GetStages()[i]->meshlayer, layers[i].layer) << i;
    }

    const KVBuildingStage& first = *houses.GetStages()[0];
    // The count is asserted first because front and back would otherwise be read from a list that
    // may be empty. The particles keep the order of the definition, so dust is first and the
    // flames last.
    ASSERT_EQ(first.particles.size(), 2u);
    const KVBuildingParticleDef& dust = *first.particles.front();
    EXPECT_EQ(dust.kind, KVBuildingParticleKind::Construction);
    EXPECT_EQ(dust.particle.className + "|" + dust.particle.typeName, "smokeparticles|dust");
    EXPECT_EQ(dust.offset, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(dust.threshold, 0.0f);
    const KVBuildingParticleDef& flames = *first.particles.back();
    EXPECT_EQ(flames.kind, KVBuildingParticleKind::Siege) << "the kind ignores case";
    EXPECT_FLOAT_EQ(flames.threshold, 0.4f);
    // The event is looked up by name, so the expectation holds even if the events are numbered
    // differently.
    EXPECT_EQ(first.sound, FindSoundEventIndex("construction"));

    const KVBuildingStage& second = *houses.GetStages()[1];
    ASSERT_EQ(second.terrainDecals.size(), 1u);
    EXPECT_FLOAT_EQ(second.terrainDecals.front()->size, 5.0f);
    EXPECT_EQ(second.sound, kNoSoundEvent) << "an unknown event is none";

    const KVBuildingStage& third = *houses.GetStages()[2];
    // A stage can carry several buffs. Each keeps its own range, and they stay in the order in
    // which they were defined.
    ASSERT_EQ(third.buffs.size(), 2u);
    EXPECT_EQ(third.buffs[0].buffType, KVEntityBuff::kMoraleBuff);
    EXPECT_FLOAT_EQ(third.buffs[0].range, 12.0f);
    EXPECT_EQ(third.buffs[1].buffType, KVEntityBuff::kHealingBuff);
    EXPECT_FLOAT_EQ(third.buffs[1].range, 8.5f);

    // A particle line of a kind and names alone sits at the origin.
    const KVBuildingParticleDef& chimney = *houses.GetStages()[3]->particles.front();
    EXPECT_EQ(chimney.kind, KVBuildingParticleKind::Active);
    EXPECT_EQ(chimney.offset, (std::array<float, 3>{0.0f, 4.0f, 0.0f}));
}

TEST_F(BuildingTypeTest, WordsOfTheTradeNodeAndBlockModeAndOddBlockPoints) {
    // The trade node is given as a word in the definition, and these two types cover both values
    // other than None.
    EXPECT_EQ(types.Find("landing")->GetTradeNode(), Type::TradeNode::Land);
    const Type& docks = *types.Find("docks");
    EXPECT_EQ(docks.GetTradeNode(), Type::TradeNode::Water);
    // The word has to match as a whole. One that is not known falls back to None without an error,
    // unlike an unknown particle or buff type, which refuses the definition.
    EXPECT_EQ(docks.GetBlockMode(), Type::BlockMode::None) << "\"regions\" is no block mode";
    EXPECT_TRUE(docks.GetBlockPoints().empty()) << "one value makes no point";

    // Three values make one point, (1, 2), and the 3 left without a partner is dropped. The
    // capitals in the block mode make no difference. The empty stage is there because a type
    // without one would be refused.
    ASSERT_EQ(types.Load(Building("<blockmode>COLLISION</blockmode><blockpoints type=\"stringlist\">1, 2, 3</blockpoints>"
                                  "<buildingstage/>",
                                  "fence")),
              "");
    const Type& fence = *types.Find("fence");
    EXPECT_EQ(fence.GetBlockMode(), Type::BlockMode::Collision);
    EXPECT_EQ(fence.GetBlockPoints(), (std::vector<std::array<float, 2>>{{1.0f, 2.0f}}));
}

TEST(BuildingTypeErrors, BadDefinitionsAndConstantBlocksAreRefusedWithTheirMessage) {
    BuildingTypes types;
    // Each row breaks one thing. The first two have a stage whose content is not recognised; the
    // last is sound in its only key but has no stage.
    const struct {
        const char* keys;
        const char* message;
    } definitions[] = {
        {"<buildingstage><particles type=\"stringlist\">explosion, fireparticles, big</particles></buildingstage>",
         "Unrecognized building particle type: explosion"},
        {"<buildingstage><buff type=\"stringlist\">glory, 5</buff></buildingstage>", "Unknown buff type: glory"},
        // Its buildings could never pass a tick.
        {"<article>BuildingMarket</article>", "Building type probe defines no building stage."},
    };
    for (const auto& c : definitions) {
        SCOPED_TRACE(c.keys);
        // The error is searched for the message rather than compared whole, since more text may
        // surround it. A refused definition must also leave no half-made type behind, which lets
        // every row use the same name.
        const std::string error = types.Load(Building(c.keys));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(types.Find("probe"), nullptr);
    }
    // A key the text table lacks is the definition's error, not the table's.
    EXPECT_NE(types.Load(Building("<article>NoSuchText</article><buildingstage/>")).find("Type: probe"),
              std::string::npos);

    // Both rows fail on the lookup: "granary" is not defined, and "market" exists but as a
    // building, not as a farm. The message gives the type's name alone, so it reads the same in
    // both cases.
    const struct {
        const char* block;
        const char* message;
    } blocks[] = {
        {"<buildingconst buildingtype=\"granary\" buildingclass=\"building\"/>",
         "Error loading Building constants. Building type not found: granary"},
        // The class is part of the name: the market is no farm.
        {"<buildingconst buildingtype=\"market\" buildingclass=\"farm\"/>",
         "Error loading Building constants. Building type not found: market"},
    };
    for (const auto& c : blocks) {
        SCOPED_TRACE(c.block);
        // Here the whole text is compared, so the error must be exactly this message with nothing
        // around it.
        EXPECT_EQ(types.LoadConstants(std::string("<globals>") + c.block + "</globals>"), c.message);
    }
}

TEST(BuildingTypeErrors, ABlockSetsEveryConstantAfreshAndAnAbsentOneToZero) {
    BuildingTypes types;
    // The houses already hold {25, 600, 90, 45, 1.5}. This block gives only the capture days, so
    // the result is 3 in the last place and 0 in the other four; a block is not merged with
    // earlier values and has to list every constant that should stay above zero.
    EXPECT_EQ(types.LoadConstants("<globals><buildingconst buildingtype=\"houses\" buildingclass=\"building\">"
                                  "<constcapturedays>3</constcapturedays></buildingconst></globals>"),
              "");
    EXPECT_EQ(types.Find("houses")->GetConstants(),
              (std::array<float, Type::kConstantCount>{0.0f, 0.0f, 0.0f, 0.0f, 3.0f}));
}

}  // namespace
