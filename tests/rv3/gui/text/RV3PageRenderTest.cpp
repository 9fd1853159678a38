/*
 * Renders pages on the null device and checks the pixels and the life of the texture behind them.
 * Markup goes to the page, a render fills its texture, and the fixture copies the locked surface
 * into an image that is compared with a golden file, with another render or with a fixed colour.
 * The remaining tests follow the texture itself: when it is absent, kept, made again or refused. A
 * field of the page that is set directly takes an Invalidate before the next render.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "TextTestSupport.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/gfx9/PngWriter.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"

namespace {

class PageRenderTest : public texttest::PageTest {
protected:
    // Declaring the constructor below removes the implicit default one, which TEST_F needs for
    // tests directly on this fixture.
    PageRenderTest() = default;
    explicit PageRenderTest(bool powerOfTwo) : PageTest(powerOfTwo) {}

    // The texture's pixels after a render.
    gfx9::ImageBgra Pixels() {
        RV3DynamicTextureResource* texture = page->GetTexture();
        RV3LockedSurface locked;
        // Throws because the ASSERT macros work only in functions that return void.
        if (!texture || !texture->LockRect(0, locked, 0, nullptr)) throw std::runtime_error("no texture to read");
        gfx9::ImageBgra image(locked.width, locked.height);
        // Copied row by row, since the surface's pitch may be larger than the image's row.
        for (uint32_t row = 0; row < locked.height; ++row)
            std::memcpy(image.Data() + row * image.RowBytes(), locked.bits + row * locked.pitch, image.RowBytes());
        texture->UnlockRect(0);
        return image;
    }
    // Counts on new markup alone to make the page draw again, so one test can call this several
    // times.
    gfx9::ImageBgra Render(const std::string& markup) {
        SetMarkup(markup);
        page->Render(0);
        return Pixels();
    }
    // Fills the key placeholders with the bindings of data/controls.xml, in the engine's words.
    void FillKeysFromShippedControls(RV3XMLTree& markup) {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule()};
        // The string tables come before the placeholders are filled, because the names of the keys
        // are taken from them.
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        RV3XMLTree controls;
        std::ifstream in(std::string(KESTRION_TEST_DATA_DIR) + "/../../data/controls.xml", std::ios::binary);
        controls.Load(in);
        app.GetInputManager().LoadSettings(controls);
        app.GetInputManager().FillKeyPlaceholders(markup);
    }
    // The top byte of the colour: 0x80FF0000 gives 0x80.
    static uint32_t Alpha(gfx9::D3DCOLOR c) { return c >> 24; }
    // Stricter than invisible: a pixel with zero alpha but some colour left already counts as
    // drawn.
    static bool Blank(const gfx9::ImageBgra& image) {
        for (uint32_t y = 0; y < image.Height(); ++y)
            for (uint32_t x = 0; x < image.Width(); ++x)
                if (image.At(x, y) != 0) return false;
        return true;
    }
};

// Renders each markup fixture of tests/data/pages and compares it with its
// golden PNG beside it; KESTRION_UPDATE_GOLDENS=1 writes the goldens instead.
TEST_F(PageRenderTest, MarkupFixturesMatchTheirGoldens) {
    texttest::TestImageHost host;
    page->imageHost = &host;
    app.DefineSprite("emblem", "gui/amber.png", 48, 32);
    page->SetSize({320, 240});
    page->paddingLeft = page->paddingRight = page->paddingTop = 4;
    const char* fixtures[] = {"alignments", "headings", "links", "images", "keys"};
    // Being set is what counts: an empty value or 0 also switches to writing.
    const bool update = std::getenv("KESTRION_UPDATE_GOLDENS") != nullptr;
    for (const char* name : fixtures) {
        const std::string base = std::string(KESTRION_TEST_DATA_DIR) + "/pages/" + name;
        std::ifstream in(base + ".xml", std::ios::binary);
        ASSERT_TRUE(in) << base;
        RV3XMLTree tree;
        tree.LoadText(in);
        // The placeholders are filled while the tree is still here, before the page takes it.
        if (std::string(name) == "keys") FillKeysFromShippedControls(tree);
        page->TakeXML(tree);
        page->Invalidate();
        page->Render(0);
        if (std::string(name) == "links") {
            // Hover the first link and draw again: it takes its "over" colour.
            const RV3PageLayoutTexture::Rect r = page->GetAnchors().front().rects.front();
            page->SetHoverPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            page->Render(0);
        }
        const gfx9::ImageBgra image = Pixels();
        // Comes before the writing branch, so an empty picture can't become a golden.
        ASSERT_FALSE(Blank(image)) << name;
        if (update) {
            const std::vector<uint8_t> png = gfx9::WritePng(image, true);
            std::ofstream(base + ".png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                  static_cast<std::streamsize>(png.size()));
            // An updating run compares nothing; it takes a second run without the variable to test
            // the goldens.
            continue;
        }
        std::ifstream goldenFile(base + ".png", std::ios::binary);
        ASSERT_TRUE(goldenFile) << base << ".png";
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(goldenFile)), std::istreambuf_iterator<char>());
        std::optional<gfx9::ImageFile> decoded;
        ASSERT_TRUE(gfx9::SUCCEEDED(gfx9::ImageFile::Decode(bytes.data(), bytes.size(), &decoded))) << name;
        const gfx9::ImageBgra golden = decoded->DecodeLevel(0, 0, 1);
        // The sizes must agree before the loop below, which indexes both images by the length of
        // one.
        ASSERT_EQ(golden.Width(), image.Width());
        ASSERT_EQ(golden.Height(), image.Height());
        // Small differences in anti-aliasing are allowed on a few pixels.
        std::size_t differing = 0;
        // Counts channel bytes, not pixels. At 320 by 240 with four bytes each, 307200 / 200
        // allows 1536 bytes, which is 384 pixels if all four channels differ.
        for (std::size_t i = 0; i < image.SliceBytes(); ++i)
            if (std::abs(static_cast<int>(image.Data()[i]) - static_cast<int>(golden.Data()[i])) > 24) ++differing;
        EXPECT_LE(differing, image.SliceBytes() / 200) << name;
    }
}

TEST_F(PageRenderTest, SpansLeftOfTheSurfaceAreCutAtItsEdge) {
    page->wrap = false;
    const gfx9::ImageBgra whole = Render("<text>WW</text>");
    page->scrollX = 5;
    page->Invalidate();
    page->Render(0);
    const gfx9::ImageBgra scrolled = Pixels();
    bool columnZeroDrawn = false;
    for (uint32_t y = 0; y < whole.Height(); ++y) {
        // Scrolling by 5 moves column x + 5 to x. The last five columns have no partner in the
        // unscrolled picture and are left out.
        for (uint32_t x = 0; x + 5 < whole.Width(); ++x) ASSERT_EQ(scrolled.At(x, y), whole.At(x + 5, y)) << x << "," << y;
        // Makes sure that a glyph really crosses the edge; without ink in column 0 the comparison
        // would say nothing about cutting.
        columnZeroDrawn = columnZeroDrawn || scrolled.At(0, y) != 0;
    }
    EXPECT_TRUE(columnZeroDrawn);
}

TEST_F(PageRenderTest, OverlappingGlyphsKeepTheLaterColourAndBothCoverages) {
    page->wrap = false;
    const gfx9::ImageBgra first = Render("<text><colour value=\"#ff0000\">O</colour></text>");
    const gfx9::ImageBgra second = Render("<text><colour value=\"#0000ff\">C</colour></text>");
    // The move puts the pen back at the left edge, so C lands on O at the place it has when drawn
    // alone.
    const gfx9::ImageBgra both =
        Render("<text><colour value=\"#ff0000\">O</colour><move fromleft=\"0\"/><colour value=\"#0000ff\">C</colour></text>");
    int overlaps = 0;
    for (uint32_t y = 0; y < both.Height(); ++y)
        for (uint32_t x = 0; x < both.Width(); ++x) {
            const gfx9::D3DCOLOR a = first.At(x, y);
            const gfx9::D3DCOLOR b = second.At(x, y);
            const gfx9::D3DCOLOR c = both.At(x, y);
            // Where C alone leaves nothing, O must come through unchanged.
            if (b == 0) {
                ASSERT_EQ(c, a);
                continue;
            }
            EXPECT_EQ(c & 0xFFFFFFu, 0x0000FFu);
            // The coverages are joined bit by bit, not added: 0x80 and 0x41 give 0xC1, but 0x80
            // and 0xC0 give 0xC0.
            EXPECT_EQ(Alpha(c), Alpha(a) | Alpha(b));
            if (a != 0) ++overlaps;
        }
    // Without a shared pixel the checks above would not have tested any overlap.
    EXPECT_GT(overlaps, 0);
}

TEST_F(PageRenderTest, UnderlineAndStrikethroughAreOpaqueRows) {
    page->wrap = false;
    // One space after "a" is drawn (the second is folded): rules only, no glyph.
    const gfx9::ImageBgra ruled = Render("<text>a<u><s>  </s></u></text>");
    // One pixel into the space behind the a, where the rules are the only thing drawn.
    const uint32_t column = static_cast<uint32_t>(Advance(L'a')) + 1;
    std::vector<uint32_t> rows;
    for (uint32_t y = 0; y < ruled.Height(); ++y)
        if (ruled.At(column, y) == 0xFFFFFFFFu) rows.push_back(y);
    // Must stop the test here, since front() and back() need a filled vector. Rows were gathered
    // downwards, so back() is the lowest.
    ASSERT_GE(rows.size(), 2u);
    const uint32_t baseline = static_cast<uint32_t>(Face16().SetPixelSizes());
    EXPECT_GT(rows.back(), baseline - 1);  // the underline lies at or below the baseline
    EXPECT_LT(rows.front(), baseline - 2);  // the strikethrough above it
}

TEST_F(PageRenderTest, AnEmptyPageMakesNoTexture) {
    page->SetSize({0, 0});
    SetMarkup("<text>nothing shows</text>");
    page->Render(0);
    EXPECT_EQ(page->GetTexture(), nullptr);
}

TEST_F(PageRenderTest, ALostTextureIsMadeAgainAndRedrawn) {
    Render("<text>again</text>");
    RV3DynamicTextureResource* before = page->GetTexture();
    page->Render(0);
    // The page is up to date at this point, so the next render has to notice the lost texture by
    // itself, not through the dirty flag.
    EXPECT_FALSE(page->dirty);
    before->Release();  // what a device loss does
    page->Render(0);
    ASSERT_NE(page->GetTexture(), nullptr);
    EXPECT_TRUE(page->GetTexture()->IsCached());
    EXPECT_FALSE(Blank(Pixels()));
}

TEST_F(PageRenderTest, SizesKeepTheirTextureSizeWhenTheDeviceTakesAny) {
    page->SetSize({200, 100});
    EXPECT_EQ(page->textureWidth, 200u);
    EXPECT_EQ(page->textureHeight, 100u);
    // Cleared by hand, so that a flag set by the repeated size would show.
    page->dirty = false;
    page->SetSize({200, 100});
    EXPECT_FALSE(page->dirty);
}

// The flag reaches the application's constructor, which sets the device's capabilities before the
// device exists.
class PowerOfTwoPageTest : public PageRenderTest {
protected:
    PowerOfTwoPageTest() : PageRenderTest(true) {}
};

TEST_F(PowerOfTwoPageTest, TexturesRoundUpAndHugeSizesAreRefusedByTheDevice) {
    page->SetSize({200, 100});
    EXPECT_EQ(page->textureWidth, 256u);
    EXPECT_EQ(page->textureHeight, 128u);
    Render("<text>x</text>");
    RV3DynamicTextureResource* texture = page->GetTexture();
    page->SetSize({250, 120});  // the same texture size: kept, redrawn
    EXPECT_EQ(page->GetTexture(), texture);
    EXPECT_TRUE(page->dirty);

    // One above a power of two, so it rounds up to the next, 2 to the 31st, which still fits an
    // unsigned 32-bit width.
    page->SetSize({(1 << 30) + 1, 16});
    EXPECT_EQ(page->textureWidth, 1u << 31);
    EXPECT_EQ(page->GetTexture(), nullptr);
    EXPECT_THROW(page->Render(0), RV3Exception);
    // A failed render leaves the page marked, so a later one tries again.
    EXPECT_TRUE(page->dirty);
}

}  // namespace
