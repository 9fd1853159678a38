// gfxdemo: shows the graphics layer at work in a real window. It opens an
// SDL window, draws a turning colour triangle over a shaded background
// through the fixed-function path of the GL backend, presents a number of
// frames and writes what the window shows as a PNG. With --headless it
// draws through the engine off-screen instead: a map's terrain, or an
// interface scene of the project's entity files and those of --entities,
// with the pointer at a screen pixel, after N frames; a script file given
// with --script runs through the engine's script manager meanwhile (a game
// object of the engine's base class exists then).
//
//   gfxdemo [--strings FOLDER] --window [--frames N] [--out demo.png]
//   gfxdemo [--strings FOLDER] --headless --map FILE [--out terrain.png] [--size WxH] [--data DIR]
//   gfxdemo [--strings FOLDER] --headless [--scene TYPE] [--script FILE.gsc] [--entities DIR] [--cursor X Y]
//           [--frames N] [--out scene.png] [--size WxH] [--data DIR]
//
// Error texts come from the string tables the build makes, or from FOLDER.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GuiScene.h"
#include "Offscreen.h"
#include "TerrainScene.h"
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
    int                     frames = 60;
    bool                    framesGiven = false;
    std::string             out;
    gfxdemo::TerrainOptions terrain;
    gfxdemo::SceneOptions   scene;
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
                 "               [--cursor X Y] [--frames N] [--out file.png] [--size WxH] [--data DIR]\n");
    return 2;
}

bool ParseOptions(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--window") {
            options.window = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--map" && hasValue) {
            options.terrain.map = args[++i];
        } else if (arg == "--data" && hasValue) {
            options.terrain.dataDir = args[++i];
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(args[++i].c_str(), "%ux%u", &options.terrain.width, &options.terrain.height) != 2 ||
                options.terrain.width == 0 || options.terrain.height == 0 || options.terrain.width > 4096 ||
                options.terrain.height > 4096)
                return false;
        } else if (arg == "--scene" && hasValue) {
            options.scene.type = args[++i];
        } else if (arg == "--script" && hasValue) {
            options.scene.script = args[++i];
        } else if (arg == "--entities" && hasValue) {
            options.scene.entitiesDir = args[++i];
        } else if (arg == "--cursor" && i + 2 < args.size()) {
            char* end = nullptr;
            options.scene.cursorX = std::strtof(args[++i].c_str(), &end);
            if (*end != '\0') return false;
            options.scene.cursorY = std::strtof(args[++i].c_str(), &end);
            if (*end != '\0') return false;
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::atoi(args[++i].c_str());
            options.framesGiven = true;
            if (options.frames <= 0) return false;
        } else if (arg == "--out" && hasValue) {
            options.out = args[++i];
        } else {
            return false;
        }
    }
    const bool interface = !options.scene.type.empty() || !options.scene.script.empty();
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
