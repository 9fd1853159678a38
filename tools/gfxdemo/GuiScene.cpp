/*
 * Builds an engine application out of local objects, runs its interface for a number of fixed
 * steps and draws it once into an off-screen back buffer, which is saved as a picture. RenderScene
 * does the setup in dependency order: folders, device, resources, shaders, expressions, entity
 * classes, fonts and then the entity types. Only after that are the scene opened and the script
 * loaded. SceneApp owns the managers that the application merely points to, and its member order
 * decides how they are torn down. Setup steps that fail either return 1 after a message or raise
 * an RV3Exception, which ends in the same status.
 */
#include "GuiScene.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "Offscreen.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImagePixels.h"
#include "platform/gfx9/PngWriter.h"
#include "platform/gfx9/gl/GlBackend.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3Game.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace gfxdemo {
namespace {

using namespace gfx9;

// One fixed step for the script engine and the windows alike, so the result does not hang on the
// speed of the machine: 10 frames are 160 ms of scene time.
constexpr float kFrameMs = 16.0f;

// Reads the font registry with the folder mounted among the application's
// folders, where the registry's font files are found.
void LoadFonts(RV3App& app, const std::string& folder) {
    // The folder is mounted through the application's file manager, which must therefore be set
    // before this is called.
    app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder)), RV3MakeId("FONT"));
    app.GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt");
}

// The application of the picture; the managers it lends go after it.
struct SceneApp {
    // Members are destroyed in reverse order, so the application goes first, while the managers it
    // points to still exist, and the strings go last because the file manager holds their address.
    // Keep this order when adding a member.
    RV3AppStrings    strings;
    RV3FileManager   files{&strings};
    RV3Display       display;
    RV3ShaderManager shaders;
    RV3App           app;

    // The shader manager's globals hold textures: they go while the resources are there.
    ~SceneApp() { shaders.Shutdown(); }
};

}  // namespace

int RenderScene(const SceneOptions& options) {
    // The backend is chosen and installed before AttachOffscreenDevice asks the display for its
    // Direct3D.
    SetBackend(Backend::Real);
    gl::InstallBackend();

    // Declared outside the try block, so the application is still whole while a caught exception
    // is printed and is torn down only on return.
    SceneApp scene;
    RV3App& app = scene.app;
    try {
        scene.files.Initialize();
        scene.files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(options.dataDir)), RV3MakeId("DFLT"));
        if (!options.entitiesDir.empty())
            scene.files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(options.entitiesDir)), RV3MakeId("DEMO"));
        Device* device = AttachOffscreenDevice(scene.display, options.width, options.height);
        // AttachOffscreenDevice has already printed the reason.
        if (!device) return 1;
        // These three are lent by address and stay owned by SceneApp, whereas the managers passed
        // to the Adopt calls are handed over for good.
        app.SetFileManager(&scene.files);
        app.SetDisplay(&scene.display);
        app.SetShaderManager(&scene.shaders);
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(&app);
        resources->CreateSharedVBForFVF(258, 1024);
        app.AdoptResourceManager(std::move(resources));
        // Success is 1 here, not 0.
        if (scene.shaders.Init(&app) != 1) {
            std::fprintf(stderr, "gfxdemo: the shader manager did not start\n");
            return 1;
        }
        scene.shaders.SetPixelShaderVersion(3, 0);
        scene.shaders.SetVertexShaderVersion(3, 0);
        auto expressions = std::make_unique<RV3ExpressionManager>();
        expressions->Initialize(&app);
        app.AdoptExpressionManager(std::move(expressions));
        auto entities = std::make_unique<RV3EntityManager>();
        entities->Init(&app);
        // Taken before the move below, which empties the unique_ptr; the types are loaded through
        // this reference later.
        RV3EntityManager& manager = *entities;
        app.AdoptEntityManager(std::move(entities));
        app.RegisterEntityClasses();
        app.Initialize();
        // Page types take their font families when they are read.
        if (!options.fontsDir.empty()) LoadFonts(app, options.fontsDir);
        manager.LoadAllEntityTypes();

        RV3RootWindow& root = *app.GetRootWindow();
        // Stays null when only a script was asked for; the closing message then counts 0 elements.
        RV3EntityGUIScene* opened = nullptr;
        if (!options.type.empty()) {
            opened = root.OpenScene(RV3EntityTypeKey{"guiscene", options.type});
            if (!opened) {
                std::fprintf(stderr, "gfxdemo: %s is no scene\n", options.type.c_str());
                return 1;
            }
        }
        if (!options.script.empty()) {
            app.AdoptGame(std::make_unique<RV3Game>(&app));
            app.GetScriptManager().LoadScriptFile(ToWide(options.script));
        }
        // Set before the first step, so that the windows find the pointer in place from the first
        // frame.
        app.GetCursorManager().SetPixelPosition(RV3Vector(options.cursorX, options.cursorY));
        // The script goes first in each step, so the windows take up its changes in the same
        // frame. With 0 frames the scene is drawn just as it was opened.
        for (int frame = 0; frame < options.frames; ++frame) {
            if (!options.script.empty()) app.GetScriptManager().Think(kFrameMs, kFrameMs);
            root.Think(kFrameMs);
        }

        // The colour is packed as alpha, red, green, blue: opaque, with 32, 40 and 48. It shows
        // wherever the interface draws nothing.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202830, 1.0f, 0);
        device->BeginScene();
        app.SetRenderObjectsLocked(true);
        root.Draw();
        app.SetRenderObjectsLocked(false);
        device->EndScene();
        // Read without a Present before it: the device uses D3DSWAPEFFECT_DISCARD, which does not
        // keep the back buffer's contents once they are presented.
        std::unique_ptr<ImageBgra> pixels = BackBufferPixels(*device);
        if (!pixels || !WritePicture(options.out, WritePng(*pixels, false))) {
            std::fprintf(stderr, "gfxdemo: cannot write %s\n", options.out.c_str());
            return 1;
        }
        std::printf("gfxdemo: scene %s with %zu elements, %d frames, %ux%u; wrote %s\n", options.type.c_str(),
                    opened ? opened->GetChildren().size() : std::size_t{0}, options.frames, options.width,
                    options.height, options.out.c_str());
    } catch (const RV3Exception& e) {
        std::fprintf(stderr, "gfxdemo: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace gfxdemo
