// Binding script command arguments against its floor: 25,000 to 100,000
// lines read into commands and written back, "draw toggle trees units water
// fog" (a mode and a list of drawing flags) and "order attack" (one word of
// the command kinds), beside the same words looked up in a static sorted
// table and written back from it. Each binding of an enumeration registers
// its names anew, so the binders' cost is in those maps; the families fit
// their times against the line count, which binding must keep linear.
//
// Counters: items/s counts lines.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/commands/KVEntityCommandType.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVScriptCommandDraw.h"
#include "rv3/app/RV3App.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3ParamList.h"

namespace {

const std::wstring kDrawLine = L"draw toggle trees units water fog";
const std::wstring kOrderLine = L"order attack";

// The two lines' commands, declaring their arguments as the game's do.
class DrawLayers : public RV3ScriptCommand {
public:
    int Execute(float, float, RV3Script*) override { return kDone; }
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(mode);
        args.List(layers);
    }
    KVScriptCommandDraw::Mode               mode = KVScriptCommandDraw::kOn;
    std::list<KVEntityWorldScene::DrawFlag> layers;
};

class OrderKind : public RV3ScriptCommand {
public:
    int Execute(float, float, RV3Script*) override { return kDone; }
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(kind); }
    KVEntityCommandType::KVCommand kind = KVEntityCommandType::kUnknown;
};

// Each line made into a command through the manager and written back.
void BindLines(benchmark::State& state, const std::wstring& line) {
    RV3App app;
    RV3ScriptManager& manager = app.GetScriptManager();
    manager.RegisterCommand<DrawLayers>(L"draw");
    manager.RegisterCommand<OrderKind>(L"order");
    const std::size_t name = line.find(L' ');
    const std::wstring word = line.substr(0, name);
    const int64_t lines = state.range(0);
    for (auto _ : state) {
        std::size_t written = 0;
        for (int64_t i = 0; i < lines; ++i) {
            std::unique_ptr<RV3ScriptCommand> command = manager.CreateCommand(line);
            std::wstring text = word;
            manager.FindCommandFactory(*command)->Bind(command.get())->WriteParamNotify(text);
            written += text.size();
        }
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetComplexityN(lines);
}

void BindDrawLines(benchmark::State& state) { BindLines(state, kDrawLine); }
void BindOrderLines(benchmark::State& state) { BindLines(state, kOrderLine); }

// A name table made once, sorted by name, with its values' names by value.
template <class E>
class SortedNames {
public:
    SortedNames() {
        for (const RV3EnumName<E>& entry : RV3EnumNames<E>::table)
            m_byName.push_back({ToWideAscii(entry.name), entry.value});
        std::sort(m_byName.begin(), m_byName.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        m_byValue = m_byName;
        std::sort(m_byValue.begin(), m_byValue.end(), [](const Entry& a, const Entry& b) { return a.value < b.value; });
    }
    E Find(const std::wstring& name) const {
        auto found = std::lower_bound(m_byName.begin(), m_byName.end(), name,
                                      [](const Entry& entry, const std::wstring& n) { return entry.name < n; });
        return found != m_byName.end() && found->name == name ? found->value : E{};
    }
    const std::wstring& Name(E value) const {
        return std::lower_bound(m_byValue.begin(), m_byValue.end(), value,
                                [](const Entry& entry, E v) { return entry.value < v; })
            ->name;
    }

private:
    struct Entry {
        std::wstring name;
        E            value;
    };
    static std::wstring ToWideAscii(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

    std::vector<Entry> m_byName;
    std::vector<Entry> m_byValue;
};

// The floor: the line cut into parameters as any reader must, each word
// after the command's looked up in a table made once, and the values
// written back by name with the same escaping.
template <class First, class Rest>
void LookUpLines(benchmark::State& state, const std::wstring& line) {
    static const SortedNames<First> first;
    static const SortedNames<Rest>  rest;
    const std::size_t name = line.find(L' ');
    const std::wstring word = line.substr(0, name);
    const std::wstring params = line.substr(name);
    const int64_t lines = state.range(0);
    for (auto _ : state) {
        std::size_t written = 0;
        for (int64_t i = 0; i < lines; ++i) {
            RV3ParamList list(params);
            const auto& tokens = list.Tokens();
            const First head = first.Find(tokens[0].text);
            std::list<Rest> items;
            for (std::size_t t = 1; t < tokens.size(); ++t) items.push_back(rest.Find(tokens[t].text));
            std::wstring text = word;
            text += L' ';
            text += QuoteParam(first.Name(head));
            for (Rest item : items) {
                text += L' ';
                text += QuoteParam(rest.Name(item));
            }
            written += text.size();
        }
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetComplexityN(lines);
}

void LookUpDrawLines(benchmark::State& state) {
    LookUpLines<KVScriptCommandDraw::Mode, KVEntityWorldScene::DrawFlag>(state, kDrawLine);
}
void LookUpOrderLines(benchmark::State& state) {
    LookUpLines<KVEntityCommandType::KVCommand, KVEntityCommandType::KVCommand>(state, kOrderLine);
}

}  // namespace

BENCHMARK(BindDrawLines)->Arg(1000)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(LookUpDrawLines)->Arg(1000)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BindOrderLines)->Arg(1000)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(LookUpOrderLines)->Arg(1000)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
