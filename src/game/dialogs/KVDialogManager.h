#pragma once
// The in-game dialogs of a game scene: the quest log, the encyclopedia and
// the other windows that open side by side under the scene's items. Declared
// here are the registry of nine entries, each with the window it has open,
// the toggles the scene's HUD buttons and keys are bound to, and the services
// that links in rich text and the game call; opening, placing and the
// windows themselves come with the dialogs (until then nothing opens).

#include <array>
#include <cstdint>
#include <string>

class KVBrigade;
class KVEntityGameScene;
class KVQuestObjective;
class KVQuestTask;
class RV3EntityGUIButton;
class RV3EntityGUIWindow;
class RV3InputCallbackBinding;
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

    // One registered dialog and the window it has open.
    struct DialogDef {
        std::string         className;
        std::string         typeName;
        float               width = 0.0f;
        float               keepPriority = 0.0f;
        float               orderKey = 0.0f;
        RV3EntityGUIWindow* dialog = nullptr;  // not owned; the window tree holds it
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
    virtual ~KVDialogManager() = default;
    KVDialogManager(const KVDialogManager&) = delete;
    KVDialogManager& operator=(const KVDialogManager&) = delete;

    // Keeps the scene the dialogs open under and writes the registry.
    virtual bool Init(KVEntityGameScene* scene) {
        owner = scene;
        return true;
    }
    // Opens the entry's dialog, closing others to make room but for keepSlot.
    virtual void OpenDialog(DialogDef& def, int32_t keepSlot) { (void)def, (void)keepSlot; }

    // Opens the quest log when open is set and it is closed; while it is
    // open, selects the objective and task there (null task: the objective).
    virtual void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) {
        (void)objective, (void)task, (void)open;
    }
    // Opens the encyclopedia at the article of that game text.
    virtual void ShowArticle(int32_t article) { (void)article; }
    // Opens the encyclopedia at the article of the game text with that key;
    // an unknown key is shown as an error caption, never raised.
    virtual void ShowArticleByName(const std::string& key) { (void)key; }
    // Opens the level-up window (dialog 5) and shows the brigade's choices in it.
    virtual void ShowLevelUp(KVBrigade& brigade) { (void)brigade; }
    // The tooltip of an open dialog under the cursor: false when none gives one.
    virtual bool GetTooltip(KVEntityGameScene* scene, KVTooltipText& tooltip) {
        (void)scene, (void)tooltip;
        return false;
    }
    // The cursor is over an open dialog.
    virtual bool IsMouseOverDialog() { return false; }

    std::array<DialogDef, kSlotCount> defs;
    KVEntityGameScene*                owner = nullptr;  // not owned
};
