// The game scene's own hotkey and button actions, the menu key's rules and
// the command kinds the scene carries out itself.

#include <algorithm>
#include <list>

#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/hud/KVContextWheel.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/app/RV3App.h"
#include "rv3/script/RV3ScriptManager.h"

namespace {

// Hotkey and button actions drive the pause state, the camera, the portrait scroll, the article
// dialog and the menu key, with a click sound on the pause and camera actions. IssueCommand offers
// a command to the base scene first and then sorts what is left by its kind: some kinds go to the
// selected objects, others change the command page, the camera or the selection, and the rest
// become default orders. Changes reach the HUD through the shared selection refresh mask, so a new
// action that alters what the panels show must set its bits there.
constexpr int32_t kKeySoundDefault = 0;
constexpr int32_t kKeySoundSmall = 1;
// The heading whose direction is (0, -1): the map's north at the top.
constexpr float kNorthHeading = 4.712389f;
// The whole-map view: a little wider than the known map, never closer than this.
constexpr float kZoomAllMargin = 1.1f;
constexpr float kZoomAllNearest = 125.0f;

// A null game is accepted, so callers can pass GetSession() straight in.
void PlayKeySound(const KVGame* game, int32_t sound) {
    if (KVSessionSound* designer = game ? game->GetSoundDesigner() : nullptr) designer->PlayGUISound(sound);
}

// A title menu is the window or one of its descendants.
bool TitleMenuBelow(const RV3GUIWindowHierarchy& window) {
    // The walk is depth first: a child is tested, then all below it, before its next sibling, and
    // the first match ends the search.
    for (const std::unique_ptr<RV3EntityGUIWindow>& child : window.GetChildren())
        if (dynamic_cast<const KVTitleSceneWindow*>(child.get()) || TitleMenuBelow(*child)) return true;
    return false;
}

}  // namespace

void KVEntityGameScene::TogglePause() {
    const KVGame* game = GetSession();
    if (!game) return;
    // The new state is the opposite of what the game clock reports, so no separate flag can drift
    // from it.
    Controls()->SetPaused(!game->GetGameTime().IsPaused());
    PlayKeySound(game, kKeySoundDefault);
}

void KVEntityGameScene::FaceNorth() {
    CameraLogic* camera = GetCameraLogic();
    if (!camera) return;
    // Position and zoom are handed back unchanged, so the camera only turns. The heading is three
    // quarters of a full turn in radians, where the cosine is 0 and the sine is -1.
    camera->MoveTo(this, camera->GetMapPosition(), false, camera->GetZoom(), kNorthHeading, 1.0f);
    PlayKeySound(GetSession(), kKeySoundSmall);
}

void KVEntityGameScene::ZoomAll() {
    CameraLogic* camera = GetCameraLogic();
    const KVGame* game = GetSession();
    if (camera && game) {
        // The map the player knows: the box round the discovered regions. Before any is
        // discovered the box is empty (left above right) and its middle lies off the map.
        const RV3VRect& known = game->GetDiscoveredArea();
        // Equal edges pass: a box of one point has a width of 0 and is shown at the nearest zoom.
        if (known.right >= known.left && known.bottom >= known.top) {
            const RV3Vector middle((known.left + known.right) * 0.5f, (known.top + known.bottom) * 0.5f);
            // A known width of 1000 gives 1100. A width of 100 would give 110, so the floor of 125
            // applies.
            const float zoom = std::max(kZoomAllMargin * (known.right - known.left), kZoomAllNearest);
            camera->MoveTo(this, middle, true, zoom, kNorthHeading, 1.0f);
        }
    }
    // Played even when the camera stays where it is, because the press itself is acknowledged.
    PlayKeySound(game, kKeySoundSmall);
}

void KVEntityGameScene::CameraHistoryBack() {
    if (CameraLogic* camera = GetCameraLogic()) camera->HistoryBack();
    PlayKeySound(GetSession(), kKeySoundSmall);
}

void KVEntityGameScene::CameraHistoryForward() {
    if (CameraLogic* camera = GetCameraLogic()) camera->HistoryForward();
    PlayKeySound(GetSession(), kKeySoundSmall);
}

void KVEntityGameScene::StepPanelForward() {
    portraitScrollTarget += 1.0f;
    // The scroll target alone changes here; the refresh bit is what tells the HUD to take it up.
    SelectionRefresh().AddBits(KVSelectionRefresh::kRefreshPortraits);
}

void KVEntityGameScene::ShowTooltipArticle() {
    if (m_dialogManager) m_dialogManager->ShowArticle(tooltipArticle);
}

// One press undoes one thing, the topmost first: dialogs, then the tutorial script, then the
// context wheel, then the selection. The title scene opens only when none of these applies, so the
// order of the tests is the behaviour. While a title menu is up the press does nothing here.
void KVEntityGameScene::CancelOrOpenMenu() {
    if (RV3EntityGUIWindow* root = GetRoot(); root && TitleMenuBelow(*root)) return;
    if (m_dialogManager) {
        bool open = false;
        for (const KVDialogManager::DialogDef& def : m_dialogManager->defs) open = open || def.IsOpen();
        if (open) {
            // Close is called on each definition, including those that aren't open, so one press
            // clears them all.
            for (KVDialogManager::DialogDef& def : m_dialogManager->defs) def.Close();
            return;
        }
    }
    if (RV3App* app = GetApp()) {
        RV3ScriptManager& scripts = app->GetScriptManager();
        const auto tutorial = scripts.FindScript(L"tutorial", scripts.GetScripts().Begin());
        if (tutorial != scripts.GetScripts().End()) {
            scripts.EraseScript(tutorial);
            return;
        }
    }
    const KVGame* game = GetSession();
    const KVContextWheel& wheel = *m_contextWheel;
    // A locked wheel counts only while it has a current command; a committed command counts in any
    // state.
    if ((wheel.GetCurrentCommand() && wheel.state == KVContextWheel::Locked) || wheel.IsCurrentCommandCommitted()) {
        m_contextWheel->Hide();
        SelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
    } else if (game && Controls()->GetSelection().CountSelected(0) != 0) {
        Controls()->GetSelection().ClearSelection();
        SelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
    } else {
        OpenTitleScene();
    }
}

// Returns 1 when the command was dealt with here or by the base scene, even if no object could act
// on it, and 0 without a command, session or type. Other kinds return what IssueDefaultOrder
// returns.
int KVEntityGameScene::IssueCommand(KVEntityCommand* command) {
    if (!command) return 0;
    if (KVEntityWorldScene::IssueCommand(command) == 1) return 1;
    const KVGame* game = GetSession();
    const KVEntityCommandType* type = command->GetCommandType();
    if (!game || !type) return 0;
    // The page goes back to the selection page before the kinds are sorted. The menu kinds then
    // set their own page, and the two back kinds rely on this reset, as they set none.
    SetCommandPage(kCommandPageSelect);
    KVSelection& selection = Controls()->GetSelection();
    // A copy: executing may change the selection.
    const std::list<KVCmdObject::Ref> selected = selection.GetEntries();
    const auto refresh = [this] { SelectionRefresh().AddBits(KVSelectionRefresh::kRefreshPortraits); };
    using Kind = KVEntityCommandType;
    switch (type->GetCommandType()) {
    case Kind::kWalk:
    case Kind::kRun:
    case Kind::kStop:
    case Kind::kDeboardUnits:
    case Kind::kAIControlOn:
    case Kind::kAIControlOff:
        // Validity is checked at each step, since an earlier object's execution may have removed a
        // later one.
        for (const KVCmdObject::Ref& object : selected)
            if (object.IsValid()) object->ExecuteCommand(command);
        return 1;
    case Kind::kFormationColumn:
    case Kind::kFormationLine:
    case Kind::kFormationOpen:
    case Kind::kFormationWedge:
    case Kind::kFormationChevron:
    case Kind::kFormationCircle:
    case Kind::kFormationRing:
    case Kind::kFormationConvex:
    case Kind::kFormationConcave:
        // The cast passes over empty references and objects that aren't brigades, so a mixed
        // selection forms up its brigades only.
        for (const KVCmdObject::Ref& object : selected)
            if (auto* brigade = dynamic_cast<KVBrigade*>(object.Get())) brigade->ExecuteCommand(command);
        return 1;
    case Kind::kFormationMenu:
        SetCommandPage(2);
        refresh();
        return 1;
    case Kind::kFormationAdvanced:
        SetCommandPage(3);
        refresh();
        return 1;
    case Kind::kFormationBack:
    case Kind::kBuildMenuBack:
        SelectionRefresh().AddBits(0x01);
        refresh();
        return 1;
    case Kind::kBuildMenu:
        SetCommandPage(4);
        refresh();
        return 1;
    case Kind::kLockCameraSelect:
    case Kind::kUnlockCameraSelect:
        if (CameraLogic* camera = GetCameraLogic()) {
            // Running camera actions are dropped for both kinds, and that is all unlocking does.
            // Locking then tracks the whole selection, provided it holds at least one brigade.
            camera->DeleteAllActions();
            if (type->GetCommandType() == Kind::kLockCameraSelect && selection.CountSelected(KVWorldObject::kTypeBrigade) != 0)
                camera->TrackObjects(selected, true, false, false);
        }
        return 1;
    case Kind::kBuildBrigade: {
        KVCmdObject* primary = selection.GetPrimarySelection(0);
        // The order goes to the selected city, or to the city that directly holds the selected
        // object. With neither, nothing is built but the command still counts as handled.
        if (primary && primary->IsKindOf(KVWorldObject::kTypeCity))
            primary->ExecuteCommand(command);
        else if (primary && primary->GetContainer().IsValid() &&
                 primary->GetContainer()->IsKindOf(KVWorldObject::kTypeCity))
            primary->GetContainer()->ExecuteCommand(command);
        refresh();
        return 1;
    }
    case Kind::kSetVillaGeneral:
    case Kind::kSelectVillaGeneral: {
        KVCmdObject* outermost = selection.GetPrimarySelection(0);
        // Climbs to the outermost container: for a general in a brigade in a villa, two steps
        // reach the villa. The depth limit ends the climb even if containers were to form a loop.
        for (int depth = 0; outermost && outermost->GetContainer().IsValid() && depth < KVCmdObject::kMaxContainerDepth;
             ++depth)
            outermost = outermost->GetContainer().Get();
        // The villa must hold the selected object; a villa that is itself the primary selection is
        // not sent the command.
        if (outermost && outermost != selection.GetPrimarySelection(0) &&
            outermost->IsKindOf(KVWorldObject::kTypeVilla))
            outermost->ExecuteCommand(command);
        return 1;
    }
    case Kind::kCancel:
        return 1;
    case Kind::kSelectHomeCity: {
        auto* brigade = dynamic_cast<KVBrigade*>(selection.GetPrimarySelection(0));
        // A brigade without a valid home leaves the selection as it was.
        if (brigade && brigade->GetHome().IsValid()) selection.SetSelection({brigade->GetHome()}, false, false);
        refresh();
        return 1;
    }
    case Kind::kSelectContainer: {
        KVCmdObject* primary = selection.GetPrimarySelection(0);
        if (primary && primary->GetContainer().IsValid()) selection.SetSelection({primary->GetContainer()}, false, false);
        refresh();
        return 1;
    }
    case Kind::kSelectGroup:
        // Selects the copied entries anew, with the last flag set, unlike the home city and
        // container cases.
        selection.SetSelection(selected, false, true);
        return 1;
    default:
        break;
    }
    // Kinds without a case above go out as ordinary orders; the refresh comes after, so the HUD
    // shows their effect.
    const int issued = IssueDefaultOrder(command);
    refresh();
    return issued;
}
