// A packed army on the demo world: the whole world step (every phase, then the work after it) of
// the demo campaign with N brigades of the data set's hoplites added to the player's faction in a
// square block 0.7 apart in the west fields, each with its units standing (as they do once the
// view has come near them), time running. BM_PackedArmy/N: the block as it stands;
// BM_PackedChain/N: the same block, its brigades linked one behind the other in a single chain of
// group links (the first leads all the others). 30 frames of warm-up, then 120 timed one by one:
// mean and p99 of a frame. The rows grow with N; 4N against N is the figure that matters.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DemoWorld.h"
#include "FrameTimes.h"
#include "SavedSessionWorld.h"
#include "TestSession.h"
#include "WorldRun.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

constexpr float    kSpacing = 0.7f;
constexpr float    kBlockCentreX = 32.0f, kBlockCentreY = 44.0f;  // the middle of the west fields
constexpr uint32_t kFirstId = 70000;
constexpr int      kWarmUpFrames = 30;
constexpr int32_t  kGroupNext = 3;

// The campaign's text with the block's brigades added before its end.
std::string PackedCampaign(int count) {
    std::string text = demoworld::FileBytes(demoworld::CampaignFile());
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float origin = -0.5f * kSpacing * static_cast<float>(side - 1);
    std::string brigades;
    for (int i = 0; i < count; ++i) {
        const float x = kBlockCentreX + origin + kSpacing * static_cast<float>(i % side);
        const float y = kBlockCentreY + origin + kSpacing * static_cast<float>(i / side);
        brigades += "<brigade enttype='hoplites'><id>" + std::to_string(kFirstId + static_cast<uint32_t>(i)) +
                    "</id><faction>Abdera</faction><captorfaction/><pos>" + std::to_string(x) + " " + std::to_string(y) +
                    "</pos><dir>1 0</dir><region>1</region><supplies>30</supplies></brigade>\n";
    }
    const std::size_t end = text.rfind("</scenario>");
    text.insert(end, brigades);
    return text;
}

// The demo world over the build's data tree: the data set with the soldiers' skins the build draws.
kvtest::SessionSpec Spec() {
    kvtest::SessionSpec spec = demoworld::Spec();
    spec.dataFolder = KESTRION_BUILD_DATA_DIR;
    return spec;
}

class PackedWorld {
public:
    PackedWorld(int count, bool chained) {
        KVGame& game = *session.game;
        ready = game.LoadGlobals() == 1;
        for (int32_t level = 0; level < 6; ++level) game.GetBrigadeScheduler().SetFrameBin(level, 1);
        auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
        for (std::size_t kind : {KVSession::kBrigadeLandCaravan, KVSession::kBrigadeSeaCaravan})
            game.EditTuning().specialBrigadeTypes[kind] = dynamic_cast<KVBrigadeType*>(
                entities.FindEntityType("brigade", KVSession::kSpecialBrigades[kind].typeName, KVBrigadeType::kClassId));
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("kestrion-packed-" + std::to_string(count));
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "packed.xml";
        std::ofstream(file, std::ios::binary) << PackedCampaign(count);
        try {
            game.LoadGame(ToWide(file.string()), true);
        } catch (...) {
            ready = false;
        }
        std::filesystem::remove_all(folder);
        game.SetPaused(false);
        for (int i = 0; i < count; ++i)
            if (KVBrigade* brigade = game.GetBrigadeById(kFirstId + static_cast<uint32_t>(i))) block.push_back(brigade);
        ready = ready && static_cast<int>(block.size()) == count;
        for (KVBrigade* brigade : block) brigade->SetCached();
        if (chained)
            for (std::size_t i = 0; i + 1 < block.size(); ++i)
                block[i]->GetGroupLinks().SetLink(kGroupNext, 0, KVBrigadeGroupLinks::TrackedRef(block[i + 1]));
    }

    void Frame() { kvtest::Run(*session.game, 1); }

    uint64_t Units() const {
        uint64_t units = 0;
        for (const KVBrigade* brigade : block) units += brigade->GetUnitCount();
        return units;
    }

    savedsession::BuiltStringTables tables;
    kvtest::TestSession             session{Spec()};
    std::vector<KVBrigade*>         block;
    bool                            ready = false;
};

void RunPacked(benchmark::State& state, bool chained) {
    PackedWorld world(static_cast<int>(state.range(0)), chained);
    if (!world.ready) {
        state.SkipWithError("the packed campaign did not load");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) world.Frame();
    benchframes::TimeFrames(state, true, [&] { world.Frame(); });
    state.counters["units"] = static_cast<double>(world.Units());
}

void BM_PackedArmy(benchmark::State& state) { RunPacked(state, false); }
void BM_PackedChain(benchmark::State& state) { RunPacked(state, true); }

}  // namespace

BENCHMARK(BM_PackedArmy)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(120)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackedChain)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(120)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
// The test run's round: a small block, a few frames, every path of both rows run once.
BENCHMARK(BM_PackedArmy)->Arg(60)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackedChain)->Arg(60)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
