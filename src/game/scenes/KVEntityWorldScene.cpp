/*
 * Runs the game's world scene: it makes the graphics resources the world is drawn with, binds the
 * selection, minimap and console inputs, and does the scene's share of each frame. The constructor
 * registers the scene with the game as its scene, world view and strategy map view, and Init then
 * fills the shader slots, textures, buffers and meshes. During a frame, Think hands control to the
 * game's world step, which calls back into BeforeClock, AfterScripts and AfterPaths; these share
 * the cursor position, the "Items" window and the strategy map blend through members.
 * ReleaseResources undoes Init's work and detaches the scene from the game, and does nothing while
 * resourcesKept is set.
 */
#include "game/scenes/KVEntityWorldScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/app/settings/KVSettings.h"
#include "game/camera/CameraLogic.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVAlertManager.h"
#include "game/map/KVGroundCover.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/brigades/KVBrigade.h"
#include "game/scenes/KVSceneUnitDrawContext.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameScenario.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVSessionConstants.h"
#include "base/RV3FourCC.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/mesh/RV3EntityParticleSystemType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/gui/text/RV3DebugFont.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3RenderTextureResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/resources/RV3SurfaceResource.h"
#include "rv3/resources/RV3TextureResource.h"

// RegisterBinding indexes this table with the Binding value, so the names must stand in the order
// of that enumeration.
const wchar_t* const KVEntityWorldScene::kBindingNames[kBindingCount] = {
    L"Console", L"SelectionPrimary", L"SelectionPrimaryToggle", L"SelectionSecondary", L"SelectionSecondaryToggle",
    L"MinimapJump", L"MinimapJumpInstant"};

namespace {

// Added on each side of the strategy map's view rectangle, in the units of the footprint.
constexpr float kFootprintMargin = 5.0f;
constexpr uint32_t kFormatA8R8G8B8 = 21;
constexpr uint32_t kFormatD24S8 = 75;
// Position (0x002), normal (0x010) and one set of texture coordinates (0x100) as Direct3D vertex
// format bits.
constexpr uint32_t kFvfPositionNormalTex1 = 0x112;
// Position (0x02) and a diffuse colour (0x40); the region view and line buffers share this layout.
constexpr uint32_t kFvfPositionColour = 0x42;
// The step the camera gets when a frame's real time is zero or less, so that it still updates.
constexpr float kPausedFrameMs = 33.0f;

// Loaded in this order into unitTextures, whose index is therefore the meaning of a place here.
const char* const kUnitTextureFiles[5] = {"resources\\images\\UV\\shields.dds", "resources\\images\\UV\\shieldbump.dds",
                                          "resources\\images\\UV\\sails.dds", "resources\\images\\UV\\sails_bump.dds",
                                          "resources\\images\\UV\\faces.dds"};

// The file of each slot whose file does not depend on the settings ("" for
// the empty slots and for those that do).
const char* const kFixedSlotFiles[KVEntityWorldScene::kShaderSlotCount] = {
    "", "", "UnitReflect.shd", "UnitRefract.shd", "UnitHighlight.shd", "SkinnedUnitShadowMap.shd",
    "BrigadeOutlines.shd", "Forest.shd", "ForestShadows.shd", "", "GroundCover Trees.shd",
    "GroundCover Shadows.shd", "", "", "", "", "Terrain Reflect.shd", "", "ReflectionOverlay.shd",
    "TerrainShadowMap.shd", "TerrainShadowOverlay.shd", "ShadowVolumeFront.shd", "ShadowVolumeBack.shd",
    "Miniatures.shd", "ShadowVolumeMiniatures.shd", "ShadowVolumePillars.shd", "ShadowVolumePlane.shd", "",
    "PropShadowMap.shd", "BlurH.shd", "BlurV.shd", "GrassDisplacement.shd", "DisplacementCopy.shd", "",
    "BuildingReflect.shd", "BuildingPreview.shd", "SkinnedObjects.shd", "SkinnedShadowVolumes.shd", "Missiles.shd",
    "", "FogSimple.shd", "StrategyMapDetail.shd", "StrategyMapBackground.shd", "BuildingDecal.shd",
    "BuildingDecalLight.shd", "BloodDecal.shd", "Buffs.shd", "Roads.shd", "PathLine.shd", "Boundary.shd"};

// One switch is enough: the answer decides both whether the reflection texture is made and which
// water shader is loaded, so the two cannot disagree.
bool AnyReflection(const KVSettings& s) {
    return s.TerrainReflections || s.CityReflections || s.UnitReflections || s.GroundCoverReflections;
}
bool AnyRefraction(const KVSettings& s) {
    return s.TerrainRefractions || s.CityRefractions || s.UnitRefractions || s.GroundCoverRefractions;
}

// Whether a title menu (of any class that is one) is open anywhere below the window.
bool HoldsTitleMenu(const RV3GUIWindowHierarchy& window) {
    // Searches depth first and stops at the first find. The window passed in is not tested itself,
    // only what lies below it.
    for (const auto& child : window.GetChildren())
        if (dynamic_cast<const KVTitleSceneWindow*>(child.get()) || HoldsTitleMenu(*child)) return true;
    return false;
}

// A settings error of Init, with the source line the players' reports name.
[[noreturn]] void ThrowSettingsError(const wchar_t* text, int32_t line) {
    throw RV3Exception(text, "KVWorldScene", line);
}

// Lets go of the scene's reference; the resource manager's clean-up deletes what nobody holds.
template <class T>
void Drop(T*& resource) {
    // A null pointer is passed over, and the pointer is cleared afterwards, so a second release
    // does not give the same reference back twice.
    if (resource) resource->DecRef();
    resource = nullptr;
}

}  // namespace

// ---- The scene, its slots and its per-frame step -----------------------------------------------------

KVEntityWorldScene::KVEntityWorldScene(RV3EntityBaseType* type) : KVEntityWorldScene(type, KVGame::OfType(type)) {}

// The application comes from the type when it has one and otherwise from the game; it stays null
// when neither gives it, and Init then refuses.
KVEntityWorldScene::KVEntityWorldScene(RV3EntityBaseType* type, KVGame* game)
    : RV3EntityGUIScene(type), m_game(game), m_world(game), m_controls(game) {
    m_app = type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr;
    if (!m_app && m_game) m_app = m_game->GetApp();
    Construct();
}

// The unit draw context is made even without a game, because GetUnitDrawContext dereferences it
// unchecked. The registrations with the game come after it, so whoever reaches the scene through
// the game finds the context in place.
void KVEntityWorldScene::Construct() {
    m_unitContext = std::make_unique<KVSceneUnitDrawContext>(*this);
    if (!m_game) return;
    m_game->SetGameScene(this);
    m_game->SetWorldView(this);
    m_game->GetVectorMap().SetView(this);
    if (CameraLogic* camera = GetCameraLogic()) camera->Init(this);
}

// resourcesKept is cleared first, since ReleaseResources would otherwise return at once. The
// bindings go because their handlers capture this scene. Each link from the game is cut only if it
// still points here; a scene made later may already have taken the place.
KVEntityWorldScene::~KVEntityWorldScene() {
    resourcesKept = false;
    ReleaseResources();
    UnregisterBindings();
    if (m_game && m_game->GetVectorMap().GetView() == this) m_game->GetVectorMap().SetView(nullptr);
    if (m_game && m_game->GetGameScene() == this) m_game->SetGameScene(nullptr);
    if (m_game && m_game->GetWorldView() == this) m_game->SetWorldView(nullptr);
}

// Null without a game and also when the game's camera logic is of another class, so callers test
// the result.
CameraLogic* KVEntityWorldScene::GetCameraLogic() const {
    return m_game ? dynamic_cast<CameraLogic*>(m_game->GetCameraLogic()) : nullptr;
}

// Answers the origin when there is no camera, which a caller cannot tell from a camera standing
// there.
RV3Vector3D KVEntityWorldScene::GetCameraPosition() const {
    const RV3Camera* camera = ViewCamera();
    if (!camera) return RV3Vector3D(0.0f, 0.0f, 0.0f);
    const gfx9::D3DXVECTOR3& eye = camera->GetPosition();
    return RV3Vector3D(eye.x, eye.y, eye.z);
}

float KVEntityWorldScene::GetMapZoom() const {
    const CameraLogic* camera = GetCameraLogic();
    return camera ? camera->GetNormalizedZoom() : 0.0f;
}

KVUnitDrawContext& KVEntityWorldScene::GetUnitDrawContext() { return *m_unitContext; }

// The address of a static routine is returned, not a bound one: the render list calls it with its
// entry.
KVRenderList::DrawCallback KVEntityWorldScene::GetUnitDrawRoutine(bool shadow) const {
    return shadow ? &KVSceneUnitDrawContext::DrawUnitShadowEntry : &KVSceneUnitDrawContext::DrawUnitEntry;
}

// The comparison is exact, including case. An unknown name gives 0, which sets no flag.
uint32_t KVEntityWorldScene::DrawFlagOfName(const std::string& name) {
    for (const auto& entry : RV3EnumNames<DrawFlag>::table)
        if (name == entry.name) return entry.value;
    return 0;
}

// Slots that depend on the settings are chosen here and the others come from the fixed table. With
// UnitShaderLODDist at 0, slots 0 and 1 both get "UnitBasic.shd"; with reflections on and
// refractions off, slot 14 gets "water high reflect.shd". A slot past the table gives an empty
// name, which Init's loader skips.
std::string KVEntityWorldScene::ShaderFileOfSlot(uint32_t slot, const KVSettings& s) {
    const bool lowTerrain = s.TerrainShader != KVSettings::TerrainShader::High;
    const bool lowCities = s.CityShader != KVSettings::CityShader::High;
    switch (slot) {
    case 0: return s.UnitShaderLODDist > 0.0f ? "UnitFull.shd" : "UnitBasic.shd";
    case 1: return s.UnitShaderLODDist > 0.0f ? "UnitDistant.shd" : "UnitBasic.shd";
    case 9: return s.ShadowMap ? "GroundCover.shd" : "GroundCoverNoShadows.shd";
    case 12: return s.ShadowMap ? "GroundCover Crops.shd" : "GroundCover Crops NoShadows.shd";
    case 13: return lowTerrain ? "Terrain Low.shd" : "Terrain Blend Bump.shd";
    case 14: {
        const bool reflect = AnyReflection(s), refract = AnyRefraction(s);
        if (reflect && refract) return "water high.shd";
        if (reflect) return "water high reflect.shd";
        if (refract) return "water high refract.shd";
        return "water low.shd";
    }
    case 17: return lowTerrain ? "Terrain Refract.shd" : "Terrain Refract Bump.shd";
    case 27: return lowCities ? "Buildings Low.shd" : "Props.shd";
    case 33: return lowCities ? "Buildings Low.shd" : "Buildings Bump.shd";
    default: return slot < kShaderSlotCount ? kFixedSlotFiles[slot] : "";
    }
}

// Answers false when something it depends on is absent, before any of the scene's own resources is
// made. Settings that cannot work raise an exception instead, part of the way through; what was
// made by then is held in members, where the destructor finds it.
bool KVEntityWorldScene::Init() {
    RV3Profiler::Instance().TagFrame("worldscene init");
    if (!m_game || !m_app || !m_app->GetDevice()) return false;
    if (!RV3EntityGUIScene::Init()) return false;
    RV3TerrainEngine* terrain = m_game->GetTerrain();
    CameraLogic* camera = GetCameraLogic();
    if (!terrain || !camera) return false;
    RV3ShaderManager* shaderManager = m_app->GetShaderManager();
    RV3ResourceManager* resources = m_app->GetResourceManager();
    RV3EntityManagerServices* entities = m_app->GetEntityManager();
    const KVSettings* settingsOf = m_game->GetSettings();
    if (!shaderManager || !resources || !entities || !settingsOf) return false;
    const KVSettings& settings = *settingsOf;

    camera->LoadSettings();
    terrain->camera = m_game->GetCamera();
    debugFont = std::make_unique<RV3DebugFont>(m_app->GetDevice(), shaderManager, &m_app->GetFontManager());

    // A slot without a file is left as it was, so users of the array must expect null entries.
    auto load = [&](uint32_t slot) {
        const std::string file = ShaderFileOfSlot(slot, settings);
        if (!file.empty()) shaders[slot] = shaderManager->GetShader(file);
    };
    for (uint32_t slot : kSlotLoadOrderFirst) load(slot);
    for (std::size_t i = 0; i < unitTextures.size(); ++i) unitTextures[i] = resources->GetTexture(kUnitTextureFiles[i], 0);
    load(kSlotMissiles);
    missileTexture = resources->GetTexture("resources\\images\\UV\\Peltast06.dds", 0);
    routeTexture = resources->GetTexture("resources\\images\\UV\\traderoutes.dds", 0);
    for (uint32_t slot : kSlotLoadOrderLast) load(slot);
    // Every pass is built now so that none is compiled during play.
    for (RV3Shader* shader : shaders)
        if (shader && shader->SelectMethod() == 1) shader->ApplyPasses();

    shadowPlane = entities->CreateEntity("primitivemesh", "shadowplane", kTagAny);

    // The maps are made only once the three shaders they depend on have each answered 1 from
    // SelectMethod. The size is tested first because a map of side 0 cannot be made.
    if (settings.ShadowMap) {
        if (settings.ShadowMapSize == 0)
            ThrowSettingsError(L"Shadow map size must be greater than zero if shadow maps are turned on.", 330);
        const auto selects = [&](uint32_t slot) { return shaders[slot] && shaders[slot]->SelectMethod() == 1; };
        if (!selects(kSlotTerrainShadowMap) || !selects(kSlotBlurH) || !selects(kSlotBlurV))
            ThrowSettingsError(L"Error compiling shaders for shadow maps", 343);
        for (RV3RenderTextureResource*& map : shadowMaps)
            map = resources->CreateRenderTexture(settings.ShadowMapSize, settings.ShadowMapSize, kFormatA8R8G8B8,
                                                 kFormatD24S8, 1, "");
    }
    // Starts as a single texel marked as not yet written, whether or not shadow maps are on.
    litShadowMask = resources->CreateDynamicTexture(1, 1, kFormatA8R8G8B8, 1, "");
    litShadowMaskWritten = false;
    const bool reflect = AnyReflection(settings), refract = AnyRefraction(settings);
    // Both targets share one side length, but each is made only for its own effect. With
    // refractions alone, reflectionTexture stays null, hence the test in the loop below.
    if (reflect || refract) {
        if (settings.WaterEffectsMapSize == 0)
            ThrowSettingsError(
                L"Water effects texture size must be greater than zero if reflections or refractions are turned on.",
                349);
        const uint32_t side = settings.WaterEffectsMapSize;
        if (reflect) reflectionTexture = resources->CreateRenderTexture(side, side, kFormatA8R8G8B8, kFormatD24S8, 1, "");
        if (refract) refractionTexture = resources->CreateRenderTexture(side, side, kFormatA8R8G8B8, kFormatD24S8, 1, "");
        for (RV3RenderTextureResource* target : {reflectionTexture, refractionTexture})
            if (target) target->SetClearColor(0);
    }
    // Any positive TextureDetail gives the larger side. Unlike the water targets, these are made
    // without a depth format.
    const uint32_t effectSide = settings.TextureDetail > 0.0f ? 1024 : 512;
    for (RV3RenderTextureResource*& target : effectTextures) {
        target = resources->CreateRenderTexture(effectSide, effectSide, kFormatA8R8G8B8, 0, 1, "");
        if (target) target->SetClearColor(0);
    }
    // The ground overlays (selection markers into the first, decals into the second) are drawn
    // into the effect textures, which the terrain shaders lay back onto the ground; made nowhere
    // else, the markers would never show.
    overlayTexture1 = effectTextures[0];
    // The overlay pointers name the first two effect textures rather than textures of their own.
    // Each takes an extra reference, because ReleaseResources drops the effect textures and the
    // overlay pointers separately; without it one reference would be given back twice.
    overlayTexture2 = effectTextures[1];
    for (RV3RenderTextureResource* overlay : {overlayTexture1, overlayTexture2})
        if (overlay) overlay->AddRef();

    missileVB = resources->CreateDynamicVBResource(kFvfPositionNormalTex1, 6000, "Missile VB");
    missileIB = resources->CreateDynamicIBResource(6000, "Missile IB");
    regionViewVB = resources->CreateDynamicVBResource(kFvfPositionColour, 32000, "Region View (NodeVB)");
    mapPlane = entities->CreateEntity("objectmesh", "mapplane", kTagMesh);
    mapBackgroundPlane = entities->CreateEntity("objectmesh", "mapbgplane", kTagMesh);
    buildingDecalPlane = entities->CreateEntity("objectmesh", "buildingdecalplane", kTagMesh);
    // The game's marker meshes come from the globals table's references, once.
    const KVGame::Globals& globals = m_game->GetGlobals();
    // An entry without a type name yields null instead of asking the entity manager for a nameless
    // mesh.
    const auto makeMesh = [&](const KVGame::EntityName& name) {
        return name.second.empty() ? nullptr : entities->CreateEntity(name.first, name.second, kTagMesh);
    };
    // Only the places the game still has empty are filled, here and in the two loops below. The
    // meshes are handed to the game, not kept by the scene, so ReleaseResources leaves them alone.
    if (!m_game->GetMiniatureBaseMesh()) m_game->SetMiniatureBase(makeMesh(globals.miniatureBase));
    for (uint32_t part = 0; part < KVGame::kQuestPillarPartCount; ++part)
        if (!m_game->GetQuestPillarMesh(part)) m_game->SetQuestPillarEntity(part, makeMesh(globals.questPillarParts[part]));
    for (uint32_t digit = 0; digit < KVGame::kResourceChipCount; ++digit)
        if (!m_game->GetResourceChipMesh(digit)) m_game->SetResourceChipEntity(digit, makeMesh(globals.resourceChips[digit]));
    lineVB = resources->CreateDynamicVBResource(kFvfPositionColour, 20000, "");

    ShowDragWindow(false);
    // The type table is on the concrete manager, hence the cast. The pointers collected are
    // borrowed from the manager and serve ReleaseResources, which clears the particles of each
    // type.
    if (auto* manager = dynamic_cast<RV3EntityManager*>(entities))
        for (const auto& [name, type] : manager->Types())
            if (type && type->IsA(kTagParticles)) particleTypes.push_back(type.get());

    // Both windows are optional. Without a minimap its two bindings are not registered and the fog
    // texture is not set, and Init goes on.
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    auto* miniMap = items ? dynamic_cast<RV3EntityGUIElement*>(items->FindChild("MiniMap", kTagElement, false)) : nullptr;
    if (miniMap) {
        // The two minimap bindings differ only in the flag given to MiniMapJump: false for the
        // ordinary jump, true for the instant one.
        RegisterBinding(kBindMinimapJump, miniMap, true, nullptr,
                        [this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { MiniMapJump(false); }, nullptr);
        RegisterBinding(kBindMinimapJumpInstant, miniMap, true, nullptr,
                        [this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { MiniMapJump(true); }, nullptr);
        SetShaderTextureParam("TexFog", m_game->GetVectorMap().GetFogTexture(), miniMap->GetExtraShaderParams());
    }
    // From here on a call to ReleaseScreenResource or ReleaseResources really lets go of what was
    // made above.
    resourcesKept = false;
    RegisterBinding(kBindConsole, nullptr, false, nullptr,
                    [this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { ToggleConsole(); }, nullptr);
    // Builds the press handler for both primary bindings. The scene takes the focus before the
    // selection starts, and the handler answers true; toggle tells OnSelectionPress which of the
    // two bindings fired.
    const auto press = [this](bool toggle) {
        return [this, toggle](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
            FocusScene();
            OnSelectionPress(toggle);
            return true;
        };
    };
    const auto release = [this](bool toggle) {
        return [this, toggle](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { OnSelectionRelease(toggle); };
    };
    // The secondary bindings select on release. The number is passed on to SelectHighlighted
    // unchanged: 2 for the plain binding, 3 for the toggle.
    const auto selectWith = [this](int modifiers) {
        return [this, modifiers](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
            FocusScene();
            SelectHighlighted(modifiers);
        };
    };
    // Lets the secondary bindings apply only while CanSelectGroup holds, which is asked anew each
    // time the filter runs.
    const auto groupFilter = [this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, RV3WindowIteratorPhase) {
        return CanSelectGroup();
    };
    // The plain primary binding has no filter, so it is taken whatever is highlighted; the toggle
    // below must pass CanToggleSelect first.
    RegisterBinding(kBindSelectionPrimary, this, true, press(false), release(false), nullptr);
    RegisterBinding(kBindSelectionPrimaryToggle, this, true, press(true), release(true),
                    [this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, RV3WindowIteratorPhase) {
                        return CanToggleSelect();
                    });
    RegisterBinding(kBindSelectionSecondary, this, true, nullptr, selectWith(2), groupFilter);
    // This press handler does nothing but answer true; the work waits for the release handler. The
    // plain secondary binding has no press handler at all.
    RegisterBinding(kBindSelectionSecondaryToggle, this, true,
                    [](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { return true; }, selectWith(3),
                    groupFilter);

    // BeforeClock repeats this call every frame; here it runs once ahead of the first frame,
    // before the boundary mesh and the interface are brought up to date.
    CacheResources();
    BuildBoundaryMesh();
    UpdateGUI();
    return true;
}

// The binding value picks the name, the handle and the id together. Empty handlers are not set on
// the spec. Registering is skipped without an application, and the handle is kept so that
// UnregisterBindings can end it.
void KVEntityWorldScene::RegisterBinding(Binding binding, RV3EntityGUIWindow* owner, bool cursorDriven,
                                         RV3InputCallbackSpec::PressHandler press,
                                         RV3InputCallbackSpec::ReleaseHandler release,
                                         RV3InputCallbackSpec::AcceptHandler filter) {
    if (!m_app) return;
    RV3InputCallbackSpec spec(owner);
    spec.cursorDriven = cursorDriven;
    spec.id = static_cast<int32_t>(binding);
    if (press) spec.SetHandler1(std::move(press));
    if (release) spec.SetHandler2(std::move(release));
    if (filter) spec.SetHandler4(std::move(filter));
    inputHandles[binding].Register(&m_app->GetInputManager(), kBindingNames[binding], spec);
}

// Goes over every handle, including those Init did not register, such as the minimap's when there
// is no minimap.
void KVEntityWorldScene::UnregisterBindings() {
    for (RV3InputCallbackHandle& handle : inputHandles) handle.Unregister();
}

// The root's present focus is cleared before the scene takes it, so the keyboard leaves an
// interface window when the player clicks on the world.
void KVEntityWorldScene::FocusScene() {
    if (RV3EntityGUIWindow* root = GetRoot()) root->ClearFocus();
    SetFocus();
}

// The clip position and the "Items" window are stored before the world's step, because
// AfterScripts reads them from inside it. The return matters: with a game the windows think in
// AfterPaths, and falling through would make them think twice in one frame.
void KVEntityWorldScene::Think(float dt) {
    m_thinkClip = m_app ? m_app->GetCursorManager().GetClipPosition() : RV3Vector(0.0f, 0.0f);
    m_thinkItems = FindChild("Items", kTagAny, false);
    // With a game, the world's step runs the scene's share of the frame between its phases.
    if (m_game) {
        m_game->StepWorld(KVFrameStep{.realMs = dt, .hooks = this});
        return;
    }
    RV3ProfileScope section("KVEntityWorldScene::Think", __LINE__);
    ThinkWindows(dt);
}

// Opens a profiler section that must outlast this call, so it lives in an optional member;
// AfterPaths closes it at the end of the scene's share.
void KVEntityWorldScene::BeforeClock(const KVFrameStep&) {
    m_thinkSection.emplace("KVEntityWorldScene::Think", __LINE__);
    CacheResources();
}

// The order carries the frame's state forward: the camera moves before the cursor's map position
// is taken, mouseOverWorld is settled before the cursor is updated, and the strategy blend is
// eased before the test that depends on it.
void KVEntityWorldScene::AfterScripts(const KVFrameStep& step) {
    const float dt = step.realMs;
    const KVGameTime& time = m_game->GetGameTime();
    if (CameraLogic* camera = GetCameraLogic()) camera->Update(dt > 0.0f ? dt : kPausedFrameMs);
    CacheMouseMapPos();
    mouseOverWorld = IsMouseOverWorld(m_thinkItems, m_thinkClip);
    // The phase grows by 0.2 per second of scaled time, so one full wave takes five seconds and it
    // stands still when scaled time does. After one second the phase is 0.2, the sine of 0.4 pi is
    // about 0.951, and the offset is about 0.048; it stays within 0.05 either way.
    wavePhase += time.GetScaledFrameTime() / 1000.0f * 0.2f;
    waveOffset[0] = std::sin(wavePhase * 2.0f * std::numbers::pi_v<float>) * 0.05f;
    if (RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr) {
        const float fog[4] = {fogBlend, 0.0f, 0.0f, 0.0f};
        SetShaderVectorParam("FogBlend", fog, shaderManager->Params());
    }
    UpdateCursor();
    UpdateCompass();
    UpdateMiniMap();
    UpdateStrategyBlend();
    // The map's planes are placed only while some of the map shows, and strategyBlend has just
    // been set for this frame.
    if (strategyBlend > 0.0f) UpdateStrategyMapPlanes();
    if (shadowPlane) shadowPlane->Think(dt);
    if (RV3TerrainEngine* terrain = m_game->GetTerrain())
        terrain->seasonPosition = KVSeasonPosition(time.GetDay(), m_game->GetTuning().daysInYear);
}

// Runs the parts that use the blend AfterScripts has set: terrain, visible lists, strategy map,
// and last the windows.
void KVEntityWorldScene::AfterPaths(const KVFrameStep& step) {
    const float dt = step.realMs;
    RV3TerrainEngine* terrain = m_game->GetTerrain();
    // At a blend of 1 the strategy map has fully replaced the terrain, so building its patches is
    // skipped.
    if (terrain && strategyBlend < 1.0f) {
        RV3ProfileScope terrainThink("terrainthink", __LINE__);
        terrain->BuildVisiblePatches(dt);
    }
    MakeVisibleLists(dt);
    ThinkStrategyMap(dt);
    ThinkWindows(dt);
    // Ends the section begun in BeforeClock. The windows' think above is therefore counted in it.
    m_thinkSection.reset();
}

// A frame of 20 ms gives 50 frames per second; a frame of no length gives 0 rather than a division
// by zero.
void KVEntityWorldScene::ThinkWindows(float dt) {
    framesPerSecond = dt > 0.0f ? 1000.0f / dt : 0.0f;
    RV3EntityGUIScene::Think(dt);
}

// Only title windows that follow this scene in the root's list count, since one before it does not
// lie over it. Such a window must be at least as wide and as high as the root and must itself
// answer that it covers the screen; a smaller menu leaves the world drawn.
bool KVEntityWorldScene::IsWorldCovered() {
    RV3EntityGUIWindow* root = GetRoot();
    if (!root) return false;
    bool after = false;
    for (const auto& child : root->GetChildren()) {
        if (child.get() == this) {
            after = true;
            continue;
        }
        const auto* title = dynamic_cast<const KVTitleSceneWindow*>(child.get());
        if (after && title && title->GetWidth() >= root->GetWidth() && title->GetHeight() >= root->GetHeight() &&
            title->CoversScreen())
            return true;
    }
    return false;
}

// Under a covering title menu only the interface is drawn, and not even that while the host hides
// it. The call still answers 1, as for a frame that was drawn.
int KVEntityWorldScene::Draw() {
    // The world's own frame is what costs; a saved game's thumbnail draws the world by itself.
    if (!IsWorldCovered()) return RV3EntityGUIScene::Draw();
    RV3GUIHost* host = GetHost();
    if (!host || !host->IsInterfaceHidden()) DrawGUI();
    return 1;
}

// Answers false while the scene is not fully opaque or a title menu is open anywhere below the
// root. After that the cursor is over the world unless a piece of the interface is hit.
bool KVEntityWorldScene::IsMouseOverWorld(RV3EntityGUIWindow* items, const RV3Vector& clip) {
    if (GetAlpha() < 1.0f) return false;
    if (RV3EntityGUIWindow* root = GetRoot(); root && HoldsTitleMenu(*root)) return false;
    // "Items" spans the screen; only the pieces in it hide the world. The box a drag draws is a
    // picture of the selection being made: the cursor at its corner is still over the world, or
    // the release that ends the drag would select nothing.
    if (!items) return true;
    RV3EntityGUIWindow* drag = items->FindChild("DragWindow", kTagAny, false);
    RV3EntityGUIWindow* hit = nullptr;
    // Children are tried from last to first, and the first hit ends the search, so the piece lying
    // on top decides.
    const auto& children = items->GetChildren();
    for (auto entry = children.rbegin(); entry != children.rend() && !hit; ++entry) {
        RV3EntityGUIWindow& child = **entry;
        // Hidden, disabled and fully transparent pieces do not block the world, nor does the drag
        // box.
        if (&child == drag || !child.IsVisible() || child.IsDisabled() || child.GetAlpha() == 0.0f) continue;
        hit = child.HitTest(clip);
    }
    if (!hit) return true;
    // These two pages let the world through except where the cursor is on one of their links. If a
    // window of that name is not a page, it does not block either.
    if (hit->GetName() == "QuestTracker" || hit->GetName() == "MessageLog") {
        auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(hit);
        return !page || !page->IsAnchorUnderCursor();
    }
    return false;
}

// Turns the camera's zoom into two blends: how much of the strategy map shows, and how much of its
// detail. Both ease on the real frame time rather than the scaled one, so the game's speed does
// not change the pace.
void KVEntityWorldScene::UpdateStrategyBlend() {
    const CameraLogic* camera = GetCameraLogic();
    if (!camera || !m_game) return;
    const float z = camera->GetZoom();
    const float t = m_game->GetGameTime().GetRealFrameTime() / 1000.0f;
    // Eases toward the target, faster the farther it is, never slower than 0.2 a second, never past it.
    const auto ease = [t](float& value, float target) {
        // Close to the target the minimum rate takes over. From 0.98 towards 1, twice the distance
        // is 0.04, so the rate is 0.2; a frame of 0.2 seconds would step 0.04, and the clamp stops
        // it at 1.
        const float rate = std::max(2.0f * std::fabs(target - value), 0.2f);
        const float step = rate * t;
        value = value < target ? std::min(value + step, target) : std::max(value - step, target);
    };
    // Outside 35 to 60 the blend is set at once, so the tests for exactly 0 and 1 elsewhere can
    // rely on it. Between them it eases: the target stays 0 up to 45 and then climbs, reaching 0.5
    // at a zoom of 52.5.
    if (z < 35.0f)
        strategyBlend = 0.0f;
    else if (z > 60.0f)
        strategyBlend = 1.0f;
    else
        ease(strategyBlend, std::clamp((z - 45.0f) / 15.0f, 0.0f, 1.0f));
    // The detail runs the other way, full when near and gone when far. Between 160 and 220 it
    // eases, with the target still 1 up to 190 and 0.5 at 205.
    if (z < 160.0f)
        strategyDetailBlend = 1.0f;
    else if (z > 220.0f)
        strategyDetailBlend = 0.0f;
    else
        ease(strategyDetailBlend, 1.0f - std::clamp((z - 190.0f) / 30.0f, 0.0f, 1.0f));
}

// Direct3D 9 can reset a device only once resources in its default pool are let go. The world
// patches are marked dirty before the terrain's buffers are released, so that they are built again
// afterwards.
void KVEntityWorldScene::OnLostDevice() {
    if (debugFont) debugFont->OnLostDevice();
    if (!m_game) return;
    for (const auto& [key, patch] : m_game->GetRegionIndex().GetWorldPatches())
        if (patch) m_game->MarkWorldPatchDirty(*patch);
    if (RV3TerrainEngine* terrain = m_game->GetTerrain()) terrain->ReleasePatchBuffers();
    for (const auto& cover : m_game->GetGroundCoverTypes())
        if (cover) cover->ReleaseGraphics();
    m_game->ResetObjectViews();
}

void KVEntityWorldScene::OnResetDevice() {
    if (debugFont) debugFont->OnResetDevice();
    if (m_game) m_game->GetVectorMap().ClearMapTexture();
}

// While the resources are kept this answers true without reaching the base class, so the scene's
// own screen resource stays as well.
bool KVEntityWorldScene::ReleaseScreenResource() {
    if (resourcesKept) return true;
    ReleaseResources();
    return RV3EntityGUIScene::ReleaseScreenResource();
}

// The game is detached first and the scene's resources are dropped after, so the world is cleared
// while they still exist. Pointers end up null and may be released again by the destructor.
void KVEntityWorldScene::ReleaseResources() {
    if (resourcesKept) return;
    for (RV3EntityBaseType* type : particleTypes)
        if (auto* particles = dynamic_cast<RV3EntityParticleSystemType*>(type)) particles->ClearParticles();
    if (m_game) {
        // The world is cleared only if this is still the game's scene; otherwise a later scene
        // would lose its world. Taking the scene out of the game afterwards also keeps a second
        // release from clearing again.
        if (m_game->GetGameScene() == this) {
            ForgetFrameLists();
            m_game->ClearWorld(true);
            m_game->SetGameScene(nullptr);
        }
        // Units no longer draw through a scene that let its resources go.
        if (m_game->GetWorldView() == this) m_game->SetWorldView(nullptr);
        if (RV3TerrainEngine* terrain = m_game->GetTerrain()) terrain->camera = nullptr;
        // The camera must not reach a scene that is gone.
        if (CameraLogic* camera = GetCameraLogic(); camera && camera->GetScene() == this) camera->Init(nullptr);
    }
    Drop(nodeVertexBuffer);
    Drop(pathDotVertexBuffer);
    Drop(markerVertexBuffer);
    Drop(decalVertexBuffer);
    Drop(buffIconVertexBuffer);
    Drop(outlineVertexBuffer);
    Drop(outlineIndexBuffer);
    Drop(spriteIndexBuffer);
    Drop(boundaryVB);
    Drop(boundaryIB);
    Drop(missileVB);
    Drop(missileIB);
    Drop(regionViewVB);
    Drop(lineVB);
    Drop(missileTexture);
    Drop(routeTexture);
    for (RV3TextureResource*& texture : unitTextures) Drop(texture);
    for (RV3RenderTextureResource*& map : shadowMaps) Drop(map);
    Drop(litShadowMask);
    Drop(reflectionTexture);
    Drop(refractionTexture);
    for (RV3RenderTextureResource*& target : effectTextures) Drop(target);
    // These give back the extra references Init took on the first two effect textures.
    Drop(overlayTexture1);
    Drop(overlayTexture2);
    // Shader pointers are merely forgotten; unlike the resources above, no reference is given back
    // for them.
    shaders.fill(nullptr);
    mapPlane.reset();
    mapBackgroundPlane.reset();
    buildingDecalPlane.reset();
    shadowPlane.reset();
    for (auto& mesh : cityMiniatureMeshes) mesh.reset();
    for (auto& mesh : scaffoldMeshes) mesh.reset();
    debugFont.reset();
    // The counts describe the boundary buffers dropped above and must not outlive them.
    m_boundaryVertexCount = m_boundaryTriangleCount = 0;
}

// Does nothing without an application, an entity manager or a root. The new window is a child of
// the root, not of this scene, and being added last it follows the scene in the list
// IsWorldCovered walks.
void KVEntityWorldScene::OpenTitleScene() {
    RV3Profiler::Instance().TagFrame("OpenTitleScene");
    RV3EntityManagerServices* entities = m_app ? m_app->GetEntityManager() : nullptr;
    RV3EntityGUIWindow* root = GetRoot();
    if (!entities || !root) return;
    std::unique_ptr<RV3EntityBase> entity = entities->CreateEntity("KVTitleSceneWindow", "KVTitleSceneWindow", kTagScene);
    auto* window = dynamic_cast<RV3EntityGUIWindow*>(entity.get());
    if (!window) return;
    // Ownership moves to a window pointer only after the cast has succeeded; until then the entity
    // pointer would delete the object on an early return.
    entity.release();
    std::unique_ptr<RV3EntityGUIWindow> owned(window);
    // The height is 1 and the width is the scene's aspect ratio: a scene twice as wide as high
    // gives 2 by 1.
    owned->SetSize(GetWidth() / GetHeight(), 1.0f);
    if (auto* title = dynamic_cast<KVTitleSceneWindow*>(window)) title->MakeModal();
    root->AddChild(std::move(owned), "", 0.0f);
    if (KVSessionSound* sound = m_game ? m_game->GetSoundDesigner() : nullptr) sound->PlayGUISound(0);
}

void KVEntityWorldScene::ShowDragWindow(bool visible) {
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    if (RV3EntityGUIWindow* drag = items ? items->FindChild("DragWindow", kTagAny, false) : nullptr)
        drag->SetVisible(visible);
}

// Handles one kind of command, centring the camera on the selection, and answers 0 for the others.
// It answers 1 for that kind even when nothing is selected and the camera stays put.
int KVEntityWorldScene::IssueCommand(KVEntityCommand* command) {
    if (!command) return 0;
    const KVEntityCommandType* type = command->GetCommandType();
    if (!type || type->GetCommandType() != KVEntityCommandType::kCenterCameraSelect) return 0;
    KVCmdObject* selected = m_game ? m_game->GetSelection().GetPrimarySelection(0) : nullptr;
    CameraLogic* camera = GetCameraLogic();
    if (selected && camera) {
        // The target starts as the cursor's map position and is given to the selected object
        // before the camera uses it. Zoom and angle are passed back as they are, so the camera
        // only travels.
        float mouse[2];
        GetMouseMapPos(mouse, nullptr);
        RV3Vector target(mouse[0], mouse[1]);
        selected->GetTargetPoint(target, 0);
        camera->MoveTo(this, target, true, camera->GetZoom(), camera->GetAngle(), 1.0f);
    }
    return 1;
}

// The open console is looked up by its class, not by a stored pointer, so one closed by other
// means is not mistaken for open.
void KVEntityWorldScene::ToggleConsole() {
    RV3EntityGUIWindow* root = GetRoot();
    if (!root) return;
    if (RV3EntityGUIWindow* console = root->FindChildByClass(typeid(RV3ConsoleWindow), false)) {
        console->Close();
        return;
    }
    root->OpenScene(RV3EntityTypeKey{"console", "console"});
}

// An empty selection and an empty highlight both pass. Otherwise the first entry of each must be a
// brigade; entries behind the first are not examined.
bool KVEntityWorldScene::CanToggleSelect() {
    if (!mouseOverWorld || !m_game) return false;
    KVSelection& selection = m_game->GetSelection();
    if (KVCmdObject* first = selection.GetPrimarySelection(0); first && !dynamic_cast<KVBrigade*>(first)) return false;
    if (KVCmdObject* first = selection.GetFirstHighlighted(0); first && !dynamic_cast<KVBrigade*>(first)) return false;
    return true;
}

// Exactly one object must be highlighted, and it must be a grouped brigade of a player's faction
// that is no dummy. With none or several highlighted the secondary bindings do not apply.
bool KVEntityWorldScene::CanSelectGroup() {
    if (!m_game) return false;
    KVSelection& selection = m_game->GetSelection();
    if (selection.CountHighlighted(0) != 1) return false;
    auto* brigade = dynamic_cast<KVBrigade*>(selection.GetFirstHighlighted(0));
    return brigade && brigade->IsGrouped(0) && m_game->IsPlayerFaction(brigade->GetFactionIndex()) &&
           !brigade->IsDummy();
}

// ---- The strategy map ---------------------------------------------------------------------------

void KVEntityWorldScene::ThinkStrategyMap(float frameTime) {
    if (!m_game) return;
    // The blend of this frame decides: with any of the map showing it thinks, and at exactly 0 its
    // layer buffers are let go instead of being held while nothing shows them.
    if (strategyBlend > 0.0f)
        m_game->GetVectorMap().Think(frameTime);
    else
        m_game->GetVectorMap().ReleaseLayerBuffers();
}

// The first two values are lowered and the last two raised: {100, 200, 300, 400} becomes {95, 195,
// 305, 405}.
void KVEntityWorldScene::SetStrategyMapFootprint(const std::array<float, 4>& footprint) {
    if (!m_game) return;
    m_game->GetVectorMap().SetViewRect({footprint[0] - kFootprintMargin, footprint[1] - kFootprintMargin,
                                        footprint[2] + kFootprintMargin, footprint[3] + kFootprintMargin});
}

// Reads the zoom through the game's general camera interface, so it needs no CameraLogic, unlike
// GetMapZoom.
float KVEntityWorldScene::GetViewDistance() const {
    const KVGameCamera* camera = m_game ? m_game->GetCameraLogic() : nullptr;
    return camera ? camera->GetZoom() : 0.0f;
}

// Appends to the list without clearing it, so a caller can gather several groups in one. A group
// out of range adds nothing, and alerts whose object is gone are left out.
void KVEntityWorldScene::ListAlerts(uint32_t group, std::vector<Alert>& out) const {
    const KVAlertManager* alerts = m_game ? m_game->GetAlertManager() : nullptr;
    if (!alerts || group >= KVAlertManager::kGroupCount) return;
    for (const KVAlertManager::Alert& alert : alerts->GetAlertGroup(group))
        if (alert.object.IsValid()) out.push_back({alert.object.Get(), alert.type});
}

// ---- The scene's type ---------------------------------------------------------------------------

std::unique_ptr<RV3EntityBase> KVEntityWorldSceneType::CreateInstance() {
    // The type passes itself on, and the scene's constructor finds its game through it.
    return std::make_unique<KVEntityWorldScene>(this);
}

// Adds its own class id to those the base scene type answers to, so a search for a general scene
// type still finds this one.
bool KVEntityWorldSceneType::IsA(uint32_t classId) const {
    return classId == kClassId || RV3EntityGUISceneType::IsA(classId);
}
