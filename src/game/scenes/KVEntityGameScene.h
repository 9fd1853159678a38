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

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "game/dialogs/KVDialogManager.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVSessionView.h"
#include "game/world/KVTagBase.h"
#include "game/world/KVSelectionPanel.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/xml/RV3XMLTree.h"

class KVCaptionManager;
struct KVTooltipText;
class KVCmdObject;
class KVMapRegion;
class KVNewsTag;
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

    // How far the fog of war is faded in, 0 to 1 (the "fadefog" script command moves it).
    float GetFogBlend() const { return fogBlend; }
    void SetFogBlend(float blend) { fogBlend = blend; }

    // ---- HUD panels, season and region (KVGameScenePanels.cpp) ------------------------------------------

    // Shows the panels of the primary selection (its side panels filled by
    // it), or empties and hides the details and command panels without one;
    // then lays the frame out.
    void UpdateGUI() override;
    // The details panel's portraits come before the world under the cursor.
    void DoHighlight() override;
    // At most once a second, "MapRegion" names the discovered region at the view's centre.
    void UpdateRegionName();
    // "SeasonText" names the season's third; a new month of the seasons'
    // turns posts its message to the log.
    void UpdateSeasonText();
    // The player's text size on "QuestTracker", "MessageLog" and "Tooltip".
    void ApplyFontScale();
    // The "Pause" button pulses twice a second while the game is paused.
    void UpdatePauseIndicator();

    int32_t seasonTextIndex = 0;  // the text "SeasonText" shows
    float   regionTimer = 60.0f;  // seconds since the region was looked up

    // ---- Mini-map (KVGameSceneMiniMap.cpp) -------------------------------------------------------------

    // Shows the part of the strategy map the mini-map frames, an icon for
    // each object an alert light tracks and the marker of what the camera sees.
    void UpdateMiniMap() override;

    // ---- Command grid and quick selection (KVGameSceneGrid.cpp) ------------------------------------------

    // Hides the three information panels ("TradeRouteStartText",
    // "TradeRouteEndText", "TradeRouteStatusText"): each present one is made
    // invisible and disabled.
    void HideInfoPanels() override;
    // Selects the player's capital, and with jump moves the camera to it.
    void SelectCapital(bool jump);
    // Selects the player's king (the brigade that carries it, when one
    // does), and with jump moves the camera there.
    void SelectKing(bool jump);
    // The portrait rows' scroll target one row back, not below the first.
    void StepPanelBack();
    // The stockpile of the selected city or fort (or of the one that holds
    // the selection) one level up, at most 3, or down, at least 0.
    void RaiseStockpileLevel();
    void LowerStockpileLevel();
    // A link of unit text i acts on that unit of the object the panels show;
    // the link's attributes are the action's parameters.
    void DoOwnerUnitAction(int32_t unit, const RV3XMLTree& anchor);

    // ---- Tooltips and rollover placement (KVGameSceneTooltips.cpp) --------------------------------------

    // Asks the tooltip's sources in order and shows the first answer in
    // "Tooltip" over "TooltipBackground": compact ones follow the cursor,
    // the others stand at the bottom right.
    void UpdateTooltip() override;
    // The tooltip of the HUD button under the cursor; false over none.
    bool UpdateHUDButtonTooltip(KVTooltipText& out);
    // Where a rollover window of that size wanting that place is shown: on
    // the screen, clear of the tooltip and of the HUD's panels.
    std::array<float, 2> ShowTooltip(float x, float y, float width, float height) const;

    // ---- Scene tag list (KVGameSceneTags.cpp) ----------------------------------------------------------

    using TagRef = RV3PtrListIterTypes::tracked_iterator<KVTagBase>;
    // Makes a tag that follows the object and shows its command progress;
    // empty when the tag may not be shown (a dead object, for one).
    virtual TagRef AddObjectTag(const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& object);
    // Makes a text tag that floats from a point of the world along the velocity (drawing order).
    virtual void AddFloatingTag(const RV3MacroString& text, const RV3Vector3D& position,
                                const RV3Vector3D& velocity);
    // Lists a tag the caller made once it may be shown; a refused tag stays the caller's.
    TagRef AddTag(std::unique_ptr<KVTagBase>& tag);
    // Withdraws the listed tag that is that news; nothing when it is not listed.
    void RemoveNewsTag(KVNewsTag& news);
    // Withdraws every news that stands in the log.
    void WithdrawShownNewsTags();
    // Every living tag, which the scene's think updates and frees.
    RV3PtrList<KVTagBase>& GetTags() { return m_tags; }

    // ---- Message log (KVGameSceneLog.cpp) ------------------------------------------------------------

    // Queues a line; with "VerboseMessages" off, the first element of its
    // markup with the id "verbose" is hidden. A queued command error may be
    // posted again after it.
    void AddLogMessage(MessageLogItem item) override;
    // Lets the front line into the "MessageLog" page once more than 0.75 s
    // have passed since the last one entered; nothing while the game's
    // system pause holds.
    void UpdateLogMessages();
    // Fades "MessageLogBackground" in while the cursor is over it and out once it left.
    void UpdateLogBackground();
    // The log a saved game brought becomes the page's markup; the game lets go of it.
    void RestoreSavedLog();
    size_t GetQueuedLogLines() const { return m_logQueue.size(); }

    int32_t lastCommandError = 0;  // the command error posted last
    float   logTimer = 0.0f;       // seconds since a line last entered the page, at most 2

private:
    KVMapRegion* m_lastRegion = nullptr;  // not owned
    std::deque<MessageLogItem> m_logQueue;  // first in, first out
    RV3PtrList<KVTagBase>      m_tags;
    // The tooltip shown last: its article and compact flag, the text it was
    // laid out with, and the cursor point a compact one follows.
    int32_t                    m_tooltipArticle = -1;
    bool                       m_tooltipCompact = false;
    std::wstring               m_tooltipText;
    std::array<float, 2>       m_tooltipAnchor{};
    std::unique_ptr<KVDialogManager> m_dialogManager;
};
