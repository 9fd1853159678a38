#pragma once
// The steps of the tutorial, and "blockonbrigadeaction", which holds any
// script until a brigade's pending order is of a kind.
//
// A step shows captions in the game scene's caption line and answers Blocked
// until the player has done what it asks. Whatever ends it (done, failed, or
// its script destroyed while it waits), deleting it clears the tutorial
// caption, and but for the pan, zoom-rotate and unpause steps hands the
// camera back to the player. A step deleted before its first run, or after
// its scene is gone, touches nothing. A step has no arguments but
// "tutorialconstruct"'s target; its timers are not written back, so a step
// pending in a saved game starts afresh when the game is loaded.

#include <memory>
#include <string>
#include <vector>

#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVCmdObject.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class CameraLogic;
class KVEntityGameScene;
class KVScriptContext;

class KVScriptCommandTutorialStep : public RV3ScriptCommand {
public:
    ~KVScriptCommandTutorialStep() override;
    // A step pending in a saved game starts afresh when it is loaded.
    bool MayRunFromSavedGame() const override { return true; }

    // The first five seconds of a step's frame time show the way out of the
    // tutorial after its captions.
    static constexpr float kPrefixMs = 5000.0f;
    // How long, in game seconds, a step reminds the player who let go of the
    // brigade it asked for.
    static constexpr float kSelectErrorSeconds = 3.0f;

    // Cleared by the first run, which sets the step up.
    bool firstRun = true;
    // Milliseconds of frame time this step has run, for the steps that keep it.
    float elapsed = 0.0f;
    // Which tracking the step set up last: 0 for none, else the step's own number.
    int32_t focus = 0;
    // The step's brigade has been seen selected; errorTimer counts game
    // seconds since it was last seen so.
    bool  wasSelected = false;
    float errorTimer = 0.0f;
    // The scene the first run found. The console keeps a waiting command
    // across games, so the reference reads as gone once the scene is destroyed.
    std::weak_ptr<KVEntityGameScene> scene;

protected:
    // releasesCamera: deleting the step deletes every camera action.
    explicit KVScriptCommandTutorialStep(bool releasesCamera) : m_releasesCamera(releasesCamera) {}

    // The start of every run: the script's context, or null when the step is to
    // answer Failed (no game, no game scene on the first run, or the scene of
    // the first run gone since). The first run takes the scene and, with
    // closesDialogs, closes every in-game dialog.
    KVScriptContext* BeginRun(RV3Script* script, bool closesDialogs);
    // The scene BeginRun found; only within a run it let go on.
    KVEntityGameScene& Scene() const;
    // The game's camera controller, or null.
    CameraLogic* Camera() const;

    // The tutorial caption: the game's entry of that name, with the way out
    // of the tutorial after it when prefixed.
    void ShowCaption(const char* entryName, bool prefixed) const;
    bool Prefixed() const { return elapsed < kPrefixMs; }

    // Points the camera at the targets and locks it, once for each change of
    // wanted focus k (not 0): while focus is k the tracking runs on untouched.
    void Track(const std::vector<KVCmdObject::Ref>& targets, bool followHeading, int32_t k);
    // Hands the camera back when the step tracks anything.
    void Release();

private:
    bool m_releasesCamera;
};

// The steps that leave the camera alone when they end.
// Done once the player has dragged the map by more than 10 pixels in all, or
// panned it with the keys for more than half a second in all.
class KVScriptCommandTutorialPan : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialPan() : KVScriptCommandTutorialStep(false) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;

    float dragged = 0.0f;  // cursor pixels of the drags
    float panTime = 0.0f;  // milliseconds of key panning
};

// Done once the player has both zoomed (a quarter of the zoom range in all)
// and turned the view (more than an eighth of a half turn in all).
class KVScriptCommandTutorialZoomRotate : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialZoomRotate() : KVScriptCommandTutorialStep(false) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;

    float turned = 0.0f;  // radians
    float lastAngle = 0.0f;
    float zoomed = 0.0f;  // normalized zoom
    float lastZoom = 0.0f;
};

// Shows its caption and waits while either pause holds the game.
class KVScriptCommandTutorialUnpause : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialUnpause() : KVScriptCommandTutorialStep(false) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
};

// The steps that hand the camera back when they end. Each fails when an
// object of the tutorial's map it is about is missing.

// Shows the map from above Aldessa and is done once the general tagged
// "Corvane" is no longer inside a city.
class KVScriptCommandTutorialExit : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialExit() : KVScriptCommandTutorialStep(true) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
};

// Done five real seconds after Corvane has joined the "Companions", while he
// is with them.
class KVScriptCommandTutorialMerge : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialMerge() : KVScriptCommandTutorialStep(true) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;

    float mergeTime = 0.0f;  // real seconds since the merge began
};

// Done once the Companions carry more than 90 % of the supplies they can.
class KVScriptCommandTutorialResupply : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialResupply() : KVScriptCommandTutorialStep(true) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;

    // The supply source the Companions gather from.
    static constexpr uint32_t kSupplySourceId = 3248;
};

// Done when the Companions come under attack, ten real seconds after they
// have taken Elmara, or five after they have fallen.
class KVScriptCommandTutorialElmara : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialElmara() : KVScriptCommandTutorialStep(true) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;

    float captureTime = 0.0f;  // real seconds
    float defeatTime = 0.0f;   // real seconds
};

// Joining the farm "Elmara Farm" to the city "Elmara" by a trade route; done
// 10 seconds of real time after the route is there, or at once when either
// end is not the player's.
class KVScriptCommandTutorialTradeRouteFarm : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialTradeRouteFarm() : KVScriptCommandTutorialStep(true) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    void BindArguments(RV3ScriptArguments&) {}

    float routeTime = 0.0f;  // seconds of real time since the route stood
};

// Joining the cities "Elmara" and "Aldessa"; as the farm's lesson.
class KVScriptCommandTutorialTradeRouteAldessa : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialTradeRouteAldessa() : KVScriptCommandTutorialStep(true) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    void BindArguments(RV3ScriptArguments&) {}

    float routeTime = 0.0f;
};

// "tutorialconstruct <tag>": building on the object of that script tag (a
// city's walls, a fort, a mine, an outpost) with the player's builders. A tag
// that names nothing, or an object gone since, raises on every run.
class KVScriptCommandTutorialConstruct : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialConstruct() : KVScriptCommandTutorialStep(true) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    void BindArguments(RV3ScriptArguments& args) { args.Required(target); }

    std::string target;
    // The target, looked up by its tag on the first run; a tracked link, so
    // the object may go first.
    KVCmdObject::Ref targetLink;
    float doneTime = 0.0f;  // seconds of real time since the site was first seen built
    float waitTime = 0.0f;  // seconds of real time the site could not be built, in all
};

// Finding the enemy of the first alert, pausing, and sending the brigade
// "Companions" against it; Failed without an alert or fit Companions.
class KVScriptCommandTutorialPauseAttack : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialPauseAttack() : KVScriptCommandTutorialStep(true) {}
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    void BindArguments(RV3ScriptArguments&) {}

    float viewTime = 0.0f;    // seconds of real time the view rested near the enemy
    float attackTime = 0.0f;  // seconds of unpaused real time since the attack was ordered
    float lightsTime = 0.0f;  // seconds of real time on the alert lights' explanation
};

// "blockonbrigadeaction <brigade tag> <order kind>": Blocked until the head of
// the brigade's group has a pending order of the kind ("unknown": none at
// all); Failed without a game or a brigade of that tag. Looked up afresh on
// every update, so a saved game may hold it.
class KVScriptCommandBlockOnBrigadeAction : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(brigade);
        args.Required(commandType);
    }

    std::string                    brigade;  // matched whole, letter case counting
    KVEntityCommandType::KVCommand commandType = KVEntityCommandType::kUnknown;
};
