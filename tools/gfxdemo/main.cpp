// gfxdemo: shows the graphics layer at work in a real window. It opens an
// SDL window, draws a turning colour triangle over a shaded background
// through the fixed-function path of the GL backend, presents a number of
// frames and writes what the window shows as a PNG. With --headless it
// draws through the engine off-screen instead: a map's terrain, or an
// interface scene of the project's entity files and those of --entities,
// with the pointer at a screen pixel, after N frames; a script file given
// with --script runs through the engine's script manager meanwhile (a game
// object of the engine's base class exists then). With --world it runs the
// game's own application off-screen: the load steps on the demo campaign, the
// world scene (--scene KVGameScene: the game scene with its interface, the
// title menu with --title and one of its pages with --page (for the load page a
// saved game of the demo world is made first and chosen), an object chosen
// with --select, a dialog opened through its dialog manager with --dialog, the buttons of a binding
// of the controls pressed before a frame and released before a later one with --press (repeatable),
// an object's alert raised before a frame with --alert (repeatable: building, attack, visible), the
// pointer at a screen pixel with --cursor, another scenario of the program folder with --campaign, the AI
// goal whose plans the AI-actions layer draws with --debug-goal),
// the game's camera posed at a map point, zoom and heading (and flying a
// camera path with --path), and prints where the camera ended.
//
//   gfxdemo [--strings FOLDER] --window [--frames N] [--out demo.png]
//   gfxdemo [--strings FOLDER] --headless --map FILE [--out terrain.png] [--size WxH] [--data DIR]
//   gfxdemo [--strings FOLDER] --headless [--scene TYPE] [--script FILE.gsc] [--entities DIR] [--cursor X Y]
//           [--frames N] [--out scene.png] [--size WxH] [--data DIR]
//   gfxdemo [--strings FOLDER] --headless --world [--scene CLASS] [--title [--page LINK]] [--select ID]
//           [--dialog NAME] [--press BINDING@FRAME[-FRAME]]... [--alert LIGHT:ID@FRAME]... [--cursor X Y]
//           [--look U V] [--zoom Z] [--heading DEG] [--settings FILE] [--draw NAME,NAME...]
//           [--campaign FILE] [--debug-goal ID] [--path FILE] [--frames N] [--out world.png] [--size WxH]
//           [--data DIR]
//
// Error texts come from the string tables the build makes, or from FOLDER.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "GuiScene.h"
#include "Offscreen.h"
#include "TerrainScene.h"
#include "WorldScene.h"
#include "ToolStrings.h"
#include "platform/SanitizerDefaults.h"
#include "platform/Window.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/PngWriter.h"
#include "platform/sdl/SdlGlContext.h"
#include "platform/sdl/SdlWindow.h"

namespace {

using namespace gfx9;

struct Options {
    bool                    window = false;
    bool                    headless = false;
    bool                    world = false;
    int                     frames = 60;
    bool                    framesGiven = false;
    bool                    cursorGiven = false;
    std::string             out;
    gfxdemo::TerrainOptions terrain;
    gfxdemo::SceneOptions   scene;
    gfxdemo::WorldOptions   worldView;
};

struct ScreenVertex {
    float    x, y, z, rhw;
    D3DCOLOR color;
};
constexpr uint32_t kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

int Usage() {
    std::fprintf(stderr,
                 "usage: gfxdemo [--strings FOLDER] --window [--frames N] [--out file.png]\n"
                 "       gfxdemo [--strings FOLDER] --headless --map FILE [--out file.png] [--size WxH]\n"
                 "               [--data DIR]\n"
                 "       gfxdemo [--strings FOLDER] --headless [--scene TYPE] [--script FILE.gsc] [--entities DIR]\n"
                 "               [--cursor X Y] [--frames N] [--out file.png] [--size WxH] [--data DIR]\n"
                 "       gfxdemo [--strings FOLDER] --headless --world [--scene CLASS] [--title [--page LINK]]\n"
                 "               [--select ID] [--dialog NAME] [--press BINDING@FRAME[-FRAME]]... [--alert LIGHT:ID@FRAME]...\n"
                 "               [--cursor X Y] [--look U V] [--zoom Z] [--heading DEG]\n"
                 "               [--settings FILE] [--draw NAME,NAME...] [--campaign FILE] [--debug-goal ID]\n"
                 "               [--path FILE] [--frames N]\n"
                 "               [--out file.png] [--size WxH] [--data DIR]\n");
    return 2;
}

bool ReadFloat(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(out);
}

bool ReadFloat(const std::string& text, std::optional<float>& out) {
    float value = 0.0f;
    if (!ReadFloat(text, value)) return false;
    out = value;
    return true;
}

// One option of the command line: its name, how many values follow it, and
// what it does with them (false: the values are not usable).
struct OptionRule {
    const char* name;
    int         values;
    bool (*apply)(Options& options, const std::string* values);
};

const OptionRule kOptionRules[] = {
    {"--window", 0, [](Options& o, const std::string*) { return o.window = true; }},
    {"--headless", 0, [](Options& o, const std::string*) { return o.headless = true; }},
    {"--map", 1, [](Options& o, const std::string* v) { o.terrain.map = v[0]; return true; }},
    {"--data", 1, [](Options& o, const std::string* v) { o.terrain.dataDir = v[0]; return true; }},
    {"--size", 1,
     [](Options& o, const std::string* v) {
         return std::sscanf(v[0].c_str(), "%ux%u", &o.terrain.width, &o.terrain.height) == 2 && o.terrain.width != 0 &&
                o.terrain.height != 0 && o.terrain.width <= 4096 && o.terrain.height <= 4096;
     }},
    {"--scene", 1, [](Options& o, const std::string* v) { o.scene.type = v[0]; return true; }},
    {"--script", 1, [](Options& o, const std::string* v) { o.scene.script = v[0]; return true; }},
    {"--entities", 1, [](Options& o, const std::string* v) { o.scene.entitiesDir = v[0]; return true; }},
    {"--cursor", 2,
     [](Options& o, const std::string* v) {
         o.cursorGiven = true;
         return ReadFloat(v[0], o.scene.cursorX) && ReadFloat(v[1], o.scene.cursorY);
     }},
    {"--frames", 1,
     [](Options& o, const std::string* v) {
         o.frames = std::atoi(v[0].c_str());
         o.framesGiven = true;
         return o.frames > 0;
     }},
    {"--out", 1, [](Options& o, const std::string* v) { o.out = v[0]; return true; }},
    {"--world", 0, [](Options& o, const std::string*) { return o.world = true; }},
    {"--look", 2,
     [](Options& o, const std::string* v) { return ReadFloat(v[0], o.worldView.lookU) && ReadFloat(v[1], o.worldView.lookV); }},
    {"--zoom", 1, [](Options& o, const std::string* v) { return ReadFloat(v[0], o.worldView.zoom) && *o.worldView.zoom > 0; }},
    {"--heading", 1, [](Options& o, const std::string* v) { return ReadFloat(v[0], o.worldView.headingDegrees); }},
    {"--settings", 1, [](Options& o, const std::string* v) { o.worldView.settings = v[0]; return true; }},
    {"--path", 1, [](Options& o, const std::string* v) { o.worldView.path = v[0]; return true; }},
    {"--dialog", 1,
     [](Options& o, const std::string* v) {
         o.worldView.dialog = v[0];
         return gfxdemo::IsDialogName(v[0]);
     }},
    {"--title", 0, [](Options& o, const std::string*) { return o.worldView.title = true; }},
    {"--page", 1, [](Options& o, const std::string* v) { o.worldView.page = v[0]; return !v[0].empty(); }},
    {"--select", 1,
     [](Options& o, const std::string* v) {
         uint32_t id = 0;
         const char* end = v[0].data() + v[0].size();
         const auto [at, error] = std::from_chars(v[0].data(), end, id);
         if (error != std::errc() || at != end) return false;
         o.worldView.select = id;
         return true;
     }},
    {"--press", 1,
     [](Options& o, const std::string* v) {
         gfxdemo::ScriptedPress press;
         if (!gfxdemo::ParseScriptedPress(v[0], press)) return false;
         o.worldView.presses.push_back(press);
         return true;
     }},
    {"--alert", 1,
     [](Options& o, const std::string* v) {
         gfxdemo::ScriptedAlert alert;
         if (!gfxdemo::ParseScriptedAlert(v[0], alert)) return false;
         o.worldView.alerts.push_back(alert);
         return true;
     }},
    {"--campaign", 1, [](Options& o, const std::string* v) { o.worldView.campaign = v[0]; return !v[0].empty(); }},
    {"--debug-goal", 1,
     [](Options& o, const std::string* v) {
         int32_t id = 0;
         const char* end = v[0].data() + v[0].size();
         const auto [at, error] = std::from_chars(v[0].data(), end, id);
         if (error != std::errc() || at != end || id <= 0) return false;
         o.worldView.debugGoal = id;
         return true;
     }},
    {"--draw", 1,
     [](Options& o, const std::string* v) {
         uint32_t flags = 0;
         if (!gfxdemo::ParseDrawFlags(v[0], flags)) return false;
         o.worldView.drawFlags = flags;
         return true;
     }},
};

// The world's options, beyond those every headless picture shares.
bool HasWorldOptions(const Options& options) {
    const gfxdemo::WorldOptions& w = options.worldView;
    return w.lookU || w.zoom || w.headingDegrees || !w.settings.empty() || !w.path.empty() || w.drawFlags || w.title ||
           !w.page.empty() || w.select || !w.dialog.empty() || !w.presses.empty() || !w.alerts.empty() || w.debugGoal ||
           !w.campaign.empty();
}

bool ParseOptions(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 0; i < args.size();) {
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : kOptionRules)
            if (args[i] == candidate.name) rule = &candidate;
        if (!rule || i + static_cast<std::size_t>(rule->values) >= args.size()) return false;
        if (!rule->apply(options, args.data() + i + 1)) return false;
        i += 1 + static_cast<std::size_t>(rule->values);
    }
    const bool interface = !options.scene.type.empty() || !options.scene.script.empty();
    if (options.world) {
        // Over the world, --scene names the world scene's class; scripts and folders are the interface's.
        if (!options.scene.type.empty()) options.worldView.scene = options.scene.type;
        // The title menu, its pages, a selection and the dialogs are the game scene's.
        gfxdemo::WorldOptions& w = options.worldView;
        if ((w.title || !w.page.empty() || w.select || !w.dialog.empty() || !w.presses.empty() || !w.alerts.empty()) &&
            w.scene != "KVGameScene")
            return false;
        // Over the world, --cursor places the pointer.
        if (options.cursorGiven) {
            w.pointerX = options.scene.cursorX;
            w.pointerY = options.scene.cursorY;
        }
        if (!w.page.empty() && !w.title) return false;
        return options.headless && !options.window && options.terrain.map.empty() && options.scene.script.empty() &&
               options.scene.entitiesDir.empty();
    }
    if (HasWorldOptions(options)) return false;
    if (options.headless) return !options.window && (options.terrain.map.empty() == interface);
    return options.window;
}

// Background in two bands and a triangle turned by `angle` about the middle.
void DrawFrame(Device& device, uint32_t width, uint32_t height, float angle) {
    const D3DRECT top{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height / 2)};
    const D3DRECT bottom{0, static_cast<int32_t>(height / 2), static_cast<int32_t>(width),
                         static_cast<int32_t>(height)};
    device.Clear(1, &top, D3DCLEAR_TARGET, 0xFF203050, 1.0f, 0);
    device.Clear(1, &bottom, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    device.BeginScene();
    const float cx = width * 0.5f, cy = height * 0.5f, r = std::min(width, height) * 0.4f;
    const D3DCOLOR colours[3] = {0xFFFF3030, 0xFF30FF30, 0xFF3030FF};
    ScreenVertex v[3];
    for (int i = 0; i < 3; ++i) {
        const float a = angle + static_cast<float>(i) * 2.0943951f;
        v[i] = {cx + r * std::sin(a), cy - r * std::cos(a), 0.5f, 1.0f, colours[i]};
    }
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetRenderState(D3DRS_LIGHTING, 0);
    device.SetTexture(0, nullptr);
    device.SetFVF(kScreenFvf);
    device.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex));
    device.EndScene();
}

// Takes the window's messages; false once it is asked to close or quit.
bool PumpMessages(plat::Window& window) {
    plat::Msg msg;
    while (window.PeekMessage(msg))
        if (msg.message == plat::WM_CLOSE || msg.message == plat::WM_QUIT) return false;
    return true;
}

int RunWindow(const Options& options) {
    std::string why;
    plat::WindowDesc desc;
    desc.title = L"Kestrion gfxdemo";
    desc.x = 64;
    desc.y = 64;
    desc.width = 640;
    desc.height = 480;
    auto window = plat::SdlWindow::Create(desc, why);
    if (!window) {
        std::fprintf(stderr, "gfxdemo: no window: %s\n", why.c_str());
        return 1;
    }
    Ref<Direct3D> d3d(gl::CreateWindowedDirect3D(&why));
    if (!d3d) {
        std::fprintf(stderr, "gfxdemo: no OpenGL: %s\n", why.c_str());
        return 1;
    }
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window.get();
    params.Windowed = true;
    Ref<Device> device;
    const HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.get(),
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, device.Receive());
    if (FAILED(hr)) {
        // The device drops the context maker's reason; ask again for it.
        std::string reason;
        gl::MakeWindowOrOffscreenContext(window.get(), reason);
        std::fprintf(stderr, "gfxdemo: CreateDevice failed (0x%08X) %s\n", static_cast<unsigned>(hr),
                     reason.c_str());
        return 1;
    }
    Ref<SwapChain> chain;
    device->GetSwapChain(0, chain.Receive());
    chain->GetPresentParameters(&params);
    int shown = 0;
    for (; shown < options.frames && PumpMessages(*window); ++shown) {
        DrawFrame(*device, params.BackBufferWidth, params.BackBufferHeight, static_cast<float>(shown) * 0.05f);
        chain->Present(nullptr, nullptr, nullptr, nullptr, 0);
        window->FramePresented();
    }
    auto pixels = gl::ReadShownPixels(*window);
    if (!pixels) {
        std::fprintf(stderr, "gfxdemo: the window's pixels could not be read\n");
        return 1;
    }
    if (!gfxdemo::WritePicture(options.out, WritePng(*pixels, false))) {
        std::fprintf(stderr, "gfxdemo: cannot write %s\n", options.out.c_str());
        return 1;
    }
    std::printf("gfxdemo: %d frames of %ux%u presented; wrote %s\n", shown, params.BackBufferWidth,
                params.BackBufferHeight, options.out.c_str());
    return 0;
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args);
    Options options;
    if (!ParseOptions(args, options)) return Usage();
    if (options.world) {
        gfxdemo::WorldOptions& world = options.worldView;
        if (!options.out.empty()) world.out = options.out;
        if (options.framesGiven) world.frames = options.frames;
        world.dataDir = options.terrain.dataDir.empty() ? std::string(KESTRION_BUILD_DATA_DIR) : options.terrain.dataDir;
        world.width = options.terrain.width;
        world.height = options.terrain.height;
        return gfxdemo::RenderWorld(world);
    }
    if (options.headless && options.terrain.map.empty()) {
        gfxdemo::SceneOptions& scene = options.scene;
        if (!options.out.empty()) scene.out = options.out;
        if (options.framesGiven) scene.frames = options.frames;
        scene.dataDir = options.terrain.dataDir.empty() ? std::string(KESTRION_DATA_DIR) : options.terrain.dataDir;
        scene.fontsDir = KESTRION_BUILD_DATA_DIR;
        scene.width = options.terrain.width;
        scene.height = options.terrain.height;
        return gfxdemo::RenderScene(scene);
    }
    if (options.headless) {
        if (!options.out.empty()) options.terrain.out = options.out;
        if (options.terrain.dataDir.empty()) options.terrain.dataDir = KESTRION_DATA_DIR;
        return gfxdemo::RenderTerrain(options.terrain);
    }
    if (options.out.empty()) options.out = "demo.png";
    return RunWindow(options);
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("gfxdemo", [&] { return Run({argv + 1, argv + argc}); });
}
