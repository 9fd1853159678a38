// The script engine against its floors: reading a 1 MB script file (the same
// bytes decoded with ToWide and each line cut into parameters is what any
// reader must do at least), and one update of 256 scripts (the most that may
// run at once) of 20 cheap commands (the same number of virtual calls and
// deletes is the least any runner does). Lua 5.4 compiling the equivalent program is shown beside.
//
// Counters: bytes/s of the file read; items/s counts commands run.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3ParamList.h"

namespace {

constexpr std::size_t kScriptBytes = 1 << 20;
// As many as may run at once: the manager refuses a script past them.
constexpr int kScripts = static_cast<int>(RV3ScriptManager::kMaxRunningScripts);
constexpr int kCommandsPerScript = 20;

const char kScriptBlock[] =
    "# a comment line that the reader passes over\n"
    "echo \"some quoted text with spaces\"\n"
    "delay 10\n"
    "if Yes\n"
    "    echo \"the then branch\"\n"
    "else\n"
    "    echo otherwise\n"
    "endif\n"
    "echo continued\\\n"
    "    line\n";

const char kLuaBlock[] =
    "-- a comment line that the reader passes over\n"
    "echo(\"some quoted text with spaces\")\n"
    "delay(10)\n"
    "if condition == 4 then\n"
    "    echo(\"the then branch\")\n"
    "else\n"
    "    echo(\"otherwise\")\n"
    "end\n"
    "echo(\"continued\" ..\n"
    "    \"line\")\n";

std::string Repeated(const char* block, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += block;
    return out;
}

const std::string& ScriptPath() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "bench_script.gsc").string();
        std::ofstream(file, std::ios::binary) << Repeated(kScriptBlock, kScriptBytes);
        return file;
    }();
    return path;
}

void ReadScriptFile(benchmark::State& state) {
    RV3App app;
    RV3ScriptManager& manager = app.GetScriptManager();
    const std::wstring path = ToWide(ScriptPath());
    for (auto _ : state) {
        manager.LoadScriptFile(path);
        state.PauseTiming();
        manager.GetScripts().Begin()->ClearCommands();
        manager.GetScripts().Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScriptBytes));
}

void ReadScriptFileFloor(benchmark::State& state) {
    std::ifstream in(ScriptPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        const std::wstring text = ToWide(bytes);
        std::size_t tokens = 0;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) end = text.size();
            std::wstring line = text.substr(start, end - start);
            if (HasUnfinishedEscape(line)) line.pop_back();
            RV3ParamList params(line);
            tokens += params.Tokens().size();
            start = end + 1;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScriptBytes));
}

void CompileLuaProgram(benchmark::State& state) {
    const std::string program = Repeated(kLuaBlock, kScriptBytes);
    lua_State* lua = luaL_newstate();
    for (auto _ : state) {
        if (luaL_loadbuffer(lua, program.data(), program.size(), "bench") != LUA_OK) {
            state.SkipWithError(lua_tostring(lua, -1));
            break;
        }
        lua_pop(lua, 1);
    }
    lua_close(lua);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * program.size()));
}

void RunScripts(benchmark::State& state) {
    RV3App app;
    RV3ScriptManager& manager = app.GetScriptManager();
    std::wstring text;
    for (int i = 0; i < kCommandsPerScript; ++i) text += L"endif\n";
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kScripts; ++i) manager.CreateScript(text, L"s");
        state.ResumeTiming();
        manager.Think(16.0f, 16.0f);
    }
    state.SetItemsProcessed(state.iterations() * kScripts * kCommandsPerScript);
}

// The least a runner of these scripts does, counted from what it must do:
// per command two virtual calls (is it guarded, run it) and two deletes (the
// command and its place in the list); per script one virtual call and three
// deletes (the script, its log and its place in the list).
class CheapStep {
public:
    virtual ~CheapStep() = default;
    virtual bool Guarded() const = 0;
    virtual int Execute(float frameTime, float gameTime) = 0;
};

class CheapStepDone final : public CheapStep {
public:
    bool Guarded() const override { return true; }
    int Execute(float, float) override { return 0; }
};

struct CheapNode {
    CheapStep* step;
};

class CheapScript;

struct CheapScriptNode {
    CheapScript* script;
};

class CheapScript {
public:
    virtual ~CheapScript() {
        for (CheapNode* node : steps) {
            delete node->step;
            delete node;
        }
    }
    virtual int Run(float frameTime, float gameTime) {
        int answers = 0;
        for (CheapNode*& node : steps) {
            if (node->step->Guarded()) answers += node->step->Execute(frameTime, gameTime);
            delete node->step;
            delete node;
        }
        steps.clear();
        return answers;
    }

    std::vector<CheapNode*> steps;
    std::unique_ptr<int[]>  log;
};

void RunScriptsFloor(benchmark::State& state) {
    std::vector<CheapScriptNode*> scripts;
    for (auto _ : state) {
        state.PauseTiming();
        for (int s = 0; s < kScripts; ++s) {
            auto* script = new CheapScript;
            script->log = std::make_unique<int[]>(1);
            for (int i = 0; i < kCommandsPerScript; ++i) script->steps.push_back(new CheapNode{new CheapStepDone});
            scripts.push_back(new CheapScriptNode{script});
        }
        state.ResumeTiming();
        int answers = 0;
        for (CheapScriptNode* node : scripts) {
            answers += node->script->Run(16.0f, 16.0f);
            delete node->script;
            delete node;
        }
        scripts.clear();
        benchmark::DoNotOptimize(answers);
    }
    state.SetItemsProcessed(state.iterations() * kScripts * kCommandsPerScript);
}

}  // namespace

BENCHMARK(ReadScriptFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadScriptFileFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileLuaProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(RunScripts)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunScriptsFloor)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
