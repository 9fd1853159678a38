#pragma once
// What the interface changes of the session at the player's hand and no
// world role offers: the pause, the alerts' pauses and one-time tips, the
// player's selection with its quick-select groups, a portrait's special
// command, and the end of the command previews and paths a click leaves.
// The session's game implements it; the game scene hands it to the windows
// it makes, which read the rest of the game through its const view.

#include <cstddef>
#include <cstdint>
#include <list>

#include "rv3/core/RV3PtrList.h"

class KVBrigade;
class KVCmdObject;
class KVSelection;
class RV3EntityGUIScene;

class KVPlayerControls {
public:
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;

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

protected:
    ~KVPlayerControls() = default;
};
