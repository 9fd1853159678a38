#pragma once
// One portrait button of the game scene's details panel. The object it shows
// is the panel's record of the same index (KVSelectionPanel::portraitSlots),
// which the side-panel fillers write; the slot adds the button's inputs and
// the special command a portrait offers between the one selected brigade and
// the brigade of the portrait under the cursor, both inside the object the
// panel shows: "boardship" when one of them carries troops and may take the
// other in, else for two that may merge "attachleader" when one is a general
// or "slavemerge" when one is a slave.

#include <cstdint>

#include "game/world/KVCmdObject.h"
#include "rv3/input/RV3InputManager.h"

class KVEntityCommandType;
class KVEntityGameScene;
class RV3EntityGUIButton;
class RV3MacroString;

class KVPortraitSlot {
public:
    // The special command on offer. One for the whole program, as there is
    // one cursor: recomputed every frame and read in the same frame by the
    // tooltip, the cursor and the portraits' "IssueOrder" key.
    struct SpecialCommand {
        KVCmdObject::Ref     hovered;        // the object of the portrait under the cursor
        KVEntityCommandType* type = nullptr;  // not owned; null when nothing is offered
        int32_t              code = 0;        // 0 possible, else the command error that forbids it
    };
    static SpecialCommand& GetSpecialCommand();

    KVPortraitSlot() = default;
    virtual ~KVPortraitSlot();
    KVPortraitSlot(const KVPortraitSlot&) = delete;
    KVPortraitSlot& operator=(const KVPortraitSlot&) = delete;

    // Binds the new button's click and its "QuickSelectJump", "IssueOrder"
    // and "SelectionPrimaryToggle" inputs (on release, the last two only
    // while the cursor is over the button); null unbinds the last two, the
    // jump stays registered.
    virtual void BindCallbacks(RV3EntityGUIButton* portrait);
    // Once a frame, for every portrait of the scene: the special command the
    // portrait under the cursor offers.
    virtual void UpdateSpecialCommand();
    // The tooltip line of the special command on offer ("%KEY%: %COMMAND%",
    // with its error when it is not possible); false, its arguments cleared,
    // when nothing is offered.
    static bool FormatSpecialCommandTooltip(RV3MacroString& text, RV3InputManager& input);
    // Carries the special command out; when it is not possible, the error
    // caption, sound 15 and the scene's command-error report instead.
    void IssueSpecialCommand();
    // The cursor of the special command on offer, 0 without one.
    static int32_t GetSpecialCommandCursor();

    // The handlers; each does nothing while the slot's object is dead.
    void OnClick();
    void OnQuickSelectJump();
    void OnSelectionToggle();
    void OnIssueOrder();
    // The slot's button is visible and holds the cursor.
    bool IsMouseOver() const;

    // The object the panel shows in this slot; an empty reference when none.
    const KVCmdObject::Ref& GetObject() const;

    KVEntityGameScene*  scene = nullptr;   // not owned
    RV3EntityGUIButton* button = nullptr;  // not owned; the window tree holds it
    uint32_t            index = 0;         // in the panel's records
    RV3InputCallbackHandle quickSelectJump;
    RV3InputCallbackHandle selectionToggle;
    RV3InputCallbackHandle issueOrder;
};
