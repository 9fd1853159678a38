/*
 * Font registries are loaded from test data or written on the spot, and the resulting families,
 * faces and sized fonts are checked, along with the messages raised for bad input. A registry
 * gives families, a family holds a style per face kind, and a style hands out sized fonts, which
 * in turn give glyphs and kerning. RV3Font picks the style and the pixel size on top of that. The
 * fixture mounts the fonts' folder but loads no registry, so a test that needs families calls Load
 * first. Colour ramps are tested apart, without an application.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "TextTestSupport.h"
#include "rv3/gui/text/RV3ColourRamp.h"
#include "rv3/gui/text/RV3Font.h"
#include "rv3/gui/text/RV3FontFace.h"

namespace {

using texttest::RaisedMessage;

// The registries of tests/data name the build's fonts by their bare names: the fonts' folder is one of
// the application's folders.
class FontRegistryTest : public testing::Test {
protected:
    FontRegistryTest() { app.Mount(KESTRION_BUILD_FONTS_DIR); }
    RV3FontManager& Fonts() { return app.GetFontManager(); }
    void Load() { Fonts().LoadRegistry("fonts/fontregistry.xnt"); }

    texttest::TextTestApp app;
};

TEST_F(FontRegistryTest, FamiliesNamingOneFileInAnyCaseShareOneFace) {
    Load();
    RV3FontFamily* serif = Fonts().GetFontFamily("Serif");
    RV3FontFamily* dayRoman = Fonts().GetFontFamily("DAY ROMAN");
    // Without this check, two missing faces would compare equal below and the test would pass for
    // the wrong reason.
    ASSERT_NE(serif->styles[RV3FontFamily::kRegular].face, nullptr);
    EXPECT_EQ(serif->styles[RV3FontFamily::kRegular].face, dayRoman->styles[RV3FontFamily::kRegular].face);
    // Serif, its bold and DejaVuSans: three distinct files.
    EXPECT_EQ(Fonts().Faces().size(), 3u);
    EXPECT_NE(serif->styles[RV3FontFamily::kBold].face, nullptr);
    // The style fallback test relies on this gap in the Serif family.
    EXPECT_EQ(serif->styles[RV3FontFamily::kItalic].face, nullptr);
}

TEST_F(FontRegistryTest, RegistryErrorsNameWhatIsWrong) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"fonts/none.xnt", "Couldn't open font registry file"},
        {"fonts/errors/wrongroot.xnt", "Font registry file does not contain root node 'fontregistry'"},
        {"fonts/errors/noname.xnt", "Found a family with no name in the font registry"},
        {"fonts/errors/nostyle.xnt", "Style name missing from plain face"},
        {"fonts/errors/nofile.xnt", "File name missing from bold plain face"},
        {"fonts/errors/badstyle.xnt", "'oblique' is not a valid style name for font family 'plain'"},
        {"fonts/errors/missingface.xnt", "Couldn't load font face: nosuchfont.ttf"},
        // A .ttf holds one face: asking for face 1 shows the index reaches FreeType.
        {"fonts/errors/faceindex.xnt", "Couldn't load font face: dejavusans.ttf?1"},
        {"fonts/errors/badindex.xnt", "Bad lexical cast."},
        // The face opens; attaching the missing dejavusans.afm fails.
        {"fonts/errors/attached.xnt", "Couldn't load font face: dejavusans.ttf|afm"},
    };
    for (const Case& c : cases) {
        // A new manager for each case keeps families and faces of an earlier, partly read registry
        // out of the next one.
        RV3FontManager fonts(&app);
        EXPECT_EQ(RaisedMessage([&] { fonts.LoadRegistry(c.file); }), c.message) << c.file;
    }
}

// A registry is a data file a mod may replace: the fonts it names are read
// through the game's folders only, never by a path that leaves them, and
// never from a device.
TEST_F(FontRegistryTest, FacesOutsideTheGamesFoldersOrOnDevicesAreRefused) {
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "font-registry-confined";
    // A link left by an earlier run would make create_symlink throw, so the folder is emptied
    // first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The link has an ordinary font name inside the folder but leads to a device that never ends.
    // A check of the name alone would let it through, and reading it to the end would not return.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.ttf");
    // The game's own disk system, at the working folder.
    texttest::WorkingFolder working(folder.c_str());
    app.Mount("");
    // The absolute path names a font of the build, so the refusal comes from the form of the path
    // and not from a missing file.
    const std::string absolute = std::string(KESTRION_BUILD_FONTS_DIR) + "/dejavusans.ttf";
    const std::string outside =
        "' cannot be read: a data file may name only a relative path inside the game's folders, without \"..\".";
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {absolute, "Couldn't load font face: " + absolute + "\nThe file '" + absolute + outside},
        {"../fonts/dejavusans.ttf", "Couldn't load font face: ../fonts/dejavusans.ttf\nThe file '../fonts/dejavusans.ttf" + outside},
        {"zero.ttf", "Couldn't load font face: zero.ttf\nThe file 'zero.ttf' is not a file in the game's folders."},
    };
    for (const auto& c : cases) {
        const std::string registry = "<fontregistry><family><name>Plain</name><face><style>regular</style><file>" +
                                     c.file + "</file></face></family></fontregistry>";
        // The stream is a temporary, so it is closed and its text written out at the end of this
        // statement, before the registry is loaded.
        std::ofstream(folder / "registry.xnt", std::ios::binary) << registry;
        RV3FontManager fonts(&app);
        EXPECT_EQ(RaisedMessage([&] { fonts.LoadRegistry("registry.xnt"); }), c.message) << c.file;
    }
}

TEST_F(FontRegistryTest, FileReferencesSplitIntoFileAttachmentAndIndex) {
    struct Case {
        const char* text;
        const char* file;
        const char* attached;
        const char* index;
    };
    const Case cases[] = {
        {"body.pfb|afm", "body.pfb", "body.afm", ""},
        {"font.ttc?1", "font.ttc", "", "1"},
        {"font.ttc?one", "font.ttc", "", "one"},
        {"a.b/body.pfb|afm?2", "a.b/body.pfb", "a.b/body.afm", "2"},
        {"plain.ttf", "plain.ttf", "", ""},
    };
    for (const Case& c : cases) {
        // The part after the bar replaces the file's extension, counted from the last dot:
        // "a.b/body.pfb|afm?2" gives "a.b/body.afm", and the dot in the folder name is left alone.
        // The index stays text here, so "one" passes through unconverted.
        const RV3FontFileParts parts = SplitFontFileReference(c.text);
        EXPECT_EQ(parts.file, c.file) << c.text;
        EXPECT_EQ(parts.attached, c.attached) << c.text;
        EXPECT_EQ(parts.index, c.index) << c.text;
    }
}

TEST_F(FontRegistryTest, MissingFamiliesAndStylesAreReportedOrFallBack) {
    Load();
    EXPECT_EQ(RaisedMessage([&] { Fonts().GetFontFamily("Gothic"); }), "Couldn't find font family: Gothic");
    EXPECT_EQ(Fonts().FindFontFamily("Gothic"), nullptr) << "the finding call answers none instead";
    EXPECT_EQ(Fonts().FindFontFamily("SERIF"), Fonts().GetFontFamily("serif"));
    RV3Font font;
    // A font without a family raises the same message, with no name after the colon.
    EXPECT_EQ(RaisedMessage([&] { font.GetSizedFont(); }), "Couldn't find font family: ");
    // Serif has no italic face: italic text falls back to regular.
    font.family = Fonts().GetFontFamily("serif");
    font.italic = true;
    // The addresses are compared, so this proves that the very regular style is used and not one
    // that merely looks like it.
    EXPECT_EQ(&font.GetSizedFont()->Style(), &font.family->styles[RV3FontFamily::kRegular]);
    // No bold italic either: the fallback order starts at regular, not at bold.
    font.bold = true;
    EXPECT_EQ(&font.GetSizedFont()->Style(), &font.family->styles[RV3FontFamily::kRegular]);
    font.italic = false;
    // With italic off again, the bold face is found, so the result above came from the missing
    // bold italic and not from a lost bold flag.
    EXPECT_EQ(&font.GetSizedFont()->Style(), &font.family->styles[RV3FontFamily::kBold]);
}

TEST_F(FontRegistryTest, TransformWithOnlyXyIsAShear) {
    Load();
    // FreeType's matrices are in 16.16 fixed point, where 0x10000 is 1. The terms the registry
    // leaves out keep their identity values, and 0.2 becomes 0.2 * 65536 = 13107.2, cut to 13107.
    const FT_Matrix& m = Fonts().GetFontFamily("Sheared")->styles[0].transform;
    EXPECT_EQ(m.xx, 0x10000);
    EXPECT_EQ(m.xy, static_cast<FT_Fixed>(0.2f * 65536.0f));
    EXPECT_EQ(m.yx, 0);
    EXPECT_EQ(m.yy, 0x10000);
    // The shear leans the glyph's top right, so the box grows on the right.
    RV3SizedFont* plain = Fonts().GetFontFamily("Sans")->styles[0].GetSizedFont(20);
    RV3SizedFont* sheared = Fonts().GetFontFamily("Sheared")->styles[0].GetSizedFont(20);
    EXPECT_GT(sheared->xMax, plain->xMax);
}

TEST_F(FontRegistryTest, PixelSizeIsTruncatedAndEmboldeningGrowsTheBox) {
    Load();
    RV3Font font;
    font.family = Fonts().GetFontFamily("Sans");
    font.pixelSize = 12;
    font.scale = 1.5f;
    EXPECT_EQ(font.GetSizedFont()->pixelSize, 18);
    font.scale = 1.49f;
    // 12 * 1.49 is 17.88, which rounding would turn into 18.
    EXPECT_EQ(font.GetSizedFont()->pixelSize, 17);
    // Sizes come from markup: absurd ones are kept to what can be drawn.
    for (float scale : {1.0e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        font.scale = scale;
        EXPECT_EQ(font.GetSizedFont()->pixelSize, RV3Font::kMaxPixelSize) << scale;
    }
    // A size of zero or below is raised to one pixel.
    for (float scale : {0.0f, -3.0f}) {
        font.scale = scale;
        EXPECT_EQ(font.GetSizedFont()->pixelSize, 1) << scale;
    }

    RV3SizedFont* plain = Fonts().GetFontFamily("Sans")->styles[0].GetSizedFont(20);
    RV3SizedFont* heavy = Fonts().GetFontFamily("Heavy")->styles[0].GetSizedFont(20);
    // FreeType measures outlines in 64ths of a pixel, so a strength of 64 is one whole pixel. The
    // box grows by that pixel to the right and at the top, while its left edge stays.
    EXPECT_EQ(heavy->emboldenStrength, 64);
    EXPECT_EQ(heavy->xMax, plain->xMax + 1);
    EXPECT_EQ(heavy->yMax, plain->yMax + 1);
    EXPECT_EQ(heavy->xMin, plain->xMin);
}

TEST_F(FontRegistryTest, GlyphsAreLoadedOnceAndKeepTheUntransformedAdvance) {
    Load();
    RV3SizedFont* plain = Fonts().GetFontFamily("Sans")->styles[0].GetSizedFont(20);
    RV3SizedFont* sheared = Fonts().GetFontFamily("Sheared")->styles[0].GetSizedFont(20);
    const uint32_t m = plain->GetCharIndex(L'M');
    // Index 0 stands for a missing glyph. Had 'M' been missing, the comparisons below would say
    // nothing about real glyphs.
    ASSERT_NE(m, 0u);
    const RV3Glyph* first = plain->GetGlyph(m);
    // The same pointer means the glyph was kept and not loaded a second time.
    EXPECT_EQ(plain->GetGlyph(m), first);
    // The transform changes the outline but not the advance, so sheared text is spaced like plain
    // text.
    EXPECT_EQ(sheared->GetGlyph(m)->GetAdvance(), first->GetAdvance());
    EXPECT_GT(first->GetOutline().n_points, 0);
    // A surrogate half has no glyph; the code is cut to 16 bits first.
    EXPECT_EQ(plain->GetCharIndex(0xD800), 0u);
    // 0x10000 + 0x4D cut to 16 bits is 0x4D, which is 'M' again.
    EXPECT_EQ(plain->GetCharIndex(0x10000 + L'M'), m);
    // DejaVu Sans kerns "AV" closer.
    plain->SetPixelSizes();
    EXPECT_LT(plain->GetKerning(plain->GetCharIndex(L'A'), plain->GetCharIndex(L'V')), 0);
}

TEST(ColourRampTest, TextFormsGiveTheirStops) {
    struct Stop {
        float    position;
        uint32_t colour;
    };
    struct Case {
        const char*       text;
        std::vector<Stop> stops;
    };
    // Stops are a percentage and a colour, and a missing percentage means 0. 300 becomes 300 - 256
    // = 44, thus 0.44. In #fff each digit is doubled and the alpha is full. The x form puts alpha
    // last: 80ff0040 is stored with 40 in front as 0x4080FF00.
    const Case cases[] = {
        {"50#ff0000", {{0.5f, 0xFFFF0000u}}},
        {"#00ff00", {{0.0f, 0xFF00FF00u}}},
        {"0#fff,100#000", {{0.0f, 0xFFFFFFFFu}, {1.0f, 0xFF000000u}}},
        {"300#fff", {{0.44f, 0xFFFFFFFFu}}},  // the percentage wraps at 256
        {"x80ff0040", {{0.0f, 0x4080FF00u}}},
        {"", {}},
        {"12,34", {}},
    };
    for (const Case& c : cases) {
        RV3ColourRamp ramp;
        ramp.Parse(std::string(c.text));
        // This stops the test on a wrong count, so the loop below cannot index past the expected
        // stops.
        ASSERT_EQ(ramp.stops.size(), c.stops.size()) << c.text;
        std::size_t i = 0;
        for (const auto& [position, colour] : ramp.stops) {
            EXPECT_FLOAT_EQ(position, c.stops[i].position) << c.text;
            EXPECT_EQ(colour, c.stops[i].colour) << c.text;
            ++i;
        }
        // The wide form of the text must parse to the same ramp as the narrow one.
        RV3ColourRamp wide;
        wide.Parse(ToWide(c.text));
        EXPECT_TRUE(wide == ramp) << c.text;
    }
}

TEST(ColourRampTest, LookupInterpolatesBetweenStopsOverTheLineHeight) {
    RV3ColourRamp ramp;
    ramp.Parse(std::string("0#ffffff,100#000000"));
    // top 10, bottom -10: v 10 is the top (white), v -10 the bottom (black), 0 half way.
    EXPECT_EQ(ramp.GetColour(10, -10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(ramp.GetColour(10, -10, -10), 0xFF000000u);
    // Half of 255 is 127.5, which is cut to 127, or 0x7F. Alpha is full at both stops and so stays
    // 0xFF.
    EXPECT_EQ(ramp.GetColour(10, -10, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(ramp.GetColour(10, -10, 40), 0xFFFFFFFFu);  // clamped
    RV3ColourRamp empty;
    empty.stops.clear();
    // The two lookups differ on a ramp without stops: GetColour gives 0, which is fully
    // transparent, while indexing by position gives opaque black.
    EXPECT_EQ(empty.GetColour(10, -10, 0), 0u);
    EXPECT_EQ(empty[0.25f], 0xFF000000u);
}

}  // namespace
