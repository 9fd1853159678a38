#pragma once
// A game scene with the alert elements under "Items", a manager whose mouse
// point and cursor the test sets, two world patches side by side (of map
// regions 7 "Vale", which has a display name, and 3, which has none), a
// camera that records its moves, recorded sounds and captions, and brigades
// that stand where the test puts them.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../gamescene/GameSceneTestSupport.h"
#include "../world/CmdObjectTestKinds.h"
#include "../world/GameTextTables.h"
#include "../ai/AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/hud/KVAlertManager.h"
#include "game/map/KVMapRegion.h"
#include "game/session/KVGameCamera.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3LanguageEntry.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/input/RV3InputButton.h"
#include "rv3/input/RV3InputCallbackBinding.h"
#include "rv3/input/RV3InputManager.h"

namespace alerttest {

using kvworldtest::TestBrigade;
using kvworldtest::TestCommandType;

// Every camera move, with the zoom it was made at.
struct RecordingCamera : KVGameCamera {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector& point, bool, float zoom, float, float) override {
        moves.push_back(point);
        zooms.push_back(zoom);
        return true;
    }
    float GetZoom() const override { return 123.0f; }
    float GetAngle() const override { return 0.0f; }
    void WriteRow(const wchar_t*, RV3XMLTree&) override {}
    void ReadRow(const wchar_t*, const RV3XMLChildIndex&) override {}
    std::vector<RV3Vector> moves;
    std::vector<float>     zooms;
};

// Keeps each caption queued with its display time.
struct RecordingCaptions : KVCaptionManager {
    void QueueCaption(const RV3XMLTree& text, float displayTime) override {
        captions.push_back(gamescenetest::Text(text));
        times.push_back(displayTime);
    }
    std::vector<std::string> captions;
    std::vector<float>       times;
};

// The mouse rests on a map point; "near" is within fraction x reach of it.
struct TestAlerts : KVAlertManager {
    using KVAlertManager::KVAlertManager;
    using KVAlertManager::AdvanceTracker;
    bool IsNearMouse(const RV3Vector& point, float fraction) const override {
        return std::hypot(point.x - mouse.x, point.y - mouse.y) < reach * fraction;
    }
    RV3Vector GetCursorClipPosition() const override { return cursor; }
    RV3Vector mouse{-1000.0f, -1000.0f};
    float     reach = 10.0f;
    RV3Vector cursor{-5.0f, -5.0f};  // in scene units: the scene is the top of the tree
};

// A brigade that stands in the world patch the test gives it and fights when told.
struct AlertBrigade : TestBrigade {
    AlertBrigade(RV3App* app, KVBrigadeType* type, const std::wstring& name)
        : KVWorldObject(app), TestBrigade(app, type), name(name) {}
    void StandIn(KVWorldPatch* patch, RV3Vector point) {
        m_worldPatch = patch;
        at = point;
    }
    bool IsInCombat(float within) const override { return fighting && within > 0.0f; }
    std::wstring GetDisplayName() const override { return name; }
    bool         fighting = false;
    std::wstring name;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AlertFixture : public gamescenetest::GameSceneFixture {
protected:
    static constexpr int32_t kPlayer = 1, kEnemy = 2;
    static constexpr int32_t kNamedRegion = 7, kNamelessRegion = 3;

    AlertFixture() : GameSceneFixture(Spec()) {
        MakeGround();
        // The data set's bindings, so that the key hint names a key.
        RV3XMLTree controls;
        controls.LoadTextFromMemory(ReadFile(KESTRION_DATA_DIR "/controls.xml"));
        session.GetInputManager().LoadSettings(controls);

        for (const char* name : {"BuildingLight", "UnitAttackLight", "UnitVisibleLight"}) {
            auto light = std::make_unique<RV3EntityGUIElement>(nullptr);
            lights.push_back(light.get());
            Items().AddChild(std::move(light), name, 0.0f);
        }
        lights[0]->SetRect(0.0f, 0.0f, 0.05f, 0.05f);
        lights[1]->SetRect(0.1f, 0.0f, 0.05f, 0.05f);
        lights[2]->SetRect(0.2f, 0.0f, 0.05f, 0.05f);
        auto background = std::make_unique<RV3EntityGUIElement>(nullptr);
        backgroundWindow = background.get();
        Items().AddChild(std::move(background), "AlertBackground", 0.0f);
        page = &AddPage("AlertText");

        auto captionLine = std::make_unique<RecordingCaptions>();
        captions = captionLine.get();
        scene->SetCaptionManager(std::move(captionLine));
        auto owned = std::make_unique<TestAlerts>(scene.get());
        alerts = owned.get();
        scene->SetAlertManager(std::move(owned));
        alerts->Init();
        auto recording = std::make_unique<RecordingCamera>();
        camera = recording.get();
        game->SetCameraLogic(std::move(recording));
        game->SetGameDay(1.0f);
    }
    ~AlertFixture() override {
        game->SetCameraLogic(nullptr);
        scene.reset();
        game->GetRegionIndex().GetWorldPatches().clear();  // the fixture's patches go first
    }

    static kvtest::SessionSpec Spec() {
        kvtest::SessionSpec spec = SessionOf({"neutral", "athens", "sparta"}, kPlayer);
        spec.worldEvents = true;
        return spec;
    }

    // Two patches of 11.52 a side along x: (0, 0) in the named region, (1, 0) in the nameless one.
    void MakeGround() {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->samplesX = terrain->samplesY = 33;
        terrain->spacing = 0.36f;
        terrain->bitsPerSample = 16;
        game->GetRegionIndex().SetTerrain(std::move(terrain));
        named = &AddRegion(kNamedRegion, &valeName, {RV3Vector(0, 0), RV3Vector(11, 0), RV3Vector(11, 11)});
        nameless = &AddRegion(kNamelessRegion, nullptr, {RV3Vector(12, 0), RV3Vector(23, 0), RV3Vector(23, 11)});
        valeName.text = L"Vale";
        west = MakePatch(0, named);
        east = MakePatch(1, nameless);
    }
    KVMapRegion& AddRegion(int32_t id, const RV3LanguageEntry* title, const std::vector<RV3Vector>& outline) {
        auto region = std::make_unique<KVMapRegion>();
        region->m_id = id;
        region->m_titleText = title;
        region->SetOutline(outline);
        return game->GetRegionIndex().AddMapRegion(std::move(region));
    }
    KVWorldPatch* MakePatch(uint32_t column, KVMapRegion* region) {
        patches.push_back(std::make_unique<KVWorldPatch>(&patchType));
        KVWorldPatch* patch = patches.back().get();
        patch->mapRegion = region;
        game->GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(column, 0)] = patch;
        return patch;
    }

    // A brigade of the faction standing at the point of the patch (west or east).
    AlertBrigade& Brigade(uint32_t id, int32_t faction, RV3Vector at, KVWorldPatch* patch = nullptr) {
        AlertBrigade& made =
            world.Add(new AlertBrigade(&session, troops.get(), L"Brigade " + std::to_wstring(id)), id);
        made.SetOwnFaction(faction);
        made.SetFogFlags(false, true);
        made.StandIn(patch ? patch : (at.x < 11.52f ? west : east), at);
        return made;
    }
    void Raise(uint32_t light, uint32_t id) { alerts->RaiseAlert(light, world.Ref(id)); }
    const KVAlertManager::AlertRecord& Record(uint32_t light, uint32_t id) const {
        return alerts->GetAlerts(light).at(id);
    }
    uint32_t Tracked(uint32_t light) const {
        const KVCmdObject::Ref tracked = alerts->GetTrackedObject(light);
        return tracked.IsValid() ? tracked->GetID() : 0;
    }
    // The region index of a light as region: object IDs.
    std::string Index(uint32_t light) const {
        std::string out;
        for (const auto& [region, entries] : alerts->GetRegionIndex(light)) {
            out += std::to_string(region) + ":";
            for (const auto& entry : entries) out += " " + std::to_string(entry->first);
            out += ";";
        }
        return out;
    }
    // One frame of the manager, the clock on by that many real milliseconds.
    void Frame(float ms = 16.0f) {
        Step(ms);
        alerts->Update();
    }
    std::array<float, 3> Colour(uint32_t light) const {
        const float* c = lights[light]->GetColour();
        return {c[0], c[1], c[2]};
    }
    std::string PageText() const { return gamescenetest::Text(page->GetXML()); }
    // A press and release of every button of the binding.
    void PressBinding(const std::wstring& name) {
        RV3InputManager& input = session.GetInputManager();
        const auto found = input.GetBindings().find(name);
        ASSERT_NE(found, input.GetBindings().end()) << ToUTF8(name);
        for (const RV3InputButton& button : found->second.buttons) input.OnButton(button, true);
        for (const RV3InputButton& button : found->second.buttons) input.OnButton(button, false);
    }

    kvworldtest::GameTextTables texts;
    RV3LanguageEntry            valeName;
    KVWorldPatchType            patchType{nullptr, nullptr};
    std::vector<std::unique_ptr<KVWorldPatch>> patches;
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    TestCommandType             attackType{KVEntityCommandType::kAttack, "Attack"};
    TestCommandType             captureType{KVEntityCommandType::kCapture, "Capture"};
    kvworldtest::TestWorld      world{*game};
    KVMapRegion*                named = nullptr;
    KVMapRegion*                nameless = nullptr;
    KVWorldPatch*               west = nullptr;
    KVWorldPatch*               east = nullptr;
    std::vector<RV3EntityGUIElement*> lights;
    RV3EntityGUIElement*        backgroundWindow = nullptr;
    gamescenetest::UnlaidPage*  page = nullptr;
    RecordingCaptions*          captions = nullptr;
    TestAlerts*                 alerts = nullptr;
    RecordingCamera*            camera = nullptr;
};

}  // namespace alerttest
