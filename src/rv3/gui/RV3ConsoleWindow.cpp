/*
 * Runs the developer console window: it binds the enter, previous and next keys, passes typed
 * lines to the host and reports what they raise. Output goes through the host's console line
 * printing, not straight to the output child. The typed lines and the browsing position live in
 * the process-wide RV3ConsoleState, so they outlast the window. Init must succeed in finding both
 * children before the key handlers can work, since each handler looks up the input again.
 */
#include "rv3/gui/RV3ConsoleWindow.h"

#include <algorithm>
#include <exception>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3ConsoleState.h"
#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

constexpr uint32_t kEchoEntry = 2;
constexpr uint32_t kErrorEntry = 3;
constexpr uint32_t kWelcomeEntry = 4;
constexpr uint32_t kUnknownExceptionEntry = 52;

std::wstring ConsoleText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageRV3).GetString(index)); }

// Prefers the named language string and falls back to the numbered entry when that name is not
// found.
std::wstring UnknownErrorText() {
    const RV3LanguageEntry* entry = nullptr;
    if (FindLanguageString("RV3Strings::UnknownException", entry)) return LanguageEntryText(entry);
    return ConsoleText(kUnknownExceptionEntry);
}

// Appends the line and drops the oldest beyond the history's size.
void KeepInHistory(RV3ConsoleState& state, const std::wstring& line) {
    // With historySize 20, a 21st line pushes out the first. With 0 even the line just added goes,
    // so callers can't assume the history holds anything afterwards.
    state.history.push_back(line);
    while (state.history.size() > state.historySize) state.history.pop_front();
}

// A child that is missing and one of the wrong C++ type both end in the same exception, so callers
// get a usable reference or none at all.
template <class Child>
Child& RequireChild(const RV3ConsoleWindow& console, const char* name, uint32_t classId, const wchar_t* kind) {
    auto* child = dynamic_cast<Child*>(console.FindChild(name, classId, false));
    if (!child) {
        const std::string typeName = console.GetType() ? console.GetType()->GetKey().typeName : std::string();
        RV3_THROW(RV3Exception,
                  L"The console type '" + ToWide(typeName) + L"' has no " + kind + L" named '" + ToWide(name) + L"'.",
                  "RV3ConsoleWindow");
    }
    return *child;
}

}  // namespace

RV3ConsoleWindow::~RV3ConsoleWindow() {
    // The handlers capture this window's pointer, so the registrations are dropped before the rest
    // of the window is torn down, in the reverse of the order Init made them.
    nextCallback.reset();
    prevCallback.reset();
    enterCallback.reset();
}

bool RV3ConsoleWindow::Init() {
    (void)RV3GUIDialog::Init();
    // Both children are looked up before any key is bound, so a console type lacking one raises
    // here with no binding made.
    RV3EntityGUIInput& input = GetInput();
    (void)GetOutput();
    if (RV3GUIHost* host = GetHost()) {
        host->ShowInterface();
        const struct {
            std::unique_ptr<RV3GUIBindingRegistration>& slot;
            const wchar_t*                              name;
            bool (RV3ConsoleWindow::*handler)();
        } keys[] = {{enterCallback, L"ConsoleEnter", &RV3ConsoleWindow::OnConsoleEnter},
                    {prevCallback, L"ConsolePrev", &RV3ConsoleWindow::OnConsolePrev},
                    {nextCallback, L"ConsoleNext", &RV3ConsoleWindow::OnConsoleNext}};
        int32_t id = 0;
        for (const auto& key : keys) {
            RV3GUIBindingHandlers handlers;
            handlers.owner = this;
            // Alike handlers of one window would be one registration to the input manager.
            handlers.id = ++id;
            // The member pointer is copied into the lambda because the keys table is gone once
            // Init returns.
            handlers.press = [this, handler = key.handler] { return (this->*handler)(); };
            host->RegisterBinding(key.slot, key.name, handlers);
        }
    }
    input.SetFocus();
    Print(ConsoleText(kWelcomeEntry));
    RV3ConsoleState& state = RV3ConsoleState::Get();
    // The position may be left over from an earlier window; one past the newest line means not
    // browsing.
    state.historyPos = state.history.size();
    return true;
}

void RV3ConsoleWindow::SetSize(float width, float height) {
    // An unchanged size skips laying out the elements again.
    if (width == GetWidth() && height == GetHeight()) return;
    RV3EntityGUIWindow::SetSize(width, height);
    LayoutElements();
}

bool RV3ConsoleWindow::ReleaseScreenResource() { return true; }

RV3EntityGUIInput& RV3ConsoleWindow::GetInput() const {
    return RequireChild<RV3EntityGUIInput>(*this, "Input", kRV3ClassGINP, L"text input");
}

RV3EntityGUIPageLayout& RV3ConsoleWindow::GetOutput() const {
    return RequireChild<RV3EntityGUIPageLayout>(*this, "Output", kRV3ClassGPLO, L"page layout");
}

void RV3ConsoleWindow::Print(const std::wstring& text) {
    if (RV3GUIHost* host = GetHost()) host->PrintConsoleLine(text);
}

bool RV3ConsoleWindow::OnConsoleEnter() {
    RV3EntityGUIInput& input = GetInput();
    const std::wstring line = input.GetText();
    RV3ConsoleState& state = RV3ConsoleState::Get();
    // Stored before the line runs, so a command that raises can still be recalled.
    KeepInHistory(state, line);
    state.historyPos = state.history.size();

    std::wstring echo = ConsoleText(kEchoEntry);
    ReplaceAll(echo, L"%COMMAND%", line);
    Print(echo);
    std::wstring error;
    // A separate flag, so that an exception with an empty message is still reported.
    bool failed = false;
    try {
        if (RV3GUIHost* host = GetHost()) host->RunConsoleLine(line);
    } catch (const RV3Exception& exception) {
        failed = true;
        error = exception.WideMessage();
    } catch (const std::exception& exception) {
        failed = true;
        error = ToWide(exception.what());
    } catch (...) {
        failed = true;
        error = UnknownErrorText();
    }
    if (failed) {
        std::wstring report = ConsoleText(kErrorEntry);
        ReplaceAll(report, L"%EXCEPTION%", error);
        Print(report);
    }
    input.SetText(std::wstring());
    return true;
}

bool RV3ConsoleWindow::OnConsolePrev() {
    RV3EntityGUIInput& input = GetInput();
    RV3ConsoleState& state = RV3ConsoleState::Get();
    // Text typed while not browsing is saved before it is replaced. With two lines held, it
    // becomes entry 2, the position is set to 2 and the step below shows entry 1, the line before
    // it, not the same text again. With empty input nothing is saved and the newest line is shown.
    if (state.historyPos >= state.history.size() && !input.GetText().empty()) {
        KeepInHistory(state, input.GetText());
        state.historyPos = state.history.empty() ? 0 : state.history.size() - 1;
    }
    // At the oldest line the input stays as it is.
    if (state.historyPos == 0 || state.history.empty()) return true;
    state.historyPos = std::min(state.historyPos, state.history.size()) - 1;
    input.SetText(state.history[state.historyPos]);
    return true;
}

bool RV3ConsoleWindow::OnConsoleNext() {
    RV3EntityGUIInput& input = GetInput();
    RV3ConsoleState& state = RV3ConsoleState::Get();
    // Not browsing: typed text is put away in the history and the input cleared, without running
    // it.
    if (state.historyPos >= state.history.size()) {
        if (input.GetText().empty()) return true;
        KeepInHistory(state, input.GetText());
        state.historyPos = state.history.size();
        input.SetText(std::wstring());
        return true;
    }
    // With three lines and position 1, this shows entry 2; the next press reaches 3, past the
    // newest, and empties the input. Edits to a recalled line are not saved when moving on.
    ++state.historyPos;
    if (state.historyPos == state.history.size())
        input.SetText(std::wstring());
    else
        input.SetText(state.history[state.historyPos]);
    return true;
}
