#pragma once
// The in-game interface scene: the world scene plus the head-up display the
// player plays through, the game's hotkeys and the per-frame work of the
// session that runs on the interface side (the scheduler's bins, tags and
// news, dying units, decals, missiles, trade routes, the object passes,
// particles and the fog). Objects fill its selection panel only through the
// panel's own view of it (KVSelectionPanel, which the scene is); any other
// change that concerns the selection sets bits of its game's selection
// refresh mask (KVSelectionRefresh), which the scene's think reads and clears.
// The session sees it as its view (KVSessionView): the message log and the
// caption line the game posts news to.
//
// The HUD objects (the context wheel, the nine command slots, the portrait
// slots, the alert, caption and dialog managers, the resource and select
// bars) are the scene's, each made by its constructor (the portraits by
// Init); tests hand it their own through the setters.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormationMeshes.h"
#include "game/commands/KVCommandButtonInfo.h"
#include "game/commands/KVTooltipText.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVSessionView.h"
#include "game/world/KVCommandPreviewView.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTagBase.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3XMLTree.h"

class KVAlertManager;
class KVCaptionManager;
class KVCmdObject;
class KVCommandSlot;
class KVContextWheel;
class KVMapRegion;
class KVPathRegion;
class KVNewsTag;
class KVPortraitSlot;
class KVResourceBar;
class KVSelectBar;
class KVTitleSceneWindow;
class KVTagBase;
class RV3EntityGUIButton;
class RV3MacroString;
class RV3Vector3D;

class KVEntityGameScene : public KVEntityWorldScene,
                          public KVSessionView,
                          public KVSelectionPanel,
                          public KVOrderMeshDrawer {
public:
    // ---- The scene, its HUD and its per-frame step --------------------------------------------------

    static constexpr uint32_t kClassId = RV3MakeId("GMSN");
    // The command page a new selection puts the scene on.
    static constexpr int32_t kCommandPageSelect = 1;
    static constexpr uint32_t kCommandSlotCount = 9;

    // The HUD elements the scene finds under "Items", in the order of hudButtons.
    enum HudRow : uint32_t {
        kHudScrollPortraitsUp,
        kHudScrollPortraitsDown,
        kHudIncreaseStockpile,
        kHudDecreaseStockpile,
        kHudCamNorth,
        kHudZoomAll,
        kHudSelectKing,
        kHudSelectCapital,
        kHudHistoryBack,
        kHudHistoryForward,
        kHudTradeRouteStartText,
        kHudTradeRouteEndText,
        kHudTradeRouteStatusText,
        kHudEscMenu,
        kHudPause,
        kHudPedia,
        kHudQuestLog,
        kHudGeneralPool,
        kHudSkills,
        kHudDiplomacy,
        kHudAssets,
        kHudGraphs,
        kHudResourceSummary,
        kHudRowCount
    };
    static const char* const kHudRowNames[kHudRowCount];

    // A game scene of the type (not owned), for the game of the type's
    // program; it becomes the game's game scene and makes its HUD objects.
    explicit KVEntityGameScene(RV3EntityBaseType* type);
    // The same for a game given outright.
    KVEntityGameScene(RV3EntityBaseType* type, KVGame* game);
    // Releases the screen resources; the HUD objects and hotkeys go with the scene.
    ~KVEntityGameScene() override;
    // A reference to this scene that reads as gone once the scene is being
    // destroyed: for holders that may outlive it, as commands kept by the
    // console script across games do.
    std::weak_ptr<KVEntityGameScene> GetLifeRef() { return m_life; }

    // Builds the HUD and binds the hotkeys, then thinks once: false when the
    // world scene's Init fails. A missing required HUD button raises
    // RV3Exception (source "KVGameScene").
    bool Init() override;
    // The per-frame work; dt in milliseconds.
    void Think(float dt) override;
    // The bars follow the new size and the command grid is rebuilt.
    void RecomputeLayout() override;
    // Deletes the tags and the portrait slots; the game has no game scene afterwards.
    bool ReleaseScreenResource() override;
    // The world scene's overlay, then the formation outlines and command paths.
    void DrawTerrainOverlay(bool strategyPass) override;

    // What the scene's input handlers do with clicks and keys: 1 to 4.
    int32_t GetCommandPage() const { return commandPage; }
    void SetCommandPage(int32_t page) { commandPage = page; }

    // The HUD objects. The getters never answer null.
    KVContextWheel& GetContextWheel() const { return *m_contextWheel; }
    void SetContextWheel(std::unique_ptr<KVContextWheel> wheel);
    KVCommandSlot& GetCommandSlot(uint32_t slot) const { return *m_commandSlots.at(slot); }
    void SetCommandSlot(uint32_t slot, std::unique_ptr<KVCommandSlot> commandSlot);
    KVAlertManager& GetAlertManager() const { return *m_alertManager; }
    void SetAlertManager(std::unique_ptr<KVAlertManager> manager);
    KVResourceBar& GetResourceBar() const { return *m_resourceBar; }
    void SetResourceBar(std::unique_ptr<KVResourceBar> bar);
    // The caption line the scene holds.
    KVCaptionManager& GetCaptionManager() const { return *m_captionManager; }
    void SetCaptionManager(std::unique_ptr<KVCaptionManager> manager);
    KVSelectBar& GetSelectBar() const { return *m_selectBar; }
    void SetSelectBar(std::unique_ptr<KVSelectBar> bar);
    // The scene's dialogs.
    KVDialogManager* GetDialogManager() const { return m_dialogManager.get(); }
    void SetDialogManager(std::unique_ptr<KVDialogManager> manager) { m_dialogManager = std::move(manager); }
    // The portraits of the details panel, made by Init from the screen's aspect.
    const std::vector<std::unique_ptr<KVPortraitSlot>>& GetPortraitSlots() const { return m_portraitSlots; }
    // Puts these portraits in place of the scene's own, each bound to the scene and to the panel's
    // record of its index (emptied, one a slot).
    void SetPortraitSlots(std::vector<std::unique_ptr<KVPortraitSlot>> slots);
    // The portrait count for a scene of that width (height 1): three rows,
    // one column per 1/16 of the width the fixed HUD parts leave.
    static uint32_t PortraitSlotCountForWidth(float width);

    // The session's view: captions go to the caption line, the dialogs to
    // the scene's dialog manager.
    void QueueCaption(const RV3XMLTree& text, float displayTime) override;
    void AddNews(std::unique_ptr<KVTagBase> news) override { AddTag(news); }
    void ForgetShownRegion() override { m_lastRegion = nullptr; }
    void EnterSelectMode() override { SetCommandPage(kCommandPageSelect); }
    void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) override;
    void ShowArticleByName(const std::string& key) override;
    // The band along the changed boundary is built again.
    void UpdateBoundary() override { BuildBoundaryMesh(); }
    // The world is being cleared: the alert lights forget their objects, the
    // render list its drawables and the buff icons their buffs. A load run
    // from a window's think comes between the scene's think, which filled
    // them, and its draw.
    void ForgetWorld() override;

    // The region whose name the scene shows; null makes the scene look again.
    KVMapRegion* GetLastRegion() const { return m_lastRegion; }
    void SetLastRegion(KVMapRegion* region) { m_lastRegion = region; }

    // How far the fog of war is faded in, 0 to 1 (the "fadefog" script command moves it).
    float GetFogBlend() const { return fogBlend; }
    void SetFogBlend(float blend) { fogBlend = blend; }

    // Hotkey and button actions.
    void TogglePause();
    void FaceNorth();
    void CameraHistoryBack();
    void CameraHistoryForward();
    void StepPanelForward();
    void ShowTooltipArticle();
    // The menu key when no cutscene runs: closes what is open, else ends the
    // tutorial, drops a locked order, clears the selection, or opens the title menu.
    void CancelOrOpenMenu() override;
    // The title menu as the start opens it when no file is named (no game
    // played yet), over the scene, which it hides: the menu, or null when its
    // type is missing.
    KVTitleSceneWindow* OpenStartUpMenu();
    // The command kinds the scene handles itself (the formation menu's page,
    // the container and the camera on the selection); 0 for any other.
    int IssueCommand(KVEntityCommand* command) override;

    std::array<RV3EntityGUIWindow*, kHudRowCount>   hudButtons{};  // not owned
    std::array<RV3InputCallbackHandle, kHudRowCount> hudBindings;
    RV3InputCallbackHandle jumpKingBinding;
    RV3InputCallbackHandle quickJumpKingBinding;
    RV3InputCallbackHandle jumpCapitalBinding;
    RV3InputCallbackHandle quickJumpCapitalBinding;
    RV3InputCallbackHandle quickSaveBinding;
    RV3InputCallbackHandle selectGroupBinding;
    // The scene's tags, which its think steps and deletes once finished.
    RV3PtrList<KVTagBase> tags;
    // Seconds since a news tag was last released, at most 30.
    float newsReleaseTimer = 1000.0f;
    // The article of the tooltip shown last (the "Pedia" key opens it).
    int32_t tooltipArticle = 0;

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
    // The player's text size on "QuestTracker", "MessageLog" and "Tooltip", once it differs from
    // the size last applied (Init and a new layout apply it anew).
    void ApplyFontScale();
    // The "Pause" button pulses twice a second while the game is paused.
    void UpdatePauseColour();

    int32_t seasonTextIndex = 0;  // the text "SeasonText" shows
    float   appliedFontScale = -1.0f;  // the text size ApplyFontScale last set; -1 for none yet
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
    // The scene is the panel the world's objects fill.
    KVSelectionPanel* GetSelectionPanel() override { return this; }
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
    void DoOwnerUnitAction(uint32_t unit, const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // The camera jumps to show the whole map.
    void ZoomAll();
    // The resource bar's first entry takes the player's treasury; with snap it shows it at once.
    void RefreshResourceBar(bool snap);
    // Rebuilds the nine command buttons from the commands of the object the panels show.
    void UpdateCommandGrid();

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

    float   logTimer = 0.0f;       // seconds since a line last entered the page, at most 2

    // ---- Mouse commands and previews ----------------------------------------------------------------

    bool FormatContextCommandHint(RV3MacroString& line) const override;
    // The order of any command kind IssueCommand does not handle itself, to the selection: each
    // group's leader takes it once (none while the Move commits a merge), any other object too; 1.
    int IssueDefaultOrder(KVEntityCommand* command);
    // The mouse step of the frame: drag thresholds, highlight, the wheel's offers and its
    // opening, the portraits' special commands and the next press's drag mode.
    void UpdateMouseCommands();
    // Previews the wheel's current command for the selection, once a frame. An engine error met
    // on the way is written to the console once per distinct text and ends the preview of that
    // frame: a selection alone can bring one about, and the game must go on.
    void PreviewSiegeFormation();
    // A command of the named definition for the object (or nothing), issued and deleted.
    void IssueNamedCommand(const std::string& name, const KVCmdObject::Ref& target);
    // Path lines of the selection and the wheel command's terrain preview: with the cursor over
    // the world, each selected brigade lays out the order's meshes at the target (through its
    // group's leader) and the scene draws them with the outline shader. An engine error met by
    // one brigade's preview leaves that brigade's meshes out, as the draw pass must not end the
    // frame.
    void DrawCommandPaths();
    // Draws what DrawCommandPaths laid out into the overlay: the order meshes with the outline
    // shader, then the ribbons and preview paths with the path shader (none while it has no
    // usable method).
    void DrawOrderOverlay();
    // One order mesh copied into the outline buffers and drawn as an indexed triangle list with
    // every pass of the shader (the outline shader when none is given). False, drawing nothing,
    // without a device, both buffers and a usable shader, when a buffer cannot be locked, or when
    // the mesh does not fit the buffers or names a vertex it does not have.
    bool DrawOrderMesh(const std::vector<KVMeshVertex>& vertices, const std::vector<uint16_t>& indices,
                       RV3Shader* shader) override;
    // Tells one DrawCommandPaths call's order meshes from the last one's.
    uint32_t orderOverlayFrame = 0;
    // What DrawCommandPaths laid out this call: the ribbons and preview paths, drawn with the
    // path shader, and the order meshes, drawn with the outline shader.
    KVRenderList orderOverlay;
    // The shader slot of the path ribbons ("PathLine.shd").
    static constexpr uint32_t kSlotPathLine = KVBrigade::kOrderPathLayer;

    // ---- Formation outlines, the region overlay and the overlay pass (KVGameScenePreviews.cpp) -------

    // The outline geometry one frame holds at most: what the outline buffers take.
    static constexpr uint32_t kOutlineVertices = 3000;
    static constexpr uint32_t kOutlineIndices = kStagingIndices;
    // The shader slot the outlines are drawn with ("BrigadeOutlines.shd").
    static constexpr uint32_t kSlotBrigadeOutlines = KVBrigade::kOrderMeshLayer;
    // The outlines of the player's formations on the ground, drawn as one indexed triangle list
    // with every pass of the outline shader; nothing without a device, both outline buffers and
    // a usable shader.
    void DrawFormationOutlines();
    // What DrawFormationOutlines draws: this frame's outlines written into outlineStaging and
    // indexStaging, never past their ends. While the player drags a lone general, the groups it
    // could join; otherwise the player's free brigades in view. Answers the indices written;
    // outlineVertexCount takes the vertices.
    uint32_t BuildFormationOutlines();
    std::array<KVMeshVertex, kOutlineVertices> outlineStaging{};
    uint32_t                                   outlineVertexCount = 0;

    // The world scene's overlays, then (view flag kDrawNodes) the navigation regions, then, with
    // the cursor over the world and a command in the wheel, each selected object's preview of it.
    void DrawOverlays() override;
    // The navigation regions in view: their outlines as red lines, and at each centre its number
    // and the days since a brigade last entered, coloured by its flags. Full stores leave the
    // rest out.
    void DrawPathRegionDebug();
    static constexpr uint32_t kRegionOverlayRegions = 500;
    static constexpr uint32_t kRegionOverlaySegments = 3000;
    static constexpr uint32_t kRegionOverlayLabels = 1000;
    // The colour of a region's label for its flags.
    static uint32_t RegionLabelColour(uint32_t flags);

    // Interface sounds and cursors the mouse orders use.
    static constexpr int32_t  kSoundCommandDefault = 12;
    static constexpr int32_t  kSoundCommandWaypoint = 14;
    static constexpr int32_t  kSoundCommandError = 15;
    static constexpr int32_t  kSoundNone = 17;
    // The caption of a refused command; its "%ERROR%" takes the error's message.
    static constexpr int32_t  kRefusedCommandCaption = 3609;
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
    // The frame's cursor shape; always true.
    bool UpdateCursor() override;
    // The wheel's offers for the selection at the map point, and the slot it marks.
    void GatherContextCommands(KVContextWheelSlots& out, int32_t& defaultIndex, const RV3Vector& mapPoint);
    // Readies the selected brigades' group links and targets before the default order.
    void PrepareBrigadesForCommand(KVEntityCommand* command);
    // Starts a move drag of the brigade under the cursor.
    void BeginMoveDrag();
    // Posts the error's text to the message log unless it is the last error posted.
    void ShowCommandError(int32_t code);
    // Shows the text as the next caption line.
    void ShowCommandCaption(const RV3MacroString& text);
    // What the player gets for a command refused with the code, from a button, a key, the
    // wheel or a portrait: the caption kRefusedCommandCaption with the error's message (the
    // game's override for the code first), the error sound and the log line.
    void ShowCommandRefusal(int32_t code);
    // Hides every sprite of the current cursor after the first.
    void HideCursorExtras();
    // The camera eye's height above the ground plane; 0 without a camera.
    float GetEyeHeight() const;

    // The formation the selected brigades would take.
    void PreviewGroupFormation(bool targetsObject);
    // Puts the selected brigades' formation previews back (only of partly selected groups when asked).
    void ResetFormationPreview(bool onlyPartialGroups);
    // Commits the merge the frame's preview proposed; nonzero when the merged brigade was placed.
    int32_t CommitGroupMerge();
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

protected:
    // The region overlay's labels, projected and drawn centred in their colours.
    virtual void DrawRegionLabels(KVDebugLabel* labels, const uint32_t* colours, uint32_t count);

private:
    // The region overlay's stores, made on first use and kept for the program.
    struct RegionOverlay {
        std::vector<KVPathRegion*>     regions;
        std::vector<KVDebugLineVertex> vertices;  // two a segment
        std::vector<KVDebugLabel>      labels;
        std::vector<uint32_t>          labelColours;
        // The map's region list the display tree was last filled from: a tree that takes none of
        // them stays empty, and is not filled again every frame.
        const void* filledFrom = nullptr;
        std::size_t filledCount = 0;
    };
    std::unique_ptr<RegionOverlay> m_regionOverlay;

    // The text of each preview error already written to the console.
    std::set<std::string> m_reportedPreviewErrors;
    KVSelectionRefresh    m_unboundRefresh;
    // The record UpdateTooltip fills from the tooltip's sources.
    KVTooltipText         m_tooltip;
    PreviewView           m_previewView{*this};
    // The preview of one frame, whose engine errors PreviewSiegeFormation reports.
    void PreviewSelection();

private:
    // The refresh mask of the scene's game's selection; a scene without a game keeps its own.
    KVSelectionRefresh& SelectionRefresh();
    void ConstructHud();
    void FindHudButtons(RV3EntityGUIWindow* items);
    void RunStartupScript();
    void BindHudButtons();
    void MakePortraitSlots(RV3EntityGUIWindow& items);
    void MakeUnitTexts(RV3EntityGUIWindow& items);
    void BindHotkeys();
    void OpenTitleOrPause();
    // Registers a hotkey with the scene as its owner window; its release runs the action.
    void RegisterHotkey(RV3InputCallbackHandle& handle, const std::wstring& name, std::function<void()> action,
                        RV3EntityGUIWindow* owner = nullptr, bool ownerFlag = false);
    // A slot's command and button of that definition, made anew in place of
    // the old ones; raises for a definition or button that cannot be made.
    void MakeSlotCommand(KVCommandSlot& slot, uint32_t index, const std::string& name, RV3EntityGUIWindow* items,
                         bool gridShown);
    // The scene's share of the world's step: after the path searches the
    // mouse commands and the siege preview, after the brigades the tags and
    // the news, before the fog the particles, panels, tooltips and region name.
    void AfterPaths(const KVFrameStep& step) override;
    void AfterBrigades(const KVFrameStep& step) override;
    void BeforeFog(const KVFrameStep& step) override;
    void ThinkNews(float dt);
    void ThinkPanels(float dt);
    void ThinkTags(float dt);
    void ReleaseNews();
    void ThinkParticles();
    void UpdateCameraVectors();
    void ScrollPortraits();
    void UpdateRolloverPortrait();

    KVMapRegion*                                             m_lastRegion = nullptr;  // not owned
    std::deque<MessageLogItem>                               m_logQueue;  // first in, first out
    // The tooltip shown last: its article and compact flag, the text it was
    // laid out with, and the cursor point a compact one follows.
    int32_t                                                  m_tooltipArticle = -1;
    bool                                                     m_tooltipCompact = false;
    std::wstring                                             m_tooltipText;
    std::array<float, 2>                                     m_tooltipAnchor{};
    std::unique_ptr<KVDialogManager>                         m_dialogManager;
    std::array<std::unique_ptr<KVCommandSlot>, kCommandSlotCount> m_commandSlots;
    std::unique_ptr<KVContextWheel>                          m_contextWheel;
    std::unique_ptr<KVAlertManager>                          m_alertManager;
    std::unique_ptr<KVResourceBar>                           m_resourceBar;
    std::unique_ptr<KVCaptionManager>                        m_captionManager;
    std::unique_ptr<KVSelectBar>                             m_selectBar;
    std::vector<std::unique_ptr<KVPortraitSlot>>             m_portraitSlots;
    // Owns nothing: its references expire when the destructor begins.
    std::shared_ptr<KVEntityGameScene> m_life{this, [](KVEntityGameScene*) {}};
};

// The game scene's type (class "KVGameScene"): a world-scene type that makes
// game scenes and answers 'GMSN' besides what a world-scene type answers.
class KVEntityGameSceneType : public KVEntityWorldSceneType {
public:
    KVEntityGameSceneType(RV3EntityHost* app, RV3ConfigNode* definition) : KVEntityWorldSceneType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;
};
