#pragma once
// The in-game dialogs of a game scene: the quest log, the encyclopedia, the
// message window, the level-up window, the asset list and the diplomacy
// window. They open side by side in one row under the scene's "Items"
// window; when the row would be wider than the screen, the dialogs that
// matter least close until the rest fit. A message window that is the only
// open dialog can instead be centred and sized to its text. The game scene
// binds its HUD buttons and keys to the toggles and asks the manager every
// frame about the mouse and the tooltip; the rest of the game opens dialogs
// through the services.
//
// It makes each dialog by entity class and type (the data set's dialog types
// are in "resources\data\dialogs.xnt"), places the row by each dialog's order
// key and forgets a dialog through a destroy callback on its window, as the
// window tree may destroy it first. One per game scene.

#include <array>
#include <cstdint>
#include <string>

class KVBrigade;
class KVDialogBase;
class KVEntityGameScene;
class KVQuestObjective;
class KVQuestTask;
class RV3EntityGUIButton;
class RV3EntityGUIWindow;
struct RV3InputCallbackBinding;
class RV3InputCallbackSpec;
struct KVTooltipText;

class KVDialogManager {
public:
    static constexpr uint32_t kSlotCount = 9;
    // The registry's slots.
    static constexpr uint32_t kQuestLog = 1;
    static constexpr uint32_t kPedia = 3;
    static constexpr uint32_t kMessage = 4;
    static constexpr uint32_t kLevelUp = 5;
    static constexpr uint32_t kAssetList = 6;
    static constexpr uint32_t kDiplomacy = 7;
    // The keepSlot value that names no slot.
    static constexpr int32_t kKeepNone = 10;

    // The row, in screen-height units.
    static constexpr float kRowLeft = 0.06f;  // also the margin taken twice off the usable width
    static constexpr float kRowTop = 0.11f;
    static constexpr float kRowHeight = 0.675f;
    static constexpr float kRowGap = 0.005f;
    static constexpr float kMinUsableWidth = 1.0f;
    // A message window alone: its width, the text height assumed when the
    // window reports none, and what is added to the text height.
    static constexpr float kMessageWidth = 0.6f;
    static constexpr float kMessageTextHeight = 0.4f;
    static constexpr float kMessageExtraHeight = 0.19f;

    // One registered dialog and the window it has open.
    struct DialogDef {
        std::string         className;
        std::string         typeName;
        float               width = 0.0f;
        float               keepPriority = 0.0f;  // lower closes first when room runs out
        float               orderKey = 0.0f;      // higher stands further left
        // The open dialog, a KVDialogBase, until the window tree destroys it;
        // not owned. Kept as a window: the destroy callback sees it half gone.
        RV3EntityGUIWindow* dialog = nullptr;
        KVDialogManager*    manager = nullptr;
        uint32_t            slot = 0;

        // The window is open and not closing.
        bool IsOpen() const;
        // Closes the open window; it stays the entry's until it is destroyed.
        void Close();
        // Closes the open window, else opens the entry: the click and the
        // hotkey of the scene's dialog buttons.
        void Toggle();
        void ToggleFromButton(const RV3EntityGUIButton&) { Toggle(); }
        void ToggleFromBinding(const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { Toggle(); }
    };

    KVDialogManager();
    // Open dialogs stay with the window tree; they no longer call back here.
    virtual ~KVDialogManager();
    KVDialogManager(const KVDialogManager&) = delete;
    KVDialogManager& operator=(const KVDialogManager&) = delete;

    // Keeps the scene the dialogs open under and writes the registry.
    virtual bool Init(KVEntityGameScene* scene);
    // Opens the entry's dialog under the scene's "Items", closing others to
    // make room but for keepSlot, and places the row. An open entry changes
    // nothing. Raises "Cannot open dialog. 'Items' window not found." and,
    // for an entity that is no dialog, "Error opening dialog."; the entity
    // manager's own errors pass through.
    virtual void OpenDialog(DialogDef& def, int32_t keepSlot);

    // Opens the quest log when open is set and it is closed; while it is
    // open, selects the objective and task there (null task: the objective).
    virtual void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open);
    // Opens the encyclopedia at the article of that game text.
    virtual void ShowArticle(int32_t article);
    // Opens the encyclopedia at the article of the game text with that key;
    // an unknown key is shown as a red error caption, never raised.
    virtual void ShowArticleByName(const std::string& key);
    // Opens the level-up window and shows the brigade's choices in it.
    virtual void ShowLevelUp(KVBrigade& brigade);
    // Opens the message window with the markup body and the plain title, then
    // places the row; with arrange set a message window alone is centred and
    // sized to its text.
    virtual void ShowMessage(const std::wstring& text, const std::wstring& title, bool arrange);
    // Rebuilds the asset list or the diplomacy page when it is open; opens nothing.
    virtual void RefreshAssetList();
    virtual void RefreshDiplomacy();

    // The tooltip of an open dialog under the cursor, asked in slot order,
    // closing dialogs included: false when none gives one.
    virtual bool GetTooltip(KVEntityGameScene* scene, KVTooltipText& tooltip);
    // The cursor is over an open dialog, closing ones included.
    virtual bool IsMouseOverDialog();

    // Closes the open dialogs of least keep-priority until the row fits the
    // screen; the opened slot and keepSlot count as the most wanted.
    void MakeRoom(int32_t openedSlot, int32_t keepSlot);
    // Places the open dialogs in the row, highest order key on the left; with
    // messageAlone set a message window that is the only one is centred.
    void ArrangeDialogs(bool messageAlone);
    // The entry holding that window, or null.
    DialogDef* FindDialogDef(const RV3EntityGUIWindow* dialog);
    // The destroy callback of every opened dialog: forgets it and places the row again.
    static void OnDialogDestroyed(void* manager, RV3EntityGUIWindow& dialog);

    std::array<DialogDef, kSlotCount> defs;
    KVEntityGameScene*                owner = nullptr;  // not owned

private:
    // OpenDialog but for placing the row: true when the entry's dialog was opened now.
    bool OpenUnplaced(DialogDef& def, int32_t keepSlot);
    // The slot's dialog as that class, when it is open (closing or not).
    template <class Window>
    Window* OpenWindow(uint32_t slot) const;
    // The owner's width over its height.
    float Aspect() const;
};
