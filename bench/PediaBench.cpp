// The encyclopedia's page builder on a category article: an "index"
// placeholder listing 200 articles, each linked with its heading, and one
// brigade's statistics.
//   - pedia/render builds the page (KVPediaPage::Build, what the window's
//     RenderArticle does before handing the page over);
//   - pedia/parse-floor parses the markup of that same finished page (its
//     nameless statistics holder written as a "span"): the floor any builder
//     that ends with such a tree stands on.
// Figures and the command: README.md.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BrigadeTypeMarkup.h"
#include "EntityMarkup.h"
#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/dialogs/KVPediaPage.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr int kMembers = 200;

// The built tables, then the category article and its members, loaded once.
struct Setup {
    Setup() {
        static const RV3LanguageModule* const game[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BENCH_DATA_DIR, "English");
        LoadStringTables(KESTRION_BENCH_DATA_DIR, "English", game);
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "pediabench.str";
        {
            std::ofstream out(file, std::ios::binary);
            out << "%%LANGUAGE=English\n%%NAME=BenchCategory\n%%STRING=<p>Every article of the section:</p>"
                   "<placeholder id=\"index\"/><p>Its troops:</p>"
                   "<placeholder id=\"placeholder-stats\" brigadetype=\"benchbrigade\"/>\n"
                   "%%NAME=BenchCategory::ARTICLETITLE\n%%STRING=The section\n";
            for (int i = 0; i < kMembers; ++i)
                out << "%%NAME=BenchMember" << i << "\n%%CATEGORY=BenchCategory\n%%STRING=<p>Member " << i
                    << ".</p>\n%%NAME=BenchMember" << i << "::ARTICLETITLE\n%%STRING=Member number " << i << "\n";
        }
        GetLanguage(kLanguageKV).LoadFile(file.string(), "English");
        std::filesystem::remove(file);
        article = static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex("BenchCategory"));
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        entities.Init(&app);
        // A brigade type of fixed statistics, with no men of its own.
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVBrigadeType>::Instance(), "brigade");
        testsupport::LoadEntityMarkup(entities,
                                      "<entity><class>brigade</class><type>benchbrigade</type>"
                                      "<article>BenchCategory</article><basenumunits>0</basenumunits></entity>",
                                      &app);
        auto* type =
            dynamic_cast<KVBrigadeType*>(entities.FindEntityType("brigade", "benchbrigade", KVBrigadeType::kClassId));
        testsupport::LoadBrigadeConstants(*type, &app,
                                          "<consthitpoints>12</consthitpoints><constwalkspeed>3</constwalkspeed>");
    }
    RV3App               app;
    RV3ExpressionManager expressions;
    RV3EntityManager     entities;
    int32_t          article = 0;
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void BM_Render(benchmark::State& state) {
    Setup& setup = TheSetup();
    const KVPediaPage builder(&setup.entities, nullptr);
    for (auto _ : state) {
        RV3XMLTree page;
        builder.Build(setup.article, page);
        benchmark::DoNotOptimize(page.GetChildren().size());
    }
}
BENCHMARK(BM_Render)->Name("pedia/render")->Unit(benchmark::kMicrosecond);

void BM_ParseFloor(benchmark::State& state) {
    Setup& setup = TheSetup();
    RV3XMLTree built;
    KVPediaPage(&setup.entities, nullptr).Build(setup.article, built);
    // The statistics' holder has no name, which text cannot carry: it is written as a "span".
    for (RV3XMLElement::TreeWalker walker(built); !walker.IsDone(); walker.Next())
        if (RV3XMLTree* element = walker.Current()->AsTree(); element && element->GetName().empty())
            element->SetName(L"span");
    std::ostringstream text;
    for (const RV3XMLElement* child : built.GetChildren()) child->Write(text);
    const std::wstring markup = ToWide(text.str());
    state.counters["chars"] = static_cast<double>(markup.size());
    for (auto _ : state) {
        RV3XMLTree page(L"text");
        RV3XMLElement::Parse(page, markup);
        benchmark::DoNotOptimize(page.GetChildren().size());
    }
}
BENCHMARK(BM_ParseFloor)->Name("pedia/parse-floor")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
