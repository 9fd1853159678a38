// The rich-text page on an article made from a fixed seed (about 10,000
// characters: a title, subheadings, 30 paragraphs with bold, italic and
// links, a 12-item list, two inline images), DejaVu Sans at 14 pixels on a
// page 480 pixels wide:
//   - page/measure lays it all out (wrapped) and takes its extent; its peer,
//     freetype/measure, measures the same text straight from FreeType
//     (character indices, advances cached per glyph, kerning, greedy breaks at
//     spaces): the floor any layout over FreeType stands on;
//   - page/render draws the first 480 x 800 view into the page's texture.
// Figures and the command: README.md.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "PageApp.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr int32_t kPageWidth = 480;
constexpr int32_t kViewHeight = 800;
constexpr int32_t kEm = 14;

const char* const kWords[] = {"the", "legion", "marched", "across", "a", "river", "of", "bronze", "and", "stone",
                              "where", "merchants", "traded", "olive", "oil", "for", "grain", "under", "watchful",
                              "eyes", "senate", "harbour", "triremes", "sailed", "north", "through", "storms",
                              "while", "colonies", "grew", "along", "coast", "temple", "builders", "quarried", "marble"};

struct Article {
    std::string markup;  // the page's markup
    std::string plain;   // the same words, spaces between, no markup
};

// The article: markup and its plain words, the same for every run.
const Article& TheArticle() {
    static const Article article = [] {
        std::mt19937 random(1848);
        auto word = [&] { return std::string(kWords[random() % std::size(kWords)]); };
        Article a;
        auto words = [&](int count) {
            std::string text;
            for (int i = 0; i < count; ++i) {
                const std::string w = word();
                const int style = static_cast<int>(random() % 12);
                std::string marked = w;
                if (style == 0) marked = "<b>" + w + "</b>";
                if (style == 1) marked = "<i>" + w + "</i>";
                if (style == 2) marked = "<a id=\"l" + std::to_string(i) + "\">" + w + "</a>";
                text += (i ? " " : "") + marked;
                a.plain += w + " ";
            }
            return text;
        };
        a.markup = "<text><h1>" + words(4) + "</h1>";
        for (int p = 0; p < 30; ++p) {
            if (p % 8 == 0) a.markup += "<h3>" + words(3) + "</h3>";
            a.markup += "<p>" + words(44);
            if (p == 5 || p == 20) a.markup += " <img src=\"emblem\"/>";
            a.markup += "</p>";
            if (p == 12) {
                a.markup += "<ul>";
                for (int item = 0; item < 12; ++item) a.markup += "<li>" + words(5) + "</li>";
                a.markup += "</ul>";
            }
        }
        a.markup += "</text>";
        return a;
    }();
    return article;
}

struct Fixture {
    Fixture() : app(KESTRION_BENCH_DATA_DIR) {
        app.Mount(KESTRION_BENCH_SOURCE_DATA_DIR);  // the interface's shared shader, which sprite types name
        app.Mount(KESTRION_TEST_DATA_DIR);          // the picture of the inline images
        app.GetResourceManager()->CreateSharedVBForFVF(258, 256);
        app.DefineSprite("emblem", "gui/amber.png", 48, 32);
        page = pagetool::MakePage(app, "Sans", kEm, kPageWidth, kViewHeight);
        RV3XMLTree tree;
        tree.LoadTextFromMemory(TheArticle().markup);
        page->TakeXML(tree);
    }

    pagetool::PageApp app;
    std::unique_ptr<RV3PageLayoutTexture> page;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void PageMeasure(benchmark::State& state) {
    RV3PageLayoutTexture& page = *TheFixture().page;
    for (auto _ : state) benchmark::DoNotOptimize(page.Measure(true));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheArticle().plain.size()));
}
BENCHMARK(PageMeasure)->Name("page/measure")->Unit(benchmark::kMicrosecond);

// Greedy line breaking at spaces straight over FreeType.
void FreeTypeMeasure(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, KESTRION_BENCH_DATA_DIR "/resources/fonts/DejaVuSans.ttf", 0, &face);
    FT_Set_Pixel_Sizes(face, 0, kEm);
    const std::string& text = TheArticle().plain;
    for (auto _ : state) {
        std::unordered_map<FT_UInt, int> advances;
        int lines = 1;
        int x = 0;
        int wordWidth = 0;
        FT_UInt previous = 0;
        for (const char c : text) {
            const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
            auto found = advances.find(index);
            if (found == advances.end()) {
                FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
                found = advances.emplace(index, static_cast<int>(face->glyph->advance.x >> 6)).first;
            }
            FT_Vector kerning{0, 0};
            if (previous) FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning);
            const int advance = found->second + static_cast<int>(kerning.x >> 6);
            previous = index;
            if (c == ' ') {
                x += wordWidth;
                wordWidth = advance;
                continue;
            }
            wordWidth += advance;
            if (x + wordWidth >= kPageWidth - 1 && x > 0) {
                ++lines;
                x = 0;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(FreeTypeMeasure)->Name("freetype/measure")->Unit(benchmark::kMicrosecond);

void PageRender(benchmark::State& state) {
    RV3PageLayoutTexture& page = *TheFixture().page;
    for (auto _ : state) {
        page.Invalidate();
        page.Render(0);
    }
}
BENCHMARK(PageRender)->Name("page/render")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
