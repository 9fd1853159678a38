#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoxTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

using testing::Contains;
using testing::ElementsAre;

namespace {

class console_window : public boxtest::BoxTest {
protected:
    RV3ConsoleWindow& Open(const char* type = "console") {
        auto* console = dynamic_cast<RV3ConsoleWindow*>(app.Root().OpenScene(RV3EntityTypeKey{"console", type}));
        if (!console) throw std::runtime_error("no console");
        return *console;
    }
    // The text of each paragraph of the Output page, oldest first.
    static std::vector<std::wstring> Paragraphs(RV3ConsoleWindow& console) {
        std::vector<std::wstring> texts;
        for (RV3XMLElement* child : console.GetOutput().GetXML().GetChildren()) {
            std::wstring text;
            if (RV3XMLTree* paragraph = child->AsTree())
                for (RV3XMLElement* data : paragraph->GetChildren())
                    if (RV3XMLCData* cdata = data->AsCData()) text += cdata->GetString().Get();
            texts.push_back(text);
        }
        return texts;
    }
    static std::wstring Echo(const std::wstring& line) {
        std::wstring text = boxtest::EngineString(2);
        ReplaceAll(text, L"%COMMAND%", line);
        return text;
    }
};

TEST_F(console_window, AConfirmedLineIsEchoedKeptAndRunAtTheNextUpdate) {
    RV3ConsoleWindow& console = Open();
    EXPECT_TRUE(console.GetInput().IsOnFocusPath());
    console.GetInput().SetText(L"echo 'ran it'");
    console.OnConsoleEnter();
    EXPECT_EQ(console.GetInput().GetText(), L"");
    EXPECT_EQ(console.GetInput().GetCaret(), 0u);
    EXPECT_THAT(RV3ConsoleState::Get().history, ElementsAre(L"echo 'ran it'"));
    EXPECT_THAT(ConsoleLines(), Contains(Echo(L"echo 'ran it'")));
    EXPECT_THAT(ConsoleLines(), testing::Not(Contains(L"ran it"))) << "the command waits for the update";
    Scripts().Think(16.0f, 16.0f);
    EXPECT_EQ(ConsoleLines().back(), L"ran it");
    EXPECT_EQ(Paragraphs(console).back(), L"ran it") << "the log reaches the Output page";
}

TEST_F(console_window, ALineTheCommandReaderRefusesPrintsTheErrorAndClearsTheInput) {
    RV3ConsoleWindow& console = Open();
    console.GetInput().SetText(L"nosuchcommand 1");
    console.OnConsoleEnter();
    std::wstring error = boxtest::EngineString(3);
    std::wstring unknown = boxtest::EngineString(49);
    ReplaceAll(unknown, L"%COMMAND%", L"nosuchcommand");
    ReplaceAll(error, L"%EXCEPTION%", unknown);
    EXPECT_EQ(ConsoleLines().back(), error);
    EXPECT_EQ(console.GetInput().GetText(), L"");
    EXPECT_THAT(RV3ConsoleState::Get().history, ElementsAre(L"nosuchcommand 1")) << "the failed line stays";
}

TEST_F(console_window, BrowsingTheHistorySavesATypedLine) {
    RV3ConsoleWindow& console = Open();
    RV3ConsoleState& state = RV3ConsoleState::Get();
    for (const wchar_t* line : {L"# A", L"# B"}) {
        console.GetInput().SetText(line);
        console.OnConsoleEnter();
    }
    console.GetInput().SetText(L"X");
    const struct {
        bool         back;
        std::wstring shown;
    } steps[] = {
        {true, L"# B"}, {true, L"# A"}, {true, L"# A"}, {false, L"# B"}, {false, L"X"}, {false, L""}, {false, L""},
    };
    for (const auto& step : steps) {
        step.back ? console.OnConsolePrev() : console.OnConsoleNext();
        EXPECT_EQ(console.GetInput().GetText(), step.shown);
        EXPECT_EQ(console.GetInput().GetCaret(), step.shown.size()) << "the caret stands after a recalled line";
    }
    EXPECT_THAT(state.history, ElementsAre(L"# A", L"# B", L"X"));

    console.GetInput().SetText(L"Y");
    console.OnConsoleNext();
    EXPECT_EQ(console.GetInput().GetText(), L"") << "Next with a typed line saves it and clears the input";
    EXPECT_THAT(state.history, ElementsAre(L"# A", L"# B", L"X", L"Y"));
}

TEST_F(console_window, AConsoleOpenedLateShowsTheNewestLinesWithItsWelcomeLast) {
    for (int i = 0; i < 300; ++i) app.PrintConsoleLine(L"line " + std::to_wstring(i));
    RV3ConsoleWindow& console = Open();
    std::vector<std::wstring> shown = Paragraphs(console);
    ASSERT_EQ(shown.size(), 200u);
    EXPECT_EQ(shown.front(), L"line 101");
    EXPECT_EQ(shown.back(), boxtest::EngineString(4));
    app.PrintConsoleLine(L"one more");
    shown = Paragraphs(console);
    EXPECT_EQ(shown.size(), 200u) << "the page keeps no more than the scrollback";
    EXPECT_EQ(shown.front(), L"line 102");
    EXPECT_EQ(shown.back(), L"one more");
}

TEST_F(console_window, ATypeWithoutAnInputIsRefused) {
    try {
        Open("mute");
        FAIL() << "no exception";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.WideMessage(), L"The console type 'mute' has no text input named 'Input'.");
    }
}

}  // namespace
