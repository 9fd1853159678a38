// The debug text drawer over the shipped registry's "Mono" face at 12 pixels.

#include <gtest/gtest.h>

#include <string>

#include "TextTestSupport.h"
#include "platform/gfx9/CallLog.h"
#include "rv3/gui/text/RV3DebugFont.h"
#include "rv3/gui/text/RV3Glyph.h"

namespace texttest {
namespace {

class debug_font : public PageTest {
protected:
    // The family and the 12 pixels must match what the drawer uses, as the expected widths come
    // from here. The reference outlives the local font, so the sized font has to be kept by
    // something other than that object.
    RV3SizedFont& Mono12() {
        RV3Font font(app.GetFontManager().GetFontFamily("Mono"), 12, RV3ColourRamp(), 1.0f, false, false, false, false);
        return *font.GetSizedFont();
    }
    int Advance(char c) { return Mono12().GetGlyph(Mono12().GetCharIndex(static_cast<unsigned char>(c)))->GetAdvance(); }
    // Counts the logged device calls of one name since the mark. The log has to be enabled before
    // the calls of interest are made.
    std::size_t Count(const char* method, uint64_t mark) {
        std::size_t n = 0;
        for (const auto& r : app.GetDevice()->Log().Since(mark)) n += r.method == method;
        return n;
    }
};

TEST_F(debug_font, MeasuresTheWidestLineAndALineHeightALine) {
    RV3DebugFont font(app.GetDevice(), app.GetShaderManager(), &app.GetFontManager());
    ASSERT_TRUE(font.IsUsable());
    const int line = font.GetLineHeight();
    ASSERT_GT(line, 0);
    const int w = Advance('a');
    ASSERT_GT(w, 0);
    const struct Case {
        const char* text;
        int         width, lines;
    } cases[] = {
        {"ab\ncde", 3 * w, 2},     // a fixed pitch: the longer line's three characters
        {"Day: 1\n", 6 * w, 1},    // a closing line break starts no line
        {"\n\nxy", 2 * w, 3},      // empty lines still take their height
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        // The rectangle starts empty, and Measure moves its right and bottom edges while the top
        // left stays. For "ab\ncde" that gives right = 10 + 3 * w and bottom = 40 + 2 * line.
        gfx9::RECT rect{10, 40, 10, 40};
        EXPECT_EQ(c.lines * line, font.Measure(c.text, rect)) << c.text;
        EXPECT_EQ(10, rect.left);
        EXPECT_EQ(40, rect.top);
        EXPECT_EQ(10 + c.width, rect.right) << c.text;
        EXPECT_EQ(40 + c.lines * line, rect.bottom) << c.text;
    }
}

TEST_F(debug_font, DrawsOneQuadFromItsOwnTextureWhichALostDeviceTakes) {
    RV3DebugFont font(app.GetDevice(), app.GetShaderManager(), &app.GetFontManager());
    gfx9::CallLog& log = app.GetDevice()->Log();
    log.SetEnabled(true);
    gfx9::RECT rect{10, 40, 10, 40};
    font.Measure("Zoom Pos: 1\nMap Pos: 2", rect);
    // The mark comes after Measure, so the counts below cover Draw alone.
    uint64_t mark = log.Mark();
    EXPECT_EQ(rect.bottom - rect.top, font.Draw("Zoom Pos: 1\nMap Pos: 2", rect, 0xFFFFFFFF));
    EXPECT_EQ(1u, Count("CreateTexture", mark));
    EXPECT_EQ(1u, Count("DrawPrimitiveUP", mark));
    // The texture is kept while it is large enough, and made again after a lost device.
    mark = log.Mark();
    // One line needs no more room than the two drawn before, so the first texture is large enough.
    font.Draw("Zoom Pos: 3", rect, 0xFFFFFFFF);
    EXPECT_EQ(0u, Count("CreateTexture", mark));
    // Both notices are given in the order of a real device loss, before anything is drawn again.
    font.OnLostDevice();
    font.OnResetDevice();
    mark = log.Mark();
    font.Draw("Zoom Pos: 3", rect, 0xFFFFFFFF);
    EXPECT_EQ(1u, Count("CreateTexture", mark));
    EXPECT_EQ(1u, Count("DrawPrimitiveUP", mark));
}

TEST_F(debug_font, AMissingFamilyMeasuresNothingAndDrawsNothing) {
    // The registry has no such family, and the constructor does not raise for it: the drawer is
    // merely unusable.
    RV3DebugFont font(app.GetDevice(), app.GetShaderManager(), &app.GetFontManager(), "Arial");
    EXPECT_FALSE(font.IsUsable());
    gfx9::RECT rect{10, 40, 10, 40};
    EXPECT_EQ(0, font.Measure("Day: 1\n", rect));
    EXPECT_EQ(10, rect.right);
    EXPECT_EQ(40, rect.bottom);
    app.GetDevice()->Log().SetEnabled(true);
    const uint64_t mark = app.GetDevice()->Log().Mark();
    // The rectangle has room this time, so an empty one cannot be the reason that nothing is
    // drawn. The log must hold no device call at all, not just no drawing call.
    EXPECT_EQ(0, font.Draw("Day: 1\n", {10, 40, 100, 60}, 0xFFFFFFFF));
    EXPECT_TRUE(app.GetDevice()->Log().Since(mark).empty());
}

}  // namespace
}  // namespace texttest
