#pragma once
// What the world tells the player's interface: alerts (an object of the player attacked, upkeep
// unpaid, an enemy sighted), an interface sound, camera moves (to an object, or a timed move to
// a point), the tags that follow an object or float up from a point, the level-up window, the
// news removed, and the message log and the tips; and what it reads of the scene, the fog blend
// and the interface fade. The interface implements it; the world reaches it through its context
// (KVWorldMessages::GetWorldEvents), the session keeps it, and the world says nothing when no
// one listens. Changes to the selection's panels go to the selection's refresh mask
// (KVSelectionRefresh.h, KVWorldSelection::GetSelectionRefresh) instead.

#include <cstdint>
#include <memory>

#include "game/world/KVTagBase.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVBrigade;
class KVCmdObject;
class KVEntityBuff;
class KVQuestObjective;
class KVQuestTask;
class RV3MacroString;
class RV3Vector3D;
class RV3XMLTree;

class KVWorldEvents {
public:
    // An object of the player's faction lost hit points to an attack.
    virtual void UnitAttacked(KVCmdObject& object) = 0;
    // Plays one of the interface's sounds by index.
    virtual void PlayInterfaceSound(int32_t sound) = 0;
    // Moves the camera to look at the ground point at its present zoom and angle.
    virtual void FocusCamera(const RV3Vector& point) = 0;
    // Moves the camera to look at the ground point from its present zoom, at
    // the heading (radians): a timed jump of that time factor with jump, else
    // at once.
    virtual void MoveCamera(const RV3Vector& point, float heading, bool jump, float timeScale) = 0;
    // Makes a tag that follows the object and shows its command progress;
    // empty when the tag may not be shown.
    virtual RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddObjectTag(
        const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& object) = 0;
    // How far the game scene has faded the fog of war in, 0 to 1: at 1 the units of fogged brigades
    // fade out.
    virtual float GetFogBlend() const = 0;
    // How far the game scene has faded its interface in, 0 to 1; fully in
    // while no scene fades it.
    virtual float GetInterfaceFade() const { return 1.0f; }
    // Withdraws every tag of the game scene that refers to the news; the
    // news alone ends while no scene lists it. Only the news tags call it
    // (game/present), so the world names a news by its tag base.
    virtual void RemoveNewsTag(KVTagBase& news) { news.Dismiss(); }
    // Opens a dialog of the game scene's dialog manager by number (10: diplomacy).
    virtual void OpenDialog(int32_t) {}
    // Shows a text that floats from a point of the world along the velocity (drawing order).
    virtual void AddFloatingTag(const RV3MacroString& text, const RV3Vector3D& position,
                                const RV3Vector3D& velocity) = 0;
    // Opens the level-up window on the brigade's choices.
    virtual void ShowLevelUp(KVBrigade& brigade) = 0;
    // Adds a line to the message log, which takes the markup over; the category picks its look.
    virtual void AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category) = 0;
    // Adds the markup to the list whose "id" is "continue" in the log's last line, playing the
    // interface sound (17: none); nothing while no scene keeps a log.
    virtual void AddContinuedLogMessage(std::unique_ptr<RV3XMLTree> /*markup*/, int32_t /*sound*/) {}
    // Shows the tutorial tip of the topic the first time it is asked for in a game.
    virtual void ShowTip(int32_t topic) = 0;
    // Raises the alert light for an object that cannot pay its upkeep; no light while no
    // interface shows them.
    virtual void AlertUpkeepUnpaid(KVCmdObject& /*object*/) {}
    // Raises the alert light for an enemy combatant the player sees; no light while no
    // interface shows them.
    virtual void EnemySighted(KVCmdObject& /*object*/) {}
    // Asks the player to confirm a disband that would lose the brigade's men, the warning naming
    // the string that says why; only the answer Yes disbands. Nothing while no scene asks.
    virtual void ConfirmDisband(KVBrigade& /*brigade*/, const char* /*warning*/) {}
    // An error caption of the game scene (a trade route whose path was not found) and the
    // command error's line in the message log; nothing while no scene shows them.
    virtual void ShowCommandCaption(const RV3MacroString& /*text*/) {}
    virtual void ShowCommandError(int32_t /*code*/) {}
    // A game scene shows the world: the news above and the captions below have someone to read them.
    virtual bool HasGameScene() const { return false; }
    // Queues a caption of the game scene, shown for that many seconds; nothing without a scene.
    virtual void QueueCaption(const RV3XMLTree& /*text*/, float /*displayTime*/) {}
    // The game scene's open dialog shows its values again; nothing without one.
    virtual void RefreshOpenDialog() {}
    // Selects the objective (and its task, when one is given) in the quest window, opening the
    // window when open is set; nothing without a game scene.
    virtual void ShowQuest(KVQuestObjective* /*objective*/, KVQuestTask* /*task*/, bool /*open*/) {}
    // The news of a relation with the player: the other faction broke the truce, or the cost of
    // the truce or alliance rose. The tag the scene keeps, empty when there is no scene.
    virtual RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddTruceViolationNews(int32_t /*faction*/) {
        return {};
    }
    virtual RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddTruceCostNews(int32_t /*faction*/) { return {}; }

    // The quest tracker: the page "QuestTracker" under the game scene's "Items" window, and the
    // sprite "QuestTrackerBackground" beside it.
    struct QuestTrackerFrame {
        RV3Vector position;                 // the page's, in the units of "Items"
        RV3Vector size;
        float     screenHeight = 0.0f;      // the screen's height in those units
        RV3Vector cursor;                   // the cursor in the page's own units
        float     backgroundOpacity = 0.0f;
    };
    // Gives the page a copy of the markup, keeps its vertical scroll offset as far as its visible
    // height (the horizontal one returns to 0) and lays it out once; false, doing nothing, when
    // the scene has no such page.
    virtual bool SetQuestTrackerMarkup(const RV3XMLTree& /*markup*/) { return false; }
    // The page and its background as they stand; false when either is missing.
    virtual bool GetQuestTrackerFrame(QuestTrackerFrame& /*frame*/) const { return false; }
    // Hides the page and the background.
    virtual void HideQuestTracker() {}
    // Shows the page and puts the background at the rectangle with the opacity, shown exactly
    // while the opacity is above 0.
    virtual void ShowQuestTracker(const RV3Vector& /*backgroundPosition*/, const RV3Vector& /*backgroundSize*/,
                                  float /*backgroundOpacity*/) {}

    // Asks the game scene to draw a buff's icon this frame at a world point (drawing order), shifted
    // along the view's right by scale icon widths; nothing without a scene.
    virtual void AddBuffIcon(const KVEntityBuff& /*buff*/, const RV3Vector3D& /*position*/, float /*scale*/,
                             float /*size*/) {}

    KVWorldEvents() = default;
    KVWorldEvents(const KVWorldEvents&) = delete;
    KVWorldEvents& operator=(const KVWorldEvents&) = delete;
    virtual ~KVWorldEvents() = default;
};
