#pragma once
// What the interface changes of the session at the player's hand and no
// world role offers: the pause, the alerts' pauses and one-time tips, the
// player's selection with its quick-select groups, a portrait's special
// command, the formation drag, the end of the command previews and paths a
// click leaves, the cutscene skip and the quick save; and what the game
// scene keeps in the session while it shows it. The session's game
// implements it; the game scene hands it to the windows it makes, which
// read the rest of the game through its const view.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class KVAlertManager;
class KVCmdObject;
class KVRegionIndex;
class KVSelection;
class RV3EntityGUIScene;
class RV3XMLTree;

class KVPlayerControls {
public:
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;
    // The campaign options the player chooses, which saved games carry.
    enum class Difficulty : int32_t { Casual = 0, Normal = 1, Expert = 2 };
    enum class RecruitmentRate : int32_t { Off = 0, Normal = 1, High = 2 };
    enum class FoodProduction : int32_t { Normal = 0, High = 1 };

    // Sets the pause flag and shows the pause icon while paused.
    virtual void SetPaused(bool paused) = 0;
    // The one-time alert tips (KVGame::AlertTip) and the alert kinds that pause the game
    // (KVGame::AutoPause), as the alerts record and the player switches them.
    virtual void SetAlertTipShown(uint32_t tip, bool shown) = 0;
    virtual void SetAutoPause(uint32_t alert, bool pauses) = 0;
    // The tip of the topic in that scene, the first time a game asks for it.
    virtual void ShowTipIn(std::size_t topic, RV3EntityGUIScene* scene) = 0;

    // The player's selection with its operations.
    virtual KVSelection& GetSelection() = 0;
    // The quick-select group of a slot (0 to 9): made those objects in their order, pruned of
    // members gone or no longer of the faction, and marked with what the select bar last found.
    virtual void AssignSelectGroup(uint32_t slot, const std::list<CmdObjectRef>& members) = 0;
    virtual void PruneSelectGroup(uint32_t slot, int32_t faction) = 0;
    virtual void MarkSelectGroup(uint32_t slot, bool alert, bool allSelected) = 0;

    // The portraits' special commands: into takes entering in (and becomes the whole selection
    // when select), or takes in the slaves' brigade.
    virtual void TakeIntoBrigade(KVBrigade& into, KVBrigade& entering, bool select) = 0;
    virtual void MergeSlavesInto(KVBrigade& into, KVBrigade& slaves) = 0;
    // The objects a command's preparation marked end their previews; every selected brigade
    // forgets its path.
    virtual void ReleaseMarkedObjects() = 0;
    virtual void ClearSelectedPaths() = 0;
    // The selected brigades' formation previews end (of groups not wholly selected when asked);
    // the dragged brigade joins the target's formation at the drop's side and offset.
    virtual void EndFormationPreviews(bool onlyPartialGroups) = 0;
    virtual void MergeDraggedBrigade(KVBrigade& dragged, KVBrigade& target, const KVBrigade::DropTarget& drop) = 0;

    // The menu key's cutscene skip, and a save to the next quick-save slot (answers 0).
    virtual void SkipCutscene() = 0;
    virtual int QuickSave() = 0;
    // The next frame evaluates the quests' active subtasks, as after a load.
    virtual void SetPostLoadPending(bool pending) = 0;

    // What the game scene keeps in the session while it shows them: its alert manager (null
    // when none), the message log once the scene's page took it (null), the season's part the
    // calendar last announced, and the path regions' trees, of which the scene fills the
    // display tree.
    virtual void SetAlertManager(KVAlertManager* manager) = 0;
    virtual void SetMessageLog(std::unique_ptr<RV3XMLTree> log) = 0;
    virtual void SetSeasonPart(uint32_t part) = 0;
    virtual KVRegionIndex& GetRegionIndex() = 0;

    // The title menu's: the campaign options; a saved game written under a name (or a path) or
    // loaded from one, raising as the game's saving and loading do; the world held still while
    // the menu covers it; the pause lock; the title credits' clock in milliseconds; and the
    // actions of a clicked link.
    virtual void SetDifficulty(Difficulty difficulty) = 0;
    virtual void SetRecruitmentRate(RecruitmentRate rate) = 0;
    virtual void SetFoodProduction(FoodProduction production) = 0;
    virtual void SaveGame(const std::wstring& name, bool plain, bool nameIsPath) = 0;
    virtual void LoadGame(const std::wstring& name, bool nameIsPath) = 0;
    virtual void SetWorldHeld(bool held) = 0;
    virtual void SetPauseLock(bool locked) = 0;
    virtual void SetTitleCreditsClock(float ms) = 0;
    virtual void OnAnchorClicked(const RV3EntityGUIPageLayout::AnchorCallbackStruct& click) = 0;

protected:
    ~KVPlayerControls() = default;
};
