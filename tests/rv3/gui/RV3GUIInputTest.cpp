#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "TextWidgetTestSupport.h"
#include "rv3/gui/RV3EntityGUIFrame.h"
#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/gui/RV3EntityGUIScrollBar.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

using namespace guitest;

namespace {

// A field 0.3 x 0.05 at (0.1, 0.1) of the root, focused.
class gui_input : public testing::Test {
protected:
    gui_input() {
        app.LoadWindowTypes();
        input = app.Add<RV3EntityGUIInput>("guiinput", "field", 0.1f, 0.1f, 0.3f, 0.05f);
        input->SetFocus();
        input->Think(0.0f);
    }
    // Plays keys: < > ^ $ (left, right, home, end), ~ (insert), D (delete), B (backspace); other characters are typed.
    void Play(const std::wstring& keys) {
        for (wchar_t key : keys) {
            switch (key) {
            case L'<': input->OnLeft(); break;
            case L'>': input->OnRight(); break;
            case L'^': input->OnHome(); break;
            case L'$': input->OnEnd(); break;
            case L'~': input->OnInsert(); break;
            case L'D': input->OnDelete(); break;
            case L'B': input->OnChar(8); break;
            default: input->OnChar(key); break;
            }
        }
    }

    TextWidgetApp      app;
    RV3EntityGUIInput* input = nullptr;
};

TEST_F(gui_input, EditsFromKeyAndCharacterSequences) {
    const std::wstring pair = L"\xD83D\xDE00";  // one character outside the BMP
    const struct {
        std::wstring start;
        std::wstring keys;
        std::wstring text;
        uint32_t     caret;
    } cases[] = {
        {L"", L"ab<c", L"acb", 2},
        {L"abc", L"^>~x", L"axc", 2},
        {L"abc", L"~x", L"abcx", 4},  // overwrite at the end appends
        {L"abc", L"^B", L"abc", 0},
        {L"abc", L"D", L"abc", 3},
        {L"abc", L"^D", L"bc", 0},
        {L"abc", L"B", L"ab", 2},
        {L"abc", L"^$", L"abc", 3},
        {L"a" + pair + L"b", L"<<", L"a" + pair + L"b", 1},
        {L"a" + pair + L"b", L"<B", L"ab", 1},
        {L"a" + pair + L"b", L"^>D", L"ab", 1},
        {L"a" + pair + L"b", L"^>>", L"a" + pair + L"b", 3},
        {L"a" + pair + L"b", L"^>~x", L"axb", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, start length " << c.start.size());
        input->SetText(c.start);
        if (input->IsOverwrite()) input->OnInsert();
        Play(c.keys);
        EXPECT_EQ(input->GetText(), c.text);
        EXPECT_EQ(input->GetCaret(), c.caret);
    }
}

TEST_F(gui_input, ControlCharactersAreLeftToOtherBindings) {
    input->SetText(L"ab");
    for (wchar_t code : {L'\t', L'\r', wchar_t(27)}) EXPECT_FALSE(input->OnChar(code)) << int(code);
    EXPECT_EQ(input->GetText(), L"ab");
}

TEST_F(gui_input, APatternRefusesACharacterThatWouldBreakIt) {
    input->SetPattern(std::wregex(L"[0-9]*", std::regex::ECMAScript));
    EXPECT_TRUE(input->OnChar(L'5'));
    EXPECT_FALSE(input->OnChar(L'a'));
    EXPECT_EQ(input->GetText(), L"5");
    EXPECT_EQ(input->GetCaret(), 1u);
    input->SetText(L"abc");  // set by code: the pattern is not asked
    EXPECT_EQ(input->GetText(), L"abc");
}

TEST_F(gui_input, NothingIsTakenWhileUnfocused) {
    RV3EntityGUIWindow* other = app.Root().FindChild("filler", kRV3ClassUNKN, false);
    if (!other) {
        app.Root().AddChild(app.MakeWindow("filler"), "filler", 0.0f);
        other = app.Root().FindChild("filler", kRV3ClassUNKN, false);
    }
    other->SetFocus();
    EXPECT_FALSE(input->OnChar(L'a'));
    EXPECT_EQ(input->GetText(), L"");
}

TEST_F(gui_input, AClickPlacesTheCaretAtTheCharacterUnderThePointer) {
    input->SetText(L"abcdef");
    input->Think(0.0f);
    // Far right of the text: the end; at the field's left edge: the start.
    app.PointAtUnits(0.38f, 0.125f);
    input->OnClick();
    EXPECT_EQ(input->GetCaret(), 6u);
    app.PointAtUnits(0.1005f, 0.125f);
    input->OnClick();
    EXPECT_EQ(input->GetCaret(), 0u);
    EXPECT_TRUE(input->IsOnFocusPath());
}

TEST_F(gui_input, ATextWiderThanTheFieldKeepsTheCaretInView) {
    input->SetText(std::wstring(200, L'x'));
    EXPECT_EQ(input->GetCaret(), 200u);
    input->Think(0.0f);
    const RV3PageLayoutTexture& page = input->GetTextPage()->GetPageTexture();
    EXPECT_GT(page.scrollX, 0);
    EXPECT_LE(input->GetCaretRect()[2], page.width);
    EXPECT_GE(input->GetCaretRect()[0], 0);

    // Home brings the start back; the caret straddles the first character's left edge,
    // so the view starts one pixel before the text to show the caret whole.
    input->OnHome();
    input->Think(0.0f);
    EXPECT_EQ(page.scrollX, -1);
    EXPECT_EQ(input->GetCaretRect()[0], 0);
    EXPECT_EQ(input->GetCaretRect()[2], 2);
}

TEST_F(gui_input, AFocusedCaretBlinksAndAnUnfocusedOneShowsSteadily) {
    const struct {
        float ms;
        bool  shownFocused;
    } steps[] = {{200.0f, false}, {400.0f, true}, {500.0f, false}, {1500.0f, true}};
    for (const auto& step : steps) {
        input->Think(step.ms);
        EXPECT_EQ(input->IsCaretShown(), step.shownFocused) << input->GetBlinkTime();
    }
    input->ClearFocus();
    app.Root().AddChild(app.MakeWindow("filler"), "filler", 0.0f);
    app.Root().FindChild("filler", kRV3ClassUNKN, false)->SetFocus();
    for (const auto& step : steps) {
        input->Think(step.ms);
        EXPECT_TRUE(input->IsCaretShown()) << input->GetBlinkTime();
    }
}

TEST_F(gui_input, AnEmptyFieldShowsATwoPixelCaretWhereASpaceWouldStand) {
    input->Think(0.0f);
    EXPECT_EQ(input->GetCaretRect()[2] - input->GetCaretRect()[0], 2);
    EXPECT_EQ(input->GetText(), L"");
}

}  // namespace

namespace {

// The data set's widget types (data/resources/data/widgets.xnt) load and build a working widget each.
TEST(gui_widget_data, TheShippedWidgetTypesMakeWorkingWidgets) {
    TextWidgetApp app;
    // The textures are drawn into the build's data folder.
    app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_BUILD_DATA_DIR)), RV3MakeId("BDAT"));
    app.Entities().LoadEntityFile(RV3FileReference("resources/data/widgets.xnt", RV3MakeId("DATA")));
    auto* page = app.Add<RV3EntityGUIPageLayout>("guipage", "page", 0.1f, 0.1f, 0.6f, 0.3f);
    std::wstring text;
    for (int i = 0; i < 30; ++i) text += L"<p>line</p>";
    page->SetText(text);
    page->Think(16.0f);
    EXPECT_TRUE(page->GetVerticalBar()->IsVisible());
    EXPECT_FALSE(page->GetHorizontalBar()->IsVisible());

    auto* input = app.Add<RV3EntityGUIInput>("guiinput", "input", 0.1f, 0.5f, 0.6f, 0.04f);
    input->SetFocus();
    EXPECT_TRUE(input->OnChar(L'a'));
    input->Think(16.0f);
    EXPECT_EQ(input->GetText(), L"a");

    auto* panel = app.Add<RV3EntityGUIFrame>("guiframe", "panel", 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(panel->GetQuads().size(), 9u);
    app.Root().Think(16.0f);
    app.Root().Draw();
}

}  // namespace
