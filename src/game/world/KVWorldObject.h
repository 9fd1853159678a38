#pragma once
// The base of everything on the game map with an identity: an object ID that
// is unique in the game's object-ID map, a type code with a kind test, two
// time stamps by which an object measures its own step, the draw words the
// world scene marks, and the operations through which the game, the renderer
// and the sound layer treat all map objects alike. The game is reached
// through the link of the application the object is made for; an object made
// without one (a tool holding state only) keeps its ID with no map behind it.

#include <cstdint>

#include "game/nav/KVRegionOccupant.h"
#include "game/world/KVWorldLink.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/xml/RV3Color.h"

class KVCmdObject;
class KVRenderList;
class KVSoundGroup;
class KVWorldContext;
class KVWorldPatch;
class RV3App;
class RV3SoundHandle3D;

class KVWorldObject : public KVRegionOccupant {
public:
    // Object type codes; codes 15 and 18 belong to no class.
    static constexpr int kTypeAny          = 0;
    static constexpr int kTypeCmdObject    = 1;
    static constexpr int kTypeMobileObject = 2;
    static constexpr int kTypeUnit         = 3;
    static constexpr int kTypeBrigade      = 4;
    static constexpr int kTypeHabitation   = 5;
    static constexpr int kTypeCity         = 6;
    static constexpr int kTypeBuilding     = 7;
    static constexpr int kTypeCargoPile    = 8;
    static constexpr int kTypeFarm         = 9;
    static constexpr int kTypeMine         = 10;
    static constexpr int kTypeFort         = 11;
    static constexpr int kTypeVilla        = 12;
    static constexpr int kTypeTerrainProp  = 13;
    static constexpr int kTypeTradeRoute   = 14;
    static constexpr int kTypeShrine       = 16;
    static constexpr int kTypeOutpost      = 17;
    static constexpr int kTypeRaidNode     = 19;
    static constexpr int kTypeTurret       = 20;
    static constexpr int kTypeMissile      = 21;
    // The same codes as data files give them; KVWorldObjectTypeNames.h names
    // them (habitation, turret and missile have no name there).
    enum class WorldObjectType : int32_t {
        WorldObj   = kTypeAny,
        CmdObj     = kTypeCmdObject,
        MobileObj  = kTypeMobileObject,
        Unit       = kTypeUnit,
        Brigade    = kTypeBrigade,
        Habitation = kTypeHabitation,
        City       = kTypeCity,
        Building   = kTypeBuilding,
        CargoPile  = kTypeCargoPile,
        Farm       = kTypeFarm,
        Mine       = kTypeMine,
        Fort       = kTypeFort,
        Villa      = kTypeVilla,
        Prop       = kTypeTerrainProp,
        TradeRoute = kTypeTradeRoute,
        Pyre       = 15,
        Shrine     = kTypeShrine,
        Outpost    = kTypeOutpost,
        Depot      = 18,
        RaidNode   = kTypeRaidNode,
        Turret     = kTypeTurret,
        Missile    = kTypeMissile,
    };

    // The two ID spaces: objects made in play, and missiles, turrets, indexed
    // cargo piles and the props of old map files. Map objects hold IDs below
    // the first space.
    static constexpr uint32_t kPlayIdAndMask  = 0xFFFF;
    static constexpr uint32_t kPlayIdOrMask   = 0x10000;
    static constexpr uint32_t kTransientIdAndMask = 0xFFFF;
    static constexpr uint32_t kTransientIdOrMask  = 0x80000000;

    // The detail level that stands for any level in IsDrawn.
    static constexpr int kAnyDetail = 4;

    // No ID yet; the base Reset has run.
    explicit KVWorldObject(RV3App* app = nullptr);
    // Releases the object's entry in the ID map, when the entry is its own.
    virtual ~KVWorldObject();
    KVWorldObject(const KVWorldObject&) = delete;
    KVWorldObject& operator=(const KVWorldObject&) = delete;

    // Clears the draw words, the flags and both stamps, then stamps the time.
    virtual void Reset();
    // True for the codes of the object's kind and of every kind it is.
    virtual bool IsKindOf(int code) const;
    virtual int GetObjectType() const;
    // A tracked reference to this object, as the game hands it out.
    virtual RV3PtrListIterTypes::tracked_iterator<KVWorldObject> GetTracked();
    // The object's per-update work.
    virtual void Think();
    // Per-frame visual upkeep.
    virtual void UpdateVisuals();
    virtual bool IsUnderAttack() const;
    virtual bool IsMoving() const;
    virtual bool IsTargetMoving() const;
    // The ground position (x, z).
    virtual RV3Vector GetPosition() const;
    // Radians; positive infinity for an object without a heading.
    virtual float GetHeading() const;
    // The ground rectangle: left min x, top min z, right max x, bottom max z.
    virtual RV3VRect GetBounds() const;
    // True when the object lies wholly behind one of the planes (a, b, c),
    // each read as a·x + b·z + c: its circle of GetFrustumRadius around the
    // position is behind it.
    virtual bool IsOutsideFrustum(const RV3Vector3D* planes, uint32_t count) const;
    // The radius of the circle the frustum test takes around the position:
    // that through the corners of the bounds' larger side. The quadtrees keep
    // it with the bounds when the object is entered, so that a query needs no
    // call per object.
    virtual float GetFrustumRadius() const;
    // Adds the object's drawables to the world scene's render list.
    virtual void GetRenderObjects(KVRenderList& list);
    // Frees meshes kept for drawing at the last detail level.
    virtual void ReleaseRenderCache();
    // The value for a one-character condition code of render objects and effects.
    virtual float GetConditionValue(int code);
    // What an attack aimed at this object strikes.
    virtual KVWorldObject* GetStrikeTarget(int32_t a, int32_t b);
    // The 3-D position (z, height, x) of the ground position.
    virtual RV3Vector3D GetPosition3D(int32_t a, int32_t b);
    // Places a 3-D sound at the object: 1.
    virtual int PositionSound(RV3SoundHandle3D& sound);
    // What the object sounds like to an object sound class (0 to 54): how
    // much of it the object makes now (none), the object that emits it (the
    // object itself) and where it comes from (the origin).
    virtual float GetSoundAmount(int32_t soundClass);
    virtual KVWorldObject* GetSoundEmitter(int32_t soundClass, KVSoundGroup* group);
    virtual RV3Vector3D GetSoundPosition(int32_t soundClass, KVSoundGroup* group);

    // The object ID; 0 means none.
    uint32_t GetID() const { return m_id; }
    uint32_t GetOccupantId() const override { return m_id; }
    // The world object a path region or a collision system holds: world
    // objects are the only occupants. Null stays null.
    static KVWorldObject* Of(KVRegionOccupant* occupant) { return static_cast<KVWorldObject*>(occupant); }
    static const KVWorldObject* Of(const KVRegionOccupant* occupant) {
        return static_cast<const KVWorldObject*>(occupant);
    }
    // Gives the object an explicit ID (map files and saved games); raises
    // "Conflicting IDs: <id>" when another object holds it.
    void SetID(uint32_t id);
    // Gives the object a fresh ID from the space of the two masks.
    void AllocateID(uint32_t andMask, uint32_t orMask);

    // Copies the game's real and calendar clocks into the stamps.
    void StampTime();
    // Real-time seconds since the last stamp.
    float GetAge() const;
    // Calendar days since the last stamp.
    float GetFrameAge() const;
    double GetClockStamp() const { return m_clockStamp; }
    float GetCalendarStamp() const { return m_calendarStamp; }

    void ClearDrawState();
    // Drawn in this or an earlier frame, at that detail level (kAnyDetail: any).
    bool IsDrawn(int detail) const;
    // Records that the object is drawn in this frame at that detail level,
    // dropping its render cache first when it comes into view or changes level.
    void MarkDrawn(int detail);
    int GetDetailLevel() const { return m_detailLevel; }
    int GetDrawState() const { return m_drawState; }
    // The world scene ages its marks at the start and end of a frame.
    void SetDrawState(int state) { m_drawState = state; }

    // The world scene's frame-to-frame visibility. A frame first ages every
    // standing mark (AgeDrawMark: 2 becomes 1), then marks what it finds
    // (MarkDrawn), then drops every mark it did not renew (DropStaleDrawMark:
    // hidden at level 0, the render cache told). The near channel, the square
    // around the camera, works the same way without a level and tells the
    // object through OnNearChanged as it enters or leaves it.
    void AgeDrawMark();
    void DropStaleDrawMark();
    int  GetNearState() const { return m_nearState; }
    void AgeNearMark();
    void MarkNear();
    void DropStaleNearMark();
    virtual void OnNearChanged();

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    // Sets (on) or clears the mask's bits of the flag word, the others kept.
    void SetFlagBits(uint32_t mask, bool on) { SetFlags(on ? GetFlags() | mask : GetFlags() & ~mask); }

    // Terrain light, which units, props, cities and buildings take their colour from.
    // The light the terrain gives an object at the ground point of the patch:
    // the season's ambient plus 0.8 of its diffuse times the ground's facing
    // towards the light, alpha 0.75 where the patch's season-shade mask
    // darkens the point's unit cell in this eighth of the year, else 1.
    // (1, 1, 1, 1) without a patch.
    RV3Color SampleTerrainLight(const RV3Vector& position, const KVWorldPatch* patch) const;
    // Moves each component of the colour toward the target by twice the
    // calendar days since the last stamp, or all the way when immediate.
    // True when some component differed from its target before the step
    // (never when immediate).
    bool BlendTerrainLight(RV3Color& current, const RV3Color& target, bool immediate) const;

    RV3App* GetApp() const { return m_app; }
    // The game that lives for the application now, or null when there is none.
    KVWorldContext* GetWorld() const { return m_world->Get(); }

    // For a commandable object that a list of the game holds: the reference
    // that list handed out as it took the object, which the game's lookup by
    // ID answers straight from the ID map. Empty otherwise.
    const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& GetListRef() const { return m_listRef; }
    void SetListRef(const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& ref) { m_listRef = ref; }

private:
    void ResetWorldObject();
    // Takes the object's own entry out of the ID map, if it is there.
    void ReleaseID();

    uint32_t m_id = 0;
    RV3App*            m_app;    // not owned
    const KVWorldLink* m_world;  // the application's, never null
    int      m_detailLevel = 0;
    int      m_drawState = 0;
    int      m_nearState = 0;
    uint32_t m_flags = 0;
    double   m_clockStamp = 0.0;
    float    m_calendarStamp = 0.0f;
    RV3PtrListIterTypes::tracked_iterator<KVCmdObject> m_listRef;
};
