/*
 * Turns a versioned binary map stream into a Contents record and a filled RV3TerrainEngine, and
 * writes such a pair back in the current version. ReadAll runs the block readers in file order;
 * blocks carry no length, so each reader must consume exactly its own bytes or the next one starts
 * in the wrong place. The version from the header decides which fields exist. Ids gathered from
 * path regions, map regions and patch types are what the patches are later checked against.
 * Readers report damage by throwing through Fail, while the writers return false for a record the
 * format cannot hold.
 */
#include "game/map/KVMapFile.h"

#include <cmath>

#include "rv3/3d/RV3RenderHost.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"

namespace {

// The smallest record each block can hold, so that a count is refused before
// anything is allocated when even that many could not fit.
constexpr uint32_t kMinPathRegionBytes = 5;
// Two region ids; from version 22 on an edge byte follows them, which makes nine.
constexpr uint32_t kLinkBytesOld = 8;
constexpr uint32_t kLinkBytes = 9;
constexpr uint32_t kPointBytes = 8;
// The id, three empty strings of 4 length bytes each, and the two counts for points and fog runs:
// 4 + 12 + 8 = 24.
constexpr uint32_t kMinMapRegionBytes = 24;
constexpr uint32_t kMinSoundRegionBytes = 13 + 4;   // centre, radius, index, an empty name
constexpr uint32_t kMinOldSoundRegionBytes = 1 + 13;  // no points, three values and a byte
// A row and two columns, each a 32-bit integer.
constexpr uint32_t kFogRunBytes = 12;
constexpr uint32_t kMinBaseRecordBytes = 8;
constexpr uint32_t kMinRaidNodeBytes = 4 + 4 + 1 + 8 + 4 + 4;  // v48: an empty name, the dropped byte, no targets
constexpr uint32_t kRaidTargetBytes = 4;
constexpr uint32_t kMinPropBytes = 8 + 28;  // two empty strings and the placement of v45
constexpr uint32_t kBaseBytes = 8;
constexpr uint32_t kMinTextureBytesOld = 4;
// Two empty strings, the tag, the atlas tile and the scale, 4 bytes each.
constexpr uint32_t kMinTextureBytes = 20;
// Seven single bytes and thirteen 4-byte values, as WritePaintRule lays them out: 7 + 52 = 59.
constexpr uint32_t kPaintRuleBytes = 59;
constexpr uint32_t kMinPatchTypeBytes = 6;
constexpr uint32_t kMinPatchBytes = 21;
constexpr uint32_t kMinBuildingBytes = 12 + 8 + 4;  // three empty strings, the position, the heading
// The plot's x and z take 8 bytes, its two cell numbers 4 and the variant 1.
constexpr uint32_t kFarmPlotBytes = 13;
// The object id, a two-float offset, the heading and the height: 4 + 8 + 4 + 4.
constexpr uint32_t kTradeNodeBytes = 20;
constexpr uint32_t kMinCityBytes = 8 + 8 + 1 + 6 * 8 + 1;  // two empty strings, x, z, no parts, six empty references, no corners
constexpr uint32_t kMinCityPartBytes = 8 + 8;  // the offset and two empty strings
constexpr uint32_t kMinCornerBytes = 12;
constexpr uint32_t kFirstCityVersion = 29;
constexpr uint32_t kFortNodeCount = 2;
constexpr uint32_t kDummyPointBytes = 12;
// Written as a single byte where a brigade's path would start when it has no path.
constexpr uint8_t  kNoPathSegment = 255;

// Changes only A to Z, independent of the locale, so "Fort" and "FORT" compare equal to "fort"
// while bytes outside that range stay as they are.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The type index and the instance count of a group without instances.
constexpr uint32_t kMinGroundCoverGroupBytes = 8;
// The mesh index, two 16-bit cells and the flags: 1 + 2 + 2 + 1.
constexpr uint32_t kGroundCoverInstanceBytes = 6;

// Sixteen floats in four groups of four, 64 bytes a key. The direction has no intensity, so its
// fourth slot carries the key's unused value and the groups keep one shape.
void WriteLightKey(RV3File& file, const RV3TerrainLightKey& key) {
    const float groups[4][4] = {
        {key.ambient[0], key.ambient[1], key.ambient[2], key.ambientIntensity},
        {key.diffuse[0], key.diffuse[1], key.diffuse[2], key.diffuseIntensity},
        {key.specular[0], key.specular[1], key.specular[2], key.specularIntensity},
        {key.direction[0], key.direction[1], key.direction[2], key.unused},
    };
    for (const auto& group : groups)
        for (float value : group) file.WriteFloat(value);
}

// Writes the fields of a test even when that test is off. The record therefore has one fixed size,
// which the paint rule count check relies on through kPaintRuleBytes; a field added here has to
// change that constant too.
void WritePaintRule(RV3File& file, const RV3TerrainPaintRule& rule) {
    file.WriteUInt8(static_cast<uint8_t>(rule.value));
    file.WriteUInt8(rule.heightTest ? 1 : 0);
    file.WriteUInt32(rule.maxHeight);
    file.WriteUInt32(rule.minHeight);
    file.WriteUInt8(rule.slopeTest ? 1 : 0);
    file.WriteFloat(rule.maxSlope);
    file.WriteFloat(rule.minSlope);
    file.WriteUInt8(rule.noiseTest ? 1 : 0);
    file.WriteUInt8(rule.invertNoise ? 1 : 0);
    file.WriteFloat(rule.noiseScale);
    file.WriteFloat(rule.noiseThreshold);
    file.WriteUInt32(rule.noiseSeed);
    file.WriteUInt32(rule.noiseParameter);
    file.WriteUInt8(rule.bandTest ? 1 : 0);
    file.WriteUInt32(rule.bandMin);
    file.WriteUInt32(rule.bandMax);
    file.WriteUInt8(rule.circleTest ? 1 : 0);
    file.WriteUInt32(rule.circleX);
    file.WriteUInt32(rule.circleY);
    file.WriteUInt32(rule.circleRadius);
}

// Writes no count. The caller puts it in front in the width its block uses: one byte for a path
// region, 32 bits for a named map region.
void WritePoints(RV3File& file, const std::vector<KVMapFile::Point>& points) {
    for (const KVMapFile::Point& point : points) {
        file.WriteFloat(point.x);
        file.WriteFloat(point.z);
    }
}

// The outline's count is a single byte, so a region of 256 points or more is refused before any of
// its bytes are written.
bool WritePathRegion(RV3File& file, const KVMapFile::PathRegion& region) {
    if (region.outline.size() > 255) return false;
    file.WriteUInt32(region.id);
    file.WriteUInt32(region.flags);
    file.WriteUInt8(static_cast<uint8_t>(region.outline.size()));
    WritePoints(file, region.outline);
    // Written without a look at hasCentre, because the current version has these fields in every
    // region; one read from a map before version 41 contributes the values its record was created
    // with.
    file.WriteFloat(region.centre.x);
    file.WriteFloat(region.centre.z);
    file.WriteFloat(region.radius);
    file.WriteUInt32(static_cast<uint32_t>(region.waterPolygons.size()));
    for (const KVMapFile::WaterPolygon& polygon : region.waterPolygons) file.WriteRaw(16, polygon.data());
    return true;
}

void WriteMapRegion(RV3File& file, const KVMapFile::MapRegion& region) {
    file.WriteUInt32(region.id);
    file.WriteString(region.name);
    file.WriteString(region.titleKey);
    file.WriteString(region.secondKey);
    file.WriteUInt32(static_cast<uint32_t>(region.outline.size()));
    WritePoints(file, region.outline);
    file.WriteUInt32(static_cast<uint32_t>(region.fogRuns.size()));
    for (const KVMapFile::FogRun& run : region.fogRuns) {
        file.WriteInt32(run.row);
        file.WriteInt32(run.firstColumn);
        file.WriteInt32(run.lastColumn);
    }
}

// Booleans go out as 0 or 1 while the reader takes any nonzero byte as true, so a flag stored as 7
// in a map that was read comes back out as 1.
void WriteProp(RV3File& file, const KVMapFile::Prop& prop) {
    file.WriteString(prop.className);
    file.WriteString(prop.typeName);
    file.WriteUInt32(prop.objectId);
    file.WriteFloat(prop.position.x);
    file.WriteFloat(prop.position.z);
    for (float axis : prop.scale) file.WriteFloat(axis);
    file.WriteFloat(prop.rotation);
    file.WriteFloat(prop.height);
    file.WriteUInt8(prop.renderFlag1 ? 1 : 0);
    file.WriteUInt8(prop.renderFlag2 ? 1 : 0);
}

// The current form always has the landing fields; a node read from a v48 map has (0, 0) and none.
void WriteRaidNode(RV3File& file, const KVMapFile::RaidNode& node) {
    file.WriteUInt32(node.objectId);
    file.WriteString(node.name);
    file.WriteFloat(node.landingPoint.x);
    file.WriteFloat(node.landingPoint.z);
    file.WriteUInt32(node.landingRegionId);
    file.WriteFloat(node.position.x);
    file.WriteFloat(node.position.z);
    file.WriteUInt32(node.regionId);
    file.WriteUInt32(static_cast<uint32_t>(node.targets.size()));
    for (uint32_t target : node.targets) file.WriteUInt32(target);
}

// Writes the middle of a patch: what follows the key and type id and precedes the tessellation,
// both of which Write handles itself. Both refusals come before the first byte of this part.
bool WritePatchRecord(RV3File& file, const KVMapFile::Patch& record, const RV3TerrainEngine& engine) {
    // Half the samples in each direction, each halved with rounding down: a grid of 33 by 33 gives
    // 16 * 16 = 256 bytes.
    const std::size_t maskBytes = static_cast<std::size_t>(engine.samplesX / 2) * (engine.samplesY / 2);
    if (record.pathRegions.size() > KVMapFile::kMaxPatchRegions) return false;
    // The mask's size is not stored. The reader derives it from the header's grid, so a mask of
    // any other size would shift every field after it.
    if (!record.seasonShadeMask.empty() && record.seasonShadeMask.size() != maskBytes) return false;
    file.WriteUInt32(static_cast<uint32_t>(record.pathRegions.size()));
    for (uint32_t id : record.pathRegions) file.WriteUInt32(id);
    file.WriteUInt32(static_cast<uint32_t>(record.groundCover.size()));
    for (const KVMapFile::GroundCoverGroup& group : record.groundCover) {
        // Written field by field, so an instance takes exactly kGroundCoverInstanceBytes whatever
        // padding the struct has in memory.
        file.WriteUInt32(group.typeIndex);
        file.WriteUInt32(static_cast<uint32_t>(group.instances.size()));
        for (const KVMapFile::GroundCoverInstance& instance : group.instances) {
            file.WriteUInt8(instance.meshIndex);
            file.WriteUInt16(instance.cellX);
            file.WriteUInt16(instance.cellZ);
            file.WriteUInt8(instance.flags);
        }
    }
    // An absent mask is stored as this 0 alone; after a 1 the reader expects the full mask.
    file.WriteUInt8(record.seasonShadeMask.empty() ? 0 : 1);
    if (!record.seasonShadeMask.empty())
        file.WriteRaw(static_cast<uint32_t>(maskBytes), record.seasonShadeMask.data());
    file.WriteUInt32(record.mapRegion);
    return true;
}

// Textures, paint rules and light keys come from the engine and not from Contents, because
// ReadTerrainTables stores them there. Their order must stay the one that function reads.
void WriteTerrainTables(RV3File& file, const RV3TerrainEngine& engine) {
    file.WriteUInt32(static_cast<uint32_t>(engine.textures.size()));
    for (const auto& texture : engine.textures) {
        file.WriteString(texture->name);
        file.WriteUInt32(texture->tag);
        file.WriteUInt32(texture->atlasTile);
        file.WriteString(texture->fileName);
        file.WriteFloat(texture->scale);
    }
    file.WriteUInt32(static_cast<uint32_t>(engine.paintRules.size()));
    for (const auto& rule : engine.paintRules) WritePaintRule(file, *rule);
    file.WriteUInt32(RV3TerrainEngine::kLightKeyCount);
    for (const RV3TerrainLightKey& key : engine.lightKeys) WriteLightKey(file, key);
}

}  // namespace

// A destructor's body runs before its members are destroyed, so the engine lets go of its patches
// while m_types still holds their types.
KVMapFile::TerrainPatchFactory::~TerrainPatchFactory() {
    // The engine's patches point at the types about to go.
    m_engine.ClearPatches();
}

// The factory owns the types. They are held by pointer, so the reference returned here, and the
// raw pointer ReadPatchType keeps of it, stay valid when m_types grows.
RV3EntityTerrainPatchType& KVMapFile::TerrainPatchFactory::MakePatchType(uint32_t id) {
    auto type = std::make_unique<RV3EntityTerrainPatchType>(m_app, nullptr);
    type->engine = &m_engine;
    type->id = id;
    m_types.push_back(std::move(type));
    return *m_types.back();
}

// Keeps the new patch in m_pending until AddPatch. If its tessellation fails in between, the
// factory still owns it and frees it with the next MakePatch or with itself. The cast relies on a
// terrain patch type creating terrain patches.
RV3EntityTerrainPatch& KVMapFile::TerrainPatchFactory::MakePatch(RV3EntityTerrainPatchType& type, const Patch&) {
    std::unique_ptr<RV3EntityBase> made = type.CreateInstance();
    m_pending.reset(static_cast<RV3EntityTerrainPatch*>(made.release()));
    return *m_pending;
}

// Takes only the patch that the last MakePatch returned. Any other patch, or the same one a second
// time, is ignored, since m_pending no longer matches it.
void KVMapFile::TerrainPatchFactory::AddPatch(RV3EntityTerrainPatch& patch, const Patch& record) {
    if (&patch != m_pending.get()) return;
    // The release ends the factory's ownership; from here on the patch is in the engine's hands.
    m_engine.AddPatch(record.Column(), record.Row(), m_pending.release(), false);
}

// The file name serves only the error messages; reading goes through the given file from its
// current position.
KVMapFile::KVMapFile(RV3File& file, std::string fileName) : m_file(file), m_fileName(std::move(fileName)) {}

KVMapFile::~KVMapFile() = default;

// A position past the end counts as nothing left. Without the test, a size of 100 and a position
// of 104 would turn -4 into 4294967292 bytes, and the bounds checks built on this would pass.
uint32_t KVMapFile::Remaining() const {
    const int left = m_file.GetSize() - m_file.Tell();
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

// Does not return, and callers depend on that: ReadPatch, for one, uses the patch type it looked
// up straight after the call that reports it unknown.
void KVMapFile::Fail(const std::string& message) const {
    RV3_THROW(RV3Exception, message, "KVMapFile");
}

// Checks without consuming anything. It stands before a run of fixed-size fields and has to cover
// the whole run, because the reads after it do no checking of their own. The 64-bit size keeps a
// product of count and record size from wrapping.
void KVMapFile::Need(uint64_t bytes, const char* where) const {
    if (bytes > Remaining()) Fail("Error loading map '" + m_fileName + "'. The map ends in its " + where + ".");
}

// Reads a 32-bit count and refuses it if that many of the smallest possible records could not fit
// in the rest of the file. With 500 bytes left and 9-byte links, 55 pass (495 bytes) and 56 fail
// (504). Callers can then reserve by the count, but records larger than the minimum still need
// their own checks. A minimum of 0 switches the bound off.
uint32_t KVMapFile::ReadCount(uint32_t minimumRecordBytes, const char* what) {
    Need(4, what);
    const uint32_t count = m_file.ReadUInt32();
    if (static_cast<uint64_t>(count) * minimumRecordBytes > Remaining())
        Fail(FormatString("Error loading map '%s'. The count of %u %s runs past the end of the map.",
                          m_fileName.c_str(), count, what));
    return count;
}

// A string is a signed 32-bit length followed by that many bytes, without a terminator. A negative
// length is refused first, so the cast to unsigned sees only values from zero up, and the string
// is allocated only once its bytes are known to be there.
std::string KVMapFile::ReadString(const char* where) {
    Need(4, where);
    const int32_t length = m_file.ReadInt32();
    if (length < 0 || static_cast<uint32_t>(length) > Remaining())
        Fail(FormatString("Error loading map '%s'. A string of %d bytes in its %s runs past the end of the map.",
                          m_fileName.c_str(), length, where));
    std::string text(static_cast<std::size_t>(length), '\0');
    // An empty string ends after its length, so there is nothing to read.
    if (length > 0) m_file.ReadRaw(static_cast<uint32_t>(length), text.data());
    return text;
}

void KVMapFile::FailNotFinite(const char* field, const char* record, uint32_t id, float value) const {
    Fail(FormatString("Error loading map '%s'. The %s of %s %u is %g, which is no finite number.", m_fileName.c_str(),
                      field, record, id, static_cast<double>(value)));
}

// Refuses NaN and infinities where they enter, so a record never holds one from this path. It does
// not check the bytes left: the caller must have called Need for them. The three arguments only
// serve the message.
float KVMapFile::ReadFinite(const char* field, const char* record, uint32_t id) {
    const float value = m_file.ReadFloat();
    if (!std::isfinite(value)) FailNotFinite(field, record, id, value);
    return value;
}

// Takes 8 bytes, x before z, under a Need made by the caller.
KVMapFile::Point KVMapFile::ReadPoint(const char* field, const char* record, uint32_t id) {
    Point point;
    point.x = ReadFinite(field, record, id);
    point.z = ReadFinite(field, record, id);
    return point;
}

std::vector<KVMapFile::Point> KVMapFile::ReadPoints(uint32_t count, const char* where, const char* record,
                                                    uint32_t id) {
    // Comes before the vector is made, so a count the file cannot satisfy allocates nothing.
    Need(static_cast<uint64_t>(count) * kPointBytes, where);
    std::vector<Point> points(count);
    for (Point& point : points) point = ReadPoint("outline", record, id);
    return points;
}

// Accepts a block only when it is empty: a count of zero is consumed and reading goes on behind
// it. Records of an unknown layout cannot be skipped, so any other count ends the load. The
// minimum of 0 keeps ReadCount from complaining first, so that the message names the block.
void KVMapFile::RefuseLaterBlock(const char* what) {
    if (ReadCount(0, what) != 0)
        Fail(FormatString("Error loading map '%s'. The map holds %s, which this build cannot read yet.",
                          m_fileName.c_str(), what));
}

// Has to run first, since every other reader branches on the version stored here. It also sets up
// the engine's grid, but only once the values have passed their range checks. Maps before version
// 5 hold no grid, and the engine then keeps the grid values it came with.
void KVMapFile::ReadHeader(RV3TerrainEngine& engine) {
    Header& header = m_contents.header;
    // The 8 bytes cover the magic number and the version read after it; in a shorter file nothing
    // is read at all.
    if (Remaining() < 8 || m_file.ReadUInt32() != kMagic)
        Fail("Error loading map '" + m_fileName + "'.  Invalid header.");
    header.version = m_file.ReadUInt32();
    // Older versions are read field by field through version tests; a newer one may have a layout
    // none of those tests know.
    if (header.version > kVersion)
        Fail(FormatString("Cannot load map file. Map version (%d) is newer then expected (%d).",
                          static_cast<int>(header.version), static_cast<int>(kVersion)));
    Need(4, "header");
    header.compiledFlag = m_file.ReadUInt32();
    if (header.version >= 34 && header.compiledFlag == 0) Fail("Kestrion cannot load source map files.");
    if (header.version >= 5) {
        // Width, depth, cell size and height scale at 4 bytes each, and one byte for the sample
        // bits.
        Need(17, "header");
        header.hasGrid = true;
        header.patchWidth = m_file.ReadUInt32();
        header.patchDepth = m_file.ReadUInt32();
        header.cellSize = m_file.ReadFloat();
        header.heightScale = m_file.ReadFloat();
        header.sampleBits = m_file.ReadInt8();
        // The test below takes the byte offset of the last row plus the last column. At 8 bits,
        // 256 by 256 gives 256 * 255 + 255 = 65535 and just passes, while 257 by 257 gives 66048
        // and fails. The range test is evaluated first, which keeps the product far from
        // overflowing.
        const uint32_t width = header.patchWidth, depth = header.patchDepth;
        const bool inRange = width >= 3 && depth >= 3 && width <= 257 && depth <= 257 &&
                             (header.sampleBits == 8 || header.sampleBits == 16);
        // Stored tessellations name vertices by 16-bit offsets into the samples;
        // a grid whose last sample lies beyond them cannot be drawn as stored.
        if (!inRange || width * static_cast<uint32_t>(header.sampleBits / 8) * (depth - 1) + width - 1 > 0xFFFFu)
            Fail("Error loading map '" + m_fileName + "'. The map's patch grid values are out of range.");
        // Written so that NaN fails too.
        if (!(header.cellSize >= kMinCellSize && header.cellSize <= kMaxCellSize))
            Fail(FormatString("Error loading map '%s'. Its cell size is %g; a map's cells are %g to %g units wide.",
                              m_fileName.c_str(), static_cast<double>(header.cellSize),
                              static_cast<double>(kMinCellSize), static_cast<double>(kMaxCellSize)));
        // Only the size is limited, so a negative height scale is accepted. The negated comparison
        // refuses NaN as well.
        if (!(std::fabs(header.heightScale) <= kMaxHeightScale))
            Fail(FormatString("Error loading map '%s'. Its height scale is %g; a map's height scale lies from %g to %g.",
                              m_fileName.c_str(), static_cast<double>(header.heightScale),
                              -static_cast<double>(kMaxHeightScale), static_cast<double>(kMaxHeightScale)));
        engine.samplesX = width;
        engine.samplesY = depth;
        engine.spacing = header.cellSize;
        engine.heightScale = header.heightScale;
        engine.bitsPerSample = static_cast<uint32_t>(header.sampleBits);
    }
    if (header.version >= 31) {
        Need(4, "header");
        // Read only to step over it; Write stores a 0 in this place.
        m_file.ReadUInt32();
    }
    // Inverted bounds, with the minimum above the maximum, stand for a grid that has no patches
    // yet.
    engine.minColumn = engine.minRow = 0xFFFFFFFFu;
    engine.maxColumn = engine.maxRow = 0;
}

// Besides the regions themselves this fills m_pathRegionIds, which ReadPatch checks its region
// lists against. Before version 22 there is no such block and the set stays empty.
void KVMapFile::ReadPathRegions() {
    const uint32_t version = m_contents.header.version;
    if (version < 22) return;
    const uint32_t count = ReadCount(kMinPathRegionBytes, "path regions");
    m_contents.pathRegions.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        PathRegion region;
        // The id and the point count take 5 bytes; the flags between them take 4 from version 42
        // on and a single byte before.
        Need(version >= 42 ? 9 : 6, "path regions");
        region.id = m_file.ReadUInt32();
        if (version >= 42) {
            region.flags = m_file.ReadUInt32();
        } else if (version >= 24) {
            // The byte is widened with its sign, so 0xFF becomes 0xFFFFFFFF and not 0x000000FF.
            region.flags = static_cast<uint32_t>(static_cast<int32_t>(m_file.ReadInt8()));
        } else {
            // In versions 22 and 23 the byte is a plain yes or no, turned here into the flag
            // values 4 and 1.
            region.flags = m_file.ReadInt8() != 0 ? 4u : 1u;
        }
        const uint32_t points = m_file.ReadUInt8();
        // Every point is also an edge the links and searches index modulo
        // their count: a region needs a real outline.
        if (points < 3)
            Fail(FormatString("Error loading map '%s'. Path region %u has %u points; a region needs at least 3.",
                              m_fileName.c_str(), region.id, points));
        region.outline = ReadPoints(points, "path regions", "path region", region.id);
        if (version >= 41) {
            // The centre takes 8 bytes and the radius 4; the last 4 are the polygon count that
            // ReadCount takes next.
            Need(16, "path regions");
            region.hasCentre = true;
            region.centre = ReadPoint("centre", "path region", region.id);
            region.radius = ReadFinite("radius", "path region", region.id);
            const uint32_t polygons = ReadCount(sizeof(WaterPolygon), "water polygons");
            region.waterPolygons.resize(polygons);
            for (WaterPolygon& polygon : region.waterPolygons) m_file.ReadRaw(sizeof(WaterPolygon), polygon.data());
        }
        // Links, patch lists and saved records name a region by its id: a
        // second region under one id would leave them naming either.
        if (!m_pathRegionIds.insert(region.id).second)
            Fail(FormatString("Error loading map '%s'. Two path regions share the id %u.", m_fileName.c_str(),
                              region.id));
        m_contents.pathRegions.push_back(std::move(region));
    }
}

// This block is present in every version, so there is no early return. Before version 22 a link
// has no edge byte, and link.edge keeps its initial value.
void KVMapFile::ReadLinks() {
    const bool withEdge = m_contents.header.version >= 22;
    const uint32_t count = ReadCount(withEdge ? kLinkBytes : kLinkBytesOld, "region links");
    m_contents.links.resize(count);
    for (Link& link : m_contents.links) {
        link.regionA = m_file.ReadUInt32();
        link.regionB = m_file.ReadUInt32();
        if (withEdge) link.edge = m_file.ReadUInt8();
    }
}

// Three cases by version: before 9 there is no block, from 9 to 28 the block is accepted only when
// empty, and from 29 on the cities are read.
void KVMapFile::ReadCities() {
    const uint32_t version = m_contents.header.version;
    if (version < 9) return;
    if (version < kFirstCityVersion) {
        RefuseLaterBlock("cities of a version before 29");
        return;
    }
    const uint32_t count = ReadCount(kMinCityBytes, "cities");
    m_contents.cities.reserve(count);
    for (uint32_t k = 0; k < count; ++k) m_contents.cities.push_back(ReadCity());
}

// The order of the version tests is the order of the bytes. A field added in a later version can
// sit between older ones, as the region of version 43 comes before the render flags of version 36,
// so these steps cannot be sorted by version.
KVMapFile::City KVMapFile::ReadCity() {
    const uint32_t version = m_contents.header.version;
    City city;
    city.scriptName = ReadString("cities");
    city.nameKey = ReadString("cities");
    city.hasId = version >= 31;
    // The 4 bytes of the id, or of the float that stands in its place before version 31, and 8 for
    // the position.
    Need(12, "cities");
    // Before version 31 the float is read and dropped, and objectId keeps its initial value, which
    // is then also the number shown in messages about this city.
    if (city.hasId) city.objectId = m_file.ReadUInt32();
    else m_file.ReadFloat();
    city.position = ReadPoint("position", "city", city.objectId);
    city.hasRegion = version >= 43;
    if (city.hasRegion) {
        Need(5, "cities");
        city.regionId = m_file.ReadUInt32();
        city.coastal = m_file.ReadUInt8() != 0;
    }
    if (version >= 36) {
        Need(2, "cities");
        city.renderFlag1 = m_file.ReadUInt8() != 0;
        city.renderFlag2 = m_file.ReadUInt8() != 0;
    }
    if (version >= 54) {
        Need(4, "cities");
        city.mapId = m_file.ReadUInt32();
    }
    Need(1, "cities");
    const uint32_t parts = m_file.ReadUInt8();
    // A lower bound only, 16 bytes a part; ReadCityPart checks again for the fields its version
    // adds.
    Need(static_cast<uint64_t>(parts) * kMinCityPartBytes, "cities");
    city.parts.reserve(parts);
    for (uint32_t k = 0; k < parts; ++k) city.parts.push_back(ReadCityPart(city.objectId));
    for (EntityRef& ref : city.lowWall) ref = ReadEntityRef("cities");
    for (EntityRef& ref : city.highWall) ref = ReadEntityRef("cities");
    // Version 31 alone has this extra reference. WriteCity leaves it out, because the current
    // version has no place for it.
    if (version == 31) city.turret = ReadEntityRef("cities");
    Need(1, "cities");
    const uint32_t corners = m_file.ReadUInt8();
    // Each corner is two offsets and the gate value, 12 bytes; version 31 adds a height, which
    // makes 16.
    const uint32_t cornerBytes = version >= 31 ? 16 : kMinCornerBytes;
    Need(static_cast<uint64_t>(corners) * cornerBytes, "cities");
    city.corners.resize(corners);
    for (CityCorner& corner : city.corners) {
        const Point at = ReadPoint("wall corner", "city", city.objectId);
        corner.dx = at.x;
        corner.dz = at.z;
        // The gate is stored as a float and only its being above zero counts. A stored 0.25
        // becomes true here and is written back as 1.0.
        corner.gate = ReadFinite("wall corner's gate", "city", city.objectId) > 0.0f;
        if (version >= 31) corner.height = ReadFinite("wall corner's height", "city", city.objectId);
    }
    if (version > 31) ReadDummyBrigades(city.dummyBrigades, "cities", "city", city.objectId);
    return city;
}

// The city's id is passed in for the messages, since parts before version 31 have no id of their
// own.
KVMapFile::CityPart KVMapFile::ReadCityPart(uint32_t cityId) {
    const uint32_t version = m_contents.header.version;
    CityPart part;
    part.hasId = version >= 31;
    if (part.hasId) {
        Need(4, "cities");
        part.objectId = m_file.ReadUInt32();
    }
    Need(8, "cities");
    part.offset = ReadPoint("part's offset", "city", cityId);
    if (version < 31) {
        Need(1, "cities");
        // A byte that only versions before 31 have; it is stepped over to reach the heading.
        m_file.ReadUInt8();
    }
    if (version >= 19) {
        Need(4, "cities");
        part.heading = ReadFinite("part's heading", "city", cityId);
    }
    if (version >= 30) {
        Need(4, "cities");
        part.height = ReadFinite("part's height", "city", cityId);
    }
    part.hasEntrance = version >= 45;
    if (part.hasEntrance) {
        // The region id and two points: 4 + 8 + 8.
        Need(20, "cities");
        part.regionId = m_file.ReadUInt32();
        part.entrance = ReadPoint("part's entrance", "city", cityId);
        part.entranceDir = ReadPoint("part's entrance direction", "city", cityId);
    }
    if (version >= 40) {
        Need(2, "cities");
        part.renderFlag1 = m_file.ReadUInt8() != 0;
        part.renderFlag2 = m_file.ReadUInt8() != 0;
    }
    part.className = ReadString("cities");
    part.typeName = ReadString("cities");
    // For this type the class name in the file is overridden. WriteCityPart refuses a part that
    // breaks the pairing, as it would change when read again. Unlike the farm and fort tests, this
    // comparison heeds case.
    if (part.typeName == "outpost") part.className = "outpost";
    return part;
}

KVMapFile::EntityRef KVMapFile::ReadEntityRef(const char* where) {
    EntityRef ref;
    ref.className = ReadString(where);
    ref.typeName = ReadString(where);
    return ref;
}

// Reader and writer both use these class tests to decide whether a building has extra records, so
// a change in one changes the file layout on both sides at once.
bool KVMapFile::IsFarmClass(const std::string& className) { return LowerAscii(className) == "farm"; }

bool KVMapFile::IsFortClass(const std::string& className) { return LowerAscii(className) == "fort"; }

// Villas carry the same pair of trade nodes as forts, so the layout asks this test and not
// IsFortClass.
bool KVMapFile::HasTradeNodeRecords(const std::string& className) {
    return IsFortClass(className) || LowerAscii(className) == "villa";
}

void KVMapFile::ReadBuildings() {
    if (m_contents.header.version < 26) return;
    const uint32_t count = ReadCount(kMinBuildingBytes, "buildings");
    m_contents.buildings.reserve(count);
    for (uint32_t k = 0; k < count; ++k) m_contents.buildings.push_back(ReadBuilding());
}

// The class name comes first and decides what ends the record: a farm has plots from version 39
// on, a fort or villa has two trade nodes, and other classes have neither.
KVMapFile::Building KVMapFile::ReadBuilding() {
    const uint32_t version = m_contents.header.version;
    Building building;
    building.className = ReadString("buildings");
    building.typeName = ReadString("buildings");
    building.nameKey = ReadString("buildings");
    building.hasId = version >= 31;
    if (building.hasId) {
        Need(4, "buildings");
        building.objectId = m_file.ReadUInt32();
    }
    const uint32_t id = building.objectId;
    Need(8, "buildings");
    building.position = ReadPoint("position", "building", id);
    building.hasEntrance = version >= 43;
    if (building.hasEntrance) {
        Need(20, "buildings");
        building.regionId = m_file.ReadUInt32();
        building.entrance = ReadPoint("entrance", "building", id);
        building.entranceDir = ReadPoint("entrance direction", "building", id);
    }
    Need(4, "buildings");
    building.heading = ReadFinite("heading", "building", id);
    if (version >= 30) {
        Need(4, "buildings");
        building.height = ReadFinite("height", "building", id);
    }
    if (version >= 36) {
        Need(2, "buildings");
        building.renderFlag1 = m_file.ReadUInt8() != 0;
        building.renderFlag2 = m_file.ReadUInt8() != 0;
    }
    // Maps before version 30 have this byte and no height; it is consumed so that the next field
    // lines up.
    if (version < 30) {
        Need(1, "buildings");
        m_file.ReadUInt8();
    }
    if (version >= 33) ReadDummyBrigades(building.dummyBrigades, "buildings", "building", id);
    if (IsFarmClass(building.className) && version > 38) {
        Need(2, "buildings");
        const uint32_t plots = m_file.ReadUInt16();
        // The 16-bit count is checked against 13 bytes a plot in one go, so the plots need no
        // checks inside the loop.
        Need(static_cast<uint64_t>(plots) * kFarmPlotBytes, "buildings");
        building.plots.resize(plots);
        for (FarmPlot& plot : building.plots) {
            const Point at = ReadPoint("plot", "building", id);
            plot.x = at.x;
            plot.z = at.z;
            plot.cellX = m_file.ReadUInt16();
            plot.cellZ = m_file.ReadUInt16();
            plot.variant = m_file.ReadUInt8();
        }
    }
    if (HasTradeNodeRecords(building.className)) {
        if (version <= 30) Fail("Legacy file format is no longer valid.");
        // No count is stored for trade nodes. A fort or villa has exactly two, 2 * 20 = 40 bytes,
        // which is why WriteBuilding insists on that number.
        Need(kFortNodeCount * kTradeNodeBytes, "buildings");
        building.tradeNodes.resize(kFortNodeCount);
        for (TradeNode& node : building.tradeNodes) {
            node.objectId = m_file.ReadUInt32();
            node.offset = ReadPoint("trade node's offset", "building", id);
            node.heading = ReadFinite("trade node's heading", "building", id);
            node.height = ReadFinite("trade node's height", "building", id);
        }
    }
    return building;
}

// The chain's own reader raises its message when the data stops inside a
// segment; the map's names the block instead, as its other damage does.
void KVMapFile::ReadDummyBrigades(std::vector<DummyBrigade>& out, const char* where, const char* record,
                                  uint32_t id) {
    const uint32_t version = m_contents.header.version;
    Need(1, where);
    const uint32_t count = m_file.ReadUInt8();
    out.resize(count);
    for (DummyBrigade& dummy : out) {
        // Before version 44 a brigade has no id, and objectId keeps its initial value.
        if (version >= 44) {
            Need(4, where);
            dummy.objectId = m_file.ReadUInt32();
        }
        // One byte for the water flag and one for the start of the path, which takes at least a
        // byte even when there is none.
        Need(2, where);
        dummy.water = m_file.ReadUInt8() != 0;
        try {
            dummy.path = RV3PathSegment::ReadChain(m_file);
        } catch (const RV3Exception&) {
            Fail("Error loading map '" + m_fileName + "'. A siege path in its " + where + " is damaged.");
        }
        // ReadChain reads its floats itself, past ReadFinite, so the finished chain is walked here
        // to apply the same rule. A brigade without a path skips the loop.
        for (const RV3PathSegment* segment = dummy.path.get(); segment; segment = segment->GetNext())
            for (float value : {segment->GetStart().x, segment->GetStart().y, segment->GetEnd().x,
                                segment->GetEnd().y, segment->GetLength(), segment->GetStartDistance()})
                if (!std::isfinite(value)) FailNotFinite("siege path", record, id, value);
        Need(1, where);
        const uint32_t points = m_file.ReadUInt8();
        // Three floats a point; with the one-byte count this asks for at most 255 * 12 = 3060
        // bytes.
        Need(static_cast<uint64_t>(points) * kDummyPointBytes, where);
        dummy.points.resize(points);
        for (std::array<float, 3>& point : dummy.points)
            for (float& value : point) value = ReadFinite("siege line's point", record, id);
    }
}

// Versions 23 to 27 use an outline form that is stepped over and leaves soundRegions empty; from
// version 28 on the records are kept. They have no id, so messages use the record's index.
void KVMapFile::ReadSoundRegions() {
    const uint32_t version = m_contents.header.version;
    if (version < 23) return;
    const char* const where = "ambient sound regions";
    const uint32_t count = ReadCount(version > 27 ? kMinSoundRegionBytes : kMinOldSoundRegionBytes, where);
    if (version > 27) m_contents.soundRegions.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        if (version > 27) {
            SoundRegion region;
            Need(13, where);
            region.x = ReadFinite("x", "ambient sound region", k);
            region.y = ReadFinite("y", "ambient sound region", k);
            region.radius = ReadFinite("radius", "ambient sound region", k);
            region.soundIndex = m_file.ReadUInt8();
            region.name = ReadString(where);
            m_contents.soundRegions.push_back(std::move(region));
            continue;
        }
        // The older outline form carries nothing the game plays.
        Need(1, where);
        const uint32_t points = m_file.ReadUInt8();
        // After the count come two floats a point, three more floats and a byte. For 4 points that
        // is 11 floats and a byte, 45 bytes, the same as 4 * 8 + 13; this sum and the loop below
        // have to agree.
        Need(static_cast<uint64_t>(points) * kPointBytes + 13, where);
        for (uint32_t skipped = 0; skipped < points * 2 + 3; ++skipped) m_file.ReadFloat();
        m_file.ReadUInt8();
    }
}

// Fills m_mapRegionIds along with the regions. From version 52 on each patch must name one of
// these ids, so this block has to be read before the patches.
void KVMapFile::ReadMapRegions() {
    if (m_contents.header.version < 33) return;
    Need(4, "named map regions");
    // A word before the count that is stepped over; Write puts a 0 there.
    m_file.ReadUInt32();
    const uint32_t count = ReadCount(kMinMapRegionBytes, "named map regions");
    m_contents.mapRegions.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        MapRegion region;
        Need(4, "named map regions");
        region.id = m_file.ReadUInt32();
        region.name = ReadString("named map regions");
        region.titleKey = ReadString("named map regions");
        region.secondKey = ReadString("named map regions");
        // The inner call reads the count and the outer one then reads that many points, so the
        // count comes off the file first.
        region.outline =
            ReadPoints(ReadCount(kPointBytes, "map region points"), "named map regions", "named map region", region.id);
        region.fogRuns.resize(ReadCount(kFogRunBytes, "fog runs"));
        for (FogRun& run : region.fogRuns) {
            run.row = m_file.ReadInt32();
            run.firstColumn = m_file.ReadInt32();
            run.lastColumn = m_file.ReadInt32();
        }
        if (!m_mapRegionIds.insert(region.id).second)
            Fail(FormatString("Error loading map '%s'. Two named map regions share the id %u.", m_fileName.c_str(),
                              region.id));
        m_contents.mapRegions.push_back(std::move(region));
    }
}

void KVMapFile::ReadProps() {
    const uint32_t version = m_contents.header.version;
    if (version < 12) return;
    const uint32_t count = ReadCount(kMinPropBytes, "terrain props");
    m_contents.props.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        Prop prop;
        prop.className = ReadString("terrain props");
        prop.typeName = ReadString("terrain props");
        prop.hasId = version > 45;
        // Position 8, scale 12, rotation 4 and height 4 make 28 bytes. Version 46 adds the id for
        // 32, and from version 47 on two flags make 34.
        Need((prop.hasId ? 4 : 0) + 28 + (version > 46 ? 2 : 0), "terrain props");
        if (prop.hasId) prop.objectId = m_file.ReadUInt32();
        prop.position = ReadPoint("position", "terrain prop", prop.objectId);
        for (float& axis : prop.scale) axis = ReadFinite("scale", "terrain prop", prop.objectId);
        prop.rotation = ReadFinite("rotation", "terrain prop", prop.objectId);
        prop.height = ReadFinite("height", "terrain prop", prop.objectId);
        if (version > 46) {
            prop.renderFlag1 = m_file.ReadUInt8() != 0;
            prop.renderFlag2 = m_file.ReadUInt8() != 0;
        }
        m_contents.props.push_back(std::move(prop));
    }
}

// Two blocks with separate starting versions: maps from 48 to 52 have raid nodes but no bases, and
// from 53 on the bases follow directly.
void KVMapFile::ReadRaidNodesAndBases() {
    const uint32_t version = m_contents.header.version;
    if (version >= 48) {
        const uint32_t nodes = ReadCount(kMinRaidNodeBytes, "raid nodes");
        m_contents.raidNodes.reserve(nodes);
        for (uint32_t k = 0; k < nodes; ++k) m_contents.raidNodes.push_back(ReadRaidNode());
    }
    if (version < 53) return;
    const uint32_t count = ReadCount(kMinBaseRecordBytes, "bases");
    m_contents.bases.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        BaseRecord record;
        Need(4, "bases");
        record.objectId = m_file.ReadUInt32();
        // Each record has its own count inside the outer one, so it is checked again against what
        // is left at this point.
        record.bases.resize(ReadCount(kBaseBytes, "bases"));
        for (Base& base : record.bases) {
            base.baseId = m_file.ReadUInt32();
            base.value = ReadFinite("base value", "bases record", record.objectId);
        }
        m_contents.bases.push_back(std::move(record));
    }
}

// Version 48 has a single byte where later versions have a landing point and its region. The
// smallest node is therefore 25 bytes there and 36 from version 49 on.
KVMapFile::RaidNode KVMapFile::ReadRaidNode() {
    RaidNode node;
    Need(4, "raid nodes");
    node.objectId = m_file.ReadUInt32();
    node.name = ReadString("raid nodes");
    node.hasLanding = m_contents.header.version >= 49;
    if (node.hasLanding) {
        Need(12, "raid nodes");
        node.landingPoint = ReadPoint("landing point", "raid node", node.objectId);
        node.landingRegionId = m_file.ReadUInt32();
    } else {
        Need(1, "raid nodes");
        m_file.ReadUInt8();
    }
    // The position and the region id; the target count behind them is checked by ReadCount.
    Need(12, "raid nodes");
    node.position = ReadPoint("position", "raid node", node.objectId);
    node.regionId = m_file.ReadUInt32();
    node.targets.resize(ReadCount(kRaidTargetBytes, "raid node targets"));
    for (uint32_t& target : node.targets) target = m_file.ReadUInt32();
    return node;
}

// Fills the engine directly, appending in file order to whatever its tables already hold. Each
// texture and rule is read before it is added, so one whose reading throws is freed and does not
// reach the engine.
void KVMapFile::ReadTerrainTables(RV3TerrainEngine& engine, RV3RenderHost* app) {
    const uint32_t version = m_contents.header.version;
    const uint32_t textures =
        ReadCount(version >= 50 ? kMinTextureBytes : kMinTextureBytesOld, "terrain textures");
    for (uint32_t k = 0; k < textures; ++k) {
        auto texture = std::make_unique<RV3TerrainTexture>();
        texture->Read(m_file, version, app);
        engine.textures.push_back(std::move(texture));
    }
    if (version >= 6) {
        const uint32_t rules = ReadCount(kPaintRuleBytes, "paint rules");
        for (uint32_t k = 0; k < rules; ++k) {
            auto rule = std::make_unique<RV3TerrainPaintRule>();
            rule->Read(m_file);
            engine.paintRules.push_back(std::move(rule));
        }
    }
    if (version >= 7) {
        Need(4, "light keys");
        engine.ReadLightKeys(m_file);
    }
}

// To be called once, after the terrain tables; the caller then calls ReadPatchType exactly that
// many times, since the records follow the count directly.
uint32_t KVMapFile::ReadPatchTypeCount() {
    return ReadCount(kMinPatchTypeBytes, "patch types");
}

// The factory makes and owns the type. Only a raw pointer is kept here, for ReadPatch and
// FindPatchType, so the factory must keep the type alive as long as either is used.
void KVMapFile::ReadPatchType(PatchFactory& factory) {
    Need(4, "patch types");
    const uint32_t id = m_file.ReadUInt32();
    if (m_patchTypes.count(id))
        Fail(FormatString("Error loading map '%s'. Patch type %u is defined twice.", m_fileName.c_str(), id));
    RV3EntityTerrainPatchType& type = factory.MakePatchType(id);
    // Set here as well, so the id is right whether or not the factory stores the one it was given.
    type.id = id;
    // The type itself states how many bytes its samples take, so it has to exist before the size
    // can be checked.
    Need(type.SampleBytes(), "patch types");
    type.Read(m_file, false, m_contents.header.version);
    // Recorded only after the samples were read, so the table holds no type whose reading failed.
    m_patchTypes[id] = &type;
}

// Only to be called when every patch type has been read, because each patch is matched to its type
// by id.
uint32_t KVMapFile::ReadPatchCount() {
    return ReadCount(kMinPatchBytes, "patches");
}

// Reads the record first, checking each id against the earlier blocks, then lets the factory make
// the patch, reads the tessellation into it and hands it back through AddPatch. The header, both
// region blocks and the patch types must have been read by then.
void KVMapFile::ReadPatch(PatchFactory& factory, uint32_t groundCoverTypes) {
    const uint32_t version = m_contents.header.version;
    Patch record;
    // The key, the type id and the region count; the count is read only after the type and the
    // grid place have been checked.
    Need(12, "patches");
    record.key = m_file.ReadUInt32();
    record.typeId = m_file.ReadUInt32();
    const int x = static_cast<int>(record.Column()), z = static_cast<int>(record.Row());
    const auto type = m_patchTypes.find(record.typeId);
    if (type == m_patchTypes.end())
        Fail(FormatString("Error loading map file. Unknown patch ID: %d.", static_cast<int>(record.typeId)));
    if (!m_patchKeys.insert(record.key).second)
        Fail(FormatString("Error loading map '%s'. Two patches share the grid place (%d, %d).", m_fileName.c_str(),
                          x, z));

    const uint32_t regions = m_file.ReadUInt32();
    // The limit is tested before the list is allocated, and WritePatchRecord holds to the same
    // one.
    if (regions > kMaxPatchRegions)
        Fail(FormatString("Error loading patch (%d, %d). It names %u path regions, more than %u.", x, z, regions,
                          kMaxPatchRegions));
    Need(static_cast<uint64_t>(regions) * 4, "patches");
    record.pathRegions.resize(regions);
    for (uint32_t& id : record.pathRegions) {
        id = m_file.ReadUInt32();
        // Before version 22 the set of ids is empty, so there a patch passes only with an empty
        // list.
        if (!m_pathRegionIds.count(id))
            Fail(FormatString("Error loading patch (%d, %d). Path region not found (%d).", x, z,
                              static_cast<int>(id)));
    }

    if (version >= 38) {
        const uint32_t groups = ReadCount(kMinGroundCoverGroupBytes, "ground-cover groups");
        for (uint32_t g = 0; g < groups; ++g) {
            GroundCoverGroup group;
            Need(4, "ground-cover groups");
            group.typeIndex = m_file.ReadUInt32();
            // Indices count from zero: with 4 defined types, 3 is the last one accepted. The test
            // applies to a group without instances too.
            if (group.typeIndex >= groundCoverTypes)
                Fail("Groundcover index exceeds number of defined types. Map file will need to be rebuilt.");
            group.instances.resize(ReadCount(kGroundCoverInstanceBytes, "ground-cover instances"));
            for (GroundCoverInstance& instance : group.instances) {
                instance.meshIndex = m_file.ReadUInt8();
                instance.cellX = m_file.ReadUInt16();
                instance.cellZ = m_file.ReadUInt16();
                instance.flags = m_file.ReadUInt8();
            }
            // Empty groups are dropped after their bytes are consumed, so a map written back can
            // hold fewer groups than were read.
            if (!group.instances.empty()) record.groundCover.push_back(std::move(group));
        }
    }
    if (version >= 51) {
        Need(1, "patches");
        if (m_file.ReadUInt8() != 0) {
            // Must match the size WritePatchRecord works out, since the file does not state it;
            // both halve each side before multiplying.
            const uint32_t maskBytes = (m_contents.header.patchWidth / 2) * (m_contents.header.patchDepth / 2);
            Need(maskBytes, "season-shade masks");
            record.seasonShadeMask.resize(maskBytes);
            if (maskBytes > 0) m_file.ReadRaw(maskBytes, record.seasonShadeMask.data());
        }
    }
    if (version >= 52) {
        Need(4, "patches");
        record.mapRegion = m_file.ReadUInt32();
        if (!m_mapRegionIds.count(record.mapRegion))
            Fail(FormatString("Error loading patch (%d, %d). Region not found (%d).", x, z,
                              static_cast<int>(record.mapRegion)));
    }

    // The factory gets the record with everything but the patch pointer filled in, so it can
    // choose by any of those fields.
    RV3EntityTerrainPatch& patch = factory.MakePatch(*type->second, record);
    try {
        patch.ReadTessellation(m_file);
    } catch (const RV3Exception& e) {
        // The tessellation's own message is kept and the patch's grid place put in front of it.
        Fail(FormatString("Error loading patch (%d, %d). %s", x, z, e.what()));
    }
    record.patch = &patch;
    // Runs while the record is still whole; the move into the contents comes last because it
    // empties the record's lists.
    factory.AddPatch(patch, record);
    m_contents.patches.push_back(std::move(record));
}

// The order of the calls is the order of the blocks in the file and cannot be changed. A failure
// in any step throws out of here and leaves the contents and the engine filled up to that point.
void KVMapFile::ReadAll(RV3TerrainEngine& engine, PatchFactory& factory, RV3RenderHost* app,
                        uint32_t groundCoverTypes) {
    ReadHeader(engine);
    ReadPathRegions();
    ReadLinks();
    ReadCities();
    ReadBuildings();
    ReadSoundRegions();
    ReadMapRegions();
    ReadProps();
    ReadRaidNodesAndBases();
    ReadTerrainTables(engine, app);
    // The count is read once, when the loop starts; counting down needs no second variable for it.
    for (uint32_t k = ReadPatchTypeCount(); k > 0; --k) ReadPatchType(factory);
    const uint32_t patches = ReadPatchCount();
    m_contents.patches.reserve(patches);
    for (uint32_t k = 0; k < patches; ++k) ReadPatch(factory, groundCoverTypes);
}

// Gives null for an id the map did not define. The type belongs to the factory that made it, not
// to the caller.
RV3EntityTerrainPatchType* KVMapFile::FindPatchType(uint32_t id) const {
    const auto found = m_patchTypes.find(id);
    return found == m_patchTypes.end() ? nullptr : found->second;
}

namespace {

// Writes the layout of version 44 and later, id included. The limits come from the one-byte counts
// for brigades and points. A refusal can come after some brigades were written.
bool WriteDummyBrigades(RV3File& file, const std::vector<KVMapFile::DummyBrigade>& dummies) {
    if (dummies.size() > 255) return false;
    file.WriteUInt8(static_cast<uint8_t>(dummies.size()));
    for (const KVMapFile::DummyBrigade& dummy : dummies) {
        if (dummy.points.size() > 255) return false;
        file.WriteUInt32(dummy.objectId);
        file.WriteUInt8(dummy.water ? 1 : 0);
        if (dummy.path) {
            try {
                // A chain reports trouble by throwing; here that becomes the false that the other
                // writers use.
                dummy.path->Write(file);
            } catch (const RV3Exception&) {
                return false;
            }
        } else {
            file.WriteUInt8(kNoPathSegment);
        }
        file.WriteUInt8(static_cast<uint8_t>(dummy.points.size()));
        for (const std::array<float, 3>& point : dummy.points)
            for (float value : point) file.WriteFloat(value);
    }
    return true;
}

void WriteEntityRef(RV3File& file, const KVMapFile::EntityRef& ref) {
    file.WriteString(ref.className);
    file.WriteString(ref.typeName);
}

// A part's class is what the reader makes of its type: an "outpost" type
// names its class, so another class name under it would not come back.
bool WriteCityPart(RV3File& file, const KVMapFile::CityPart& part) {
    if (part.typeName == "outpost" && part.className != "outpost") return false;
    file.WriteUInt32(part.objectId);
    file.WriteFloat(part.offset.x);
    file.WriteFloat(part.offset.z);
    file.WriteFloat(part.heading);
    file.WriteFloat(part.height);
    // These fields arrived in version 45 but sit before the flags of version 40, in the order
    // ReadCityPart takes them.
    file.WriteUInt32(part.regionId);
    file.WriteFloat(part.entrance.x);
    file.WriteFloat(part.entrance.z);
    file.WriteFloat(part.entranceDir.x);
    file.WriteFloat(part.entranceDir.z);
    file.WriteUInt8(part.renderFlag1 ? 1 : 0);
    file.WriteUInt8(part.renderFlag2 ? 1 : 0);
    file.WriteString(part.className);
    file.WriteString(part.typeName);
    return true;
}

// Both counts are single bytes and are tested before anything is written; a part or brigade
// refused further down still leaves the city half written.
bool WriteCity(RV3File& file, const KVMapFile::City& city) {
    if (city.parts.size() > 255 || city.corners.size() > 255) return false;
    file.WriteString(city.scriptName);
    file.WriteString(city.nameKey);
    file.WriteUInt32(city.objectId);
    file.WriteFloat(city.position.x);
    file.WriteFloat(city.position.z);
    file.WriteUInt32(city.regionId);
    file.WriteUInt8(city.coastal ? 1 : 0);
    file.WriteUInt8(city.renderFlag1 ? 1 : 0);
    file.WriteUInt8(city.renderFlag2 ? 1 : 0);
    file.WriteUInt32(city.mapId);
    file.WriteUInt8(static_cast<uint8_t>(city.parts.size()));
    for (const KVMapFile::CityPart& part : city.parts)
        if (!WriteCityPart(file, part)) return false;
    for (const KVMapFile::EntityRef& ref : city.lowWall) WriteEntityRef(file, ref);
    for (const KVMapFile::EntityRef& ref : city.highWall) WriteEntityRef(file, ref);
    file.WriteUInt8(static_cast<uint8_t>(city.corners.size()));
    for (const KVMapFile::CityCorner& corner : city.corners) {
        file.WriteFloat(corner.dx);
        file.WriteFloat(corner.dz);
        file.WriteFloat(corner.gate ? 1.0f : 0.0f);
        file.WriteFloat(corner.height);
    }
    return WriteDummyBrigades(file, city.dummyBrigades);
}

// A record the reader would refuse (more dummy brigades or plots than their
// counts hold, a fort without its two trade nodes) is not written.
bool WriteBuilding(RV3File& file, const KVMapFile::Building& building) {
    if (building.plots.size() > 0xFFFF) return false;
    // Only a farm has a plot block. Plots on any other class would be lost without notice, so the
    // building is refused.
    if (!KVMapFile::IsFarmClass(building.className) && !building.plots.empty()) return false;
    const bool nodes = KVMapFile::HasTradeNodeRecords(building.className);
    // A class with trade nodes must have exactly two; any other class must have none. A fort with
    // one node is refused, as is a farm with one.
    if (nodes ? building.tradeNodes.size() != kFortNodeCount : !building.tradeNodes.empty()) return false;
    file.WriteString(building.className);
    file.WriteString(building.typeName);
    file.WriteString(building.nameKey);
    file.WriteUInt32(building.objectId);
    file.WriteFloat(building.position.x);
    file.WriteFloat(building.position.z);
    file.WriteUInt32(building.regionId);
    file.WriteFloat(building.entrance.x);
    file.WriteFloat(building.entrance.z);
    file.WriteFloat(building.entranceDir.x);
    file.WriteFloat(building.entranceDir.z);
    file.WriteFloat(building.heading);
    file.WriteFloat(building.height);
    file.WriteUInt8(building.renderFlag1 ? 1 : 0);
    file.WriteUInt8(building.renderFlag2 ? 1 : 0);
    if (!WriteDummyBrigades(file, building.dummyBrigades)) return false;
    // A farm without plots still writes its count of 0, because the reader expects one after each
    // farm.
    if (KVMapFile::IsFarmClass(building.className)) {
        file.WriteUInt16(static_cast<uint16_t>(building.plots.size()));
        for (const KVMapFile::FarmPlot& plot : building.plots) {
            file.WriteFloat(plot.x);
            file.WriteFloat(plot.z);
            file.WriteUInt16(plot.cellX);
            file.WriteUInt16(plot.cellZ);
            file.WriteUInt8(plot.variant);
        }
    }
    // Runs twice for a fort or villa and not at all otherwise, as checked above, so no count is
    // needed.
    for (const KVMapFile::TradeNode& node : building.tradeNodes) {
        file.WriteUInt32(node.objectId);
        file.WriteFloat(node.offset.x);
        file.WriteFloat(node.offset.z);
        file.WriteFloat(node.heading);
        file.WriteFloat(node.height);
    }
    return true;
}

}  // namespace

// Writes the current version whatever version the contents were read from; the grid comes from the
// engine, not from contents.header. A false can come after many blocks are out, and the file then
// holds only part of a map, so the caller must not keep it.
bool KVMapFile::Write(RV3File& file, const Contents& contents, const RV3TerrainEngine& engine) {
    file.WriteUInt32(kMagic);
    file.WriteUInt32(kVersion);
    // The compiled flag: from version 34 on the reader refuses a map that has 0 here.
    file.WriteUInt32(1);
    file.WriteUInt32(engine.samplesX);
    file.WriteUInt32(engine.samplesY);
    file.WriteFloat(engine.spacing);
    file.WriteFloat(engine.heightScale);
    file.WriteInt8(static_cast<int8_t>(engine.bitsPerSample));
    // The word that ReadHeader steps over from version 31 on.
    file.WriteUInt32(0);

    file.WriteUInt32(static_cast<uint32_t>(contents.pathRegions.size()));
    for (const PathRegion& region : contents.pathRegions)
        if (!WritePathRegion(file, region)) return false;
    file.WriteUInt32(static_cast<uint32_t>(contents.links.size()));
    for (const Link& link : contents.links) {
        file.WriteUInt32(link.regionA);
        file.WriteUInt32(link.regionB);
        file.WriteUInt8(link.edge);
    }
    file.WriteUInt32(static_cast<uint32_t>(contents.cities.size()));
    for (const City& city : contents.cities)
        if (!WriteCity(file, city)) return false;
    file.WriteUInt32(static_cast<uint32_t>(contents.buildings.size()));
    for (const Building& building : contents.buildings)
        if (!WriteBuilding(file, building)) return false;
    file.WriteUInt32(static_cast<uint32_t>(contents.soundRegions.size()));
    for (const SoundRegion& region : contents.soundRegions) {
        file.WriteFloat(region.x);
        file.WriteFloat(region.y);
        file.WriteFloat(region.radius);
        file.WriteUInt8(region.soundIndex);
        file.WriteString(region.name);
    }
    file.WriteUInt32(0);  // the word before the named regions
    file.WriteUInt32(static_cast<uint32_t>(contents.mapRegions.size()));
    for (const MapRegion& region : contents.mapRegions) WriteMapRegion(file, region);
    file.WriteUInt32(static_cast<uint32_t>(contents.props.size()));
    for (const Prop& prop : contents.props) WriteProp(file, prop);
    file.WriteUInt32(static_cast<uint32_t>(contents.raidNodes.size()));
    for (const RaidNode& node : contents.raidNodes) WriteRaidNode(file, node);
    file.WriteUInt32(static_cast<uint32_t>(contents.bases.size()));
    for (const BaseRecord& record : contents.bases) {
        file.WriteUInt32(record.objectId);
        file.WriteUInt32(static_cast<uint32_t>(record.bases.size()));
        for (const Base& base : record.bases) {
            file.WriteUInt32(base.baseId);
            file.WriteFloat(base.value);
        }
    }
    WriteTerrainTables(file, engine);

    // Types are gathered from the patches that use them, so a type without a patch is not written.
    // The map sorts them by id, which gives the same order on each run.
    std::map<uint32_t, const RV3EntityTerrainPatchType*> types;
    for (const auto& entry : engine.patches) {
        const RV3EntityTerrainPatchType* type = entry.second->GetPatchType();
        const auto known = types.find(type->id);
        // Patches name their type by id alone, so two different types under one id could not be
        // told apart when read.
        if (known != types.end() && known->second != type) return false;  // two types under one id
        types[type->id] = type;
    }
    file.WriteUInt32(static_cast<uint32_t>(types.size()));
    for (const auto& entry : types) {
        file.WriteUInt32(entry.first);
        if (!entry.second->Write(file, false)) return false;
    }

    // Finds each patch's record by grid place. If two records share a key, the later one wins.
    std::map<uint32_t, const Patch*> records;
    for (const Patch& record : contents.patches) records[record.key] = &record;
    // Stands in for the record of an engine patch that has none; its lists and mask are empty.
    const Patch none;
    file.WriteUInt32(static_cast<uint32_t>(engine.patches.size()));
    // The engine decides which patches are written: a record whose place has no patch in the
    // engine is left out, and the count above agrees with this loop.
    for (const auto& entry : engine.patches) {
        const RV3EntityTerrainPatch& patch = *entry.second;
        // Built from the patch's own column and row, so it matches the key its record was stored
        // under when the map was read.
        const uint32_t key = RV3TerrainEngine::PatchKey(patch.column, patch.row);
        const auto record = records.find(key);
        file.WriteUInt32(key);
        file.WriteUInt32(patch.GetPatchType()->id);
        if (!WritePatchRecord(file, record == records.end() ? none : *record->second, engine)) return false;
        if (!patch.WriteTessellation(file)) return false;
    }
    return true;
}
