#pragma once
// A world scene over the small test map on the null device: the session
// reads maps as the program does, finds one plain shader per slot file in
// tests/data/shaders/world, makes the scene's meshes from test mesh types,
// and gives the game a camera controller with a fixed pose that records
// what it is asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../session/MapGameFixture.h"
#include "EntityMarkup.h"
#include "game/camera/CameraLogic.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/resources/RV3RenderTextureResource.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace worldscenetest {

// Stands where the program's camera controller goes: a fixed zoom and
// angle, and a record of the frames and moves it was given.
struct FixedCamera : CameraLogic {
    struct Move {
        RV3Vector point;
        bool      timed;
        float     zoom, angle, timeScale;
    };
    explicit FixedCamera(KVGame* game) : CameraLogic(game, game) {}
    float GetZoom() const override { return zoom; }
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector& point, bool timed, float toZoom, float angle,
                float timeScale) override {
        moves.push_back({point, timed, toZoom, angle, timeScale});
        return true;
    }
    void LoadSettings() override { ++settingsLoads; }
    void Update(float dt) override {
        updates.push_back(dt);
        clockAtUpdate.push_back(m_world ? m_world->Clock().GetFrameTime().realMs : -1.0f);
    }
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return false; }
    RV3Camera* GetGameCamera() const override { return &view; }

    mutable RV3Camera  view{nullptr};
    float              zoom = 40.0f;
    int                settingsLoads = 0;
    std::vector<float> updates;
    std::vector<float> clockAtUpdate;  // the game clock's frame time when the camera stepped
    std::vector<Move>  moves;
};

// The meshes the scene makes ("objectmesh", "primitivemesh") as plain entities.
struct TestMesh : RV3EntityBase {
    using RV3EntityBase::RV3EntityBase;
};
struct TestMeshType : RV3EntityBaseType {
    using RV3EntityBaseType::RV3EntityBaseType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<TestMesh>(this); }
    bool IsA(uint32_t classId) const override { return classId == kRV3ClassMESH || RV3EntityBaseType::IsA(classId); }
};

inline kvtest::SessionSpec WorldSessionSpec() {
    kvtest::SessionSpec spec = mapgametest::MapSessionSpec();
    spec.mapBytes = mapgametest::MapBytes(mapgametest::SmallDescription());
    spec.settings = true;
    return spec;
}

class WorldSceneTest : public testing::Test {
protected:
    WorldSceneTest() {
        game = app.game;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "shaders" / "world"))
            app.memoryFiles->Add(L"resources\\shaders\\" + entry.path().filename().wstring(),
                                 mapgametest::FileText(entry.path()));
        const std::string image = mapgametest::FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "images" / "dxt1_64.dds");
        for (const wchar_t* name :
             {L"shields", L"shieldbump", L"sails", L"sails_bump", L"faces", L"peltast06", L"traderoutes"})
            app.memoryFiles->Add(std::wstring(L"resources\\images\\uv\\") + name + L".dds", image);
        auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
        entities->RegisterClass(&RV3EntityTypePrototypeOf<TestMeshType>::Instance(), "objectmesh");
        entities->RegisterClass(&RV3EntityTypePrototypeOf<TestMeshType>::Instance(), "primitivemesh");
        std::string meshes = "<entity><class>primitivemesh</class><type>shadowplane</type></entity>";
        for (const char* name : {"mapplane", "mapbgplane", "buildingdecalplane", "WallScaffold_1A", "WallScaffold_1B",
                                 "citymini", "othermini"})
            meshes += std::string("<entity><class>objectmesh</class><type>") + name + "</type></entity>";
        EXPECT_EQ(testsupport::LoadEntityMarkup(*entities, meshes, &app), "");
        // The shared buffers the program makes at start-up hold the scene's chunks.
        app.GetResourceManager()->CreateSharedVB(1u << 20);
        app.GetResourceManager()->CreateSharedIB(1u << 16);
        auto owned = std::make_unique<FixedCamera>(game);
        camera = owned.get();
        game->SetCameraLogic(std::move(owned));
        // Water effects off unless a test turns them on: they need no shader of their own.
        for (bool* water : {&app.settings.TerrainReflections, &app.settings.CityReflections,
                            &app.settings.UnitReflections, &app.settings.GroundCoverReflections,
                            &app.settings.TerrainRefractions, &app.settings.CityRefractions,
                            &app.settings.UnitRefractions, &app.settings.GroundCoverRefractions})
            *water = false;
    }
    ~WorldSceneTest() override {
        scene.reset();
        game->SetCameraLogic(nullptr);
    }

    KVEntityWorldScene& MakeScene() {
        scene = std::make_unique<KVEntityWorldScene>(&sceneType);
        scene->SetSize(4.0f / 3.0f, 1.0f);
        return *scene;
    }
    // "Items" with children of those names, plain windows unless an element is asked for.
    RV3EntityGUIWindow& AddItems(const std::vector<std::string>& windows, const std::vector<std::string>& elements) {
        auto items = std::make_unique<RV3EntityGUIWindow>(&windowType);
        RV3EntityGUIWindow& added = *items;
        for (const std::string& name : windows) added.AddChild(std::make_unique<RV3EntityGUIWindow>(&windowType), name, 0.0f);
        for (const std::string& name : elements)
            added.AddChild(std::make_unique<RV3EntityGUIElement>(&elementType), name, 0.0f);
        scene->AddChild(std::move(items), "Items", 0.0f);
        return added;
    }
    // The render textures the resource manager holds, in creation order.
    std::vector<RV3RenderTextureResource*> RenderTextures() const {
        std::vector<RV3RenderTextureResource*> out;
        for (const auto& resource : app.GetResourceManager()->GetResources())
            if (auto* texture = dynamic_cast<RV3RenderTextureResource*>(resource.get())) out.push_back(texture);
        return out;
    }
    // The resource of that name the manager holds with a reference, or null.
    RV3Resource* FindResource(const std::string& name) const {
        for (const auto& resource : app.GetResourceManager()->GetResources())
            if (resource->GetName() == name && resource->GetRefCount() > 0) return resource.get();
        return nullptr;
    }
    // Every reference the resource manager's resources hold.
    int64_t References() const {
        int64_t total = 0;
        for (const auto& resource : app.GetResourceManager()->GetResources()) total += resource->GetRefCount();
        return total;
    }

    kvtest::TestSession                 app{WorldSessionSpec()};
    KVGame*                             game = nullptr;
    FixedCamera*                        camera = nullptr;
    KVEntityWorldSceneType              sceneType{&app, nullptr};
    RV3EntityGUIWindowType              windowType{&app, nullptr};
    RV3EntityGUIElementType             elementType{&app, nullptr};
    std::unique_ptr<KVEntityWorldScene> scene;
};

}  // namespace worldscenetest
