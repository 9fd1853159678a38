#pragma once
// A game scene over a small world for the mouse orders and the previews: a
// 640 x 480 null screen whose cursor a test moves, a camera looking straight
// down, one land region under the brigades, brigades that record the
// commands they are given and previewed with, and a test wheel that turns the
// scene's offers into commands the way the HUD's does.

#include <cmath>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "../brigades/FormationTestSupport.h"
#include "../brigades/RecordBrigade.h"
#include "../session/TestSession.h"
#include "game/camera/CameraLogic.h"
#include "game/commands/KVEntityCommand.h"
#include "game/hud/KVCaptionManager.h"
#include "game/hud/KVContextWheel.h"
#include "game/nav/KVPathRegion.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/input/RV3CursorManager.h"

namespace gamescenetest {

using kvbrigadetest::RecordBrigade;
using kvbrigadetest::RecordType;
using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;

constexpr int32_t kPlayer = 0, kRivals = 1;
constexpr uint32_t kScreenWidth = 640, kScreenHeight = 480;
// High enough that brigades are picked by their footprints, not their units.
constexpr float kEyeHeight = 40.0f;

struct MouseCamera : CameraLogic {
    MouseCamera() { m_dirty = 1; }
    float GetZoom() const override { return 40.0f; }
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector& point, bool, float, float, float) override {
        moves.push_back(point);
        return true;
    }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    bool IsLocked() const override { return false; }
    std::vector<RV3Vector> moves;
};

// One command a brigade was given or asked to preview.
struct Given {
    int32_t   kind = 0;
    RV3Vector point;
    bool      waypoint = false;
};

// A brigade with a square footprint about its place that records its orders and previews.
struct OrderBrigade : RecordBrigade {
    OrderBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), RecordBrigade(app, type) {}
    std::unique_ptr<RV3StaticPoly> GetFormationPolygon(int32_t, float margin) const override {
        return kvbrigadetest::SquareAbout(m_pos, half + margin);
    }
    static Given Record(const KVEntityCommand& command) {
        Given given;
        given.kind = command.GetCommandKind();
        if (command.GetTarget().GetKind() != KVTarget::kKindNone) given.point = command.GetTarget().GetPoint();
        given.waypoint = command.HasVariable(Var::kWayPoint);
        return given;
    }
    int32_t ExecuteCommand(KVEntityCommand* command) override {
        executed.push_back(Record(*command));
        return 1;
    }
    int32_t PreviewCommand(KVCommandPreviewView&, KVEntityCommand* command, float) override {
        previewed.push_back(Record(*command));
        return 1;
    }
    float              half = 1.0f;
    std::vector<Given> executed;
    std::vector<Given> previewed;
};

// The wheel as the HUD's works it, over command types it makes as it meets their names.
struct TestWheel : KVContextWheel {
    // The commands go before the types they were made of.
    ~TestWheel() override {
        for (auto& command : commands) command.reset();
    }
    KVEntityCommandType& TypeOf(const std::string& name) {
        std::unique_ptr<kvworldtest::TestCommandType>& type = types[name];
        if (!type) type = std::make_unique<kvworldtest::TestCommandType>(KVEntityCommandType::GetCommandByName(name), name);
        return *type;
    }
    void SetCommands(const KVContextWheelSlots& entries, int32_t defaultSlot, const KVCmdObject::Ref& object,
                     const RV3Vector& point) override {
        ++offers;
        bool any = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const KVCommandButtonInfo& entry = entries[i];
            if (entry.name.empty()) {
                commands[i].reset();
                continue;
            }
            KVEntityCommandType& type = TypeOf(entry.name);
            if (!commands[i] || commands[i]->GetCommandType() != &type) commands[i] = std::make_unique<KVEntityCommand>(&type);
            commands[i]->SetErrorCode(entry.errorCode);
            for (const auto& [variable, value] : entry.variables) commands[i]->SetVariable(variable, value);
            commands[i]->SetTarget(object.IsValid() ? KVTarget(object) : KVTarget(point));
            any = true;
        }
        selected = defaultSlot;
        if (!any) state = Hidden;
        else if (state == Hidden) state = Idle;
    }
    void Hide() override {
        for (auto& command : commands) command.reset();
        state = Hidden;
    }
    void SetHoverPosition(const RV3Vector&) override { state = Open; }
    void SetIdle() override {
        if (state == Open) state = Idle;
    }
    KVContextWheel* LockCommand(const std::string& name) override {
        KVEntityCommandType& type = TypeOf(name);
        if (!commands[0] || commands[0]->GetCommandType() != &type) commands[0] = std::make_unique<KVEntityCommand>(&type);
        selected = 0;
        state = Locked;
        return this;
    }
    // Puts one command of the name in the current slot, as the offers would.
    KVEntityCommand& Hold(const std::string& name, const KVTarget& target, State held = Idle) {
        KVEntityCommandType& type = TypeOf(name);
        commands[0] = std::make_unique<KVEntityCommand>(&type);
        commands[0]->SetTarget(target);
        selected = 0;
        state = held;
        return *commands[0];
    }
    std::map<std::string, std::unique_ptr<kvworldtest::TestCommandType>> types;
    int offers = 0;
};

struct RecordCaptions : KVCaptionManager {
    void AddCaption(const RV3XMLTree&) override { ++captions; }
    int captions = 0;
};

struct RecordSound : KVSessionSound {
    void PlayGUISound(int32_t sound) override { played.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> played;
};

// The scene with the message log a test reads: each line posted is kept, and posting clears
// the last command error as the log does.
struct MouseScene : KVEntityGameScene {
    using KVEntityGameScene::KVEntityGameScene;
    void AddLogMessage(MessageLogItem item) override {
        logged.push_back(std::move(item.markup));
        lastCommandError = 0;
    }
    bool IsPrimaryToggleHeld() const override { return false; }
    // The debug layers' line draws and the region overlay's labels, as they are handed on.
    void DrawLayerLines(const KVDebugLineVertex* vertices, uint32_t segments, LineSetup setup) override {
        if (onLines) onLines(vertices, segments);
        KVEntityGameScene::DrawLayerLines(vertices, segments, setup);
    }
    void DrawRegionLabels(KVDebugLabel* labels, const uint32_t* colours, uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) regionLabels.push_back({labels[i].text, colours[i]});
        KVEntityGameScene::DrawRegionLabels(labels, colours, count);
    }
    std::vector<std::unique_ptr<RV3XMLTree>> logged;
    std::function<void(const KVDebugLineVertex*, uint32_t)> onLines;
    std::vector<std::pair<std::string, uint32_t>> regionLabels;
};

class MouseWorld {
public:
    explicit MouseWorld(kvtest::SessionSpec spec = {}) : session(std::move(spec)) {
        // A screen of the size the cursor's pixels are counted on.
        display.Init();
        display.AttachDevice(gfx9::null::CreateTestDevice(kScreenWidth, kScreenHeight));
        session.SetDisplay(&display);
        session.AddFaction("player");
        session.AddFaction("rivals");
        game.GetFactionTable().SetPlayerFactionIndex(kPlayer);
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->camera = &camera;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        auto owned = std::make_unique<MouseCamera>();
        controller = owned.get();
        game.SetCameraLogic(std::move(owned));
        game.SetSoundDesigner(&sound);
        root = std::make_unique<RV3RootWindow>(session);
        root->SetSize(1.0f, 1.0f);
        auto made = std::make_unique<MouseScene>(nullptr, &game);
        scene = made.get();
        auto ownedWheel = std::make_unique<TestWheel>();
        wheel = ownedWheel.get();
        scene->SetContextWheel(std::move(ownedWheel));
        auto ownedCaptions = std::make_unique<RecordCaptions>();
        captions = ownedCaptions.get();
        scene->SetCaptionManager(std::move(ownedCaptions));
        auto items = std::make_unique<RV3EntityGUIWindow>(&windowType);
        auto drag = std::make_unique<RV3EntityGUIWindow>(&windowType);
        RV3EntityGUIWindow* dragWindow = drag.get();
        items->AddChild(std::move(drag), "DragWindow", 0.0f);
        RV3EntityGUIWindow* itemsWindow = items.get();
        scene->AddChild(std::move(items), "Items", 0.0f);
        root->AddChild(std::move(made), "World", 0.0f);
        auto cursor = std::make_unique<RV3EntityGUIWindow>(&windowType);
        RV3EntityGUIWindow* cursorWindow = cursor.get();
        root->AddChild(std::move(cursor), "Cursor", 0.0f);
        for (RV3EntityGUIWindow* window : {static_cast<RV3EntityGUIWindow*>(scene), itemsWindow, dragWindow, cursorWindow}) {
            window->SetPos(0.0f, 0.0f);
            window->SetSize(1.0f, 1.0f);
        }
        dragWindow->SetVisible(false);
        scene->mouseOverWorld = true;
        game.DefineSchedulerBins();
        AddLand();
        LookDownAt(5.0f, 5.0f, kEyeHeight);
    }
    ~MouseWorld() {
        game.GetSelection().Reset();
        root.reset();
        game.GetBrigades().Clear();
        game.SetSoundDesigner(nullptr);
        game.SetCameraLogic(nullptr);
        session.SetDisplay(nullptr);
    }

    // Straight down from the height onto the map point (u, v), a 90-degree view: the ray through
    // clip (x, y) meets the ground at (u + h y, v + h x).
    void LookDownAt(float u, float v, float height) {
        camera.SetPosition({v, height, u});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
        eyeHeight = height;
        lookAt = RV3Vector(u, v);
        scene->CacheMouseMapPos();
    }
    // Puts the cursor where the ground point (u, v) is seen and refreshes the mouse's map point;
    // from 40 up a half map unit is a whole number of pixels.
    void PointAt(const RV3Vector& at) {
        const float x = (at.y - lookAt.y) / eyeHeight, y = (at.x - lookAt.x) / eyeHeight;
        session.GetCursorManager().SetPixelPosition(RV3Vector(std::round((x + 1.0f) * 0.5f * kScreenWidth),
                                                              std::round((1.0f - y) * 0.5f * kScreenHeight)));
        scene->CacheMouseMapPos();
    }
    RV3Vector MouseMapPoint() const {
        float uv[2];
        scene->GetMouseMapPos(uv, nullptr);
        return {uv[0], uv[1]};
    }
    // One frame of the mouse as the scene's think runs it: the mouse step, then the previews.
    void Frame() {
        scene->CacheMouseMapPos();
        scene->UpdateMouseCommands();
        scene->PreviewSiegeFormation();
    }

    RecordType& Type() {
        RecordType& type = types.NewType(KVBrigadeType::Subclass::None, 1.0f);
        type.SetBaseUnits(20);
        return type;
    }
    OrderBrigade& Brigade(int32_t faction, const RV3Vector& at) {
        auto* brigade = new OrderBrigade(&session, Type().get());  // the game's list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetOwnFaction(faction);
        brigade->SetUnitCount(10);
        brigade->SetRadius(1.0f);
        brigade->PlaceAt(at);
        brigade->SetFacingDirect(RV3Vector(1.0f, 0.0f));
        brigade->SetFogFlags(false, true);
        brigade->MarkDrawn(1);
        brigade->SetRegionForTest(game.FindPathRegionAt(at));
        brigade->GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                              std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 2.0f, 2.0f));
        return *brigade;
    }
    // One unit standing on the brigade's place, as a cached brigade has.
    static void StandUnit(OrderBrigade& brigade) {
        KVEntityUnit& unit = brigade.AddUnitEntity(1.0f);
        unit.position = brigade.GetPosition();
        unit.MarkDrawn(1);
    }
    void Select(const std::vector<KVCmdObject*>& objects) {
        std::list<KVWorldObjects::CmdObjectRef> refs;
        for (KVCmdObject* object : objects) {
            KVWorldObjects::CmdObjectRef ref;
            object->GetTrackedSelf(ref);
            refs.push_back(ref);
        }
        game.GetSelection().SetSelection(refs, false, false);
    }
    std::vector<KVCmdObject*> Selected() const {
        std::vector<KVCmdObject*> out;
        for (const auto& ref : game.GetSelection().GetEntries()) out.push_back(ref.Get());
        return out;
    }

    kvbrigadetest::RecordTypes             types;
    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    // Before the session: the map's patches the session lets go of at its end use the type.
    std::unique_ptr<KVWorldPatchType> patchType;
    kvtest::TestSession                    session;
    KVGame&                                game = *session.game;
    RV3Display                             display{&session};
    RV3Camera                              camera{nullptr};
    MouseCamera*                           controller = nullptr;
    RecordSound                            sound;
    RV3EntityGUIWindowType                 windowType{&session, nullptr};
    std::unique_ptr<RV3RootWindow>         root;
    MouseScene*                            scene = nullptr;
    TestWheel*                             wheel = nullptr;
    RecordCaptions*                        captions = nullptr;
    float                                  eyeHeight = kEyeHeight;
    RV3Vector                              lookAt;

private:
    // One land region over the ground 0 .. 11 a side, in the terrain's first patch.
    void AddLand() {
        auto type = std::make_unique<KVWorldPatchType>(nullptr, nullptr);
        type->engine = game.GetTerrain();
        auto* patch = static_cast<KVWorldPatch*>(type->CreateInstance().release());
        patchType = std::move(type);
        game.GetTerrain()->AddPatch(0, 0, patch, false);
        game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(0, 0)] = patch;
        auto region = std::make_unique<KVPathRegion>(nullptr, 1);
        region->SetFlags(0x01);
        region->SetOutline({RV3Vector(0.0f, 0.0f), RV3Vector(11.0f, 0.0f), RV3Vector(11.0f, 11.0f), RV3Vector(0.0f, 11.0f)});
        region->SetCentre(RV3Vector(5.5f, 5.5f));
        region->SetRadius(8.0f);
        patch->pathRegions.push_back(&game.GetRegionIndex().AddPathRegion(std::move(region)));
    }
};

}  // namespace gamescenetest
