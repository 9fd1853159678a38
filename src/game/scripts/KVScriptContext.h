#pragma once
// What the game's script commands run against while a game exists: the
// session's roles (KVWorldContext's, each in its own header) and, beside
// them, the few things of the session and its interface that no role
// offers, each named for what a command does with it. A command gets it from
// its script's host (KVScriptHost::ContextOf) and includes the headers of the
// roles and objects it uses, never the session's game class; the program
// implements it over its game (app/KVGameScriptContext.h).

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/world/KVObjectIndex.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "rv3/core/RV3PtrList.h"

class KVAISession;
class KVBrigade;
class KVCity;
class KVCmdObject;
class KVEntityBuilding;
class KVEnvSoundRegion;
class KVGameCamera;
class KVGameTime;
class KVRegionIndex;
class KVSelection;
struct KVTuning;
class RV3Camera;
class RV3EntityGUIScene;
class RV3StaticPoly;

class KVScriptContext {
public:
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;

    // The session's roles.
    virtual KVWorldContext& World() const = 0;
    KVWorldClock& Clock() const { return World().Clock(); }
    KVWorldFactions& Factions() const { return World().Factions(); }
    KVWorldRules& Rules() const { return World().Rules(); }
    KVWorldGround& Ground() const { return World().Ground(); }
    KVWorldObjects& Objects() const { return World().Objects(); }
    KVWorldLists& Lists() const { return World().Lists(); }
    KVWorldSelection& Selection() const { return World().Selection(); }
    KVWorldMessages& Messages() const { return World().Messages(); }
    KVWorldDrawing& Drawing() const { return World().Drawing(); }

    // The interface: the in-game scene (null until it exists), the camera
    // controller and the camera it moves (null without them).
    virtual RV3EntityGUIScene* GetGameScene() const = 0;
    virtual KVGameCamera* GetCameraLogic() const = 0;
    virtual RV3Camera* GetCamera() const = 0;
    // A tutorial topic's tip in that scene, the first time a game asks for it.
    virtual void ShowTipIn(std::size_t topic, RV3EntityGUIScene* scene) = 0;

    // The session's clock, which only its step advances, and what a command
    // may set of it: the pause flag (with the pause icon), the pause lock,
    // the time rate and the calendar day.
    virtual const KVGameTime& GetGameTime() const = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void SetPauseLock(bool locked) = 0;
    virtual void SetTimeRateIndex(int32_t index) = 0;
    virtual void SetGameDay(float day) = 0;

    // The player's selection with its operations, the members of a
    // quick-select group (slot 0 to 9) and the selected brigade (null when
    // the first selected object is none).
    virtual KVSelection& GetSelection() const = 0;
    virtual const std::list<CmdObjectRef>& GetSelectGroupMembers(uint32_t slot) const = 0;
    virtual KVBrigade* GetSelectedBrigade() const = 0;

    // The objects in the lists that index them, and the brigades by ID or by
    // tag as a link that turns empty when the brigade goes (null or empty
    // when none).
    virtual KVObjectIndex<KVCity>& GetCities() const = 0;
    virtual KVObjectIndex<KVEntityBuilding>& GetBuildings() const = 0;
    virtual RV3PtrList<KVBrigade>& GetBrigades() const = 0;
    virtual KVBrigade* GetBrigadeById(uint32_t id) const = 0;
    virtual BrigadeRef FindBrigadeLinkByTag(const std::string& tag) const = 0;
    // The path regions and world patches by point, and the map's ambient sound regions.
    virtual KVRegionIndex& GetRegionIndex() const = 0;
    virtual const std::vector<std::unique_ptr<KVEnvSoundRegion>>& GetEnvSoundRegions() const = 0;
    // This game's AI.
    virtual KVAISession& GetAISession() const = 0;

    // The rules a command changes: the tuning, the game phase, a campaign's
    // unlock, the globals table read again (1 when read), the player's
    // boundary (null for none) and the text shown when a move crosses it
    // (the game text of that key; empty for none).
    virtual KVTuning& EditTuning() = 0;
    virtual void SetGamePhase(KVWorldRules::GamePhase phase) = 0;
    virtual void SetCanBuild(uint32_t unlock, bool can) = 0;
    virtual int LoadGlobals() = 0;
    virtual void SetBoundary(std::unique_ptr<RV3StaticPoly> boundary) = 0;
    virtual void SetBoundaryMessage(const std::string& key) = 0;

    // Saved games: the file of a save name, writing the session, a load at
    // the end of the frame's step, and the frame time counted towards the
    // next autosave.
    virtual std::wstring GetSaveGamePath(const std::wstring& name, bool nameIsPath) const = 0;
    virtual void SaveGame(const std::wstring& name, bool plain, bool nameIsPath) = 0;
    virtual void RequestLoad(const std::wstring& name, bool nameIsPath) = 0;
    virtual double GetAutosaveTimer() const = 0;

protected:
    KVScriptContext() = default;
    KVScriptContext(const KVScriptContext&) = delete;
    KVScriptContext& operator=(const KVScriptContext&) = delete;
    ~KVScriptContext() = default;
};
