#pragma once
// The moments of play the actors tell of as they happen: a brigade lost,
// engaged, flanked, captured or given a new home, brigades merged, a brigade
// at full strength, migrants settled, a city changing hands, a fire put out,
// a charge. The quest system, above the actors, waits on them; the session
// hands it out (KVWorldMessages::GetPlayEventWatcher), so the actors raise
// them without including a quest header.

#include <string>

class KVBrigade;
class KVCmdObject;
class KVWorldObject;

class KVPlayEventWatcher {
public:
    // The brigade was lost (destroyed, routed off the map or taken).
    virtual void NotifyKillSubTasks(KVBrigade& brigade) = 0;
    // The brigade met a new attacker or target.
    virtual void NotifyEngageSubTasks(KVBrigade& brigade) = 0;
    // Migrants settled in a city.
    virtual void NotifySettleSubTasks() = 0;
    // A city changed hands.
    virtual void NotifyCaptureAllCitiesSubTasks() = 0;
    // The tags of an absorbed and an absorbing brigade.
    virtual void NotifyMergeSubTasks(const std::string& absorbed, const std::string& absorbing) = 0;
    // A brigade reached full strength: the script tag of its container (empty outside one) and
    // its type's name.
    virtual void NotifyCreateUnitSubTasks(const std::string& containerTag, const std::string& typeName) = 0;
    // The player's faction captured the brigade.
    virtual void NotifyCaptureSlavesSubTasks(KVBrigade& brigade) = 0;
    // A fire on the object has gone out.
    virtual void NotifyExtinguishSubTasks(KVCmdObject& object) = 0;
    // A unit of the player's faction charged the target.
    virtual void NotifyCavalryChargeSubTasks(const KVWorldObject& target) = 0;
    // The player's troops flank the brigade.
    virtual void NotifyFlankingPenaltySubTasks(KVBrigade& brigade) = 0;
    // The brigade took a new home.
    virtual void NotifyChangeHomeSubTasks(KVCmdObject& home, KVBrigade& brigade) = 0;

protected:
    ~KVPlayEventWatcher() = default;
};
