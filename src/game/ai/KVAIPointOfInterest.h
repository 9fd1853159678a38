#pragma once
// Something an AI goal reasons about: a commandable object or a bare map
// position, always inside one path region. Its goal's list owns it; others
// hold it by tracked reference, which reads as not valid once the goal drops
// it. Goals hang their own data on it under four-letter tags and keep the
// routes from it to other points of interest, one map for land and one for
// water. A point of interest whose object has died stays, with an empty
// object reference, until its goal drops it; position requests then match it
// like a bare position.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "game/ai/KVPOIRoute.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVAIGoal;
class KVAITargetRecord;
class KVBrigade;
class KVPathRegion;
class KVSavedFields;
class RV3PathSegment;
class RV3XMLTree;

// What reading a goal's saved points needs of the session: its path regions
// and command objects by id (null or an empty reference when none), and a
// line for the game's log.
struct KVAISavedLookups {
    std::function<KVPathRegion*(int32_t id)>        region;
    std::function<KVCmdObject::Ref(uint32_t id)>    object;
    std::function<void(const std::string& line)>    log;
};

// A user-data tag: four letters read from the most significant byte down.
constexpr uint32_t KVAIPOITag(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

class KVAIPointOfInterest {
public:
    using Ref = RV3PtrListIterTypes::tracked_iterator<KVAIPointOfInterest>;
    using ObjectIndex = std::unordered_map<uint32_t, Ref>;
    using MovementRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject::CmdObjectCallbackInfo>;

    static constexpr uint32_t kTargetTag = KVAIPOITag('T', 'R', 'G', 'T');
    static constexpr uint32_t kMoveTrackingTag = KVAIPOITag('M', 'T', 'R', 'K');

    // A goal's own data about the point, one record per tag.
    class UserDataBase {
    public:
        virtual uint32_t GetTag() const = 0;
        virtual ~UserDataBase() = default;
    };

    // Where the point's object is heading, for the influence evaluation.
    class MoveTrackingData : public UserDataBase {
    public:
        explicit MoveTrackingData(KVAIPointOfInterest* poi) : poi(poi) {}
        uint32_t GetTag() const override { return kMoveTrackingTag; }
        // accumulated 0; a live brigade's position, heading and distance along its
        // path, else the live object's exit point (the origin without one) and no
        // heading or distance.
        void Reset();
        // A live brigade with a path moves timeStep along it at its speed.
        void Advance(float timeStep);

        KVAIPointOfInterest* poi;  // the owner
        // The brigade Reset found and its path, so that each step need not find them again;
        // Advance uses them only while the point's object lives.
        const KVBrigade*      brigade = nullptr;
        const RV3PathSegment* path = nullptr;
        RV3Vector            position;
        RV3Vector            direction;
        float                pathDistance = 0.0f;
        float                accumulated = 0.0f;
    };

    // A bare point of no goal, for holders that only need a point of interest to name.
    KVAIPointOfInterest() = default;
    KVAIPointOfInterest(KVAIGoal* goal, const KVCmdObject::Ref& object, const RV3Vector& position, KVPathRegion* region,
                        bool isVolatile);
    KVAIPointOfInterest(const KVAIPointOfInterest&) = delete;
    KVAIPointOfInterest& operator=(const KVAIPointOfInterest&) = delete;
    // Takes its movement watch off a live object, deletes its data and its routes.
    ~KVAIPointOfInterest();

    // The point of a command object its goals go to: a building's door, any
    // other object's exit point (a brigade's map position, a city's centre).
    static RV3Vector ExitPointOf(const KVCmdObject& object);
    // The path region the object stands in; null when it has none.
    static KVPathRegion* RegionOf(const KVCmdObject& object);

    // The regions the point covers for its goal: a live city's the neighbours
    // of its region, anything else its own region. Without a region raises
    // "Error seeding region, region is invalid.".
    void SeedRegions(KVAIGoal& goal) const;
    // Takes the point out of the goal's object index, when it is there.
    void RemoveFromIndex(KVAIGoal& goal);
    // Drops every route whose target is gone or volatile.
    void PruneRoutes();
    // The route to target in the water or the land map, made when missing;
    // valid until the route is erased.
    KVPOIRoute* FindRoute(const Ref& target, bool water);
    // The live object is a brigade that moves on water.
    bool IsWaterBrigade() const;
    // The live object as a brigade, else null.
    KVBrigade* GetBrigade() const;
    // Moves the point; within kStayDistanceSquared in the same region it stays,
    // else every route is dropped.
    static constexpr float kStayDistanceSquared = 0.3f;
    void SetPosition(const RV3Vector& point, KVPathRegion* region);
    // Follows the live object to its exit point and region.
    void RefreshFromObject();
    // The move tracking record; made (all zero) when missing and create is set, else null.
    MoveTrackingData* GetMoveTracking(bool create);
    // Keeps the record under its tag; null or a tag already held raises "Can't
    // set POI user data. Data of same type already exists.".
    void SetUserData(std::unique_ptr<UserDataBase> data);
    UserDataBase* GetUserData(uint32_t tag) const;
    // The defense manager's target record (KVAIGoalDefenseManager::POITargetData); made when
    // missing and create is set, else null.
    KVAITargetRecord* GetTargetData(bool create);
    // Drops the target record, when there is one.
    void DropTargetData();
    const std::map<uint32_t, std::unique_ptr<UserDataBase>>& GetAllUserData() const { return userData; }

    // Appends the point as a "poi" element: "id", "pos", "region", "objid"
    // (0 without a live object), its saved user data and "volatile" when set.
    void Save(RV3XMLTree& parent) const;
    // A point read from a "poi" element, for the goal to insert under its
    // saved id. A region id the session lacks raises "Error loading ai POI.
    // Region not found. (id)", an object id naming no live object "Error
    // loading ai POI. Object not found. (id)"; user data of a kind not saved
    // is logged and skipped.
    static std::unique_ptr<KVAIPointOfInterest> Load(const RV3XMLTree& element, const KVAISavedLookups& lookups);
    // The point's saved fields, both ways; the lookups are given when reading.
    void VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups);

    // The object is alive (the reference still names it).
    bool HasObject() const { return object.IsValid() && object.Get(); }
    // The live object is a brigade.
    bool HoldsBrigade() const { return GetBrigade() != nullptr; }

    // The reference to the point's object, which tells the goal's table of the points' objects
    // when the object dies or the reference is set to another.
    class ObjectRef : public KVCmdObject::Ref {
    public:
        explicit ObjectRef(KVAIPointOfInterest& owner) : m_owner(owner) {}
        ObjectRef(KVAIPointOfInterest& owner, const KVCmdObject::Ref& object) : KVCmdObject::Ref(object), m_owner(owner) {}
        ObjectRef(const ObjectRef&) = delete;
        ObjectRef& operator=(const KVCmdObject::Ref& other);
        ObjectRef& operator=(const ObjectRef& other) { return *this = static_cast<const KVCmdObject::Ref&>(other); }
        void Invalidate() override;

    private:
        KVAIPointOfInterest& m_owner;
    };

    static constexpr uint32_t                         kNoSlot = ~0u;

    uint32_t                                          id = 0;
    // The point's place in its goal's table of the points' objects (KVAIGoal::GetPOIObjects), or
    // kNoSlot while it is in none.
    uint32_t                                          objectSlot = kNoSlot;
    Ref                                               self;
    KVAIGoal*                                         goal = nullptr;  // the owner
    ObjectRef                                         object{*this};
    // The key the point is filed under in its goal's object index, while it is
    // filed: the key, not the index's iterator, which a growing index would void.
    uint32_t                                          indexedId = 0;
    bool                                              indexed = false;
    bool                                              isVolatile = false;
    int32_t                                           useCount = 0;
    // Moved through SetPosition, which tells the goal (its indexes over the points follow).
    RV3Vector                                         position;
    KVPathRegion*                                     region = nullptr;  // not owned
    // The record of userData under the move-tracking tag, or null: each step of a path's
    // evaluation reads it for every point.
    MoveTrackingData*                                 moveTracking = nullptr;
    // The record of userData under the target tag, or null: the defense manager asks for it at
    // every point it visits, so it is not looked up in the map each time.
    KVAITargetRecord*                                 targetData = nullptr;
    // What a walk over a goal's points reads of each (the reference, the object, the use count,
    // where it stands, the records) is declared above, together at the point's start;
    // the maps below are read less often.
    // 0 land, 1 water; keyed by the target point's address.
    std::map<const KVAIPointOfInterest*, KVPOIRoute>  routes[2];
    MovementRef                                       objectCallback;
    std::map<uint32_t, std::unique_ptr<UserDataBase>> userData;
};
