// The data set's soldiers (data/resources/data/units.xnt): each unit type draws its shadow and
// reflections with a second mesh, and a brigade of a data type, with its men, thinks on a map.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SavedSessionWorld.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeSaved.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormations.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

namespace fs = std::filesystem;

std::string DataFileText(const char* name) {
    std::ifstream in(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads a data file's definitions in file order, as the entity load step does, and answers the
// (class, type) of each.
std::vector<std::pair<std::string, std::string>> LoadDataFile(RV3App& app, const char* name) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    const std::string text = "<file>" + DataFileText(name) + "</file>";
    RV3ConfigNode root(&app, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    std::vector<std::pair<std::string, std::string>> loaded;
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children())
            if (const RV3EntityTypeKey* key = entities.LoadEntityType(definition.get(), false))
                loaded.emplace_back(key->className, key->typeName);
    return loaded;
}

class DataSetSoldiers : public testing::Test {
protected:
    DataSetSoldiers() {
        auto& entities = dynamic_cast<RV3EntityManager&>(*world.GetEntityManager());
        entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntitySkeletonType>::Instance(), "skeleton");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntityObjectMeshType>::Instance(), "objectmesh");
        app = dynamic_cast<RV3App*>(&world);
        // The soldiers' skins are drawn into the build's data tree.
        app->GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(std::string(KESTRION_BUILD_DATA_DIR))),
                                     RV3MakeId("UVTX"));
        LoadDataFile(*app, "brigadeformations.xnt");
        loaded = LoadDataFile(*app, "units.xnt");
        // The brigades' constants (hit points, speeds) are blocks of the data set's globals.
        const std::string globals = DataFileText("globals.xnt");
        RV3ConfigNode constants(app, std::string(), 0);
        constants.ParseText(globals.c_str(), globals.size());
        for (const auto& table : constants.Children()) KVBrigadeType::LoadConstantBlocks(*table, &Entities());
    }
    ~DataSetSoldiers() override { world.game->ClearWorld(true); }

    RV3EntityManager& Entities() { return dynamic_cast<RV3EntityManager&>(*world.GetEntityManager()); }

    savedsession::BuiltStringTables                  tables;
    savedsession::FixedClock                         clock;
    savedsession::SessionWorld                       world;
    RV3App*                                          app = nullptr;
    std::vector<std::pair<std::string, std::string>> loaded;
};

// A unit drawn while shadow maps, reflections or refractions are on needs the mesh those passes
// draw (the last of its mode's distance records); without one the frame stops with "Mesh not
// defined for mode" the moment a player turns shadows on.
TEST_F(DataSetSoldiers, EveryModeWithAMeshAlsoHasItsSecondMesh) {
    int unitTypes = 0;
    for (const auto& [className, typeName] : loaded) {
        if (className != "unit") continue;
        SCOPED_TRACE(typeName);
        ++unitTypes;
        auto* type = dynamic_cast<KVEntityUnitType*>(Entities().FindEntityType("unit", typeName, kRV3ClassUNKN));
        ASSERT_NE(type, nullptr);
        bool drawn = false;
        for (const auto& mode : type->modes) {
            if (!mode || mode->lodMeshes.empty()) continue;
            drawn = true;
            const RV3EntityBaseType* second = mode->lodMeshes.back().meshType;
            ASSERT_NE(second, nullptr) << "mode " << KVUnitMode::NameOf(mode->index);
            auto* mesh = dynamic_cast<const RV3EntityObjectMeshType*>(second);
            ASSERT_NE(mesh, nullptr) << "mode " << KVUnitMode::NameOf(mode->index);
            // A mesh whose geometry did not read would draw nothing in those passes.
            EXPECT_GT(mesh->faceCount, 0) << "mode " << KVUnitMode::NameOf(mode->index);
            EXPECT_NE(mesh->indices, nullptr) << "mode " << KVUnitMode::NameOf(mode->index);
            for (const auto& lod : mode->lodMeshes) EXPECT_NE(lod.meshType, nullptr) << "mode " << KVUnitMode::NameOf(mode->index);
            EXPECT_NE(mode->skeletonType, nullptr) << "mode " << KVUnitMode::NameOf(mode->index);
            EXPECT_FALSE(mode->skinTextureName.empty()) << "mode " << KVUnitMode::NameOf(mode->index);
        }
        EXPECT_TRUE(drawn) << "a unit type of the data set with no mesh in any mode";
    }
    // The file must still hold soldiers for the check to mean anything.
    EXPECT_GT(unitTypes, 0);
}

// A man whose brigade breaks asks for the routing mode; a type without it leaves him turning
// between "Routed" and "Idle" in the ranks, never walking and never falling, and holds his brigade
// where it broke. Generals need none: they fall when their brigade breaks.
TEST_F(DataSetSoldiers, EveryUnitThatCanBreakHasARoutingModeToFleeIn) {
    const int32_t fleeing[] = {KVUnitAction::Idle,  KVUnitAction::Walk,          KVUnitAction::Run,
                               KVUnitAction::Shuffle, KVUnitAction::SurrenderIdle, KVUnitAction::Dying,
                               KVUnitAction::Dead};
    int breakable = 0;
    for (const auto& [className, typeName] : loaded) {
        if (className != "unit") continue;
        SCOPED_TRACE(typeName);
        auto* type = dynamic_cast<KVEntityUnitType*>(Entities().FindEntityType("unit", typeName, kRV3ClassUNKN));
        ASSERT_NE(type, nullptr);
        if (type->general) continue;
        ++breakable;
        const KVUnitMode* routing = type->GetMode(KVUnitMode::Routing);
        ASSERT_NE(routing, nullptr) << "no routing mode";
        for (const int32_t action : fleeing)
            EXPECT_FALSE(routing->actions[static_cast<size_t>(action)].empty())
                << "the routing mode lacks " << KVUnitAction::ActionTypeToString(action);
        // A fleeing man runs as a loose crowd, never in a phalanx.
        EXPECT_NE(routing->moveStyle, KVUnitMode::StylePhalangite);
    }
    EXPECT_GT(breakable, 0);
}

// The skinned meshes are posed by bone 0, the only bone of their skeleton: an index past it would
// upload rows from beyond the bone matrices.
TEST_F(DataSetSoldiers, TheSoldiersMeshesUseOnlyTheirSkeletonsBones) {
    for (const auto& [className, typeName] : loaded) {
        if (className != "unit") continue;
        auto* type = dynamic_cast<KVEntityUnitType*>(Entities().FindEntityType("unit", typeName, kRV3ClassUNKN));
        ASSERT_NE(type, nullptr);
        for (const auto& mode : type->modes) {
            if (!mode || !mode->skeletonType) continue;
            const int32_t bones = mode->skeletonType->GetNumBones();
            for (const auto& lod : mode->lodMeshes) {
                auto* mesh = dynamic_cast<const RV3EntityObjectMeshType*>(lod.meshType);
                ASSERT_NE(mesh, nullptr);
                SCOPED_TRACE(typeName + " / " + mesh->GetTypeName());
                bool found = false;
                for (const auto& map : mesh->vertexMaps) {
                    if (map->name != "blendindices") continue;
                    found = true;
                    const auto* values = reinterpret_cast<const float*>(map->data.get());
                    for (int32_t i = 0; i < map->count * map->dimensions; ++i) {
                        EXPECT_GE(values[i], 0.0f);
                        EXPECT_LT(values[i], static_cast<float>(bones));
                    }
                }
                EXPECT_TRUE(found) << "a skinned mesh without bone indices";
            }
        }
    }
}

TEST_F(DataSetSoldiers, ABrigadeOfADataTypeThinksOnTheMapWithItsMen) {
    world.AddFaction("Athens");
    auto* type = dynamic_cast<KVBrigadeType*>(Entities().FindEntityType("brigade", "hoplites", KVBrigadeType::kClassId));
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->GetComposition().size(), 1u);
    auto* hoplite = type->GetComposition()[0].unitType;
    ASSERT_NE(hoplite, nullptr);
    EXPECT_EQ(hoplite->GetTypeName(), "hoplite");

    // The game's list owns the brigade.
    auto* brigade = new KVBrigade(app, type);
    brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    brigade->SetOwnFaction(0);
    brigade->StandAt(RV3Vector(190.08f, 86.4f), RV3Vector(0.0f, 1.0f));
    brigade->UpdateRegion();
    brigade->SpawnUnits(12);
    ASSERT_EQ(brigade->GetUnitCount(), 12u);
    // Drawn up in line, and close to the camera, so the men become entities of the game's list.
    brigade->SetFormationType(FormationKind::Line);
    brigade->SetCached();
    for (int frame = 0; frame < 5; ++frame) ASSERT_NO_THROW(brigade->Think());
    EXPECT_EQ(brigade->GetUnitCount(), 12u);
    // Each man is an entity of the data type, in its default mode with its meshes.
    for (const auto& entry : brigade->GetUnits()) {
        EXPECT_EQ(entry.type, hoplite);
        KVEntityUnit* unit = entry.unit.Get();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetUnitType(), hoplite);
        ASSERT_NE(unit->GetCurrentMode(), nullptr);
        EXPECT_EQ(unit->GetCurrentMode()->lodMeshes.size(), 2u);
        // Drawn, he stands a man's height above the ground: the game shrinks every unit's mesh as it draws it, so a mesh made at world size
        // shows a man a tenth of his place, too small to see from the opening view.
        auto* mesh = dynamic_cast<const RV3EntityObjectMeshType*>(unit->GetCurrentMode()->lodMeshes.front().meshType);
        ASSERT_NE(mesh, nullptr);
        unit->positionChanged = true;
        unit->UpdateWorldMatrix();
        float top = 0.0f;
        for (const auto& map : mesh->vertexMaps) {
            if (map->name != "position") continue;
            const auto* values = reinterpret_cast<const float*>(map->data.get());
            for (int32_t i = 0; i < map->count; ++i) {
                const float* v = values + 3 * i;
                top = std::max(top, v[0] * unit->worldMatrix.m[0][1] + v[1] * unit->worldMatrix.m[1][1] +
                                        v[2] * unit->worldMatrix.m[2][1]);
            }
        }
        // His mode's height range and a stance's lean move it a little.
        EXPECT_GT(top, 1.4f);
        EXPECT_LT(top, 2.1f);
    }

    // What it saves reads back into a brigade of the data type, in a world without it.
    RV3XMLTree saved(L"brigade");
    KVBrigade* bound = brigade;
    RV3Serializer<KVBrigade*>().Bind(&bound).WriteXML(saved);
    world.game->GetBrigadeScheduler().Clear();
    world.game->GetBrigades().Clear();
    auto* loaded = new KVBrigade(app, type);
    ASSERT_NO_THROW(loaded->Load(saved));
    EXPECT_EQ(loaded->GetBrigadeType(), type);
    EXPECT_EQ(loaded->GetUnitCount(), 12u);
    ASSERT_NO_THROW(loaded->Think());
}

// A land caravan's carts keep clear of each other in each of its formations: a cart stands as
// long as its drawn mesh and as wide, facing its place's way, and no two of the four overlap. In
// the men's formations they stood in one block of boards, closer than a cart is long.
TEST_F(DataSetSoldiers, TheCaravansCartsStandApartInEachOfItsFormations) {
    auto* type = dynamic_cast<KVBrigadeType*>(Entities().FindEntityType("brigade", "landcaravanbrigade", KVBrigadeType::kClassId));
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->GetComposition().size(), 1u);
    const auto* cart = dynamic_cast<const KVEntityUnitType*>(type->GetComposition()[0].unitType);
    ASSERT_NE(cart, nullptr);
    const KVUnitMode* mode = cart->GetMode(cart->defaultMode);
    ASSERT_TRUE(mode && !mode->lodMeshes.empty());
    const auto* mesh = dynamic_cast<const RV3EntityObjectMeshType*>(mode->lodMeshes.front().meshType);
    ASSERT_NE(mesh, nullptr);
    // The drawn cart: its mesh at the game's 0.075 times the tallest of its mode's heights.
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& map : mesh->vertexMaps) {
        if (map->name != "position") continue;
        const auto* values = reinterpret_cast<const float*>(map->data.get());
        for (int32_t i = 0; i < 3 * map->count; ++i) {
            low[i % 3] = std::min(low[i % 3], values[i]);
            high[i % 3] = std::max(high[i % 3], values[i]);
        }
    }
    const float scale = 0.075f * mode->heightRange[1];
    const float width = (high[0] - low[0]) * scale, length = (high[2] - low[2]) * scale;
    ASSERT_GT(length, width);
    for (const FormationKind kind : {FormationKind::Line, FormationKind::Column}) {
        KVEntityFormationType* formationType = type->GetFormationType(kind);
        ASSERT_NE(formationType, nullptr) << static_cast<int>(kind);
        const std::unique_ptr<KVEntityFormation> formation = formationType->CreateFormation(4);
        ASSERT_TRUE(formation);
        const auto& places = formation->GetPositions();
        ASSERT_EQ(places.size(), 4u);
        for (std::size_t i = 0; i < places.size(); ++i)
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                const RV3Vector a(places[i].offset.x + places[i].jitter.x, places[i].offset.y + places[i].jitter.y);
                const RV3Vector b(places[j].offset.x + places[j].jitter.x, places[j].offset.y + places[j].jitter.y);
                EXPECT_TRUE(std::fabs(a.x - b.x) >= width || std::fabs(a.y - b.y) >= length)
                    << "formation " << static_cast<int>(kind) << ", carts " << i << " and " << j << " at (" << a.x
                    << ", " << a.y << ") and (" << b.x << ", " << b.y << "): a cart is " << width << " wide and "
                    << length << " long";
            }
    }
}

// A brigade that fought keeps its men as entities when it goes into its city, where it takes its
// recruits. Each recruit joins the men inside: put behind the formation, he would ask the map for
// ground under a city, which has none to give, and the game would stop.
TEST_F(DataSetSoldiers, ARecruitOfABrigadeInsideItsCityJoinsTheMenInside) {
    world.AddFaction("Athens");
    auto* type = dynamic_cast<KVBrigadeType*>(Entities().FindEntityType("brigade", "hoplites", KVBrigadeType::kClassId));
    ASSERT_NE(type, nullptr);
    // Abdera, the fixture map's city.
    KVCity* city = world.game->GetCities().FindById(700).Get();
    ASSERT_NE(city, nullptr);

    // The game's list owns the brigade.
    auto* brigade = new KVBrigade(app, type);
    brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    brigade->SetOwnFaction(0);
    brigade->StandAt(RV3Vector(190.08f, 86.4f), RV3Vector(0.0f, 1.0f));
    brigade->UpdateRegion();
    brigade->SpawnUnits(3);
    brigade->SetFormationType(FormationKind::Line);
    brigade->SetCached();
    ASSERT_NO_THROW(brigade->Think());
    // In, as an enter order takes it: its men gone in, the brigade held by the city.
    for (const auto& entry : brigade->GetUnits())
        if (KVEntityUnit* unit = entry.unit.Get()) unit->SetFlags(unit->GetFlags() | KVEntityUnit::kFlagHidden);
    KVCmdObject::Ref self;
    brigade->GetTrackedSelf(self);
    city->AddContained(self);
    brigade->UpdateRegion();
    ASSERT_EQ(city, brigade->GetContainer().Get());
    ASSERT_TRUE(brigade->AreUnitsCached());

    std::vector<KVBrigade::UnitEntry*> recruits;
    ASSERT_NO_THROW(recruits = brigade->SpawnUnits(1));
    ASSERT_EQ(1u, recruits.size());
    const KVEntityUnit* recruit = recruits.front()->unit.Get();
    ASSERT_NE(recruit, nullptr) << "a cached brigade's recruit is an entity like its men";
    EXPECT_NE(0u, recruit->GetFlags() & KVEntityUnit::kFlagHidden) << "the recruit stands inside with the others";
    EXPECT_EQ(4u, brigade->GetUnitCount());
    ASSERT_NO_THROW(brigade->Think());
    EXPECT_EQ(4u, brigade->GetUnitCount());
}

}  // namespace
