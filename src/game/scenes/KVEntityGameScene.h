#pragma once
// The in-game interface scene. Objects fill its selection panel only through
// the panel's own view of it (KVSelectionPanel, which the scene is); any other
// change that concerns the selection sets bits of the process-wide selection
// refresh mask (KVSelectionRefresh), which the scene's think reads and clears. Declared here are
// the input mode its handlers switch between, the map region whose name it
// shows, the scene's dialog manager, the object tags it makes, and the
// session's view of it (KVSessionView): the message log and the caption line
// the game posts news to. The scene's panels, input, tags, log page and
// drawing come with the scene.

#include <cstdint>
#include <memory>

#include "game/dialogs/KVDialogManager.h"
#include "game/session/KVSessionView.h"
#include "game/world/KVSelectionPanel.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/xml/RV3XMLTree.h"

class KVCaptionManager;
class KVCmdObject;
class KVMapRegion;
class KVTagBase;
class RV3MacroString;
class RV3Vector3D;

class KVEntityGameScene : public RV3EntityGUIScene, public KVSessionView, public KVSelectionPanel {
public:
    // The input mode a new selection puts the scene in.
    static constexpr int32_t kInputModeSelect = 1;

    // A game scene of the type (not owned).
    explicit KVEntityGameScene(RV3EntityBaseType* type) : RV3EntityGUIScene(type) {}

    // What the scene's input handlers do with clicks and keys: 1 to 4.
    int32_t GetInputMode() const { return inputMode; }
    void SetInputMode(int32_t mode) { inputMode = mode; }

    // The caption line the scene holds.
    virtual KVCaptionManager& GetCaptionManager() = 0;

    // The session's view: captions go to the caption line, the dialogs to
    // the scene's dialog manager while it has one.
    void QueueCaption(const RV3XMLTree& text, float displayTime) override;
    void ForgetShownRegion() override { m_lastRegion = nullptr; }
    void EnterSelectMode() override { SetInputMode(kInputModeSelect); }
    void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) override;
    void ShowArticleByName(const std::string& key) override;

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
    // How far the fog of war is faded in, 0 to 1 (the "fadefog" script command moves it).
    float GetFogBlend() const { return m_fogBlend; }
    void SetFogBlend(float blend) { m_fogBlend = blend; }

    // Makes a text tag that floats from a point of the world along the velocity (drawing order).
    virtual void AddFloatingTag(const RV3MacroString& text, const RV3Vector3D& position,
                                const RV3Vector3D& velocity) = 0;

private:
    KVMapRegion* m_lastRegion = nullptr;  // not owned
    float        m_fogBlend = 0.0f;
    std::unique_ptr<KVDialogManager> m_dialogManager;
};
