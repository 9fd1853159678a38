#include "TerrainScene.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "DdsFileWriter.h"
#include "Offscreen.h"
#include "TerrainArt.h"
#include "game/map/KVMapFile.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImagePixels.h"
#include "platform/gfx9/MemResource.h"
#include "platform/gfx9/PngWriter.h"
#include "platform/gfx9/gl/GlBackend.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace gfxdemo {
namespace {

namespace fs = std::filesystem;
using namespace gfx9;

// Everything the engine reaches through the application; members go in
// reverse order, so the engine (and its patches) before their types, and the
// managers before the display's device.
struct Scene {
    RV3AppStrings                   strings;
    RV3FileManager                  files{&strings};
    RV3Display                      display;
    RV3ShaderManager                shaders;
    RV3App                          app;
    std::unique_ptr<KVMapFile::TerrainPatchFactory> patches;  // clears the engine's patches when it goes
    std::unique_ptr<RV3TerrainEngine> engine;

    ~Scene() {
        patches.reset();
        engine.reset();
        shaders.Shutdown();
        app.AdoptResourceManager(nullptr);
    }
};

// The shader manager's built-in parameters the terrain shader reads.
constexpr int32_t kViewProjMat = 3;
constexpr int32_t kAmbient = 11;
constexpr int32_t kDiffuse = 12;
constexpr int32_t kLightDir = 14;

void SetVector(RV3ShaderManager& shaders, int32_t index, const D3DXVECTOR3& v, float w) {
    const float value[4] = {v.x, v.y, v.z, w};
    shaders.SetVectorParam(index, value);
}

// The lowest and highest ground of the map's patches.
struct Ground {
    float lowest = 0.0f;
    float highest = 0.0f;
};

// Places the view on a fixed slant above the target, looking at it, and backs it away
// until both corners' box lies inside the picture with a small margin.
void FrameBox(RV3Camera& view, const D3DXVECTOR3& target, float aspect, const std::array<D3DXVECTOR3, 2>& box) {
    // Up and back toward the map's first columns, about 55 degrees above the ground.
    const float upward = 0.8f, backward = -0.57f;
    const float length = std::sqrt(upward * upward + backward * backward);
    const float span = std::fmax(std::fmax(box[1].x - box[0].x, box[1].z - box[0].z), 1.0f);
    for (float distance = 0.5f * span; distance < 1000.0f * span; distance *= 1.05f) {
        view.SetPosition(D3DXVECTOR3(target.x, target.y + distance * upward / length,
                                     target.z + distance * backward / length));
        view.LookAt(target);
        view.SetFieldOfView(0.9f);
        view.SetAspectRatio(aspect);
        view.UpdateMatrices(nullptr);
        const D3DXMATRIX& m = view.GetViewProjectionMatrix();
        bool inside = true;
        for (int corner = 0; corner < 8 && inside; ++corner) {
            const float x = box[corner & 1].x, y = box[(corner >> 1) & 1].y, z = box[(corner >> 2) & 1].z;
            const float cx = x * m._11 + y * m._21 + z * m._31 + m._41;
            const float cy = x * m._12 + y * m._22 + z * m._32 + m._42;
            const float cw = x * m._14 + y * m._24 + z * m._34 + m._44;
            inside = cw > 0.0f && std::fabs(cx) <= 0.95f * cw && std::fabs(cy) <= 0.95f * cw;
        }
        if (inside) return;
    }
}

Ground GroundOf(const RV3TerrainEngine& engine) {
    float lowest = std::numeric_limits<float>::max(), highest = std::numeric_limits<float>::lowest();
    for (const auto& [key, patch] : engine.patches) {
        const RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
        if (!type) continue;
        for (uint32_t j = 0; j < engine.samplesY; ++j)
            for (uint32_t i = 0; i < engine.samplesX; ++i) {
                const float height = static_cast<float>(type->GetHeightSample(i, j)) * engine.heightScale;
                lowest = std::fmin(lowest, height);
                highest = std::fmax(highest, height);
            }
    }
    return lowest <= highest ? Ground{lowest, highest} : Ground{};
}

}  // namespace

int RenderTerrain(const TerrainOptions& options) {
    // The engine's display makes its Direct3D object through the real backend: OpenGL off-screen.
    SetBackend(Backend::Real);
    gl::InstallBackend();

    ScratchFolder scratch{fs::temp_directory_path() / ("kestrion-gfxdemo-" + std::to_string(getpid()))};
    const fs::path terrainImages = scratch.path / "resources" / "images" / "terrain";
    if (!WritePicture((terrainImages / "terrainatlas.dds").string(), mkfixtures::EncodeDds(terrainmap::MakeTerrainAtlas(), mkfixtures::DdsKind::Texture)) ||
        !WritePicture((terrainImages / "terrainclr.dds").string(),
                    mkfixtures::EncodeDds(terrainmap::MakeTerrainColour(), mkfixtures::DdsKind::Texture))) {
        std::fprintf(stderr, "gfxdemo: cannot write textures under %s\n", scratch.path.c_str());
        return 1;
    }

    Scene scene;
    try {
        scene.files.Initialize();
        scene.files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(scratch.path.string())), RV3MakeId("DATA"));
        scene.files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(options.dataDir)), RV3MakeId("DFLT"));
        Device* device = AttachOffscreenDevice(scene.display, options.width, options.height);
        if (!device) return 1;
        scene.app.SetFileManager(&scene.files);
        scene.app.SetDisplay(&scene.display);
        scene.app.SetShaderManager(&scene.shaders);
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(&scene.app);
        resources->CreateSharedVB(4 * 1024 * 1024);
        resources->CreateSharedIB(512 * 1024);
        scene.app.AdoptResourceManager(std::move(resources));
        if (scene.shaders.Init(&scene.app) != 1) {
            std::fprintf(stderr, "gfxdemo: the shader manager did not start\n");
            return 1;
        }
        scene.shaders.SetPixelShaderVersion(3, 0);
        scene.shaders.SetVertexShaderVersion(3, 0);

        std::ifstream in(options.map, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            std::fprintf(stderr, "gfxdemo: cannot read %s\n", options.map.c_str());
            return 1;
        }
        RV3Buffer file;
        file.WriteRaw(static_cast<uint32_t>(bytes.size()), bytes.data());
        file.Seek(0, 0);
        scene.engine = std::make_unique<RV3TerrainEngine>();
        RV3TerrainEngine& engine = *scene.engine;
        scene.patches = std::make_unique<KVMapFile::TerrainPatchFactory>(engine, &scene.app);
        try {
            KVMapFile map(file, options.map);
            // The demo draws terrain only: ground-cover indices are not looked at.
            map.ReadAll(engine, *scene.patches, &scene.app, std::numeric_limits<uint32_t>::max());
        } catch (const RV3Exception& e) {
            std::fprintf(stderr, "gfxdemo: %s: %s\n", options.map.c_str(), e.what());
            return 1;
        }
        engine.Init(&scene.app);
        if (!engine.shader) {
            std::fprintf(stderr, "gfxdemo: the terrain shader did not load\n");
            return 1;
        }

        // Looking down across the map's patches from beyond their near edge; the whole view
        // stays below the horizon, as the game's camera keeps it. Columns run along z and rows
        // along x, and a map's patches need not start at the grid's first column or row.
        const float patchU = static_cast<float>(engine.samplesX - 1) * engine.spacing;
        const float patchV = static_cast<float>(engine.samplesY - 1) * engine.spacing;
        const float firstU = static_cast<float>(engine.minColumn) * patchU;
        const float firstV = static_cast<float>(engine.minRow) * patchV;
        const float spanU = static_cast<float>(engine.maxColumn - engine.minColumn + 1) * patchU;
        const float spanV = static_cast<float>(engine.maxRow - engine.minRow + 1) * patchV;
        const float middleV = firstV + 0.5f * spanV;
        // The engine picks the patches in view where the view meets the plane y = 0, the
        // game's ground; the picture is taken of the map's own ground, its hills included. Both
        // views look down at the same slant from the middle of the map, as far back as it takes
        // for every corner of the map's box to fall inside the picture.
        const Ground ground = GroundOf(engine);
        const float aspect = static_cast<float>(options.width) / static_cast<float>(options.height);
        RV3Camera chooser(&scene.display);
        RV3Camera camera(&scene.display);
        for (auto [view, base] : {std::pair{&chooser, 0.0f}, std::pair{&camera, ground.lowest}}) {
            const float top = base + (ground.highest - ground.lowest);
            const D3DXVECTOR3 target(middleV, 0.5f * (base + top), firstU + 0.5f * spanU);
            FrameBox(*view, target, aspect,
                     {D3DXVECTOR3(firstV, base, firstU), D3DXVECTOR3(firstV + spanV, top, firstU + spanU)});
        }
        engine.camera = &chooser;
        engine.seasonPosition = 1.0f;
        engine.BuildVisiblePatches(16.0f);
        for (uint32_t k = 0; k < engine.visibleCount; ++k) {
            RV3EntityTerrainPatch* patch = engine.visiblePatches[k];
            if (patch->vertexMaps.empty()) patch->RebuildFromStored();
            patch->PrepareForShader(false, engine.shader);
        }

        scene.shaders.SetMatrixParam(kViewProjMat, &camera.GetViewProjectionMatrix()._11);
        SetVector(scene.shaders, kAmbient, engine.GetInterpolatedLight(2), 1.0f);
        SetVector(scene.shaders, kDiffuse, engine.GetInterpolatedLight(1), 1.0f);
        SetVector(scene.shaders, kLightDir, engine.GetInterpolatedLight(4), 0.0f);

        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF8FB4D8, 1.0f, 0);
        device->BeginScene();
        const int drawn = engine.Draw(nullptr, 0);
        device->EndScene();
        engine.camera = nullptr;
        if (drawn != 1) {
            std::fprintf(stderr, "gfxdemo: the terrain did not draw\n");
            return 1;
        }
        std::unique_ptr<ImageBgra> pixels = BackBufferPixels(*device);
        if (!pixels || !WritePicture(options.out, WritePng(*pixels, false))) {
            std::fprintf(stderr, "gfxdemo: cannot write %s\n", options.out.c_str());
            return 1;
        }
        std::printf("gfxdemo: %u of %zu patches drawn, %ux%u; wrote %s\n", engine.visibleCount, engine.patches.size(),
                    options.width, options.height, options.out.c_str());
    } catch (const RV3Exception& e) {
        std::fprintf(stderr, "gfxdemo: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace gfxdemo
