#pragma once
// The binary map file: its one reader and writer. Reading fills plain records
// (and the terrain engine's own tables and patches, which the engine's classes
// read themselves); the game, the tools and the demo make their objects from
// those records. Maps are files players exchange, so every count and string
// length is checked against the bytes left before anything is allocated or
// read, and a damaged map is refused with an RV3Exception naming what broke.
//
// Layout (little-endian; a string is an i32 byte count and the bytes; a count
// is a u32; v is the version):
//   header     u32 magic 0x4B564D46, u32 version (at most 54), u32 compiled
//              flag (non-zero from v34; ignored before),
//              v>=5: u32 patch width, u32 patch depth, f32 cell size,
//                    f32 height scale, i8 sample bits (8 or 16)
//              v>=31: u32 unused
//   path regions (v>=22): count, then per region
//              u32 id; flags: v>=42 u32, v24-41 i8 widened, v<24 i8 kind
//              (non-zero 4, zero 1); u8 n, n x (f32 x, f32 z);
//              v>=41: f32 centre x, f32 centre z, f32 radius, u32 m,
//                     m x 16 raw bytes of water polygon
//   region links: count, then u32 region A, u32 region B, v>=22 u8 edge
//   cities (v>=9; this build reads them from v29): count, then per city
//              string script name, string name key;
//              v>=31: u32 object id; v<31: f32 dropped; f32 x, f32 z;
//              v>=43: u32 region id, u8 coastal; v>=36: u8 flag 1, u8 flag 2;
//              v>=54: u32 map id;
//              u8 n parts, each v>=31: u32 object id; f32 dx, f32 dz;
//                     v<31: u8 dropped; v>=19: f32 heading; v>=30: f32
//                     height; v>=45: u32 region id, f32 entrance x, f32
//                     entrance z, f32 entrance direction x, f32 entrance
//                     direction z; v>=40: u8 flag 1, u8 flag 2;
//                     string class name, string type name ("outpost" makes
//                     the class "outpost" too; both empty: no part);
//              3 entity references of the low wall (unused), 3 of the high
//              wall (loft, tower, gate), each string class, string type;
//              v=31: the turret's entity reference;
//              u8 m corners, each f32 dx, f32 dz, f32 gate (> 0: a gate),
//                     v>=31: f32 height;
//              v>=32: dummy brigades as the buildings carry them
//   buildings (v>=26): count, then per building
//              string class name, string type name, string name key;
//              v>=31: u32 object id; f32 x, f32 z;
//              v>=43: u32 region id, f32 entrance x, f32 entrance z,
//                     f32 entrance direction x, f32 entrance direction z;
//              f32 heading; v>=30: f32 height; v>=36: u8 flag 1, u8 flag 2;
//              v<30: u8 dropped;
//              v>=33: u8 n dummy brigades, each v>=44: u32 object id;
//                     u8 water, a path-segment chain (kind byte 255: none),
//                     u8 m, m x 3 x f32 points (unused);
//              class "farm", v>=39: u16 k plots, each f32 x, f32 z,
//                     u16 cell x, u16 cell z, u8 variant.
//              class "fort" and class "villa": v>=31: two trade nodes,
//                     each u32 object id, f32 dx, f32 dz, f32 heading,
//                     f32 height (a villa's are kept but not used); one of
//                     an older map is refused.
//              A mine's record is the building's alone.
//   ambient sound regions (v>=23): count, then per region
//              v>=28: f32 x, f32 y, f32 radius, u8 ambient sound index,
//                     string name;
//              v23-27: u8 n, n x (f32, f32), 3 x f32, u8 (read and dropped)
//   named map regions (v>=33): u32 ignored, count, then per region
//              u32 id, string name, string title key, string second key,
//              u32 n, n x (f32 x, f32 z), u32 m, m x (i32 row, i32 first
//              column, i32 last column) fog runs
//   terrain props (v>=12): count, then per prop string class name, string
//              type name; v>=46: u32 object id; f32 x, f32 z, 3 x f32 scale,
//              f32 rotation, f32 height; v>=47: u8 flag 1, u8 flag 2
//   raid nodes (v>=48): count, then per node u32 object id, string name;
//              v>=49: f32 landing x, f32 landing z, u32 landing region id
//                     (0: none); v48: u8 ignored;
//              f32 x, f32 z, u32 region id, u32 n, n x u32 target object id
//   bases (v>=53): count, then per record u32 object id, u32 n,
//              n x (u32 base id, f32 value)
//   terrain textures: count, then texture records (the engine's layout)
//   paint rules (v>=6): count, then 59-byte rule records
//   light keys (v>=7): count, then 64-byte keys (the engine keeps four)
//   patch types: count, then per type u32 id and a terrain-patch type record
//   patches: count, then per patch
//              u32 key (row << 16 | column), u32 type id, u32 n (at most
//              100), n x u32 path-region id;
//              v>=38: u32 groups, per group u32 ground-cover type index,
//                     u32 k, k x (u8 mesh, u16 cell x, u16 cell z, u8 flags);
//              v>=51: u8 season-shade flag; when set (width / 2) x
//                     (depth / 2) mask bytes;
//              v>=52: u32 named map region id;
//              then the patch's stored tessellation record
// Nothing follows the last patch. Path-region ids are unique among path
// regions, named-region ids among named regions. The cell size lies from
// kMinCellSize to kMaxCellSize and the height scale within kMaxHeightScale
// of 0; every position, offset, direction, heading, height, radius, scale
// and value of the records above is a finite number. Whether an ambient sound
// region's sound exists is the game's to check, as whether a raid node's regions and
// targets exist is the game's to check, once it has made them.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/map/KVGroundCoverPatch.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"

class RV3File;
class RV3RenderHost;
class RV3TerrainEngine;

class KVMapFile {
public:
    static constexpr uint32_t kMagic = 0x4B564D46u;
    static constexpr uint32_t kVersion = 54;
    static constexpr uint32_t kMaxPatchRegions = 100;
    // The world units between two samples, and the world units of one sample
    // step in height, that a map may give: a cell far smaller than a soldier
    // leaves the terrain's walks counting rows that a float cannot tell apart.
    static constexpr float kMinCellSize = 0.01f;
    static constexpr float kMaxCellSize = 1000.0f;
    static constexpr float kMaxHeightScale = 1000.0f;

    struct Header {
        uint32_t version = kVersion;
        uint32_t compiledFlag = 1;
        bool     hasGrid = false;  // v >= 5; older maps leave the engine's values
        uint32_t patchWidth = 0;
        uint32_t patchDepth = 0;
        float    cellSize = 0.0f;
        float    heightScale = 0.0f;
        int32_t  sampleBits = 0;
    };
    struct Point {
        float x = 0.0f;
        float z = 0.0f;
        bool operator==(const Point&) const = default;
    };
    using WaterPolygon = std::array<uint8_t, 16>;
    struct PathRegion {
        uint32_t           id = 0;
        uint32_t           flags = 1;
        std::vector<Point> outline;
        bool               hasCentre = false;  // false: the reader takes the outline's centroid
        Point              centre;
        float              radius = 0.0f;
        std::vector<WaterPolygon> waterPolygons;
    };
    struct Link {
        uint32_t regionA = 0;
        uint32_t regionB = 0;
        uint8_t  edge = 0;  // taken modulo region A's edge count
    };
    struct FogRun {
        int32_t row = 0;
        int32_t firstColumn = 0;
        int32_t lastColumn = 0;
        bool operator==(const FogRun&) const = default;
    };
    // A circle where an ambient sound is heard, naming the sound by its
    // place in the sound designer's list.
    struct SoundRegion {
        float       x = 0.0f;
        float       y = 0.0f;
        float       radius = 0.0f;
        uint8_t     soundIndex = 0;
        std::string name;
        bool operator==(const SoundRegion&) const = default;
    };
    struct MapRegion {
        uint32_t            id = 0;
        std::string         name;
        std::string         titleKey;
        std::string         secondKey;
        std::vector<Point>  outline;
        std::vector<FogRun> fogRuns;
    };
    // A terrain prop: its class name (kept, never used) and type name, then
    // its placement.
    struct Prop {
        std::string className;
        std::string typeName;
        bool        hasId = true;  // false before v46: the game allocates one
        uint32_t    objectId = 0;
        Point       position;
        std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
        float       rotation = 0.0f;
        float       height = 0.0f;
        bool        renderFlag1 = false;  // v >= 47; false before
        bool        renderFlag2 = false;
    };
    struct Base {
        uint32_t baseId = 0;
        float    value = 0.0f;
    };
    struct BaseRecord {
        uint32_t          objectId = 0;
        std::vector<Base> bases;
    };
    // A place raiders go out from: its shore landing (v >= 49), its place and
    // region, and the objects it stands for, by ID in map order.
    struct RaidNode {
        uint32_t              objectId = 0;
        std::string           name;  // UTF-8
        bool                  hasLanding = true;  // false in v48: the byte in its place is dropped
        Point                 landingPoint;
        uint32_t              landingRegionId = 0;  // 0: none
        Point                 position;
        uint32_t              regionId = 0;
        std::vector<uint32_t> targets;
    };
    // A siege line of a place, held by a dummy brigade the game makes.
    struct DummyBrigade {
        uint32_t objectId = 0;  // 0 before v44
        bool     water = false;
        std::shared_ptr<const RV3PathSegment> path;  // null: none
        std::vector<std::array<float, 3>> points;   // kept as read; nothing reads them
    };
    // A crop plot of a farm.
    struct FarmPlot {
        float    x = 0.0f;
        float    z = 0.0f;
        uint16_t cellX = 0;
        uint16_t cellZ = 0;
        uint8_t  variant = 0;
        bool operator==(const FarmPlot&) const = default;
    };
    // A trade node of a fort, placed at an offset from the fort.
    struct TradeNode {
        uint32_t objectId = 0;
        Point    offset;
        float    heading = 0.0f;
        float    height = 0.0f;
        bool operator==(const TradeNode&) const = default;
    };
    // A building: what its class and type names make, then its placement.
    // Fields of later versions keep these values in older maps.
    struct Building {
        std::string className;
        std::string typeName;
        std::string nameKey;
        bool        hasId = true;  // false before v31: the game allocates one
        uint32_t    objectId = 0;
        Point       position;
        bool        hasEntrance = true;  // false before v43: no region, entrance (0, 0) facing (1, 0)
        uint32_t    regionId = 0;
        Point       entrance;
        Point       entranceDir{1.0f, 0.0f};
        float       heading = 0.0f;
        float       height = 0.0f;
        bool        renderFlag1 = false;
        bool        renderFlag2 = false;
        std::vector<DummyBrigade> dummyBrigades;
        std::vector<FarmPlot>     plots;  // farms only
        std::vector<TradeNode>    tradeNodes;  // forts and villas only: two
    };
    // An entity by its class and type names.
    struct EntityRef {
        std::string className;
        std::string typeName;
        bool operator==(const EntityRef&) const = default;
    };
    // A building part of a city: what its class and type names make, placed
    // at an offset from the city's centre. Fields of later versions keep
    // these values in older maps.
    struct CityPart {
        bool        hasId = true;  // false before v31: the game allocates one
        uint32_t    objectId = 0;
        Point       offset;
        float       heading = 0.0f;
        float       height = 0.0f;
        bool        hasEntrance = true;  // false before v45: no region
        uint32_t    regionId = 0;
        Point       entrance;
        Point       entranceDir;
        bool        renderFlag1 = false;
        bool        renderFlag2 = false;
        std::string className;
        std::string typeName;
    };
    // A corner of a city's wall ring, as an offset from its centre.
    struct CityCorner {
        float dx = 0.0f;
        float dz = 0.0f;
        bool  gate = false;
        float height = 0.0f;  // 0 before v31
        bool operator==(const CityCorner&) const = default;
    };
    struct City {
        std::string scriptName;
        std::string nameKey;
        bool        hasId = true;  // false before v31: the game allocates one
        uint32_t    objectId = 0;
        Point       position;
        bool        hasRegion = true;  // false before v43
        uint32_t    regionId = 0;
        bool        coastal = true;
        bool        renderFlag1 = false;
        bool        renderFlag2 = false;
        uint32_t    mapId = 0;  // v >= 54; 0 before
        std::vector<CityPart> parts;
        std::array<EntityRef, 3> lowWall;   // kept as read; nothing reads them
        std::array<EntityRef, 3> highWall;  // loft, tower, gate
        EntityRef   turret;  // v31 only
        std::vector<CityCorner>   corners;
        std::vector<DummyBrigade> dummyBrigades;
    };
    using GroundCoverInstance = KVGroundCoverPatch;
    using GroundCoverGroup = KVGroundCoverGroup;
    // What a patch record holds besides its terrain.
    struct Patch {
        uint32_t key = 0;  // row << 16 | column
        uint32_t typeId = 0;
        std::vector<uint32_t> pathRegions;
        std::vector<GroundCoverGroup> groundCover;
        std::vector<uint8_t> seasonShadeMask;  // empty: no mask
        uint32_t mapRegion = 0;
        RV3EntityTerrainPatch* patch = nullptr;  // made by the factory; not owned
        uint32_t Column() const { return key & 0xFFFFu; }
        uint32_t Row() const { return key >> 16; }
    };
    // Everything of a map but its terrain, which lives in the engine.
    struct Contents {
        Header                  header;
        std::vector<PathRegion> pathRegions;
        std::vector<Link>       links;
        std::vector<City>       cities;
        std::vector<Building>   buildings;
        std::vector<SoundRegion> soundRegions;
        std::vector<MapRegion>  mapRegions;
        std::vector<Prop>       props;
        std::vector<RaidNode>   raidNodes;
        std::vector<BaseRecord> bases;
        std::vector<Patch>      patches;
    };

    // Makes the patch types and patches a map names: world patches in the
    // game, plain terrain patches in the tools.
    class PatchFactory {
    public:
        virtual ~PatchFactory() = default;
        // A new empty type for the id; the reader fills it. Owned by the factory.
        virtual RV3EntityTerrainPatchType& MakePatchType(uint32_t id) = 0;
        // A new patch of the type for the record (its terrain still unread);
        // the reader fills the terrain, then hands it over with AddPatch.
        virtual RV3EntityTerrainPatch& MakePatch(RV3EntityTerrainPatchType& type, const Patch& record) = 0;
        // The patch's terrain is read: it joins the terrain.
        virtual void AddPatch(RV3EntityTerrainPatch& patch, const Patch& record) = 0;
    };
    // Plain terrain patches added to an engine unlinked, for tools and the
    // demo. It owns the types, so it clears the engine's patches when it goes.
    class TerrainPatchFactory : public PatchFactory {
    public:
        TerrainPatchFactory(RV3TerrainEngine& engine, RV3RenderHost* app) : m_engine(engine), m_app(app) {}
        ~TerrainPatchFactory() override;
        RV3EntityTerrainPatchType& MakePatchType(uint32_t id) override;
        RV3EntityTerrainPatch& MakePatch(RV3EntityTerrainPatchType& type, const Patch& record) override;
        void AddPatch(RV3EntityTerrainPatch& patch, const Patch& record) override;

    private:
        RV3TerrainEngine& m_engine;
        RV3RenderHost*    m_app;
        std::vector<std::unique_ptr<RV3EntityTerrainPatchType>> m_types;
        std::unique_ptr<RV3EntityTerrainPatch> m_pending;  // made, terrain not yet read
    };

    // A reader over an open file; its name goes into the header's messages.
    KVMapFile(RV3File& file, std::string fileName);
    ~KVMapFile();

    // The blocks in file order; each raises an RV3Exception on damage. The
    // header stores the grid values in the engine and empties its visible range.
    void ReadHeader(RV3TerrainEngine& engine);
    void ReadPathRegions();
    void ReadLinks();
    // The cities', the buildings' and the ambient sound regions' records.
    void ReadCities();
    void ReadBuildings();
    // The class names whose records the reader knows: a farm's carries
    // plots, a fort's its trade nodes.
    static bool IsFarmClass(const std::string& className);
    static bool IsFortClass(const std::string& className);
    // Forts and villas follow their record with two trade-node records (a villa's are not used).
    static bool HasTradeNodeRecords(const std::string& className);
    void ReadSoundRegions();
    void ReadMapRegions();
    void ReadProps();
    // The raid nodes, then the bases.
    void ReadRaidNodesAndBases();
    void ReadTerrainTables(RV3TerrainEngine& engine, RV3RenderHost* app);
    // The number of patch types, then each type by itself.
    uint32_t ReadPatchTypeCount();
    void ReadPatchType(PatchFactory& factory);
    uint32_t ReadPatchCount();
    // One patch; a ground-cover type index must be below groundCoverTypes.
    void ReadPatch(PatchFactory& factory, uint32_t groundCoverTypes);
    // Every block in order.
    void ReadAll(RV3TerrainEngine& engine, PatchFactory& factory, RV3RenderHost* app, uint32_t groundCoverTypes);

    const Contents& GetContents() const { return m_contents; }
    Contents& GetContents() { return m_contents; }
    // The patch type read under an id; null when none.
    RV3EntityTerrainPatchType* FindPatchType(uint32_t id) const;

    // Writes a version-54 map: the records, then the engine's grid values,
    // tables and patches, each patch with the record of its key (or none).
    // Each patch's type is written once, under its id. False when a patch
    // lacks data its record needs, two types share an id, or a record cannot
    // be written in its field (a region of more than 255 points, a patch of
    // more than 100 regions or with a mask of the wrong size, a city of more
    // than 255 parts or corners, a fort without exactly two trade nodes).
    static bool Write(RV3File& file, const Contents& contents, const RV3TerrainEngine& engine);

private:
    uint32_t Remaining() const;
    void Need(uint64_t bytes, const char* where) const;
    uint32_t ReadCount(uint32_t minimumRecordBytes, const char* what);
    std::string ReadString(const char* where);
    // A float that must be a finite number; a refusal names the field, and the record by its kind and id.
    float ReadFinite(const char* field, const char* record, uint32_t id);
    Point ReadPoint(const char* field, const char* record, uint32_t id);
    std::vector<Point> ReadPoints(uint32_t count, const char* where, const char* record, uint32_t id);
    Building ReadBuilding();
    RaidNode ReadRaidNode();
    City ReadCity();
    CityPart ReadCityPart(uint32_t cityId);
    EntityRef ReadEntityRef(const char* where);
    void ReadDummyBrigades(std::vector<DummyBrigade>& out, const char* where, const char* record, uint32_t id);
    void RefuseLaterBlock(const char* what);
    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void FailNotFinite(const char* field, const char* record, uint32_t id, float value) const;

    RV3File&    m_file;
    std::string m_fileName;
    Contents    m_contents;
    std::set<uint32_t> m_pathRegionIds;
    std::set<uint32_t> m_mapRegionIds;
    std::map<uint32_t, RV3EntityTerrainPatchType*> m_patchTypes;  // not owned
    std::set<uint32_t> m_patchKeys;
};
