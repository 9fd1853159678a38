#pragma once
// Looks a scenario document and the files it includes over before anything
// of the session is cleared, so that a document that could only be half
// applied is refused while the running session is still whole. A document
// may come from another player: every id it names must be an object of the
// loaded map, or one the document itself creates, of the kind the element
// expects, every element must be one this version can read in full, no
// element may nest deeper than kMaxNesting, and every number must be finite.
// No brigade may end up inside itself through its containers, and the group
// links may hold no ring (a brigade linked to itself, two linked twice):
// the walks up those chains would never end. The documents hold at most one
// "quest" element, and the objective and script files it names are files of
// the game's data folders.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class KVGame;
class KVScenarioIncludes;
class RV3XMLChildIndex;
class RV3XMLTree;

class KVScenarioCheck {
public:
    // Levels of elements a document may hold, its root the first.
    static constexpr uint32_t kMaxNesting = 256;

    // game: the session the document is for, with its map loaded;
    // includes: where the document's includes are found (and their limits).
    KVScenarioCheck(KVGame& game, KVScenarioIncludes& includes);

    // Raises RV3Exception naming the element and the id at fault; an include
    // that cannot be read, or whose document is refused, raises
    // KVScenarioLoadRecoverableException naming the file.
    void Check(const RV3XMLTree& scenario);
    // Raises RV3Exception when the document nests elements more than
    // kMaxNesting levels deep. Its depth costs heap, never stack.
    static void CheckNesting(const RV3XMLTree& document);

    // Objects of one list by ID, sorted by it.
    using ObjectsById = std::vector<std::pair<uint32_t, const void*>>;

private:
    // A reference that can only be judged once every document has been walked.
    struct Reference {
        std::wstring element;
        uint32_t     slot = 0;
        uint32_t     id = 0;
        bool         brigade = false;  // only a brigade will do
    };

    void CheckDocument(const RV3XMLTree& document);
    // A value that is a number, or a list of them, none of them infinite or
    // NaN; the message log and the scripts hold text and are left alone.
    static void CheckNumbers(const RV3XMLTree& document);
    void CheckIncludes(const RV3XMLChildIndex& document);
    void CheckElement(const RV3XMLTree& element);
    void CheckRegion(const RV3XMLTree& element) const;
    void CheckCity(const RV3XMLTree& element) const;
    void CheckBuilding(const RV3XMLTree& element) const;
    void CheckBrigade(const RV3XMLTree& element) const;
    // The ties between brigades and their pending commands name brigades (and containers).
    void CheckBrigadeTie(const RV3XMLTree& element);
    // A trade route's row: its state names, its nodes (each the node of one route), its ends
    // and caravan brigades as references, and its caravans on its path.
    void CheckTradeRoute(const RV3XMLTree& element);
    void CheckQuickSelect(const RV3XMLTree& element);
    // A task force's row: its brigades as references, none of them in another task force, and
    // an id its faction gives no other task force.
    void CheckTaskForce(const RV3XMLTree& element);
    // A spawning goal's row: its spawn points on open land of the map (a saved region id one of
    // the map's), and its migrants or flocks as brigade references.
    void CheckGoal(const RV3XMLTree& element);
    // An offense goal's row: its points in regions of the map and on objects as references, a
    // command and a task state its reader knows, a force base that names one of its points with
    // an object, and a combat goal whose enemies are brigades among that goal's own points.
    void CheckOffenseGoal(const RV3XMLTree& element);
    // A raid's node must be a raid node of the map, raided by no other goal.
    void CheckRaidGoal(const RV3XMLTree& element);
    // The combat goal saved under key inside a goal of the kind: its enemies are brigades among
    // its own points.
    void CheckCombatGoal(const RV3XMLTree& element, const wchar_t* key, const wchar_t* kind);
    // A defend goal's row: its force base and its targets the objects of its points, its task
    // forces its faction's (checked once every document is walked), and its two combat goals.
    void CheckDefendGoal(const RV3XMLTree& element, const std::string& faction);
    // A goal linking to its faction's defense manager takes the record of the object: a record
    // that another goal of the faction took already is refused, as linking raises for it.
    void ClaimTargetRecord(const std::string& faction, uint32_t objectId, const wchar_t* kind);
    // The "poi" children of a goal's element (or of a goal saved inside it): each in a region of
    // the map, with its object as a reference. Answers the object id of each point by point id.
    std::map<uint32_t, uint32_t> CheckGoalPOIs(const RV3XMLTree& element, const RV3XMLTree& holder);
    void AddBrigadeReferences(const RV3XMLTree& element, const RV3XMLTree& holder, const wchar_t* key);
    // A faction's row names a faction type of the game and holds values its reader takes; the
    // faction joins those the documents create.
    void CheckFaction(const RV3XMLTree& element);
    // A relation's row names two factions created so far, holds values its reader takes, a primary
    // faction of the two (0 or 1), and no friendship between two factions: the think and the
    // diplomacy window raise for either every time they meet it.
    void CheckFactionRelation(const RV3XMLTree& element) const;
    // The player's faction is one the documents have created by the time it is read.
    void CheckPlayerFaction(const RV3XMLTree& element) const;
    void CheckScripts(const RV3XMLTree& element) const;
    // One "quest" element in all the documents, and the files it names inside the data folders.
    void CheckQuest(const RV3XMLTree& element);
    static bool IsMessageKeyElement(const std::wstring& name);
    void CheckMessageKey(const RV3XMLTree& element) const;
    void CheckReferences() const;
    // A brigade inside itself, through one container or many, names the brigades of the cycle.
    void CheckContainerCycles() const;
    // Group links form chains and trees; a link that closes a ring names the brigades of the ring.
    void CheckLinkRings() const;
    // An object that clearing the session to its map keeps; a brigade of those.
    bool IsMapCmdObject(uint32_t id) const;
    bool IsMapBrigade(uint32_t id) const;

    // The first object of each ID in the game's cities, buildings and indexed piles, as their
    // FindById finds it; made when first asked, so that a document of many elements walks each
    // list once (the check changes nothing of the game).
    const void* FindIndexed(int kind, uint32_t id) const;

    KVGame&                   m_game;
    mutable std::optional<ObjectsById> m_indexed[3];
    KVScenarioIncludes&       m_includes;
    std::set<uint32_t>        m_createdIds;      // command objects the documents create
    std::set<uint32_t>        m_createdBrigades; // of those, the brigades
    std::set<std::string>     m_factionNames;    // the factions' type names, ASCII lower case
    std::vector<Reference>    m_cmdObjects;      // command objects named
    std::set<std::string>     m_plates;          // the plates the documents make
    std::set<std::string>     m_managedFactions; // factions with a defense manager so far, lower case
    std::set<uint32_t>        m_raidedNodes;     // the raid nodes of the raids so far
    bool                      m_platesRead = false;  // some document replaces the game's plates
    uint32_t                  m_questElements = 0;  // in the documents walked so far
    std::vector<std::pair<uint32_t, std::string>> m_standingPlates;  // brigade, plate it stands on
    std::vector<std::pair<uint32_t, uint32_t>> m_containerTies;  // brigade, container, in reading order
    std::vector<std::pair<uint32_t, uint32_t>> m_groupLinks;     // the two brigades of each link
    std::set<uint32_t>        m_routeNodes;      // the node buildings the trade routes name
    std::set<uint32_t>        m_taskForceBrigades;  // the brigades the task forces hold
    std::set<std::pair<std::string, uint32_t>> m_taskForceIds;  // faction, task force id
    std::vector<std::pair<std::string, uint32_t>> m_defendTaskForces;  // faction (lower case), id a defend goal names
    // Faction (lower case) and object: the defense managers' points, those with a target record,
    // and the records a goal links to.
    std::set<std::pair<std::string, uint32_t>> m_managerObjects, m_targetRecords, m_linkedTargets;
};
