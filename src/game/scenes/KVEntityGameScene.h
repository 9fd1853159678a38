#pragma once
// The in-game interface scene. Objects never touch its panels: a change that
// concerns the selection sets bits of the process-wide selection refresh
// mask (KVSelectionRefresh), which the scene's think reads and clears. Declared here are
// the input mode its handlers switch between, the map region whose name it
// shows, the scene's dialog manager, the object tags it makes, and the two
// ways the game posts news: the message log and the caption line. The
// scene's panels, input, tags, log page and drawing come with the scene.

#include <cstdint>
#include <memory>

#include "game/dialogs/KVDialogManager.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/xml/RV3XMLTree.h"

class KVCaptionManager;
class KVCmdObject;
class KVMapRegion;
class KVTagBase;

class KVEntityGameScene : public RV3EntityGUIScene {
public:
    // One line for the message log.
    struct MessageLogItem {
        std::unique_ptr<RV3XMLTree> markup;
        int32_t sound = 17;        // interface sound played as the line shows; 17 plays none
        bool    continued = false; // goes into the "continue" element of the last line
    };

    // The input mode a new selection puts the scene in.
    static constexpr int32_t kInputModeSelect = 1;

    // A game scene of the type (not owned).
    explicit KVEntityGameScene(RV3EntityBaseType* type) : RV3EntityGUIScene(type) {}

    // What the scene's input handlers do with clicks and keys: 1 to 4.
    int32_t GetInputMode() const { return m_inputMode; }
    void SetInputMode(int32_t mode) { m_inputMode = mode; }

    // Queues a line for the message log, which takes its markup over.
    virtual void AddLogMessage(MessageLogItem item) = 0;
    // The caption line the scene holds.
    virtual KVCaptionManager& GetCaptionManager() = 0;
    // Draws the game's playing-area boundary again after it changed.
    virtual void UpdateBoundary() = 0;

    // The region whose name the scene shows; null makes the scene look again.
    KVMapRegion* GetLastRegion() const { return m_lastRegion; }
    void SetLastRegion(KVMapRegion* region) { m_lastRegion = region; }

    // The scene's dialogs; null until the scene has its manager.
    KVDialogManager* GetDialogManager() const { return m_dialogManager.get(); }
    void SetDialogManager(std::unique_ptr<KVDialogManager> manager) { m_dialogManager = std::move(manager); }

    // Makes a tag that follows the object and shows its command progress;
    // empty when the tag may not be shown.
    virtual RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddObjectTag(
        const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& object) = 0;

private:
    int32_t      m_inputMode = 0;
    KVMapRegion* m_lastRegion = nullptr;  // not owned
    std::unique_ptr<KVDialogManager> m_dialogManager;
};
