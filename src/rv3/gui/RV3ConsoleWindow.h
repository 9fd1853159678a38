#pragma once
// The developer console: a dialog with a one-line text input "Input" and a
// rich-text page "Output". A confirmed line is echoed, kept in the history
// (shared by every console through RV3ConsoleState) and queued on the script
// engine's console script; the keys "ConsolePrev" and "ConsoleNext" browse
// the history. The log lines reach "Output" through the console log, which
// finds the open console under the root window.
//
// The console's type must give it the direct children "Input" (a text input)
// and "Output" (a page layout); Init refuses a type without them.

#include <memory>
#include <string>

#include "rv3/gui/RV3GUIBinding.h"
#include "rv3/gui/RV3GUIDialog.h"

class RV3EntityGUIInput;
class RV3EntityGUIPageLayout;

class RV3ConsoleWindow : public RV3GUIDialog {
public:
    // Keeps the type, which must outlive the console.
    explicit RV3ConsoleWindow(RV3EntityBaseType* type) : RV3GUIDialog(type) {}
    // Ends the three key callbacks (next, previous, enter), then the dialog goes.
    ~RV3ConsoleWindow() override;

    // The dialog's Init, the interface shown again, the key callbacks, the
    // focus on "Input", the welcome line; browsing starts at the end. True.
    bool Init() override;
    // A new size places the elements again; the current one does nothing.
    void SetSize(float width, float height) override;
    // The console keeps no screen of its own: nothing to release; true.
    bool ReleaseScreenResource() override;

    // The line is confirmed: history, echo, queued as a command; the input is cleared. True.
    bool OnConsoleEnter();
    // Browse back: a typed line is saved first. True.
    bool OnConsolePrev();
    // Browse forward: past the newest entry the input is cleared. True.
    bool OnConsoleNext();

    // The direct children the console works with; each raises when missing.
    RV3EntityGUIInput& GetInput() const;
    RV3EntityGUIPageLayout& GetOutput() const;

private:
    // One line to the console's log.
    void Print(const std::wstring& text);

    std::unique_ptr<RV3GUIBindingRegistration> enterCallback;
    std::unique_ptr<RV3GUIBindingRegistration> prevCallback;
    std::unique_ptr<RV3GUIBindingRegistration> nextCallback;
};
