/*
 * Checks where the page layout puts characters, images and links, without comparing a pixel. The
 * tests set a page size, load markup and, for the most part, run the line pass through a policy
 * that records pen positions, then compare these with sums of the font's own advances. Others ask
 * the page itself for its measured size, the character at a point or the rectangles of a link. The
 * link tests render first, because a render builds the anchor list and clears the dirty flag they
 * look at.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"

namespace {

// Every glyph the line pass places: pen x, baseline, and the character (0 for markers).
struct PlacedGlyph {
    int32_t x;
    int32_t y;
    wchar_t character;
};

// The inherited pass still does the wrapping, alignment and pen movement; the overrides only note
// what it decided.
class RecordingPolicy : public RV3PageLayoutTexture::LayoutPolicy {
public:
    using LayoutPolicy::LayoutPolicy;
    std::vector<PlacedGlyph> glyphs;
    std::vector<int32_t>     imageWidths;

protected:
    bool DrawGlyph(const Placed& placed) override {
        // x and y are the pass's own pen, which moves on after this call, so they are copied now.
        // A list marker arrives with a null text pointer, which must not be indexed, and is stored
        // as 0.
        glyphs.push_back({x, y, placed.text.data() ? placed.text[placed.index] : L'\0'});
        return true;
    }
    bool AddImage(RV3EntityBaseType&, int32_t width, int32_t) override {
        imageWidths.push_back(width);
        return true;
    }
};

class PageLayoutTest : public texttest::PageTest {
protected:
    // Runs a whole pass with a new policy on each call, so fields of the page changed since the
    // last call take effect. It also replaces images, which then belongs to the latest call, even
    // one made through Lines().
    std::vector<PlacedGlyph> Layout() {
        RecordingPolicy policy(*page);
        policy.Layout(false);
        images = policy.imageWidths;
        return policy.glyphs;
    }
    // The placed text, one string per baseline.
    std::vector<std::wstring> Lines() {
        std::vector<std::wstring> lines;
        // A value no real baseline has, so the first glyph opens a line before back() is used. A
        // line without glyphs leaves no string.
        int32_t baseline = INT32_MIN;
        for (const PlacedGlyph& g : Layout()) {
            if (g.y != baseline) lines.emplace_back();
            baseline = g.y;
            lines.back().push_back(g.character ? g.character : L'*');
        }
        return lines;
    }
    // A plain sum of advances with no kerning; expected positions hold only while the pass moves
    // its pen the same way.
    int32_t Width(const std::wstring& text) {
        int32_t sum = 0;
        for (wchar_t c : text) sum += Advance(c);
        return sum;
    }

    std::vector<int32_t> images;
};

using TextLines = std::vector<std::wstring>;

TEST_F(PageLayoutTest, WordsWrapAtTheLastSpaceAndTheSpaceIsOnNeitherLine) {
    page->SetSize({Width(L"Hello") + 10, 100});
    SetMarkup("<text>Hello world</text>");
    EXPECT_EQ(Lines(), (TextLines{L"Hello", L"world"}));
    // The space at index 5 was dropped at the break and has no rectangle, so asking for it throws.
    // Index 6 is the w that opens the second line.
    EXPECT_THROW(RectOf(FirstText(), 5), RV3XMLException);
    EXPECT_EQ(RectOf(FirstText(), 6).left, 0);
}

TEST_F(PageLayoutTest, AWordWiderThanThePageBreaksBeforeTheCharacterThatReachesTheEdge) {
    page->paddingRight = 3;
    page->SetSize({Width(L"abcd") + 3 + 1, 100});  // "abcd" reaches width - paddingRight - 1
    SetMarkup("<text>abcdefgh</text>");
    // The d ends exactly on the limit, and touching it is enough to break, so d opens the second
    // line.
    EXPECT_EQ(Lines(), (TextLines{L"abc", L"defg", L"h"}));
    // A character that fills a line alone stays on it.
    page->SetSize({4, 100});
    page->paddingRight = 0;
    SetMarkup("<text>WW</text>");
    EXPECT_EQ(Lines(), (TextLines{L"W", L"W"}));
}

TEST_F(PageLayoutTest, ParagraphsStretchWrappedLinesButNotTheirLast) {
    // The first line has five pixels to spare, which stretching must hand out to its spaces.
    page->SetSize({Width(L"aa bb cc") + 5, 200});
    SetMarkup("<text><p>aa bb cc dd ee</p><p align=\"justifyall\">ff gg</p></text>");
    // Spaces are recorded too, but not the one at the break: "aa bb cc" is glyphs 0 to 7 and "dd
    // ee" is 8 to 12.
    const std::vector<PlacedGlyph> glyphs = Layout();
    ASSERT_EQ(Lines(), (TextLines{L"aa bb cc", L"dd ee", L"ff gg"}));
    const int32_t right = page->width;
    // Line 1 ends at the right edge: the last glyph's pen plus its advance.
    EXPECT_EQ(glyphs[7].x + Advance(L'c'), right);
    // Line 2, the paragraph's last: unstretched, starting at 0.
    EXPECT_EQ(glyphs[8].x, 0);
    EXPECT_EQ(glyphs[12].x, Width(L"dd e"));
    // justifyall stretches the last line too.
    EXPECT_EQ(glyphs.back().x + Advance(L'g'), right);
}

TEST_F(PageLayoutTest, ALineWithoutSpacesIsStretchedBetweenItsCharacters) {
    page->SetSize({100, 100});
    SetMarkup("<text><p align=\"justifyall\">abc</p></text>");
    const std::vector<PlacedGlyph> glyphs = Layout();
    ASSERT_EQ(glyphs.size(), 3u);
    // Each character takes its share of what is left, the last one all the rest (after itself).
    const int32_t budget = 100 - Width(L"abc");
    // Whole-number division, with the rest passed on: a budget of 70 gives 23 after a, then 47 / 2
    // = 23 after b, and 24 after c, where no pen position shows it.
    EXPECT_EQ(glyphs[1].x - glyphs[0].x, Advance(L'a') + budget / 3);
    EXPECT_EQ(glyphs[2].x - glyphs[1].x, Advance(L'b') + (budget - budget / 3) / 2);
}

TEST_F(PageLayoutTest, AlignmentsPlaceTheLine) {
    page->SetSize({100, 100});
    const int32_t w = Width(L"ab");
    struct Case {
        const char* align;
        int32_t     x;
    };
    // With w = 18, right starts at 82 and centre at 41. A single line is also the last one, so
    // justify leaves it at 0, and an unknown word acts as left.
    const Case cases[] = {{"left", 0}, {"right", 100 - w}, {"centre", (100 - w) / 2}, {"center", (100 - w) / 2},
                          {"justify", 0}, {"bogus", 0}};
    for (const Case& c : cases) {
        SetMarkup(std::string("<text><li align=\"") + c.align + "\">ab</li></text>");
        EXPECT_EQ(Layout().front().x, c.x) << c.align;
    }
}

TEST_F(PageLayoutTest, AListOpenedMidLineEndsItAndIndentsItsItemsBehindTheMarker) {
    page->SetSize({300, 200});
    SetMarkup("<text>intro<ul><li>one</li><li>two</li></ul>after</text>");
    // "intro" is glyphs 0 to 4, the first marker 5 and "one" starts at 6.
    const std::vector<PlacedGlyph> glyphs = Layout();
    ASSERT_EQ(Lines(), (TextLines{L"intro", L"*one", L"*two", L"after"}));
    // The default marker is the middle dot. Its advance widens the indent, so text lines up behind
    // the marker whatever its width.
    const int32_t marker = Advance(0x00B7);
    const int32_t indent = marker + 16;
    EXPECT_EQ(glyphs[5].x, indent - marker);  // the marker, right before the text
    EXPECT_EQ(glyphs[6].x, indent);
    EXPECT_EQ(glyphs.back().x, Width(L"afte"));  // the indent is gone after the list
    SetMarkup("<text><ul marker=\"-\"><li>x</li></ul><dl><dd>y</dd></dl></text>");
    const std::vector<PlacedGlyph> custom = Layout();
    EXPECT_EQ(custom[1].x, Advance(L'-') + 16);
    EXPECT_EQ(custom[2].x, 16);  // dl: no marker in the indent, dd draws none
}

TEST_F(PageLayoutTest, HeadingsBreaksMarginsAndHiddenElementsMoveTheBaseline) {
    page->SetSize({300, 400});
    const int32_t lineHeight = Face16().SetPixelSizes();
    SetMarkup("<text>a<br/><br/>b</text>");
    std::vector<PlacedGlyph> glyphs = Layout();
    // The first break ends the line of a and the second adds an empty one, so b lies two lines
    // down.
    EXPECT_EQ(glyphs[1].y - glyphs[0].y, 2 * lineHeight);

    SetMarkup("<text><p style=\"margin-bottom: 2\">a</p>b<span visible=\"false\">hidden<br/></span>c</text>");
    glyphs = Layout();
    ASSERT_EQ(glyphs.size(), 3u);
    // The margin counts in line heights: two for margin-bottom, plus one for the new line itself.
    // The hidden span adds neither its text nor its break, so c follows b directly.
    EXPECT_EQ(glyphs[1].y - glyphs[0].y, 2 * lineHeight + lineHeight);
    EXPECT_EQ(glyphs[2].x, Advance(L'b'));

    SetMarkup("<text><h2>a<font em=\"1\">b</font></h2></text>");
    RV3PageLayoutTexture::Rect a = RectOf(FirstText(), 0);
    RV3PageLayoutTexture::Rect b = RectOf(TextAt(1), 0);
    EXPECT_GT(a.right - a.left, b.right - b.left);  // bold at 1.8 times against the base size

    page->firstLineCorrect = true;
    SetMarkup("<text>x</text>");
    EXPECT_EQ(Layout().front().y, Face16().ascender);
}

TEST_F(PageLayoutTest, MoveTabsToAShareOfTheContentWidth) {
    page->SetSize({200, 100});
    SetMarkup("<text>abcdefghijklmnop<move fromleft=\"50\"/>x</text>");
    // Wrapping is read when the pass runs, so it can be turned off after the markup is set.
    // Without it the letters and the x share one line, and 50 percent of 200 puts the pen at 100
    // however long the text before is.
    page->wrap = false;
    EXPECT_EQ(Layout().back().x, 100);
}

TEST_F(PageLayoutTest, MissingImagesFallBackToBrokenImageThenToNothing) {
    // The page is given a plain pointer to this local, so the host has to live through the passes
    // below.
    texttest::TestImageHost host;
    page->imageHost = &host;
    page->SetSize({300, 100});
    SetMarkup("<text>a<img src=\"missing\"/>b</text>");
    std::vector<PlacedGlyph> glyphs = Layout();
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(glyphs[1].x, Advance(L'a'));

    app.DefineSprite("brokenimage", "gui/amber.png", 64, 32);
    glyphs = Layout();
    // The 64 by 32 sprite is scaled to the height of the text, keeping its 2 to 1 shape. The
    // descender is negative: 15 and -4 make 19 high and 38 wide.
    const int32_t imageWidth = 2 * (Face16().ascender - Face16().descender);
    ASSERT_EQ(images, (std::vector<int32_t>{imageWidth}));
    EXPECT_EQ(glyphs[1].x, Advance(L'a') + imageWidth);
}

TEST_F(PageLayoutTest, MeasureGivesTheLongestLinePlusPaddings) {
    page->SetSize({60, 100});
    page->paddingLeft = 2;
    page->paddingRight = 3;
    page->paddingTop = 4;
    page->paddingBottom = 5;
    SetMarkup("<text><p>one two three</p><p>four</p></text>");
    const RV3PageLayoutTexture::Size unwrapped = page->Measure(false);
    EXPECT_EQ(unwrapped.width, 2 + Width(L"one two three") + 3);
    const int32_t lineHeight = Face16().SetPixelSizes();
    // Top padding, first line, half a line between the paragraphs, second line, the part below the
    // last baseline, bottom padding. With a line height of 19 and a descender of -4 that is 4 + 19
    // + 9 + 19 + 4 + 5 = 60.
    EXPECT_EQ(unwrapped.height, 4 + lineHeight + lineHeight / 2 + lineHeight - Face16().descender + 5);
    // Measuring unwrapped must leave the page's own setting as it was; the next call wraps at 60
    // pixels and so comes out taller.
    EXPECT_TRUE(page->wrap);
    EXPECT_GT(page->MeasureAsConfigured().height, unwrapped.height);
}

TEST_F(PageLayoutTest, FindCharAtPosPicksTheSideOfTheGlyphsMiddle) {
    SetMarkup("<text>Wide</text>");
    const std::wstring_view text = FirstText();
    const int32_t w = Advance(L'W');
    const int32_t y = 8;
    EXPECT_EQ(page->FindCharAtPos({w / 2 - 1, y}, text), 0);
    EXPECT_EQ(page->FindCharAtPos({w / 2 + 1, y}, text), 1);
    // Right of the line or below the text, the answer is the position after the last character.
    EXPECT_EQ(page->FindCharAtPos({190, y}, text), 4);
    EXPECT_EQ(page->FindCharAtPos({5, 90}, text), 4);
    // Equal characters in other storage: text is recognised by its address, not its content, so
    // this one is not found and its length comes back.
    const std::wstring other = L"Wide";
    EXPECT_EQ(page->FindCharAtPos({1, y}, other), 4);
}

TEST_F(PageLayoutTest, LinksOverTwoLinesHaveTwoRectanglesAndHoverRedrawsOncePerChange) {
    // Wide enough for "see the" but not for "link", which splits the anchor over the break.
    page->SetSize({Width(L"see the") + 4, 200});
    SetMarkup("<text>see <a id=\"l\">the link</a> here</text>");
    page->Render(0);
    ASSERT_EQ(page->GetAnchors().size(), 1u);
    const RV3PageLayoutTexture::AnchorRecord anchor = page->GetAnchors().front();  // renders renew the list
    ASSERT_EQ(anchor.rects.size(), 2u);
    const RV3PageLayoutTexture::Rect first = anchor.rects[0];
    EXPECT_EQ(first.left, Width(L"see "));
    // Between the link's end on the first line and the edge is outside it.
    page->SetHoverPoint({first.right + 1, (first.top + first.bottom) / 2});
    EXPECT_EQ(page->hoveredAnchor, nullptr);
    EXPECT_FALSE(page->dirty);

    page->SetHoverPoint({first.left + 2, (first.top + first.bottom) / 2});
    EXPECT_EQ(page->hoveredAnchor, anchor.element);
    EXPECT_TRUE(page->dirty);
    page->Render(0);
    // The other rectangle of the same link: the hovered element does not change, so no redraw is
    // asked for.
    page->SetHoverPoint({anchor.rects[1].left + 2, (anchor.rects[1].top + anchor.rects[1].bottom) / 2});
    EXPECT_FALSE(page->dirty);
    page->SetHoverPoint({first.left, first.top});  // on the edge: outside
    EXPECT_EQ(page->hoveredAnchor, nullptr);
    EXPECT_TRUE(page->dirty);

    RV3XMLTree* element = nullptr;
    RV3PageLayoutTexture::Rect united;
    page->Render(0);
    ASSERT_TRUE(page->FindAnchor(L"l", element, united));
    // The union takes its left edge from "link" on the second line and its top from "the" on the
    // first.
    EXPECT_EQ(united.left, 0);
    EXPECT_EQ(united.top, first.top);
    EXPECT_FALSE(page->FindAnchor(L"none", element, united));
}

TEST_F(PageLayoutTest, FindAnchorSkipsAZeroWidthFirstRectangle) {
    page->SetSize({Width(L"abc") + 4, 200});
    // The link opens where the line ends (at the break before "de"): its first rectangle is empty.
    SetMarkup("<text>abc<a id=\"l\"> de</a></text>");
    page->Render(0);
    const RV3PageLayoutTexture::AnchorRecord& anchor = page->GetAnchors().front();
    ASSERT_EQ(anchor.rects.size(), 2u);
    EXPECT_EQ(anchor.rects[0].left, anchor.rects[0].right);
    RV3XMLTree* element = nullptr;
    RV3PageLayoutTexture::Rect united;
    ASSERT_TRUE(page->FindAnchor(L"l", element, united));
    // Uniting the empty rectangle as well would pull the top up to the first line.
    EXPECT_EQ(united, anchor.rects[1]);
}

}  // namespace
