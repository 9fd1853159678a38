#include "WorldScene.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Offscreen.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAISession.h"
#include "game/app/KVApp.h"
#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/factions/KVEntityFaction.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityLoadingScene.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scenes/KVLoadGameScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVLoadQueue.h"
#include "game/session/LoadItem.h"
#include "game/world/KVSessionConstants.h"
#include "game/hud/KVAlertManager.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/null/ManualClock.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImagePixels.h"
#include "platform/gfx9/PngWriter.h"
#include "platform/gfx9/gl/GlBackend.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace gfxdemo {
namespace {

namespace fs = std::filesystem;
using namespace gfx9;

// A frame as the program's frame loop runs one at 60 frames a second.
constexpr float kFrameMs = 1000.0f / 60.0f;
// The program's own clear colour of the screen.
constexpr D3DCOLOR kClearColour = 0xFF000000;

// The names --dialog takes and the dialog manager's slot each opens.
struct DialogName {
    const char* name;
    uint32_t    slot;
};
constexpr DialogName kDialogNames[] = {
    {"questlog", KVDialogManager::kQuestLog}, {"pedia", KVDialogManager::kPedia},
    {"message", KVDialogManager::kMessage},   {"skills", KVDialogManager::kLevelUp},
    {"assets", KVDialogManager::kAssetList},  {"diplomacy", KVDialogManager::kDiplomacy},
};
// The names --alert takes for the alert manager's lights.
struct AlertLightName {
    const char* name;
    uint32_t    light;
};
constexpr AlertLightName kAlertLightNames[] = {
    {"building", KVAlertManager::BuildingLight},
    {"attack", KVAlertManager::UnitAttackLight},
    {"visible", KVAlertManager::UnitVisibleLight},
};

// What the message window shows when --dialog message opens it.
constexpr const wchar_t* kDemoMessage = L"<p>A message of gfxdemo, opened through the dialog manager.</p>";
constexpr const wchar_t* kDemoMessageTitle = L"gfxdemo";

// Opens the named dialog through the game scene's dialog manager, as the
// game's buttons and scripts do; the manager's errors pass on.
void OpenNamedDialog(KVEntityGameScene& scene, const std::string& name) {
    KVDialogManager* dialogs = scene.GetDialogManager();
    if (!dialogs) throw std::runtime_error("the game scene has no dialog manager");
    for (const DialogName& entry : kDialogNames) {
        if (name != entry.name) continue;
        if (entry.slot == KVDialogManager::kMessage)
            dialogs->ShowMessage(kDemoMessage, kDemoMessageTitle, true);
        else
            dialogs->OpenDialog(dialogs->defs[entry.slot], KVDialogManager::kKeepNone);
        return;
    }
}

// The load steps in the order the game queues them; no scene follows them here.
struct StepQueue : KVLoadQueue {
    void AddLoadItem(std::unique_ptr<LoadItem> item) override { steps.push_back(std::move(item)); }
    void SetNextScene(const std::string&, const std::string&) override {}
    std::vector<std::unique_ptr<LoadItem>> steps;
};

// The program finds its files relative to its folder; the caller's folder comes back at the end.
struct WorkingFolder {
    fs::path previous = fs::current_path();
    ~WorkingFolder() {
        std::error_code ignored;
        fs::current_path(previous, ignored);
    }
};

// The program's application object as the window procedure reads it, for the run's length.
struct TheAppFor {
    explicit TheAppFor(KVApp& app) { SetTheApp(&app); }
    ~TheAppFor() { SetTheApp(nullptr); }
};

fs::path Absolute(const std::string& path) { return path.empty() ? fs::path() : fs::absolute(path); }

bool RunLoadSteps(KVGame& game) {
    StepQueue queue;
    game.QueueLoadItems(queue, game.ChooseScenarioFile());
    for (const std::unique_ptr<LoadItem>& step : queue.steps) {
        // A step that is not ready asks to be called again; none of the game's waits on anything here.
        int tries = 0;
        while (!step->Init())
            if (++tries > 1000) {
                std::fprintf(stderr, "gfxdemo: a load step never got ready: %s\n", ToUTF8(step->GetStatusText()).c_str());
                return false;
            }
        // As the loading scene runs a step: a call, then the question whether it is done (a step
        // whose work is one call answers done before it).
        float progress = 0.0f;
        do {
            if (step->Step(&progress) != 1) {
                std::fprintf(stderr, "gfxdemo: a load step failed: %s\n", ToUTF8(step->GetStatusText()).c_str());
                return false;
            }
        } while (!step->IsDone());
    }
    return true;
}

// Makes the goal of that id the AI debug goal once a faction holds it (the computer's goals are
// made as the factions think, frames after the start).
void WatchDebugGoal(KVGame& game, int32_t id) {
    KVAISession& ai = game.GetAISession();
    if (const KVAIGoal::GoalRef watched = ai.DebugGoal(); watched.IsValid() && watched.Get()) return;
    for (KVEntityFaction* faction : game.GetFactions()) {
        if (!faction) continue;
        for (auto it = faction->GetGoals().Begin(); it.IsValid(); ++it)
            if (it->GetId() == id) {
                ai.SetDebugGoal(KVAIGoal::GoalRef(it));
                return;
            }
    }
}

// One frame of the application as RV3App::Draw draws it, without the pointer
// (the picture shows the world) and without presenting: the back buffer is
// what is read.
void DrawFrame(KVApp& app, Device& device, float frameMs) {
    RV3RootWindow* root = app.GetRootWindow();
    RV3ScreenResource* screen = root ? root->GetScreenResource() : nullptr;
    app.SetRenderObjectsLocked(true);
    if (root) root->DrawTextures();
    if (screen && screen->Begin() == 1) {
        device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClearColour, 1.0f, 0);
        screen->BeginScene();
        if (root) root->Draw();
        screen->EndScene();
    }
    app.SetRenderObjectsLocked(false);
    if (KVGame* game = app.GetGame()) game->PostDrawThink(frameMs);
}

// The run's clock moves on by one frame, as the program's frame loop waits for one.
void AdvanceOneFrame() {
    plat::SkipClock(static_cast<int64_t>(kFrameMs * static_cast<float>(plat::kPerformanceFrequency) / 1000.0f));
}

// One frame of the run: the clock moves on by a frame, as the program's frame loop waits for one,
// then the application thinks and draws. The run's time is the frames', not the machine's, so
// timed things (blinking, fades, tooltips' delays) show alike on any machine.
void StepFrame(KVApp& app, Device& device) {
    AdvanceOneFrame();
    app.Think(kFrameMs);
    DrawFrame(app, device, kFrameMs);
}

// The buttons of a binding of the controls go down in their order, or up in the reverse order,
// through the input manager as the window's messages would send them.
void PressBinding(KVApp& app, const std::string& name, bool down) {
    RV3InputManager& input = app.GetInputManager();
    const auto found = input.GetBindings().find(ToWide(name));
    if (found == input.GetBindings().end()) throw std::runtime_error("no binding " + name + " in the controls");
    const auto& buttons = found->second.buttons;
    if (down)
        for (const RV3InputButton& button : buttons) input.OnButton(button, true);
    else
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) input.OnButton(*it, false);
}

// What the script does before the frame: alerts raised, bindings released, then pressed.
void RunScript(KVApp& app, KVGame& game, KVEntityGameScene& scene, const WorldOptions& options, int frame) {
    for (const ScriptedAlert& alert : options.alerts) {
        if (alert.frame != frame) continue;
        const KVCmdObject::Ref object = game.FindCmdObject(alert.object);
        if (!object.IsValid()) throw std::runtime_error("no object " + std::to_string(alert.object) + " to alert");
        for (const AlertLightName& entry : kAlertLightNames) {
            if (alert.light != entry.name) continue;
            KVAlertManager& alerts = scene.GetAlertManager();
            if (entry.light == KVAlertManager::BuildingLight) alerts.AlertBuilding(*object);
            if (entry.light == KVAlertManager::UnitAttackLight) alerts.AlertUnitAttacked(*object);
            if (entry.light == KVAlertManager::UnitVisibleLight) alerts.AlertUnitVisible(*object);
        }
    }
    for (const ScriptedPress& press : options.presses)
        if (press.to == frame) PressBinding(app, press.binding, false);
    for (const ScriptedPress& press : options.presses)
        if (press.from == frame) PressBinding(app, press.binding, true);
}

KVEntityWorldScene* OpenWorldScene(KVApp& app, const std::string& name) {
    auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
    RV3RootWindow* root = app.GetRootWindow();
    if (!entities || !root) return nullptr;
    std::unique_ptr<RV3EntityBase> made = entities->CreateEntity(name, name, kRV3ClassUNKN);
    auto* scene = dynamic_cast<KVEntityWorldScene*>(made.get());
    if (!scene) return nullptr;
    (void)made.release();
    std::unique_ptr<RV3EntityGUIWindow> owned(scene);
    scene->SetSize(root->GetWidth() / root->GetHeight(), 1.0f);
    return root->AddChild(std::move(owned), std::string(), 0.0f) ? scene : nullptr;
}

// The title menu's link with that id, clicked as the pointer would once the
// menu's fade is over; false while the menu is not ready or offers no such link.
bool FollowTitleLink(RV3RootWindow& root, const std::string& id) {
    auto* menu = dynamic_cast<KVTitleSceneWindow*>(root.FindChildByClass(typeid(KVTitleSceneWindow), true));
    if (!menu || menu->GetFadeState() != KVTitleSceneWindow::Idle) return false;
    auto* buttons = dynamic_cast<RV3EntityGUIPageLayout*>(menu->FindChild("Buttons", kRV3ClassGPLO, true));
    RV3XMLTree* link = buttons ? buttons->GetPageTexture().GetXML().FindChildById(ToWide(id), true) : nullptr;
    // A link the menu does not offer now (no saved game to load, ...) is no anchor.
    if (!link || link->GetName() != L"a" || !buttons->anchorCallback) return false;
    buttons->anchorCallback({buttons, link});
    return true;
}

// The tool loads the string tables to word its own errors; the program loads
// them again as it starts, and a table loaded twice holds every text twice
// over (the message window's button bar would not parse).
void ForgetToolStringTables() {
    for (const uint32_t id : {kLanguageKV, kLanguageRV3, kLanguageRV3C, kLanguageRV3X}) GetLanguage(id) = RV3Language();
}

// The first saved game the open load page lists, clicked as the pointer would; false while the
// page is not open or lists none.
bool SelectFirstSavedGame(RV3RootWindow& root) {
    auto* page = dynamic_cast<KVLoadGameScene*>(root.FindChildByClass(typeid(KVLoadGameScene), true));
    auto* files = page ? dynamic_cast<RV3EntityGUIPageLayout*>(page->FindChild("Files", kRV3ClassGPLO, true)) : nullptr;
    if (!files || !files->anchorCallback) return false;
    for (RV3XMLElement* child : files->GetPageTexture().GetXML().GetChildren())
        if (RV3XMLTree* link = child ? child->AsTree() : nullptr; link && link->GetName() == L"a") {
            files->anchorCallback({files, link});
            return true;
        }
    return false;
}

// The run's debug output is captured (the null window's backend asks for it), so the failures it
// holds would go unseen: the shader passes that did not build and what the device said of them
// are repeated on stderr, each text once.
void ReportDrawFailures() {
    std::set<std::string> said;
    for (const std::string& text : plat::CapturedDebugOutput()) {
        if (text.rfind("Shader '", 0) != 0 && text.rfind("gfx9 gl: ", 0) != 0) continue;
        if (said.insert(text).second) std::fprintf(stderr, "gfxdemo: %s", text.c_str());
    }
}

int Render(const WorldOptions& options, const fs::path& path, const fs::path& out) {
    KVApp app;
    TheAppFor current(app);
    ForgetToolStringTables();
    app.InitSystems();
    KVSettings& chosen = app.GetSettings();
    chosen.Resolution = RV3Point{static_cast<int32_t>(options.width), static_cast<int32_t>(options.height)};
    // Full screen, the back buffer takes the asked size; windowed it would take the off-screen surface's.
    chosen.Windowed = false;
    // The load steps load the scenario the command line names, as the program's do.
    if (!options.campaign.empty()) app.SetArguments({L"gfxdemo", ToWide(options.campaign)});
    app.Initialize();
    Device* device = app.GetDevice();
    KVGame* game = app.GetGame();
    if (!device || !game) {
        std::fprintf(stderr, "gfxdemo: the application has no device or game\n");
        return 1;
    }
    const bool gameScene = options.scene == "KVGameScene";
    // The tool runs the load steps itself: the program's own loading scene, which the start-up put
    // under the root, would run them again a few frames on and reload the world under the objects.
    if (RV3RootWindow* root = app.GetRootWindow())
        while (RV3EntityGUIWindow* loading = root->FindChildByClass(typeid(KVEntityLoadingScene), false))
            root->RemoveChild(loading);
    if (!RunLoadSteps(*game)) return 1;
    if (!game->GetTerrain()) {
        std::fprintf(stderr, "gfxdemo: the campaign loaded no terrain\n");
        return 1;
    }
    // The game scene opens the title menu unless a game was named on the command line.
    if (!options.title) app.SetArguments({L"gfxdemo", game->ChooseScenarioFile()});
    KVEntityWorldScene* scene = OpenWorldScene(app, options.scene);
    auto* camera = dynamic_cast<CameraLogic*>(game->GetCameraLogic());
    if (!scene || !camera) {
        std::fprintf(stderr, "gfxdemo: the world scene %s did not start\n", options.scene.c_str());
        return 1;
    }
    // The campaign's opening script and the game scene's start-up script act on their first update
    // (a troop made, the view moved, the drawn layers set): they run here, before the frames, so
    // the view and the layers this run asks for are the ones drawn.
    app.GetScriptManager().Think(0.0f, 0.0f);
    if (options.drawFlags) scene->drawFlags = *options.drawFlags;
    if (options.select) {
        // The fog decides in the first frames what the player knows of; an unknown object cannot be chosen.
        constexpr int kSightFrames = 30;
        for (int frame = 0; frame < kSightFrames && game->GetSelection().CountSelected(0) == 0; ++frame) {
            game->GetSelection().SelectObject(*options.select);
            if (game->GetSelection().CountSelected(0) != 0) break;
            StepFrame(app, *device);
        }
        if (game->GetSelection().CountSelected(0) == 0) {
            std::fprintf(stderr, "gfxdemo: no object %u to select; the brigades are", *options.select);
            for (KVBrigade& brigade : game->GetBrigades()) std::fprintf(stderr, " %u", brigade.GetID());
            std::fprintf(stderr, "\n");
            return 1;
        }
    }

    if (!options.dialog.empty()) {
        auto* opened = dynamic_cast<KVEntityGameScene*>(scene);
        if (!opened) {
            std::fprintf(stderr, "gfxdemo: dialogs open over the game scene only\n");
            return 1;
        }
        OpenNamedDialog(*opened, options.dialog);
    }

    // The pointer rests in the middle unless placed: at an edge it would pan the camera.
    app.GetCursorManager().SetPixelPosition(
        RV3Vector(options.pointerX ? *options.pointerX : static_cast<float>(options.width) / 2.0f,
                  options.pointerY ? *options.pointerY : static_cast<float>(options.height) / 2.0f));
    const float keep = std::numeric_limits<float>::infinity();
    const RV3Vector point = options.lookU ? RV3Vector(*options.lookU, *options.lookV) : camera->GetMapPosition();
    const float angle = options.headingDegrees ? *options.headingDegrees * std::numbers::pi_v<float> / 180.0f : keep;
    if (!camera->MoveTo(scene, point, false, options.zoom ? *options.zoom : keep, angle, 1.0f)) {
        std::fprintf(stderr, "gfxdemo: the camera refuses that view\n");
        return 1;
    }
    if (!path.empty()) {
        RV3XMLTree flight;
        flight.LoadFile(path.wstring());
        camera->SerializePath(flight);
    }

    // The load page lists the saved games of the run's user folder, which starts empty: one of the
    // demo world as the camera shows it is saved first (its thumbnail is the world's picture) and
    // chosen once the page is open.
    const bool savedGame = options.page == "load";
    if (savedGame) {
        for (int frame = 0; frame < 2; ++frame) {
            StepFrame(app, *device);
        }
        game->SaveGame(L"gfxdemo", false, false);
        // The menu looked for saved games when it opened; shown again, it offers the new one.
        if (auto* menu = dynamic_cast<KVTitleSceneWindow*>(
                app.GetRootWindow()->FindChildByClass(typeid(KVTitleSceneWindow), true)))
            menu->ShowMenu();
    }
    // The page is opened by its link once the menu has faded in; the frames asked for follow.
    constexpr int kMenuReadyFrames = 600;
    for (int frame = 0; !options.page.empty(); ++frame) {
        if (FollowTitleLink(*app.GetRootWindow(), options.page)) break;
        if (frame == kMenuReadyFrames) {
            std::fprintf(stderr, "gfxdemo: the title menu offers no link %s\n", options.page.c_str());
            return 1;
        }
        StepFrame(app, *device);
    }
    if (savedGame && !SelectFirstSavedGame(*app.GetRootWindow())) {
        std::fprintf(stderr, "gfxdemo: the load page lists no saved game\n");
        return 1;
    }
    auto* scripted = dynamic_cast<KVEntityGameScene*>(scene);
    if ((!options.presses.empty() || !options.alerts.empty()) && !scripted) {
        std::fprintf(stderr, "gfxdemo: scripted input goes to the game scene only\n");
        return 1;
    }
    // The scene takes the keys, as it does once the player has clicked into it.
    if (!options.presses.empty()) scripted->FocusInParent();
    for (int frame = 0; frame < options.frames; ++frame) {
        if (options.debugGoal) WatchDebugGoal(*game, *options.debugGoal);
        if (scripted) RunScript(app, *game, *scripted, options, frame);
        if (gameScene) {
            StepFrame(app, *device);
            continue;
        }
        // What the game scene adds to the world scene's frame: the objects in view hand in their
        // drawables after the think, and the lists start empty again after the draw.
        AdvanceOneFrame();
        app.Think(kFrameMs);
        scene->GetRenderObjects();
        DrawFrame(app, *device, kFrameMs);
        scene->GetRenderList().Clear();
    }
    ReportDrawFailures();
    if (options.debugGoal && !game->GetAISession().DebugGoal().IsValid())
        std::fprintf(stderr, "gfxdemo: no faction held AI goal %d\n", *options.debugGoal);
    std::unique_ptr<ImageBgra> pixels = BackBufferPixels(*device);
    if (!pixels || !WritePicture(out.string(), WritePng(*pixels, false))) {
        std::fprintf(stderr, "gfxdemo: cannot write %s\n", out.c_str());
        return 1;
    }
    const RV3Vector& at = camera->GetMapPosition();
    std::printf("gfxdemo: world of %zu patches, %d frames, %ux%u; camera at %.3f %.3f, zoom %.3f (normalized %.4f), "
                "heading %.2f; wrote %s\n",
                game->GetTerrain()->patches.size(), options.frames, options.width, options.height, at.x, at.y,
                camera->GetZoom(), camera->GetNormalizedZoom(),
                camera->GetAngle() * 180.0f / std::numbers::pi_v<float>, out.c_str());
    return 0;
}

}  // namespace

bool IsDialogName(const std::string& name) {
    for (const DialogName& entry : kDialogNames)
        if (name == entry.name) return true;
    return false;
}

bool IsAlertLightName(const std::string& name) {
    for (const AlertLightName& entry : kAlertLightNames)
        if (name == entry.name) return true;
    return false;
}

namespace {

// A frame number: digits only.
bool ReadFrame(const std::string& text, int& frame) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, frame);
    return error == std::errc() && at == end && frame >= 0;
}

}  // namespace

bool ParseScriptedPress(const std::string& text, ScriptedPress& press) {
    const std::size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0) return false;
    const std::string frames = text.substr(at + 1);
    const std::size_t dash = frames.find('-');
    ScriptedPress read{text.substr(0, at), 0, 0};
    if (dash == std::string::npos) {
        // The release comes a frame later, which the last frame number has no room for.
        if (!ReadFrame(frames, read.from) || read.from == std::numeric_limits<decltype(read.from)>::max()) return false;
        read.to = read.from + 1;
    } else if (!ReadFrame(frames.substr(0, dash), read.from) || !ReadFrame(frames.substr(dash + 1), read.to) ||
               read.to <= read.from) {
        return false;
    }
    press = read;
    return true;
}

bool ParseScriptedAlert(const std::string& text, ScriptedAlert& alert) {
    const std::size_t colon = text.find(':'), at = text.rfind('@');
    if (colon == std::string::npos || at == std::string::npos || at < colon) return false;
    ScriptedAlert read{text.substr(0, colon), 0, 0};
    const std::string id = text.substr(colon + 1, at - colon - 1);
    const char* end = id.data() + id.size();
    const auto [stop, error] = std::from_chars(id.data(), end, read.object);
    if (error != std::errc() || stop != end || id.empty() || !IsAlertLightName(read.light) ||
        !ReadFrame(text.substr(at + 1), read.frame))
        return false;
    alert = read;
    return true;
}

bool ParseDrawFlags(const std::string& list, uint32_t& flags) {
    flags = 0;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const uint32_t bits = KVEntityWorldScene::DrawFlagOfName(list.substr(at, comma - at));
        if (bits == 0) return false;
        flags |= bits;
        at = comma + 1;
    }
    return true;
}

int RenderWorld(const WorldOptions& options) {
    // The run's clock moves by whole frames (StepFrame); left installed, as objects destroyed after
    // the run may still read it.
    plat::SetClock(new plat::ManualClock());
    // The window and the sound of the run are the null ones; the device draws
    // through OpenGL off-screen, whatever display there is.
    setenv("KESTRION_BACKEND", "null", 1);
    SetBackend(Backend::Real);
    gl::InstallBackend();
    {
        std::string why;
        Ref<Direct3D> probe(gl::CreateDirect3D(&why));
        if (!probe) {
            std::fprintf(stderr, "gfxdemo: no OpenGL: %s\n", why.c_str());
            return 1;
        }
    }

    // Paths of the command line are the caller's, whatever folder the program works in.
    const fs::path settings = Absolute(options.settings), path = Absolute(options.path), out = Absolute(options.out);
    // The user folder of the run: the settings the application reads and writes back live there,
    // and the saved game the load page's picture makes, never among the user's own (where the next
    // run's title menu would list it).
    ScratchFolder user{fs::temp_directory_path() / ("kestrion-gfxdemo-world-" + std::to_string(getpid()))};
    const fs::path userData = user.path / "Kestrion" / "Kestrion";
    std::error_code error;
    fs::create_directories(userData, error);
    if (!settings.empty() && !fs::copy_file(settings, userData / "Settings.xml", error)) {
        std::fprintf(stderr, "gfxdemo: cannot read %s\n", settings.c_str());
        return 1;
    }
    setenv("KESTRION_USER_DIR", user.path.c_str(), 1);
    setenv("KESTRION_SAVES_DIR", user.path.c_str(), 1);

    WorkingFolder folder;
    fs::current_path(options.dataDir, error);
    if (error) {
        std::fprintf(stderr, "gfxdemo: no program folder %s\n", options.dataDir.c_str());
        return 1;
    }
    try {
        return Render(options, path, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gfxdemo: %s\n", e.what());
        return 1;
    }
}

}  // namespace gfxdemo
