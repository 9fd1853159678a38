// The sound design's per-frame work at the sizes a large battle brings.
//
// Object sounds: all 55 object sound classes defined (a looping layer each,
// four sources), and 100, 1,000 or 10,000 objects spread over them, each
// attached again every frame as the game's objects do while they make their
// sound, then every class's think (the instances weighed, sorted, the four
// of greatest weight served). The floor is a std::stable_sort of as many
// instance weights. The think must grow at most linearly: 10,000 objects at
// most 12 times 1,000.
//
// Ambient sounds: one ambient sound with 1,000 regions over the map's
// 2,000-unit square, its source worked out from a listening point that walks
// across the map, beside a brute-force scan of every region with the same
// weighing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/app/settings/KVSettings.h"
#include "game/audio/KVEnvSound.h"
#include "game/audio/KVObjectSound.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/map/KVEnvSoundRegion.h"
#include "game/world/KVSoundEvents.h"
#include "game/audio/SoundingObject.h"
#include "game/world/KVWorldObject.h"
#include "platform/CrtRand.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

using sounddesign::SoundingObject;

// A designer over a scratch data folder holding the definitions given.
class DesignWorld {
public:
    explicit DesignWorld(const std::string& objectSounds) {
        plat::crt::srand(11);
        folder = std::filesystem::temp_directory_path() / "kestrion-sound-bench";
        std::filesystem::create_directories(folder / "resources" / "sounds");
        std::ofstream(folder / "resources" / "sounds" / "object sounds.xnt", std::ios::binary) << objectSounds;
        app.GetStrings().company = L"Kestrion";
        app.GetStrings().product = L"SoundBench";
        auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder.string())), 1);
        app.AdoptFileManager(std::move(files));
        app.AdoptSoundManager(std::make_unique<RV3SoundManager>());
        app.GetSoundManager()->Init(&app);
        designer = std::make_unique<KVSoundDesigner>(&app, &settings);
    }
    // A group read from its definition, as the cache hands them over.
    void AddGroup(const std::string& definition) {
        auto group = std::make_unique<KVSoundGroup>(app.GetSoundManager(), designer.get());
        RV3ConfigNode node(&app, std::string(), 0);
        node.ParseText(definition.data(), definition.size());
        node.Rewind();
        if (node.FindChild("")) group->Load(node.CurrentChild());
        designer->AddSoundGroup(std::move(group));
    }
    ~DesignWorld() {
        designer.reset();
        objects.Clear();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path            folder;
    RV3App                           app;
    KVSettings                       settings;
    std::unique_ptr<KVSoundDesigner> designer;
    RV3PtrList<KVWorldObject>        objects;
};

// Every class with a looping layer of four sources over one group, heard everywhere.
std::string AllClasses() {
    std::string text = "<!-- every class -->";
    for (const char* name : GetSoundEventNames())
        text += std::string("<objectsound soundtype=\"") + name +
                "\"><maxsources>4</maxsources><layer layertype=\"looping\" name=\"x\">"
                "<soundgroup name=\"bench\"/></layer></objectsound>";
    return text;
}

void ObjectSoundsThink(benchmark::State& state) {
    DesignWorld world(AllClasses());
    // The group the classes name, defined before they are read.
    world.AddGroup("<soundgroup name=\"bench\"><mintocache>0</mintocache><custrolloff type=\"vector2d\">100000, 0</custrolloff></soundgroup>");
    if (world.designer->LoadObjectSounds(false) != 1) {
        state.SkipWithError("the object sounds did not load");
        return;
    }
    const auto count = static_cast<int32_t>(state.range(0));
    std::vector<SoundingObject*> placed;
    for (int32_t i = 0; i < count; ++i) {
        auto* object = new SoundingObject(RV3Vector3D(static_cast<float>(i % 97), 0.0f, static_cast<float>(i % 89)));
        object->SetID(static_cast<uint32_t>(0x10000 + i));
        object->link = world.objects.PushBack(object);
        placed.push_back(object);
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < count; ++i)
            world.designer->PlayObjectSound(i % KVObjectSound::kClassCount, *placed[static_cast<std::size_t>(i)], 1.0f, 0);
        for (int32_t c = 0; c < KVObjectSound::kClassCount; ++c)
            if (KVObjectSound* sound = world.designer->GetObjectSound(c)) sound->Think(33.0f);
    }
    state.SetComplexityN(count);
}
BENCHMARK(ObjectSoundsThink)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The floor: as many instance weights put in order, as the think orders its instances.
void InstancesStableSort(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::pair<float, const void*>> weights(count);
    for (std::size_t i = 0; i < count; ++i)
        weights[i] = {static_cast<float>((i * 7919) % 1000) / 1000.0f, &weights[i]};
    for (auto _ : state) {
        std::vector<std::pair<float, const void*>> order = weights;
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetComplexityN(static_cast<int64_t>(count));
}
BENCHMARK(InstancesStableSort)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

constexpr int kRegions = 1000;

std::vector<std::unique_ptr<KVEnvSoundRegion>> MakeRegions() {
    std::vector<std::unique_ptr<KVEnvSoundRegion>> regions;
    for (int i = 0; i < kRegions; ++i)
        regions.push_back(std::make_unique<KVEnvSoundRegion>(static_cast<float>((i * 613) % 2000),
                                                             static_cast<float>((i * 331) % 2000),
                                                             2.0f + static_cast<float>(i % 9), 0));
    return regions;
}

KVEnvSound::View WalkView(int step) {
    KVEnvSound::View view;
    view.listeningPoint = {static_cast<float>((step * 37) % 2000), static_cast<float>((step * 53) % 2000)};
    view.hasCamera = true;
    return view;
}

void AmbientThink(benchmark::State& state) {
    DesignWorld world("<!-- none --><objectsound soundtype=\"none\"/>");
    auto sound = std::make_unique<KVEnvSound>(*world.designer);
    {
        RV3ConfigNode node(&world.app, std::string(), 0);
        const std::string definition = "<envsound name=\"marsh\"><maxdist>40</maxdist><layer layertype=\"chorus\"/>"
                                       "</envsound>";
        node.ParseText(definition.data(), definition.size());
        node.Rewind();
        if (node.FindChild("")) sound->Load(node.CurrentChild(), false);
    }
    std::vector<std::unique_ptr<KVEnvSoundRegion>> regions = MakeRegions();
    for (auto& region : regions) sound->AddRegion(*region);
    // The search runs only below the highest altitude point; the layers' none here.
    int step = 0;
    for (auto _ : state) {
        KVEnvSound::View view = WalkView(step++);
        view.eyeHeight = -1.0f;
        sound->UpdateSource(view, 33.0f);
        benchmark::DoNotOptimize(sound->GetDistance());
    }
    sound->ClearRegions();
}
BENCHMARK(AmbientThink)->Unit(benchmark::kMicrosecond);

// Every region weighed as the search weighs those it finds.
void AmbientBruteForce(benchmark::State& state) {
    std::vector<std::unique_ptr<KVEnvSoundRegion>> regions = MakeRegions();
    const float maxDist = 40.0f;
    int step = 0;
    for (auto _ : state) {
        const KVEnvSoundRegion::Point l = WalkView(step++).listeningPoint;
        float sumW = 0.0f, sumD = 0.0f;
        for (const auto& region : regions) {
            if (region->Contains(l)) break;
            const float d = region->EdgeDistance(l);
            if (!(maxDist > d)) continue;
            const float remaining = maxDist - d;
            const float w = remaining * remaining * remaining * 5.0f;
            sumW += w;
            sumD += w * d;
        }
        benchmark::DoNotOptimize(sumW);
        benchmark::DoNotOptimize(sumD);
    }
}
BENCHMARK(AmbientBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
