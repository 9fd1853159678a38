// Loaders over deep and long input: configuration files nested far past the
// tree's depth limit (refused), legacy blocks nested to the limit with a
// growing body (read), and path data of many segments. Each family runs at
// sizes ten times apart with a fitted complexity, so time that grows faster
// than the input shows as more than O(N).
//
// Then readers whose input repeats one thing many times, each at N and 4N
// (a reader that goes over what it read once per item shows a ratio near 16,
// a linear one near 4): many bindings of one name in a controls file (with a
// handler registered for the name, as the game's windows do), commands
// separated by ";" on one script line, lists nested in rich text, the
// elements of a scene type (read, and the scene opened), a crash report's
// frames placed among as many mappings, and a wave file of empty chunks.
//
// Counters: bytes/s of the text read; items/s counts levels, segments or the
// repeated items.

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/rv3/gui/GuiTestSupport.h"
#include "CrashReportReader.h"
#include "PageApp.h"
#include "platform/input/NullInput.h"
#include "rv3/2d/RV3PathData.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/script/RV3ScriptReader.h"
#include "BenchSoundHost.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

std::string Repeated(const std::string& text, int64_t times) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int64_t i = 0; i < times; ++i) out += text;
    return out;
}

// Legacy blocks nested levels deep, each holding a few plain keys first.
std::string NestedLegacy(int64_t levels, int64_t keysPerLevel) {
    const std::string keys = Repeated("name = value, other\n", keysPerLevel);
    return "# nested blocks\n" + Repeated(keys + "a = @{\n", levels) + "v = 1\n" + Repeated("}\n", levels);
}

std::string NestedMarkup(int64_t levels) { return Repeated("<a>", levels) + Repeated("</a>", levels); }

// Reads text as a file would be read; false when it was refused.
bool ReadConfig(const std::string& text) {
    RV3Buffer file;
    file.Allocate(static_cast<int>(text.size()), 0);
    std::memcpy(file.GetBuffer(), text.data(), text.size());
    RV3ConfigNode root(nullptr, "", 0);
    try {
        root.ParseStream(&file, "", 0, "bench.xnt");
    } catch (const RV3Exception&) {
        return false;
    }
    return true;
}

void RunConfig(benchmark::State& state, const std::string& text, int64_t items, bool readWhole) {
    for (auto _ : state) {
        if (ReadConfig(text) != readWhole) state.SkipWithError("read or refused unlike expected");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * items);
    state.SetComplexityN(static_cast<int64_t>(text.size()));
}

// Past the depth limit: refused, in time linear in the text.
void BM_LegacyDeep(benchmark::State& state) {
    RunConfig(state, NestedLegacy(state.range(0), 0), state.range(0), false);
}
BENCHMARK(BM_LegacyDeep)->Name("config/legacy-deep")->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_MarkupDeep(benchmark::State& state) { RunConfig(state, NestedMarkup(state.range(0)), state.range(0), false); }
BENCHMARK(BM_MarkupDeep)->Name("config/markup-deep")->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// At the depth limit, read whole; the body grows by keys on every level, so
// a reader that scanned each block once per level around it would grow with
// depth times length.
void BM_LegacyAtLimit(benchmark::State& state) {
    const int64_t levels = RV3ConfigNode::kMaxDepth - 2;
    RunConfig(state, NestedLegacy(levels, state.range(0)), levels, true);
}
BENCHMARK(BM_LegacyAtLimit)->Name("config/legacy-at-limit")->RangeMultiplier(10)->Range(1, 100)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Path data of N lines, built with the chain builder.
void BM_PathData(benchmark::State& state) {
    const std::string text = "M 0 0" + Repeated(" l 1 0.5", state.range(0));
    for (auto _ : state) {
        RV3PathChainBuilder chain;
        ParsePathData(text, [&](char command, RV3Vector& current, const float* values, int count) {
            return AppendPathCommand(command, current, values, count, &chain);
        });
        benchmark::DoNotOptimize(chain.head.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PathData)->Name("pathdata/segments")->RangeMultiplier(10)->Range(4000, 400000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The rows of the repeated-item readers: N and 4N.
void Sizes(benchmark::internal::Benchmark* bench, int64_t n) { bench->Arg(n)->Arg(4 * n)->Unit(benchmark::kMillisecond); }

// Runs one read (false: it lost items) once untimed, so that the larger size,
// which runs few times, is not measured on pages the allocator touches for
// the first time while the smaller one is; then times it.
template <class Read>
void RunRepeated(benchmark::State& state, Read read) {
    if (!read()) state.SkipWithError("items lost");
    for (auto _ : state)
        if (!read()) state.SkipWithError("items lost");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// N bindings of the name "Fire", each a different mouse button, read into a
// fresh input manager that has a handler for the name: every binding is
// checked against the name's others and connected to the handler. Only the
// read is timed: the manager is made and dropped outside it.
void BM_ControlsOneName(benchmark::State& state) {
    std::string text = "<controls>";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "<binding name=\"Fire\"><button><device>mouse</device><offset>" + std::to_string(i) +
                "</offset></button></binding>";
    text += "</controls>";
    RV3XMLTree tree;
    tree.LoadTextFromMemory(text);
    RV3App app;
    std::unique_ptr<RV3InputManager> manager;
    const auto fresh = [&] {
        manager.reset();
        manager = std::make_unique<RV3InputManager>(&app, std::make_unique<plat::input::NullInputSystem>());
        RV3InputCallbackSpec spec(nullptr);
        spec.SetHandler1([](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { return true; });
        manager->AddCallback(L"Fire", spec);
    };
    const auto read = [&] {
        manager->LoadSettings(tree);
        if (manager->GetBindings().size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("items lost");
    };
    fresh();
    read();
    for (auto _ : state) {
        state.PauseTiming();
        fresh();
        state.ResumeTiming();
        read();
    }
    manager.reset();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ControlsOneName)->Name("controls/bindings-one-name")->Apply([](auto* b) { Sizes(b, 16000); });

// One script line of N commands separated by ";".
void BM_ScriptOneLine(benchmark::State& state) {
    std::wstring text;
    for (int64_t i = 0; i < state.range(0); ++i) text += L"delay 10;";
    RV3App app;
    RV3ScriptManager& manager = app.GetScriptManager();
    RunRepeated(state, [&] {
        RV3Script script(&manager, L"bench");
        ReadScriptText(manager, script, text);
        return script.GetCommands().Size() == static_cast<std::size_t>(state.range(0));
    });
}
BENCHMARK(BM_ScriptOneLine)->Name("script/commands-one-line")->Apply([](auto* b) { Sizes(b, 20000); });

// Rich text of N lists, each inside the item of the one before, a word in
// each item, laid out on a page of the data set's fonts.
void BM_PageNestedLists(benchmark::State& state) {
    std::string markup = "<text>";
    for (int64_t i = 0; i < state.range(0); ++i) markup += "<ul marker=\"-\"><li>word ";
    for (int64_t i = 0; i < state.range(0); ++i) markup += "</li></ul>";
    markup += "</text>";
    pagetool::PageApp app(KESTRION_BENCH_DATA_DIR);
    std::unique_ptr<RV3PageLayoutTexture> page = pagetool::MakePage(app, "Sans", 14, 480, 800);
    RV3XMLTree tree;
    tree.LoadTextFromMemory(markup);
    page->TakeXML(tree);
    RunRepeated(state, [&] {
        benchmark::DoNotOptimize(page->Measure(true));
        return true;
    });
}
BENCHMARK(BM_PageNestedLists)->Name("page/nested-lists")->Apply([](auto* b) { Sizes(b, 1000); });

// A scene type of N elements, plain windows at depths 3, 2, 1, 0 in turn.
std::string SceneMarkup(int64_t elements) {
    std::string markup = "<entity><class>guiscene</class><type>many</type>";
    for (int64_t i = 0; i < elements; ++i)
        markup += "<guielement><ent type=\"stringlist\">guiwindow, plain</ent><depth>" + std::to_string(3 - i % 4) +
                  "</depth></guielement>";
    return markup + "</entity>";
}

void BM_SceneRead(benchmark::State& state) {
    const std::string markup = SceneMarkup(state.range(0));
    guitest::GuiTestApp app;
    RV3ConfigNode parsed(&app, std::string(), 0);
    parsed.ParseText(markup.data(), markup.size());
    RunRepeated(state, [&] {
        RV3EntityGUISceneType type(&app, parsed.Children().front().get());
        return type.GetElementLayouts().size() == static_cast<std::size_t>(state.range(0));
    });
}
BENCHMARK(BM_SceneRead)->Name("scene/read-elements")->Apply([](auto* b) { Sizes(b, 1000); });

void BM_SceneOpen(benchmark::State& state) {
    const std::string markup = SceneMarkup(state.range(0));
    guitest::GuiTestApp app;
    app.Entities().DefineEntityType("guiwindow", "plain");
    RV3ConfigNode parsed(&app, std::string(), 0);
    parsed.ParseText(markup.data(), markup.size());
    app.Entities().LoadEntityType(parsed.Children().front().get(), false);
    RunRepeated(state, [&] {
        auto scene = app.Make<RV3EntityGUIScene>("guiscene", "many");
        RV3EntityGUIScene* opened = scene.get();
        app.Root().AddChild(std::move(scene), "many", 0.0f);
        const bool whole = opened->GetChildren().size() == static_cast<std::size_t>(state.range(0));
        app.Root().RemoveChild(opened);
        return whole;
    });
}
BENCHMARK(BM_SceneOpen)->Name("scene/open-elements")->Apply([](auto* b) { Sizes(b, 1000); });

// A crash report of N frames and N mappings of N files, each frame in a
// mapping; every frame placed in its module.
void BM_CrashReportFrames(benchmark::State& state) {
    const int64_t n = state.range(0);
    std::string text = "Segmentation fault\nSignal: 11\nFrames:\n";
    char line[160];
    for (int64_t i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "0x%" PRIx64 "\n", static_cast<uint64_t>(0x10000000 + (i * 7919 % n) * 0x2000 + 0x10));
        text += line;
    }
    text += "Maps:\n";
    for (int64_t i = 0; i < n; ++i) {
        const uint64_t start = 0x10000000 + static_cast<uint64_t>(i) * 0x2000;
        std::snprintf(line, sizeof line, "%" PRIx64 "-%" PRIx64 " r-xp 00000000 08:01 %" PRId64 " /usr/lib/lib%" PRId64 ".so\n",
                      start, start + 0x2000, i + 1, i);
        text += line;
    }
    RunRepeated(state, [&] {
        const std::optional<kvcrash::CrashReport> report = kvcrash::ReadCrashReport(text);
        const kvcrash::ModuleIndex modules(*report);
        std::size_t placed = 0;
        for (const uint64_t frame : report->frames) placed += modules.Find(frame).has_value();
        return placed == static_cast<std::size_t>(n);
    });
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CrashReportFrames)->Name("crashreport/frames-by-maps")->Apply([](auto* b) { Sizes(b, 8000); });

void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A wave file on disk: the format, N empty chunks, then 64 bytes of samples;
// its format and samples read by the sound manager's reader.
void BM_WaveEmptyChunks(benchmark::State& state) {
    std::string body = "WAVEfmt ";
    PutU32(body, 16);
    const uint8_t format[16] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
    body.append(reinterpret_cast<const char*>(format), sizeof format);
    for (int64_t i = 0; i < state.range(0); ++i) {
        body += "junk";
        PutU32(body, 0);
    }
    body += "data";
    PutU32(body, 64);
    body.append(64, '\0');
    std::string file = "RIFF";
    PutU32(file, static_cast<uint32_t>(body.size()));
    file += body;
    const std::string path = (std::filesystem::temp_directory_path() / "kestrion-bench-chunks.wav").string();
    std::ofstream(path, std::ios::binary) << file;

    setenv("KESTRION_BACKEND", "null", 1);
    benchsupport::BenchSoundHost host;
    RV3SoundManager manager;
    manager.Init(&host);
    RunRepeated(state, [&] {
        plat::audio::WaveFormat read;
        uint32_t bytes = 0;
        std::unique_ptr<uint8_t[]> samples;
        return manager.LoadSoundData(path, read, bytes, &samples) && bytes == 64;
    });
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_WaveEmptyChunks)->Name("wave/empty-chunks")->Apply([](auto* b) { Sizes(b, 250000); });

}  // namespace

BENCHMARK_MAIN();
