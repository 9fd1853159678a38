/*
 * Stores each finished line in a bounded list and copies unseen ones into the console window's
 * page as paragraphs. OutputLine counts a line as new before trying the window; the count returns
 * to zero only once the page has taken the lines, so it keeps growing while no window is found.
 * List and page are each trimmed to the scrollback size.
 */
#include "rv3/script/RV3LogBufConsole.h"

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3ConsoleState.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// One output paragraph: <p align="left">line</p>.
RV3XMLTree* OutputParagraph(const std::wstring& line) {
    auto* paragraph = new RV3XMLTree(L"p");
    paragraph->SetAttribute(L"align", new RV3XMLCData(L"left"));
    paragraph->AddChild(new RV3XMLCData(line));
    return paragraph;
}

}  // namespace

RV3LogBufConsole::RV3LogBufConsole(RV3ScriptHost* app) : app(app) {}

int RV3LogBufConsole::OutputLine() {
    lines.push_back(line);
    ++newLineCount;
    // Read afresh: "setscrollback" may have changed it since the last line.
    const uint32_t limit = RV3ConsoleState::Get().scrollbackSize;
    while (lines.size() > limit) lines.pop_front();
    UpdateConsoleWindow();
    return 0;
}

void RV3LogBufConsole::UpdateConsoleWindow() {
    if (!app || !app->HasGame()) return;
    RV3RootWindow* root = app->GetRootWindow();
    if (!root) return;
    auto* console = static_cast<RV3ConsoleWindow*>(root->FindChildByClass(typeid(RV3ConsoleWindow), false));
    if (!console) return;
    auto* output = dynamic_cast<RV3EntityGUIPageLayout*>(console->FindChild("Output", kRV3ClassGPLO, false));
    if (!output) return;

    RV3XMLTree& markup = output->GetPageTexture().GetXML();
    // A console that has just opened takes every kept line; later only the new ones, oldest first.
    std::size_t take = lines.size();
    // With 100 lines kept and 3 new, a page that has children gets the last 3. If 150 came while
    // the window was closed, the count exceeds the list and all 100 are taken.
    if (!markup.GetChildren().empty() && newLineCount >= 0 && static_cast<std::size_t>(newLineCount) < take)
        take = static_cast<std::size_t>(newLineCount);
    auto from = lines.end();
    for (std::size_t i = 0; i < take; ++i) --from;
    for (; from != lines.end(); ++from) markup.AddChild(OutputParagraph(*from));
    newLineCount = 0;

    const uint32_t limit = RV3ConsoleState::Get().scrollbackSize;
    while (markup.GetChildren().size() > limit) {
        RV3XMLElement* oldest = markup.GetChildren().front();
        // The pointer is fetched before the erase because the delete still needs it afterwards.
        markup.EraseChild(markup.GetChildren().begin());
        delete oldest;
    }
    output->InvalidateLayout();
    output->ScrollToBottom();
}
