#pragma once
// A brigade of marchers in close view, with the settings and the world scene's view the game
// hands it: what the drawing tests and the drawing benchmark draw.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../units/UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "../world/core/StandInView.h"
#include "RecordBrigade.h"
#include "game/app/settings/KVSettings.h"
#include "game/units/KVUnitDrawContext.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldView.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/resources/RV3TextureResource.h"

namespace kvbrigadetest {

// A unit drawing context that draws nothing: the brigade only chooses the level of detail with it.
struct SilentRenderer : KVUnitDrawContext {
    float GetDetailDistance() const override { return 10.0f; }
    float GetDetailBias() const override { return 0.0f; }
    float GetWorldBlend() const override { return 0.0f; }
    void GetLightDirections(RV3Vector3D&, RV3Vector3D&) const override {}
    void SetVector(Constant, const Vector4&) override {}
    void SetModeTexture(Constant, RV3TextureResource*) override {}
    void SetShieldTexture(Constant, bool) override {}
    void SetWorldTransform(const gfx9::D3DXMATRIX&) override {}
    void PrepareMeshType(RV3EntityBaseType&, RV3Shader*) override {}
    void DrawMesh(RV3EntityMesh&, RV3Shader*, int32_t, RV3EntitySkeleton&) override {}
    void DrawLayers(RV3EntityMesh&, RV3Shader*, int32_t, uint32_t, uint32_t, RV3EntitySkeleton&, uint32_t,
                    uint32_t) override {}
};

inline void DrawOrdinary(void*, RV3EntityMesh*, RV3Shader*, const std::array<float, 3>&) {}
inline void DrawShadow(void*, RV3EntityMesh*, RV3Shader*, const std::array<float, 3>&) {}

// The world scene as the brigade reads it: the camera at the origin.
struct TestView : kvworldtest::StandInView {
    KVUnitDrawContext& GetUnitDrawContext() override { return renderer; }
    KVRenderList::DrawCallback GetUnitDrawRoutine(bool shadow) const override {
        return shadow ? &DrawShadow : &DrawOrdinary;
    }
    SilentRenderer renderer;
};

// "marcher": a foot mode with no levels of detail, so that the meshes a test gives a unit stay.
inline std::string MarcherMarkup() {
    return "<entity><class>objectmesh</class><type>marchmesh</type></entity>"
           "<entity><class>unit</class><type>marcher</type>"
           "<mode><id>foot</id><skeleton type=\"stringlist\">skeleton, soldierbones</skeleton></mode></entity>";
}

// A brigade of marchers in close view on the patches (1, 1) to (2, 2), with the settings and the
// view the game hands it.
struct Parade : RecordTypes, kvunittest::UnitTypes {
    Parade() {
        EXPECT_EQ(Load(kvunittest::SoldierFile() + MarcherMarkup()), "");
        // Unit IDs apart from the brigades' play IDs, however many brigades there are.
        nextId = 0x00A00001;
        grid.host.app.SetEntityManager(&entities);
        grid.game.SetSettings(&settings);
        grid.game.SetWorldView(&view);
        settings.ShadowMap = settings.UnitReflections = settings.UnitRefractions = false;
        Find("marcher")->GetMode(0)->skinTexture = &skin;
        brigade = new RecordBrigade(grid.app, NewType(KVBrigadeType::Subclass::None, 1.0f).get());
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->MarkDrawn(1);
    }
    ~Parade() {
        grid.game.SetWorldView(nullptr);
        grid.game.SetSettings(nullptr);
        units.Clear();
    }
    // Another brigade of the same type in close view.
    RecordBrigade& AddBrigade() {
        auto* more = new RecordBrigade(grid.app, types.back().get());
        more->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        more->MarkDrawn(1);
        return *more;
    }
    // A drawn marcher of the brigade (or of another) at map point (p, q) and that height, with
    // its mesh and (unless told otherwise) its second mesh.
    KVEntityUnit& Marcher(float p, float q, float height, bool secondMesh = true, RecordBrigade* into = nullptr) {
        RecordBrigade& owner = into ? *into : *brigade;
        KVEntityUnit& unit = Make("marcher", grid.app);
        unit.position = RV3Vector(p, q);
        unit.height = height;
        unit.appearance.lodMesh = entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN);
        if (secondMesh) unit.appearance.farMesh = entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN);
        unit.SetDrawState(2);
        owner.Units().push_back({unit.GetUnitType(), unit.gameListEntry});
        owner.SetUnitCount(static_cast<uint32_t>(owner.Units().size()));
        owner.SetCachedFlag();
        return unit;
    }
    // The layers of the entries, in layer order, each with its pass and whether it draws a shadow.
    struct Item {
        int32_t layer;
        float   pass;
        bool    shadowRoutine;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> Render() {
        list.Clear();
        brigade->GetRenderObjects(list);
        std::vector<Item> items;
        for (int32_t layer = 0; layer < KVRenderList::kLayerCount; ++layer)
            for (const KVRenderList::Entry& entry : list.GetLayer(layer))
                items.push_back({layer, entry.params[1], entry.draw == &DrawShadow});
        return items;
    }

    kvworldtest::PatchGrid grid{{1, 1}, {2, 2}};
    KVSettings             settings;
    TestView               view;
    RV3TextureResource     skin;
    KVRenderList           list;
    RecordBrigade*         brigade = nullptr;  // the game's brigade list owns it
};

}  // namespace kvbrigadetest
