#pragma once
// What the strategy-map tests share: the object-mesh fixture's application
// (null device, entity manager, shared buffers) with the map's shader files,
// the build's fonts, a source and a view the tests fill, test kinds of the
// objects the object layer shows, and readers of what the map drew.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../rv3/3d/mesh/RV3EntityObjectMeshTestSupport.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/strategymap/KVMapLayer.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/session/KVVectorMapSource.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace strategymaptest {

// Every pass shows its default: enough to count the map's draws.
constexpr const char* kPlainShader = "<shader><method><pass></pass></method></shader>";
// The fixture's constructor registers each of these names with the one plain shader text, so a
// draw can be counted whichever of them a layer uses.
constexpr const char* kMapShaders[] = {"maptext.shd", "mapspritesmonofog.shd", "mapobjectsclr.shd",
                                       "mapspritesclr.shd", "mapcontrolmesh.shd"};

// The List methods append to the caller's vector and leave what it already holds, so a caller that
// reuses a vector must clear it first.
struct TestSource : KVVectorMapSource {
    const std::list<KVWorldPatch*>& GetFogRedrawQueue() const override { return queue; }
    const std::array<int32_t, 4>& GetFogRedrawArea() const override { return area; }
    const std::map<uint32_t, uint32_t>& GetControlLayerCities() const override { return table; }
    // Searches in list order: with two cities of one ID the first added is found, and an unknown
    // ID gives null.
    KVCity* FindMapCity(uint32_t id) override {
        for (KVCity* city : cities)
            if (city->GetID() == id) return city;
        return nullptr;
    }
    void ListCities(std::vector<KVCity*>& out) override { out.insert(out.end(), cities.begin(), cities.end()); }
    void ListBuildings(std::vector<KVEntityBuilding*>& out) override {
        out.insert(out.end(), buildings.begin(), buildings.end());
    }
    void ListTerrainProps(std::vector<KVEntityTerrainProp*>& out) override {
        out.insert(out.end(), props.begin(), props.end());
    }
    void ListTradeRoutes(std::vector<KVTradeRoute*>& out, bool lit) override {
        // The two lists are separate: a route that should show up both lit and unlit has to be put
        // in both.
        const auto& from = lit ? litRoutes : routes;
        out.insert(out.end(), from.begin(), from.end());
    }
    void ListObjectiveMarkers(std::vector<ObjectiveMarker>& out) override {
        out.insert(out.end(), markers.begin(), markers.end());
    }
    int32_t GetMapGamePhase() const override { return phase; }
    int32_t GetMapPlayerFaction() const override { return player; }
    // The near sides count as inside and the far sides do not, so neighbouring rectangles never
    // share a point. With the area {0, 0, 10, 10}, the point (0, 9.5) is unexplored and (10, 5) is
    // not.
    bool IsMapPointUnexplored(float first, float second) const override {
        for (const auto& area : unexplored)
            if (first >= area[0] && first < area[2] && second >= area[1] && second < area[3]) return true;
        return false;
    }

    std::list<KVWorldPatch*>       queue;
    std::array<int32_t, 4>         area{1023, 1023, 0, 0};
    std::map<uint32_t, uint32_t>   table;
    std::vector<KVCity*>           cities;
    std::vector<KVEntityBuilding*> buildings;
    std::vector<KVEntityTerrainProp*> props;
    std::vector<KVTradeRoute*>     routes;
    std::vector<KVTradeRoute*>     litRoutes;
    std::vector<ObjectiveMarker>   markers;
    int32_t                        phase = 5;
    int32_t                        player = 1;
    // Rectangles (first, second, first, second; the far sides open) of unexplored ground.
    std::vector<std::array<float, 4>> unexplored;
};

struct TestView : KVStrategyMapView {
    float GetViewDistance() const override { return distance; }
    float GetStrategyMapBlend() const override { return blend; }
    const KVQuestObjective* GetHighlightedObjective() const override { return highlighted; }
    // Appends the group's alerts. Groups run from 0 to 2, and at() throws for a higher one.
    void ListAlerts(uint32_t group, std::vector<Alert>& out) const override {
        out.insert(out.end(), alerts.at(group).begin(), alerts.at(group).end());
    }

    float                                 distance = 300.0f;
    float                                 blend = 1.0f;
    const KVQuestObjective*               highlighted = nullptr;
    std::array<std::vector<Alert>, 3>     alerts;
};

// A city at a point, of a faction colour and a most-units count.
struct MapCity : kvworldtest::KindAnswers<KVCity> {
    // KVWorldObject is a virtual base, so this most derived class has to construct it itself; the
    // same holds for the building and the route below. The ID set here is what
    // TestSource::FindMapCity compares.
    MapCity(uint32_t id, RV3Vector at) : KVWorldObject(nullptr), KindAnswers<KVCity>(nullptr), at(at) { SetID(id); }
    std::wstring GetKindName() const override { return L"city"; }
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    RV3Vector GetPosition() const override { return at; }
    RV3Color GetFactionColours() const override { return colour; }
    uint32_t GetMaxUnitCount() const override { return maxUnits; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    RV3Vector   at;
    std::string name;
    RV3Color    colour{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t    maxUnits = 0;
};

struct MapBuildingType : KVEntityBuildingType {
    using KVEntityBuildingType::KVEntityBuildingType;
    // These types serve as something for a building to point at, and spawn nothing.
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// The type is borrowed, so it must outlive the building.
struct MapBuilding : kvworldtest::KindAnswers<PlainBuilding> {
    MapBuilding(const KVEntityBuildingType* type, RV3Vector at, float red)
        : KVWorldObject(nullptr), KindAnswers<PlainBuilding>(nullptr), type(type), at(at), red(red) {}
    std::wstring GetKindName() const override { return L"building"; }
    RV3Vector GetPosition() const override { return at; }
    const KVEntityBuildingType* GetBuildingType() const override { return type; }
    float GetMapColourValue() const override { return red; }
    const KVEntityBuildingType* type;
    RV3Vector                   at;
    float                       red;
};

// State, winter and interruption answers are fixed, so a test varies just the faction and the
// prepared quads.
struct MapRoute : kvworldtest::KindAnswers<KVTradeRoute> {
    explicit MapRoute(int32_t faction) : KVWorldObject(nullptr), KindAnswers<KVTradeRoute>(nullptr), faction(faction) {}
    RouteState GetState() const override { return RouteState::Active; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    bool IsWinterBlocked() const override { return false; }
    bool IsRecentlyInterrupted() const override { return false; }
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
    int32_t GetFactionIndex() const override { return faction; }
    // Prepared quads: `count` quads of one colour, and their bounds.
    void Prepare(uint32_t count, uint32_t colour, const std::array<float, 4>& bounds) {
        // Six vertices make one quad of two triangles, so a count of 2 stores 12. The vertices are
        // all identical: a test can recognise them by number and colour, not by place. Calling
        // again replaces the earlier quads.
        m_strategyMapQuads.assign(6 * count, KVMapObjectVertex{1, 0, 2, colour, 0, 0});
        m_strategyMapBounds = bounds;
    }
    int32_t faction;
};

// A definition of an entity type read from "<entity>" text.
template <class Type>
std::unique_ptr<Type> DefineFromText(RV3EntityHost* app, const std::string& keys) {
    // The keys land after class and type inside the one entity element, which is then the root's
    // first child and the node the definition is built from. The root is a local and is gone by
    // the time the caller holds the result.
    RV3ConfigNode root(app, std::string(), 0);
    const std::string text = "<entity><class>k</class><type>t</type>" + keys + "</entity>";
    root.ParseText(text.c_str(), text.size());
    return std::make_unique<Type>(app, root.Children().front().get());
}

class StrategyMapTest : public ObjectMeshTest {
protected:
    StrategyMapTest() {
        // The shared buffer, shaders and files are set up before any test body can load a map. The
        // source and view are passed as plain pointers to the fixture's own members.
        RV3ResourceManager::Instance()->CreateSharedVBForFVF(KVVectorMap::kLayerVertexFormat, 120000);
        for (const char* name : kMapShaders) AddShader(name, kPlainShader);
        files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(std::string(KESTRION_BUILD_DATA_DIR))),
                    RV3MakeId("BLDD"));
        map.SetSource(&source);
        map.SetView(&view);
    }

    // The build's font registry, whose families the text layers name.
    void LoadFonts() { app.GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt"); }
    // Loads map text through a file of that name.
    void LoadText(const std::string& text, const std::string& name = "map.xml") {
        // The text must be in the memory files before Load, which looks it up by name. A second
        // map in the same test can be given a name of its own.
        memoryFiles->Add(ToWide(name), text);
        map.Load(name);
    }
    // A map document of the given layers.
    static std::string Document(const std::string& layers, const std::string& attributes = std::string()) {
        // Attributes go into the opening tag as written, so the caller supplies the quotes;
        // without any, just a space is left there.
        return "<kestrion:vectormap " + attributes + ">" + layers + "</kestrion:vectormap>";
    }
    // The layer of that index, as its class.
    template <class Layer>
    Layer& LayerAt(std::size_t index) {
        // at() throws for an index past the last layer, and the cast also checks that the layer
        // has the class the test expects.
        auto* layer = dynamic_cast<Layer*>(map.GetLayers().at(index).get());
        EXPECT_TRUE(layer);
        return *layer;
    }
    // The vertices held by a dynamic buffer.
    static std::vector<KVMapObjectVertex> Vertices(const RV3DynamicVBResource* buffer, uint32_t count) {
        // Returns an empty vector for a null buffer, which is how a layer without one reads.
        // Otherwise the lock with offset and size 0 covers the whole buffer, and count must not
        // exceed the vertices it holds. The lock is released before the copy is returned.
        std::vector<KVMapObjectVertex> out(count);
        if (!buffer) return {};
        void* data = nullptr;
        EXPECT_EQ(buffer->GetBuffer()->Lock(0, 0, &data, gfx9::D3DLOCK_READONLY), gfx9::D3D_OK);
        std::memcpy(out.data(), data, count * sizeof(KVMapObjectVertex));
        buffer->GetBuffer()->Unlock();
        return out;
    }
    // Counts the draw calls in the log so far, so a test takes the number before and after the
    // step it checks and compares the two.
    std::size_t Draws() const { return Log().Count("DrawPrimitive"); }

    TestSource  source;
    TestView    view;
    // Declared after the source and view, so it is destroyed before them and its pointers to both
    // stay valid to the end.
    KVVectorMap map{&app};
};

}  // namespace strategymaptest
