#pragma once
// The "dialog" command: asks the player a question in a message box and
// leaves the answer (a MsgBox value, 0 when the box went without one) in its
// script's answer word, where "if" tests it. It blocks while the box is open
// and closes the box itself once the box has an answer.
//
// The box belongs to the window tree; the command only watches it, through
// the box's closed event and its destroy callback, so a box that goes with
// its host scene (which fires no closed event) ends the command too. A
// command destroyed while its box is open destroys the box.
//
// A text beginning with "string:" names a string-table entry whose markup is
// shown; any other message is shown as written (markup characters escaped).

#include <cstdint>
#include <string>

#include "rv3/gui/RV3MsgBox.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3EntityGUIMessageBox;
class RV3EntityGUIWindow;

class RV3ScriptCommandDialog : public RV3ScriptCommand {
public:
    RV3ScriptCommandDialog() = default;
    // Destroys a box that is still open.
    ~RV3ScriptCommandDialog() override;

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    // A saved message is shown as text, so a save cannot inject answers.
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(buttons);
        args.Required(message);
        args.Optional(title, std::wstring());
    }

    // The box's closed event: its parent is about to remove it.
    static void OnBoxClosed(void* command, RV3EntityGUIWindow& box, int32_t eventId, const std::string& nameFilter);
    // The box is being destroyed, with or without its closed event.
    static void OnBoxDestroyed(void* command, RV3EntityGUIWindow& box);

    std::wstring message;
    std::wstring title;
    MsgBox       buttons;

private:
    // Opens the box under the game scene (or the root window) and starts watching it.
    void OpenBox(RV3Script& script);
    // Takes the box's answer and stops watching it.
    void TakeAnswer();

    RV3EntityGUIMessageBox* box = nullptr;  // not owned: a child in the window tree
    bool                    answered = false;
    MsgBox                  answer;
};
