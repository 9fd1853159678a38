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
#include <set>
#include <string>

#include "game/commands/KVCommandButtonInfo.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVSessionView.h"
#include "game/world/KVCommandPreviewView.h"
#include "game/world/KVTarget.h"
#include "game/world/KVSelectionPanel.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/xml/RV3XMLTree.h"

class KVCaptionManager;
class KVCmdObject;
class KVMapRegion;
class KVTagBase;
class RV3MacroString;
class RV3Vector3D;

class KVEntityGameScene : public KVEntityWorldScene, public KVSessionView, public KVSelectionPanel {
public:
    // The input mode a new selection puts the scene in.
    static constexpr int32_t kInputModeSelect = 1;

    // A game scene of the type (not owned), for the game of the type's program.
    explicit KVEntityGameScene(RV3EntityBaseType* type) : KVEntityWorldScene(type) {}
    // The same for a game given outright.
    KVEntityGameScene(RV3EntityBaseType* type, KVGame* game) : KVEntityWorldScene(type, game) {}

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
    // The band along the changed boundary is built again.
    void UpdateBoundary() override { BuildBoundaryMesh(); }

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
    float GetFogBlend() const { return fogBlend; }
    void SetFogBlend(float blend) { fogBlend = blend; }

    // Makes a text tag that floats from a point of the world along the velocity (drawing order).
    virtual void AddFloatingTag(const RV3MacroString& text, const RV3Vector3D& position,
                                const RV3Vector3D& velocity) = 0;

    // ---- mouse commands and previews (KVGameSceneMouse.cpp, KVGameScenePreviews.cpp) ----------------

    // Interface sounds and cursors the mouse orders use.
    static constexpr int32_t  kSoundCommandSelect = 11;
    static constexpr int32_t  kSoundCommandDefault = 12;
    static constexpr int32_t  kSoundCommandWaypoint = 14;
    static constexpr int32_t  kSoundCommandError = 15;
    static constexpr int32_t  kSoundNone = 17;
    static constexpr uint32_t kCursorNormal = 0, kCursorIllegal = 7, kCursorOpenHand = 9, kCursorMoveBrigade = 11,
                              kCursorResizeBrigade = 12, kCursorRotateBrigade = 13, kCursorNone = 35;
    // The squared distance in scene units the cursor must leave the press point by before a
    // press becomes a drag.
    static constexpr float kDragThresholdSquared = 0.0000625f;

    // The press starts a gesture after the world scene has recorded it: a rotation or a resize
    // locks the wheel to a command of its own; a press on a brigade may become a move drag.
    void OnSelectionPress(bool toggle) override;
    // After the world scene's selection, issues the wheel's command when a drag or a locked
    // gesture ends over the world below the unit selection height; the wheel is reset.
    void OnSelectionRelease(bool toggle) override;
    // Carries out the command for the selection: 1 when handled, 0 for none.
    int IssueCommand(KVEntityCommand* command) override;
    // The frame's cursor shape; always true.
    bool UpdateCursor() override;
    // The mouse step of the frame: drag thresholds, highlight, the wheel's offers and its
    // opening, the command slots and the next press's drag mode.
    void UpdateMouseCommands();
    // The wheel's offers for the selection at the map point, and the slot it marks.
    void GatherContextCommands(KVContextWheelSlots& out, int32_t& defaultIndex, const RV3Vector& mapPoint);
    // Readies the selected brigades' group links and targets before the default order.
    void PrepareBrigadesForCommand(KVEntityCommand* command);
    // Starts a move drag of the brigade under the cursor.
    void BeginMoveDrag();
    // A command of the named definition for the target, issued and deleted; what IssueCommand answers.
    int IssueNamedCommand(const std::string& typeName, const KVTarget& target);
    // Posts the error's text to the message log unless it is the last error posted.
    void ShowCommandError(int32_t code);
    // Shows the text as the next caption line.
    void ShowCommandCaption(const RV3MacroString& text);
    // Hides every sprite of the current cursor after the first.
    void HideCursorExtras();
    // The camera eye's height above the ground plane; 0 without a camera.
    float GetEyeHeight() const;

    // Previews the wheel's current command for the selection, once a frame. An engine error met
    // on the way is written to the console once per distinct text and ends the preview of that
    // frame: a selection alone can bring one about, and the game must go on.
    void PreviewSiegeFormation();
    // The formation the selected brigades would take.
    void PreviewGroupFormation(bool targetsObject);
    // Puts the selected brigades' formation previews back (only of partly selected groups when asked).
    void ResetFormationPreview(bool onlyPartialGroups);
    // Commits the merge the frame's preview proposed; nonzero when the merged brigade was placed.
    int32_t CommitGroupMerge();
    // Path lines of the selection and the wheel command's terrain preview.
    void DrawCommandPaths();
    // The width of the path lines for an eye height: 3 % of it, within 0.2 .. 1.0.
    static float CommandPathWidth(float eyeHeight);

    int32_t lastCommandError = 0;  // the last command error logged; AddLogMessage sets it to 0

    // What the objects' previews tell the scene.
    class PreviewView : public KVCommandPreviewView {
    public:
        explicit PreviewView(KVEntityGameScene& scene) : m_scene(scene) {}
        void ShowCaption(const RV3MacroString& text) override { m_scene.ShowCommandCaption(text); }
        void ShowCommandError(int32_t code) override { m_scene.ShowCommandError(code); }

    private:
        KVEntityGameScene& m_scene;
    };
    PreviewView& GetPreviewView() { return m_previewView; }

private:
    // The text of each preview error already written to the console.
    std::set<std::string> m_reportedPreviewErrors;
    PreviewView           m_previewView{*this};
    // The preview of one frame, whose engine errors PreviewSiegeFormation reports.
    void PreviewSelection();

private:
    KVMapRegion* m_lastRegion = nullptr;  // not owned
    std::unique_ptr<KVDialogManager> m_dialogManager;
};
