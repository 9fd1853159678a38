#pragma once
// The subtask kinds of building, producing, trading and moving: a city's or
// building's stage, recruiting, settling, trade routes, gathering supplies,
// putting out a farm's fire, garrisons, the brigades inside a container and a
// brigade's new home.
//
// Element fields after the family's, in element order (a field without a
// default is always written):
//   build            "scripttag", "stage", "destroy" (false)
//   createunit       "scripttag", "type"
//   createtraderoute "starttag", "endtag" (""), "endobjtype" ("worldobj"),
//                    "allowblocked" (false), "upgradelevel" (0)
//   getcargo         "scripttag", "cargoamount"
//   extinguish       "completeifdestroyed" (true), "farmtag"
//   garrison         "scripttag"
//   container        "containertag", "minbrigades" (0), "combatonly" (false),
//                    "brigadetype" (""), "nativefaction" (""), "atonce" (true),
//                    "checkcontents" (true), "brigadetag" (one per tag)
//   changehome       "hometag", "brigadetag"
// settle adds none. A container names exactly one clause (tags, a type or
// combat brigades); its total is the larger of its tags and "minbrigades".
//
// Each kind that registers with a world object at Start withdraws from every
// holder still alive when it goes. A watched object that dies leaves the
// kind unaccomplished: counts fall to 0, build keeps its flag.

#include <cstdint>
#include <string>
#include <vector>

#include "game/quests/KVQuestSubTaskCounted.h"
#include "game/quests/KVQuestSubTaskIncremental.h"
#include "game/quests/KVQuestSubTaskSimple.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldObject.h"

class KVTradeRoute;

// Done once the city's walls or the building's construction reach "stage"
// (or fall to it, with "destroy") while the player owns it.
class KVQuestSubTaskBuild : public KVQuestSubTaskSimple {
public:
    ~KVQuestSubTaskBuild() override;

    // Takes the city's or the building's one build slot.
    void Start() override;
    void Evaluate() override;

    std::string scripttag;
    float       stage = 0.0f;
    bool        destroy = false;

private:
    KVCmdObject::Ref m_target;
};

// Counts brigades of the player reaching full strength, by where they were raised and their type.
class KVQuestSubTaskCreateUnit : public KVQuestSubTaskCounted {
public:
    // A brigade of the player's faction is at full strength: the tag of what holds it
    // (empty outside one) and its type's name.
    void OnUnitCreated(const std::string& creatorTag, const std::string& typeKey);

    std::string scripttag;  // empty: anywhere
    std::string type;       // empty: any type
};

// Counts migrant brigades settling in a city, past the total too.
class KVQuestSubTaskSettle : public KVQuestSubTaskCounted {
public:
    // Completes a count already reached; counts nothing.
    void Evaluate() override;
    // A migrant brigade settled in a city.
    void OnSettled();
};

// Grows with the best matching route of the start object, from its build
// progress to 1 once active.
class KVQuestSubTaskCreateTradeRoute : public KVQuestSubTaskIncremental {
public:
    ~KVQuestSubTaskCreateTradeRoute() override;

    void Start() override;
    void Evaluate() override;

    std::string                      starttag;
    std::string                      endtag;  // empty: any end of kind endobjtype
    KVWorldObject::WorldObjectType   endobjtype = KVWorldObject::WorldObjectType::WorldObj;
    bool                             allowblocked = false;
    uint32_t                         upgradelevel = 0;  // 0: any level

private:
    std::vector<KVTradeRoute*> StartRoutes() const;
    bool Matches(KVTradeRoute& route) const;

    KVCmdObject::Ref m_start;
    KVCmdObject::Ref m_end;
};

// Counts the supplies an object stores, up to "cargoamount".
class KVQuestSubTaskGetCargo : public KVQuestSubTaskCounted {
public:
    ~KVQuestSubTaskGetCargo() override;

    // Takes the object's one cargo slot and fixes the total.
    void Start() override;
    void Evaluate() override;

    std::string scripttag;
    float       cargoamount = 0.0f;  // 0 or less: 95% of a brigade's supply capacity
    int32_t     cargoType = KVCmdObject::kCargoSupplies;  // not saved

private:
    KVCmdObject::Ref m_target;
};

// Done once the farm's fire goes out, with its supplies left or not.
class KVQuestSubTaskExtinguish : public KVQuestSubTaskSimple {
public:
    // The fire on the farm has gone out; no gate applies.
    void OnFireOut(KVCmdObject& farm);

    bool        completeifdestroyed = true;
    std::string farmtag;
};

// Counts the garrison of a city or fort, or a mine's miners, while the player owns it.
class KVQuestSubTaskGarrison : public KVQuestSubTaskCounted {
public:
    ~KVQuestSubTaskGarrison() override;

    void Start() override;
    void Evaluate() override;

    std::string scripttag;

private:
    KVCmdObject::Ref m_target;
};

// Counts the matching brigades inside a container: those inside now, or
// every one that enters.
class KVQuestSubTaskContainer : public KVQuestSubTaskCounted {
public:
    ~KVQuestSubTaskContainer() override;

    void Start() override;
    void Evaluate() override;
    // A brigade entered the container or something inside it; no gate applies.
    void OnBrigadeEntered(KVCmdObject& brigade) override;
    // The matching brigades the object is, and holds when "checkcontents" is set.
    uint32_t MatchCount(const KVCmdObject& object) const;

    std::string              containertag;
    uint32_t                 minbrigades = 0;
    bool                     combatonly = false;
    std::string              brigadetype;
    std::string              nativefaction;
    bool                     atonce = true;
    bool                     checkcontents = true;
    std::vector<std::string> brigadetag;

private:
    uint32_t MatchCount(const KVCmdObject& object, int depth) const;
    bool IsNative(const KVCmdObject& brigade) const;

    KVCmdObject::Ref m_container;
    int32_t          m_nativeFaction = -1;  // -1: any
};

// Done once the brigade's home is the city of "hometag".
class KVQuestSubTaskChangeHome : public KVQuestSubTaskSimple {
public:
    void Evaluate() override;
    // A brigade made a city its home.
    void OnHomeChanged(const std::string& homeTag, const std::string& brigadeTag);

    std::string hometag;
    std::string brigadetag;
};

KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskBuild);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCreateUnit);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskSettle);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCreateTradeRoute);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskGetCargo);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskExtinguish);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskGarrison);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskContainer);
KV_DECLARE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskChangeHome);
