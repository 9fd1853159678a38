#pragma once
// The interface scene that shows the 3-D world (class "KVWorldScene"): it
// owns the world's rendering resources (the 50 shader slots whose index is
// the render list index, the render targets, the dynamic buffers), runs the
// per-frame world step (scripts, camera, path searches, terrain, visible
// lists), keeps the map point under the mouse and the selection gestures,
// and lays out the interface frame under its child "Items". It is also the
// view of the game's strategy map while it lives, and the game's current
// game scene from its construction until it releases its resources
// (KVGame::SetGameScene). The in-game scene (KVEntityGameScene) derives
// from it and adds the HUD and the game's own per-frame work.
//
// Areas: KVEntityWorldScene.cpp (construction, Init, Think, device loss,
// release, the title menu, the bindings), KVWorldSceneResources.cpp
// (CacheResources), KVWorldSceneFrame.cpp (frame, mini-map, compass),
// KVWorldSceneBoundary.cpp (the map boundary band), KVWorldSceneDebug.cpp
// (the debug layers), and the visibility, picking and helper files beside
// them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/RV3FourCC.h"
#include "game/scenes/KVMarkerAtlas.h"
#include "game/session/KVVectorMapSource.h"
#include "game/session/KVFrameStep.h"
#include "game/world/KVDebugDraw.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldView.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class CameraLogic;
class KVAIGoal;
class KVBrigade;
class KVEntityBuff;
class KVEntityUnit;
class KVPathRegion;
class KVTradeRoute;
class KVWorldPatch;
namespace gfx9 {
struct D3DXVECTOR3;
}
class KVEntityCommand;
class KVGame;
class KVPlayerControls;
class KVWorldContext;
struct KVGroundCoverGroup;
class KVSceneUnitDrawContext;
class KVSettings;
class RV3App;
class RV3Camera;
class RV3DebugFont;
class RV3StaticPoly;
class RV3DynamicIBResource;
class RV3DynamicTextureResource;
class RV3DynamicVBResource;
class RV3EntityBaseType;
class RV3EntityMesh;
class RV3RenderTextureResource;
class RV3Resource;
class RV3Shader;
class RV3SharedIBChunk;
class RV3SharedVBChunk;
class RV3SurfaceResource;
class RV3TextureResource;

class KVEntityWorldScene : public RV3EntityGUIScene, public KVStrategyMapView, public KVWorldView, public KVWorldStepHooks {
public:
    // ---- The scene, its slots and its per-frame step -------------------------------------------------

    static constexpr uint32_t kShaderSlotCount = 50;
    // Slots other code names.
    static constexpr uint32_t kSlotGroundCover = 9;
    static constexpr uint32_t kSlotTerrainShadowMap = 19;
    static constexpr uint32_t kSlotTerrainShadowOverlay = 20;
    static constexpr uint32_t kSlotMiniatures = 23;
    static constexpr uint32_t kSlotMiniatureShadows = 24;
    static constexpr uint32_t kSlotPillarShadows = 25;
    static constexpr uint32_t kSlotProps = 27;
    static constexpr uint32_t kSlotBlurH = 29;
    static constexpr uint32_t kSlotBlurV = 30;
    static constexpr uint32_t kSlotBuildingDecal = 43;
    static constexpr uint32_t kSlotBoundary = 49;
    // The order Init loads the slots in, before and after the unit textures
    // and the missiles' slot and texture.
    static constexpr std::array<uint32_t, 39> kSlotLoadOrderFirst = {
        0,  1,  2,  3,  4,  6,  5,  7,  8,  14, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24,
        25, 26, 27, 28, 29, 30, 31, 32, 34, 33, 35, 36, 37, 9,  11, 10, 12, 41, 42};
    static constexpr uint32_t kSlotMissiles = 38;
    static constexpr std::array<uint32_t, 8> kSlotLoadOrderLast = {40, 43, 44, 45, 47, 46, 48, 49};

    // Bits of drawFlags, which the script command "draw" sets.
    enum DrawFlag : uint32_t {
        kDrawTrees = 0x1,
        kDrawReflect = 0x2,
        kDrawReflectTerrain = 0x4,
        kDrawUnits = 0x8,
        kDrawUnitShadows = 0x10,
        kDrawCities = 0x20,
        kDrawSupplies = 0x40,
        kDrawWater = 0x80,
        kDrawProps = 0x100,
        kDrawGroundCover = 0x200,
        kDrawNodes = 0x400,
        kDrawAudioEnv = 0x800,
        kDrawAudioUnits = 0x1000,
        kDrawAudioBuildings = 0x2000,
        kDrawUnitForces = 0x4000,
        kDrawParticles = 0x8000,
        kDrawGrid = 0x10000,
        kDrawSupplyGrid = 0x20000,
        kDrawFog = 0x40000,
        kDrawAIActions = 0x80000,
        kDrawFrustum = 0x100000,
        kDrawPressurePlates = 0x200000,
        kDrawBuffs = 0x400000,
        kDrawSiegeLines = 0x800000,
        kDrawBoundary = 0x1000000,
        kDrawRaidRoutes = 0x2000000,
        kDrawShadowMap = 0x4000000,
        kDrawMusic = 0x8000000,
        kDrawFlanking = 0x10000000,
        kDrawDefault = 0x4083BB,
    };
    // The bits of a flag's name as the "draw" command takes it ("grid",
    // "default", ...); 0 for a name that is none.
    static uint32_t DrawFlagOfName(const std::string& name);

    // The seven bindings Init registers, in the order of inputHandles.
    enum Binding : uint32_t {
        kBindConsole,
        kBindSelectionPrimary,
        kBindSelectionPrimaryToggle,
        kBindSelectionSecondary,
        kBindSelectionSecondaryToggle,
        kBindMinimapJump,
        kBindMinimapJumpInstant,
        kBindingCount
    };
    static const wchar_t* const kBindingNames[kBindingCount];

    // A scene of the type (not owned) for the game of the type's program;
    // the scene becomes the game's game scene and its strategy map's view,
    // and the game's camera controller is bound to it.
    explicit KVEntityWorldScene(RV3EntityBaseType* type);
    // The same for a game given outright (null: a scene without a game).
    KVEntityWorldScene(RV3EntityBaseType* type, KVGame* game);
    KVEntityWorldScene(const KVEntityWorldScene&) = delete;
    KVEntityWorldScene& operator=(const KVEntityWorldScene&) = delete;
    // Releases the resources, unregisters the bindings, stops being the map's view.
    ~KVEntityWorldScene() override;

    // Shaders, render targets, buffers, meshes and bindings; false when the
    // game, the display's device, the base Init, the terrain engine or the
    // camera controller is missing. A settings error raises RV3Exception
    // (source "KVWorldScene") before any render target exists.
    bool Init() override;
    // The frame: the game's world step (KVGame::StepWorld), given the scene's
    // share of the frame as its hooks; without a game, the windows alone. dt
    // in milliseconds.
    void Think(float dt) override;
    // Device-bound state of the scene and the game goes; the next Think rebuilds it.
    void OnLostDevice() override;
    void OnResetDevice() override;
    // Drops every resource of the scene and clears the game's world; nothing
    // while resourcesKept is set. The game then has no game scene.
    bool ReleaseScreenResource() override;

    // Eases strategyBlend and strategyDetailBlend toward the camera's zoom.
    void UpdateStrategyBlend();
    // Opens the title menu over the world.
    void OpenTitleScene();
    // Shows or hides "DragWindow" under "Items"; nothing when absent.
    void ShowDragWindow(bool visible);
    // Command kind 88 ("CenterCameraSelect") moves the camera to the primary
    // selection's target point and answers 1; any other kind answers 0.
    virtual int IssueCommand(KVEntityCommand* command);
    // Closes the root window's console, or opens one of the data set's type "console" (class "console").
    void ToggleConsole();
    // Filters of the selection bindings.
    bool CanToggleSelect();
    bool CanSelectGroup();

    // Selection gestures (the picking and the game scene give them their work).
    virtual void OnSelectionPress(bool toggle);
    virtual void OnSelectionRelease(bool toggle);
    virtual void SelectHighlighted(int modifiers);
    virtual void UpdateMiniMap() {}
    virtual void UpdateTooltip() {}
    virtual void DoHighlight();
    virtual void UpdateDragMode();
    virtual bool UpdateCursor();

    // The session as what only reads it sees it (the debug layers); only while there is a game.
    const KVGame& Session() const { return *m_game; }
    // The same, null for a scene without a game: what the scene's windows show.
    const KVGame* GetSession() const { return m_game; }
    // The game's roles, and what the player changes of it that no role offers, for the windows
    // the scene makes to change the game through; null without a game.
    KVWorldContext* Roles() const { return m_world; }
    KVPlayerControls* Controls() const { return m_controls; }

    // What world objects read of the scene (the game's world view from construction until the
    // scene releases its resources): the camera, the strategy blend and, as the map's fade, the
    // detail blend; the map zoom is the camera's normalized zoom; units draw with slot 0.
    RV3Vector3D GetCameraPosition() const override;
    const RV3Camera* GetCamera() const override { return ViewCamera(); }
    float GetMapFade() const override { return strategyDetailBlend; }
    float GetMapZoom() const override;
    RV3Shader* GetUnitShader() const override { return shaders[0]; }
    // The program sets neither switch: only the player's selected moves show.
    bool ShowsAllFactions() const override { return false; }
    bool HighlightsAll() const override { return false; }
    KVUnitDrawContext& GetUnitDrawContext() override;
    KVRenderList::DrawCallback GetUnitDrawRoutine(bool shadow) const override;
    RV3Vector ToWindow(const RV3EntityGUIWindow& window, const RV3Vector& screen) const override {
        RV3Vector at;
        return window.ScreenToLocal(at, screen);
    }
    RV3Vector GetWindowSize(const RV3EntityGUIWindow& window) const override { return window.GetSize(); }

    // The game's camera controller, or null.
    CameraLogic* GetCameraLogic() const;
    RV3App* GetApp() const { return m_app; }
    // The file a shader slot loads under the settings; empty for an empty slot.
    static std::string ShaderFileOfSlot(uint32_t slot, const KVSettings& settings);

    // ---- Resource caching ---------------------------------------------------------------------------

    static constexpr uint32_t kSpriteQuadCount = 1333;
    static constexpr uint32_t kStagingQuads = 750;
    static constexpr uint32_t kStagingIndices = 8000;
    // Makes and caches every device resource the scene's passes draw with;
    // a buffer that cannot be made or cached ends the call, and the next
    // call goes on from there.
    void CacheResources();

    // ---- Interface frame, mini-map and compass ------------------------------------------------------

    enum PanelBit : uint32_t { kPanelMiniMap = 1, kPanelDetails = 2, kPanelCommands = 4 };
    // Lays the frame out from the panel flags.
    virtual void UpdateGUI();
    // Turns the season wheel and the compass strip.
    void UpdateCompass();
    // Moves the camera to the mini-map point under the cursor, at once or as a timed jump.
    void MiniMapJump(bool instant);
    // The map rectangle the mini-map shows: uMin, vMin, uMax, vMax.
    std::array<float, 4> GetMiniMapWorldRect() const;
    // The strategy map image coordinates of a map point, and of the mini-map rectangle.
    static std::array<float, 2> MapToMiniMapUV(float u, float v);
    std::array<float, 4> GetMiniMapUVRect() const;

    // ---- Map boundary band --------------------------------------------------------------------------

    static constexpr uint32_t kBoundaryChunkBytes = 12000;
    static constexpr uint32_t kBoundaryChunkIndices = 1000;
    static constexpr uint32_t kBoundaryVertexBytes = 24;
    static constexpr float kBoundaryBandWidth = 50.0f;
    // Builds the band along the game's boundary polygon into the boundary
    // chunks; a polygon that does not fit both chunks leaves no band.
    void BuildBoundaryMesh();
    // Draws the band built last.
    void DrawBoundary();
    uint32_t GetBoundaryVertexCount() const { return m_boundaryVertexCount; }
    uint32_t GetBoundaryTriangleCount() const { return m_boundaryTriangleCount; }

    // ---- Visibility and render lists ----------------------------------------------------------------

    // The frame's visibility (KVWorldSceneVisibility.cpp): after the terrain
    // has chosen its patches, the props, cities, buildings and cargo piles
    // in the camera's footprint are marked for the 3-D view (level 1) or
    // the strategy map (level 2) and those near the camera as near; later
    // in the frame the objects in view add their drawables. The argument is
    // not used.
    void MakeVisibleLists(float frameTime);
    void GetRenderObjects();
    // The zoom beyond which the strategy map shows no props, buildings and
    // cargo piles, and beyond which it shows no cities.
    static constexpr float kObjectsHiddenZoom = 220.0f;
    static constexpr float kCitiesHiddenZoom = 650.0f;
    // The trade routes crossing the visible patches this frame, at most
    // kRouteBufferSize; the last frame's are kept beside them so that those
    // no longer crossed are dropped.
    static constexpr uint32_t kRouteBufferSize = 256;
    uint32_t CountVisibleRoutes() const;
    // This frame's routes, as the visible patches gave them (a route gone since reads as not valid).
    std::span<const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>> GetVisibleRoutes() const;
    // The brigades shown this frame (in the 3-D view or on the strategy
    // map), in the game's order; those deleted since are left out.
    std::vector<KVBrigade*> GetVisibleBrigades() const;
    // The water regions whose tree cells reach this frame's footprint, at
    // most kMaxRegionsInView (the rest are not looked for).
    static constexpr uint32_t kMaxRegionsInView = 500;
    const std::vector<KVPathRegion*>& GetRegionsInView() const;
    // The ground-cover types the frame keeps lists for, and this frame's
    // groups of one type near enough to the camera to draw.
    static constexpr uint32_t kGroundCoverTypeCount = 32;
    const std::vector<KVGroundCoverGroup*>& GetVisibleGroundCover(uint32_t type) const;

    // The ground-cover groups found visible this frame, by type number.
    using GroundCoverLayers = std::array<std::vector<KVGroundCoverGroup*>, kGroundCoverTypeCount>;
    const GroundCoverLayers& GetVisibleGroundCover() const;
    // This frame's drawables, which world objects add (KVWorldObject::GetRenderObjects).
    KVRenderList& GetRenderList() { return m_renderList; }
    void AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, KVRenderList::DrawCallback draw,
                         void* owner, RV3EntityMesh* mesh, const std::array<float, 3>& params, uint32_t flags) {
        m_renderList.AddRenderObject(layer, textureId, renderValue, draw, owner, mesh, params, flags);
    }

    // ---- Picking and highlight ----------------------------------------------------------------------

    // The camera's ground footprint and the rays through the screen
    // (KVWorldScenePicking.cpp). A map point (u, v) is the world point
    // (x = v, z = u); clip points run from -1 to 1, y up. Each answers into
    // out and returns it.
    //
    // A line of the footprint: a·u + b·v + d, 0 or more inside.
    struct ViewLine {
        float a = 0.0f, b = 0.0f, d = 0.0f;
    };
    // Where the ray through the clip point meets the plane at that height;
    // the ray's start for a ray that does not fall.
    float* ScreenToPlane(float out[2], const float clip[2], float height) const;
    // Where the ray through the screen's centre meets the ground plane.
    float* GetViewCentreMapPos(float out[2]) const;
    // The terrain under the bottom edge's centre; (0, 0) when none is hit.
    float* GetViewBottomTerrainPos(float out[2]) const;
    // The ground distance between the ends of the screen row clipY where
    // their rays meet the plane at that height.
    float GetGroundViewWidth(float height, float clipY) const;
    // The ground under the screen from row topClipY down to the bottom edge,
    // corners top-left, top-right, bottom-right, bottom-left; grown by the
    // margin when it is above 0.
    std::unique_ptr<RV3StaticPoly> GetViewGroundPolygon(float topClipY, float margin) const;
    // Rebuilds the four footprint lines: 2 the left and 3 the right edge;
    // looking steeply down, 0 the bottom and 1 the top edge, else 0 the near
    // plane and 1 the far edge. The camera's side is inside.
    void UpdateViewFrustumLines();
    // No line has the circle wholly outside it.
    bool IsCircleInView(const float uv[2], float radius) const;
    bool IsCircleInView(const RV3Vector& centre, float radius) const override {
        const float uv[2] = {centre.x, centre.y};
        return IsCircleInView(uv, radius);
    }
    const std::array<ViewLine, 4>& GetViewLines() const { return m_viewLines; }
    // The point the camera controller keeps the camera above: ahead of the
    // eye along the view turned a sixteenth of the field of view about the
    // horizontal, at the eye's height (world x, y, z).
    RV3Vector3D GetCameraGroundPoint() const;

    // The map point under the cursor, picked again only when the cursor or
    // the camera moved since; never below height 0.11. The rest time runs
    // from the last pick, on the game's real clock.
    void CacheMouseMapPos();
    float* GetMouseMapPos(float uv[2], float* height) const;
    float GetMouseRestTime() const;
    // Within the factor times the ground width of the screen's middle row of the mouse map point.
    bool IsNearMouseMapPos(const float uv[2], float factor) const;

    // ---- The strategy map ---------------------------------------------------------------------------

    // The strategy map's share of the scene's think: the map thinks while
    // the blend is above 0, else its layers drop their buffers.
    void ThinkStrategyMap(float frameTime);
    // Fits the map plane and its background plane to the part of the map the
    // camera sees and sets their shader parameters (KVWorldSceneStrategyMap.cpp);
    // the planes keep their last fit without both planes, the map or a
    // four-cornered view.
    void UpdateStrategyMapPlanes();
    // Draws the background plane, the map's layers (while the blend is at
    // least 0.5), the map plane and, while the detail blend is above 0, the
    // strategy selection markers and the miniatures.
    void DrawStrategyMap();
    // The map's view rectangle: the camera's ground footprint (left, top,
    // right, bottom in map coordinates) widened by 5 map units on each side.
    void SetStrategyMapFootprint(const std::array<float, 4>& footprint);

    float GetStrategyMapBlend() const override { return strategyBlend; }
    void SetStrategyMapBlend(float blend) { strategyBlend = blend; }
    const KVQuestObjective* GetHighlightedObjective() const override { return m_highlightedObjective; }
    void SetHighlightedObjective(const KVQuestObjective* objective) { m_highlightedObjective = objective; }
    // The camera's zoom; 0 without a camera.
    float GetViewDistance() const override;
    // The live alerts of the game's alert lights, each showing the cell of its kind.
    void ListAlerts(uint32_t group, std::vector<Alert>& out) const override;

    // ---- Terrain overlay and selection markers ------------------------------------------------------

    // A ground sprite's vertex (format 0x142): the map point (x, y) lies at
    // (y, 0, x); the colour is ARGB.
    struct SpriteVertex {
        float    x = 0.0f, y = 0.0f, z = 0.0f;
        uint32_t colour = 0;
        float    u = 0.0f, v = 0.0f;
    };
    static constexpr uint32_t kSpriteVertexFormat = 0x142;
    // The quads a marker pass holds: what both the staging array and the marker buffer take.
    static constexpr uint32_t kMarkerQuadLimit = kStagingQuads;
    // The strategy map's selection squares stop here, short of the limit.
    static constexpr uint32_t kStrategyMarkerLimit = 996;
    // The decal buffer's quads: more decals are drawn in further batches.
    static constexpr uint32_t kDecalBatchQuads = 500;

    // The ground markers (KVWorldSceneOverlay.cpp). The 3-D form draws the
    // roads and, near the ground, the selection overlay and the boundary
    // into the first overlay texture; the strategy form sets the map's
    // matrix and, far out, the selection squares.
    virtual void DrawTerrainOverlay(bool strategyPass);
    // The blood decals of the visible patches into the second overlay texture.
    virtual void DrawDecalOverlay();
    // Footprints, formation brackets and handles, selection and range rings.
    void DrawSelectionOverlay();
    // One square per selected city, building or brigade on the strategy map.
    void DrawStrategySelection();
    // Four quads at out, a quarter picture mirrored into each quadrant of the
    // square of half-size halfSize turned by angle about the centre; out
    // moves past them; answers 4.
    static int AddMirroredSprite(SpriteVertex*& out, const float centre[2], float halfSize, const float colour[4],
                                 const KVMarkerAtlasRect& rect, float angle);

    // ---- Frame passes (KVWorldSceneDraw.cpp) --------------------------------------------------------

    // The off-screen passes: shadow map and blurred screen shadow mask,
    // water reflection and refraction, the two ground overlay textures.
    // Nothing while the strategy map covers the view.
    void DrawTextures() override;
    // The frame on screen: terrain and its shadow, water, cities, units,
    // ground cover, overlays, missiles, shadow volumes, particles, the
    // strategy map, buff icons and the debug text.
    void DrawScreen() override;
    // The frame: DrawScreen and the interface, as every scene draws them, but
    // no world while a title menu drawn over the scene covers the whole screen.
    int Draw() override;
    // Whether a title menu after the scene among the root window's children
    // covers the whole screen, so that nothing of the world shows.
    bool IsWorldCovered();
    // shadowPlane as a screen-filling quad drawn with every pass of the
    // shader, scaled by `scale` in clip space; nothing without the mesh or a
    // method of the shader.
    void DrawScreenQuad(RV3Shader* shader, float scale);
    // The particle systems of one layer (true: the strategy map's).
    void DrawParticles(bool layer);
    // The water of the regions in view nearest the camera focus, in one
    // upload and one draw of at most kWaterVertexLimit - 1 vertices.
    void DrawWater();
    // The buff icons asked for this frame, in one draw of at most kMaxBuffIcons quads.
    void DrawBuffIcons();
    // The ribbons of this frame's trade routes whose overlay flag differs
    // from skipLayer, with "Roads.shd"; nothing while that shader has no method.
    void DrawTradeRoutes(bool skipLayer);
    // Direct device calls (a fixed-function format, an unrecorded stream, a
    // draw from user memory, which unbinds stream 0) leave the shader
    // manager's record of stream 0 wrong; after them the record forgets
    // stream 0 so that the next mesh draw binds its buffer again.
    void ForgetDirectStreamState();
    // The light colours (terms 1 diffuse, 2 ambient, 3 specular), the light
    // vector and the eye as the lit passes read them.
    void SetLights(const gfx9::D3DXVECTOR3& term1, const gfx9::D3DXVECTOR3& term2, const gfx9::D3DXVECTOR3& term3,
                   const gfx9::D3DXVECTOR3& term4, const gfx9::D3DXVECTOR3& eye);
    // Gives the shaders that darken by the shadow mask ("FXMap") the mask
    // this frame blurred, or, when none was made (shadow maps off), a mask
    // that lights everything.
    void BindShadowMask();

    static constexpr uint32_t kWaterVertexLimit = 20000;
    static constexpr uint32_t kWaterVertexBytes = 16;
    static constexpr uint32_t kMaxBuffIcons = 500;
    static constexpr uint32_t kBuffIconVertexBytes = 44;

    // The matrices of the off-screen passes. The light looks from 50 units
    // along the light direction at the target, up +y.
    static gfx9::D3DXMATRIX ShadowLightView(const gfx9::D3DXVECTOR3& target, const gfx9::D3DXVECTOR3& light);
    // The light's orthographic box around the ground under the screen from
    // row 0.9 down, at heights 0 and 10, widened by 3 on both sides.
    gfx9::D3DXMATRIX ShadowLightProjection(const gfx9::D3DXMATRIX& lightView) const;
    // The view mirrored in the water plane y = 0.11.
    static gfx9::D3DXMATRIX ReflectionView(const gfx9::D3DXMATRIX& view);
    // The water plane in the clip space of the mirrored view.
    static gfx9::D3DXPLANE ReflectionClipPlane(const gfx9::D3DXMATRIX& view, const gfx9::D3DXMATRIX& projection);
    // The view of a camera 5 units behind the game camera, looking the same way.
    static gfx9::D3DXMATRIX OverlayCameraView(const RV3Camera& camera);

    // The water regions DrawWater keeps this frame, nearest first (the
    // region and its distance from the camera focus).
    struct WaterPick {
        float               distance = 0.0f;
        const KVPathRegion* region = nullptr;
        uint32_t            vertices = 0;
    };
    // The choice DrawWater makes over regions in order: nearest kept within
    // the vertex limit, farther ones dropped for a nearer newcomer.
    static std::vector<WaterPick> PickWaterRegions(const std::vector<WaterPick>& inOrder);
    // The winter weight's complement the water shader reads ("WinterBlend"),
    // in a year of daysInYear days.
    static float WaterWinterBlend(float day, float daysInYear);
    // The size factor of the buff icons at a zoom distance.
    static float BuffIconSizeFactor(float zoom, float strategyBlend);

    // One buff icon asked for by a command object while it gives its render objects.
    struct BuffIconRequest {
        const KVEntityBuff*  buff = nullptr;
        std::array<float, 3> position{};  // world x, y, z
        float                scale = 1.0f;
        float                size = 1.0f;
    };
    std::vector<BuffIconRequest> buffIcons;  // emptied by the game scene every frame
    // The map regions overlapping the view, in the order they were found.
    std::vector<KVPathRegion*> regionsInView;

    // ---- Debug text (KVWorldSceneDebugText.cpp) ----------------------------------------------------

    // The developer text in the top left corner: calendar, camera, the map
    // point under the mouse and one section the draw flags choose.
    void DrawDebugText();
    // The text DrawDebugText draws.
    std::string BuildDebugText() const;
    std::unique_ptr<RV3DebugFont> debugFont;

    // ---- Unit drawing (KVWorldSceneUnits.cpp) -------------------------------------------------------

    // One developer label over a unit (kind 3) or a brigade (kind 4).
    using DebugLabel = KVDebugLabel;
    static constexpr int32_t kLabelUnit = 3;
    static constexpr int32_t kLabelBrigade = 4;
    static constexpr uint32_t kMaxDebugLabels = 1000;
    // Draws unit list 0 (near), 1 (far), 2 (reflected) or 3 (refracted) with
    // its slot's shader, and the labels the "unitforces" and "audiounits"
    // draw flags ask for.
    void DrawUnits(int slot);
    // Draws unit list 5 into the shadow map.
    void DrawUnitShadowMap();
    // The labels the last DrawUnits call made, in the order they were made.
    const std::vector<DebugLabel>& GetDebugLabels() const { return m_debugLabels; }
    // The developer text of a unit; empty for a dying or dead unit, which gets no label.
    static std::string UnitLabelText(const KVEntityUnit& unit);
    // The developer text of a brigade.
    static std::string BrigadeLabelText(const KVBrigade& brigade);
    // Whether a brigade gets a label: cached and either in the 3-D view or a
    // dummy whose container is gone.
    static bool WantsBrigadeLabel(const KVBrigade& brigade);

    // ---- City, ground-cover, crop and missile drawing (KVWorldSceneObjects.cpp) ---------------------

    // Pass masks of DrawCities and DrawGroundCover2.
    static constexpr int kPassMain = 0;
    static constexpr int kPassReflection = 1;
    static constexpr int kPassRefraction = 2;
    static constexpr int kPassShadowMap = 4;
    static constexpr uint32_t kMissileVertices = 6000;
    static constexpr uint32_t kMissileIndices = 6000;
    static constexpr uint32_t kMissileVertexBytes = 32;
    // Draws one building or city list (slots 21, 22, 27, 33, 34, 36, 37):
    // every entry in the main pass, else those whose flags share a bit with the mask.
    void DrawCities(int slot, int passMask);
    // Draws the frame's visible ground-cover groups with distance fading,
    // with the override shader or each type's own.
    void DrawGroundCover2(RV3Shader* shaderOverride, int passMask);
    // The same for the groups given, by type number (at most 32 types): the
    // reflection pass takes instances flagged 0x20, the refraction pass those
    // flagged 0x40, and the shadow-map pass only types that cast shadows.
    void DrawGroundCoverGroups(const GroundCoverLayers& layers, RV3Shader* shaderOverride, int passMask);
    // Draws the crop plots of the visible farms at the season's growth and harvest.
    void DrawCrops(RV3Shader* shader);
    // Draws every visible missile in one batch a pass.
    void DrawMissiles(RV3Shader* shader);
    // A run of consecutive mesh frames drawn with one fade.
    struct FadeRun {
        uint32_t first = 0, last = 0;
        float    fade = 0.0f;
    };
    // Splits frames 0 .. fades.size() - 1 into runs of fades within 0.01 of the run's first.
    static std::vector<FadeRun> FadeRuns(const std::vector<float>& fades);
    // The crops' ripening (rising through the year's third quarter) and
    // harvest (its fourth) on that day of a year of daysInYear days.
    static std::array<float, 2> CropSeason(float day, float daysInYear);
    // How much of plot j of m is harvested at that harvest value: the plots
    // one after another, never more than 0.99.
    static float CropPlotHarvest(float harvest, uint32_t plot, uint32_t plots);


    // ---- Debug layers (KVWorldSceneDebug.cpp) --------------------------------------------------------

    // The fixed-function format of the debug lines: position + diffuse colour.
    static constexpr uint32_t kDebugLineFormat = 0x42;
    // The vertices regionViewVB holds; every layer's lines are copied there before they are drawn.
    static constexpr uint32_t kRegionViewVertices = 32000;
    // Store sizes of the layers, in segments and labels.
    static constexpr uint32_t kDebugSegments = 3000;
    static constexpr uint32_t kDebugLabels = 3000;
    static constexpr uint32_t kAudioSegments = 16000;
    static constexpr uint32_t kAudioLabels = 1000;
    static constexpr uint32_t kShadowMapSegments = 15000;
    static constexpr uint32_t kBoundarySegments = 500;
    static constexpr uint32_t kFrustumSegments = 10;

    // The flag-selected debug layers over the 3-D view, once a frame from
    // DrawScreen; nothing while the strategy map shows at all. The game
    // scene draws its own after these.
    virtual void DrawOverlays();
    // The layers, in the order DrawOverlays draws them. Each builds its
    // lines and labels in stores of its own for the call and draws them at
    // its end; nothing without a display device.
    void DrawGridLayer(bool supplyGrid);
    void DrawAudioLayer();
    void DrawUnitForcesLayer();
    void DrawFlankingLayer();
    void DrawAIActionsLayer();
    void DrawFrustumLayer();
    void DrawPressurePlatesLayer();
    void DrawSiegeLinesLayer();
    void DrawSuppliesLayer();
    void DrawRaidRoutesLayer();
    void DrawShadowMapLayer();
    void DrawBoundaryLayer();

    // The brigade whose collision system the unit-forces layer shows:
    // program-wide, set only by the debug script command
    // "debugbrigadeformation", empty at start. A brigade that is destroyed
    // leaves its reference not valid, and the layer then shows nothing of it.
    // The AI-actions layer shows the AI's own debug goal (KVAISession::DebugGoal).
    static RV3PtrListIterTypes::tracked_iterator<KVBrigade> debugFormationBrigade;

protected:
    // The scene's share of the world's step: before the clock its resources;
    // after the scripts the camera, cursor, compass, mini-map, strategy blend
    // and season; after the path searches the visible patches and lists, the
    // strategy map and the windows under the scene.
    void BeforeClock(const KVFrameStep& step) override;
    void AfterScripts(const KVFrameStep& step) override;
    void AfterPaths(const KVFrameStep& step) override;

    // The last step of every layer with lines: copies the segments (two
    // vertices each) into regionViewVB and draws them as one line list with
    // the first pass of "NodeLines.shd". Nothing when the buffer does not
    // lock (its old content is not drawn again) or the shader is missing.
    enum class LineSetup {
        kLayer,  // WorldMat identity and the line colour parameter set first
        kAudio,  // WorldViewProjMat from "ViewProjMat" only, the rest as it was
    };
    virtual void DrawLayerLines(const KVDebugLineVertex* vertices, uint32_t segments, LineSetup setup);
    // The last step of every layer with labels: projects the labels'
    // positions to their screen fields in one call and draws each text in
    // white with its top-left corner there.
    virtual void DrawLayerLabels(KVDebugLabel* labels, uint32_t count);
    // Projects the labels' world places onto the screen; false without a device or a camera.
    bool ProjectLayerLabels(KVDebugLabel* labels, uint32_t count) const;

private:
    void ThinkWindows(float dt);
    // What the frame's think read before the step: the cursor's clip point and "Items".
    RV3Vector                       m_thinkClip{0.0f, 0.0f};
    RV3EntityGUIWindow*             m_thinkItems = nullptr;  // not owned
    // The scene's profiler section, open from before the clock to the end of its share.
    std::optional<RV3ProfileScope>  m_thinkSection;

    // The labels' texts in the debug font, each at its screen point.
    void DrawLayerLabelTexts(const KVDebugLabel* labels, uint32_t count);
    // The ground height the layers follow: the raw height sample under the point, 0 off the terrain.
    float DebugGroundHeight(float u, float v) const;
    // A game and a display device to draw on.
    bool CanDrawDebug() const;
    // The bounding box (min u, min v, max u, max v) of the ground under the
    // screen from that row down; false when there is none.
    bool ViewGroundBox(float topClipY, std::array<float, 4>& box) const;

public:
    // ---- Fields: the scene and its per-frame step ---------------------------------------------------

    float    framesPerSecond = 0.0f;
    uint32_t drawFlags = kDrawDefault;
    float    strategyBlend = 0.0f;        // 0 the 3-D view, 1 the full strategy map
    float    strategyDetailBlend = 1.0f;  // 1 near, 0 far
    float    fogBlend = 1.0f;             // shader parameter "FogBlend"
    bool     mouseOverWorld = false;      // the cursor is over the world, not the interface
    float    wavePhase = 0.0f;            // 0.2 a second of game time
    std::array<float, 4> waveOffset{};    // first: sin(2 pi wavePhase) x 0.05

    std::array<RV3Shader*, kShaderSlotCount> shaders{};  // the shader manager's
    RV3TextureResource*                        missileTexture = nullptr;
    // The trade routes' ribbon: a column and an end cap per route kind.
    RV3TextureResource*                        routeTexture = nullptr;
    RV3DynamicVBResource*                      missileVB = nullptr;
    RV3DynamicIBResource*                      missileIB = nullptr;
    std::array<RV3RenderTextureResource*, 3>   shadowMaps{};
    std::unique_ptr<RV3EntityBase>             shadowPlane;  // mesh "shadowplane": the post passes' screen quad
    // One lit texel: the shadow mask of a frame that made none.
    RV3DynamicTextureResource*                 litShadowMask = nullptr;
    bool                                       litShadowMaskWritten = false;
    bool                                       shadowMaskDrawn = false;  // shadowMaps[1] holds this frame's mask
    RV3RenderTextureResource*                  reflectionTexture = nullptr;
    RV3RenderTextureResource*                  refractionTexture = nullptr;
    std::array<RV3RenderTextureResource*, 2>   effectTextures{};
    RV3RenderTextureResource*                  overlayTexture1 = nullptr;  // the markers' target
    RV3RenderTextureResource*                  overlayTexture2 = nullptr;  // the decals' target
    std::array<RV3TextureResource*, 5>         unitTextures{};  // shields, shield bump, sails, sails bump, faces
    std::unique_ptr<RV3EntityBase>             mapPlane;
    std::unique_ptr<RV3EntityBase>             mapBackgroundPlane;
    std::unique_ptr<RV3EntityBase>             buildingDecalPlane;
    RV3DynamicVBResource*                      regionViewVB = nullptr;
    RV3DynamicVBResource*                      lineVB = nullptr;
    std::vector<RV3EntityBaseType*>            particleTypes;  // the types that answer IsA('PRTB')
    bool                                       resourcesKept = false;  // ReleaseScreenResource keeps all
    std::array<RV3InputCallbackHandle, kBindingCount> inputHandles;

    // ---- Fields: resource caching -------------------------------------------------------------------

    std::array<std::unique_ptr<RV3EntityBase>, 2> cityMiniatureMeshes;  // "cityminiature", "walledcityminiature"
    std::array<std::unique_ptr<RV3EntityBase>, 2> scaffoldMeshes;       // "WallScaffold_1A", "WallScaffold_1B"
    RV3DynamicVBResource* nodeVertexBuffer = nullptr;
    RV3DynamicVBResource* pathDotVertexBuffer = nullptr;
    RV3DynamicVBResource* markerVertexBuffer = nullptr;
    RV3DynamicVBResource* decalVertexBuffer = nullptr;
    RV3DynamicVBResource* buffIconVertexBuffer = nullptr;
    RV3DynamicVBResource* outlineVertexBuffer = nullptr;
    RV3DynamicIBResource* outlineIndexBuffer = nullptr;
    RV3SharedVBChunk*     boundaryVB = nullptr;
    RV3SharedIBChunk*     boundaryIB = nullptr;
    RV3SharedIBChunk*     spriteIndexBuffer = nullptr;
    // Staging for quads (24-byte vertices) and indices before one copy into a locked buffer.
    std::array<SpriteVertex, kStagingQuads * 4> quadStaging{};
    std::array<uint16_t, kStagingIndices>               indexStaging{};

    // ---- Fields: interface frame --------------------------------------------------------------------

    uint32_t             panelFlags = 0;       // bit 0 mini-map, bit 1 details, bit 2 commands
    uint32_t             panelsAvailable = 7;
    uint32_t             panelsWanted = 1;
    std::array<float, 4> miniMapRect{};        // written by the game scene's UpdateMiniMap

    // ---- Fields: picking and highlight --------------------------------------------------------------

    int32_t                             dragMode = 0;
    int32_t                             dragState = 0;
    std::array<float, 2>                pressMapPos{};
    std::array<float, 2>                pressLocalPos{};
    std::array<float, 2>                dragOffset{};
    std::array<float, 2>                dragFacing{};
    float                               resizeAmount = 0.0f;

protected:
    // Class tags the scene finds its children and makes its entities with.
    static constexpr uint32_t kTagAny = RV3MakeId("UNKN");
    static constexpr uint32_t kTagScene = RV3MakeId("SCNE");
    static constexpr uint32_t kTagElement = RV3MakeId("GUIE");
    static constexpr uint32_t kTagSprite = RV3MakeId("GSPR");
    static constexpr uint32_t kTagMesh = RV3MakeId("MESH");
    static constexpr uint32_t kTagParticles = RV3MakeId("PRTB");

    // Registers one binding: owner window, cursor-driven flag and handlers.
    void RegisterBinding(Binding binding, RV3EntityGUIWindow* owner, bool cursorDriven,
                         RV3InputCallbackSpec::PressHandler press, RV3InputCallbackSpec::ReleaseHandler release,
                         RV3InputCallbackSpec::AcceptHandler filter);
    // Clears the focus of the scene's tree and gives it to the scene.
    void FocusScene();
    // Think's test of the cursor: over the world and not over the interface.
    bool IsMouseOverWorld(RV3EntityGUIWindow* items, const RV3Vector& clip);
    // The "SelectionPrimaryToggle" binding is held: a box drag keeps to the primary selection's kind and side.
    virtual bool IsPrimaryToggleHeld() const;
    // One resource of the caching sequence: true when it exists and is cached.
    template <class T, class Make>
    bool EnsureCached(T*& resource, Make make, bool* cachedNow = nullptr);

    // Ground markers: a pass draws only with a device, its buffer ready and a valid shader method.
    bool CanDrawQuads(RV3DynamicVBResource* buffer, RV3Shader* shader) const;
    // Copies the first quads of the staging array into the buffer and draws them with every pass.
    void DrawQuads(RV3DynamicVBResource* buffer, RV3Shader* shader, uint32_t quads);
    // The selection's markers, the brigade's brackets and handles and its units'
    // footprints, and the rings of objects near the mouse, each appended at out
    // while they fit, n counting the quads.
    void AddSelectionMarkers(SpriteVertex*& out, uint32_t& n);
    void AddFormationMarkers(KVBrigade& brigade, SpriteVertex*& out, uint32_t& n);
    void AddFootprints(const KVBrigade& brigade, SpriteVertex*& out, uint32_t& n);
    void AddRangeRings(SpriteVertex*& out, uint32_t& n);

private:
    void Construct();
    void UnregisterBindings();
    void ReleaseResources();

    KVGame*                 m_game = nullptr;  // not owned
    KVWorldContext*         m_world = nullptr;
    KVPlayerControls*       m_controls = nullptr;
    RV3App*                 m_app = nullptr;   // not owned
    std::unique_ptr<KVSceneUnitDrawContext> m_unitContext;
    const KVQuestObjective* m_highlightedObjective = nullptr;  // the quests'
    KVRenderList            m_renderList;
    uint32_t                m_boundaryVertexCount = 0;
    uint32_t                m_boundaryTriangleCount = 0;

    // Picking and visibility.
    // The camera the terrain is drawn with; null without one.
    const RV3Camera* ViewCamera() const;
    std::array<ViewLine, 4> m_viewLines{};
    RV3Vector               m_mouseClipPos;
    bool                    m_mouseCacheValid = false;
    std::array<float, 3>    m_mouseMapPos{};  // u, v, height
    double                  m_mouseMapTime = 0.0;

    // Highlight (KVWorldSceneHighlight.cpp): what one DoHighlight reads of the
    // frame, and its steps.
    struct HighlightPass;
    static bool ReachesUnderRay(const KVBrigade& brigade, const RV3Vector& reference, float reach, const HighlightPass& pass);
    void HighlightBrigadesAt(HighlightPass& pass);
    void HighlightBuildingsAt(HighlightPass& pass);
    void HighlightCitiesAt(HighlightPass& pass);
    void HighlightTradeRoutesAt(HighlightPass& pass);
    void HighlightPillarsAt(HighlightPass& pass);
    void HighlightRoutePathsAt(HighlightPass& pass);
    void HighlightInBox(HighlightPass& pass);

    struct RouteBuffers;
    struct RouteBuffersDelete {
        void operator()(RouteBuffers* buffers) const;
    };
    void AgeVisibleRoutes();
    void DropHiddenRoutes();
    void CheckBufferBookkeeping() const;
    std::unique_ptr<RouteBuffers, RouteBuffersDelete> m_routes;

    // Unit drawing.
    std::vector<DebugLabel> m_debugLabels;  // at most kMaxDebugLabels
    void AddUnitLabels(const KVRenderList::Entry& entry);
    void DrawDebugLabels();
    // The frame's lists of brigades, regions and ground cover.
    struct FrameLists;
    struct FrameListsDelete {
        void operator()(FrameLists* lists) const;
    };
    FrameLists& Lists() const;
    void FindRegionsInView(float u0, float v0, float u1, float v1);
    void ShowPatches(bool groundCover, const gfx9::D3DXVECTOR3& eye);
    // The patches hold the ground cover, but which groups are in reach and
    // the instance data they keep for drawing touch nothing of play, so the
    // scene marks and lists them and lets the data go itself
    // (ReleaseHiddenGroundCover) instead of asking the session.
    void ListGroundCover(KVWorldPatch& patch, const gfx9::D3DXVECTOR3& eye, float bias);
    void ShowBrigades(bool worldView, const gfx9::D3DXVECTOR3& eye);
    class BrigadeSight;
    bool IsBrigadeConsidered(const KVBrigade& brigade) const;
    bool IsBrigadeUnitInView(const KVBrigade& brigade, const KVEntityUnit& unit) const;
    bool IsBrigadeMarkerShown(const KVBrigade& brigade) const;
    float EyeDistanceSquared(const KVEntityUnit& unit) const;
    void ShowDyingUnits();
    // Shown: the frame's view and phase show the pillars at all.
    void ShowQuestPillars(bool shown);
    void ReleaseHiddenGroundCover();
    void RenderDyingUnits();
    // Empties the frame's lists, whose entries belong to the map.
    void ForgetFrameLists();
    mutable std::unique_ptr<FrameLists, FrameListsDelete> m_lists;
};

// The world scene's type (class "KVWorldScene"): a scene type that makes
// world scenes and answers 'WDSN' besides what a scene type answers.
class KVEntityWorldSceneType : public RV3EntityGUISceneType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("WDSN");

    KVEntityWorldSceneType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;
};

// The layers' names as the "draw" command takes them, one bit each, and
// "default" for the layers a scene starts with; no other combination has a name.
RV3_ENUM_NAMES(KVEntityWorldScene::DrawFlag, {"trees", KVEntityWorldScene::kDrawTrees},
               {"reflect", KVEntityWorldScene::kDrawReflect}, {"reflectterrain", KVEntityWorldScene::kDrawReflectTerrain},
               {"units", KVEntityWorldScene::kDrawUnits}, {"unitshadows", KVEntityWorldScene::kDrawUnitShadows},
               {"cities", KVEntityWorldScene::kDrawCities}, {"supplies", KVEntityWorldScene::kDrawSupplies},
               {"water", KVEntityWorldScene::kDrawWater}, {"props", KVEntityWorldScene::kDrawProps},
               {"groundcover", KVEntityWorldScene::kDrawGroundCover}, {"nodes", KVEntityWorldScene::kDrawNodes},
               {"audioenv", KVEntityWorldScene::kDrawAudioEnv}, {"audiounits", KVEntityWorldScene::kDrawAudioUnits},
               {"audiobuildings", KVEntityWorldScene::kDrawAudioBuildings},
               {"unitforces", KVEntityWorldScene::kDrawUnitForces}, {"particles", KVEntityWorldScene::kDrawParticles},
               {"grid", KVEntityWorldScene::kDrawGrid}, {"supplygrid", KVEntityWorldScene::kDrawSupplyGrid},
               {"fog", KVEntityWorldScene::kDrawFog}, {"aiactions", KVEntityWorldScene::kDrawAIActions},
               {"frustum", KVEntityWorldScene::kDrawFrustum},
               {"pressureplates", KVEntityWorldScene::kDrawPressurePlates}, {"buffs", KVEntityWorldScene::kDrawBuffs},
               {"siegelines", KVEntityWorldScene::kDrawSiegeLines}, {"boundary", KVEntityWorldScene::kDrawBoundary},
               {"raidroutes", KVEntityWorldScene::kDrawRaidRoutes}, {"shadowmap", KVEntityWorldScene::kDrawShadowMap},
               {"music", KVEntityWorldScene::kDrawMusic}, {"flanking", KVEntityWorldScene::kDrawFlanking},
               {"default", KVEntityWorldScene::kDrawDefault});
