/*
 * Turns an XML map description into map records and terrain options, and turns map records with a
 * built terrain back into such a description. Parsing walks the root's children once, hands each
 * to the reader for its element name, and reports a problem by an exception that is caught at the
 * public entry and becomes its error text. The describing half writes the same names and leaves
 * out values the readers would fill in themselves. Patch records are not part of the text: they
 * are derived in a separate step from the records and the built terrain.
 */
#include "MapDescription.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace mapdesc {
namespace {

// A description that cannot be read; the message names the element.
struct BadDescription : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits at runs of spaces, tabs and line ends, so "10  20" gives two words, and text that is
// empty or blank gives none.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string::npos) break;
        // The last word has no separator after it; the search then returns npos, which min turns
        // into the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

// Reads the whole word or throws: "12x", an empty word, a leading plus sign and a value too large
// for the type are refused, and so is "-1" for an unsigned type. The parse does not depend on the
// locale.
template <class T>
T Number(const std::string& word, const std::string& where) {
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        throw BadDescription("'" + word + "' is not a number in " + where + ".");
    // The map reader refuses what is not finite; a description that gives it is refused here.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) throw BadDescription("'" + word + "' is not a finite number in " + where + ".");
    return value;
}

// Throws when a required attribute is missing, but one that is present with empty text is returned
// as it is. A missing optional attribute also gives empty text, so a caller that must tell the two
// apart asks FindAttribute itself.
std::string Attribute(const RV3XMLTree& element, const wchar_t* name, bool required = true) {
    const RV3XMLDataAny* value = element.FindAttribute(name);
    if (!value) {
        if (required)
            throw BadDescription(ToUTF8(element.GetName()) + " lacks its attribute " + ToUTF8(name) + ".");
        return std::string();
    }
    return ToUTF8(value->GetString().Get());
}

template <class T>
T NumberAttribute(const RV3XMLTree& element, const wchar_t* name) {
    return Number<T>(Attribute(element, name), ToUTF8(element.GetName()) + "'s " + ToUTF8(name));
}

// The number of values is not checked here; an empty or missing optional attribute gives an empty
// vector. Callers that index the result test its size first.
std::vector<float> Floats(const RV3XMLTree& element, const wchar_t* name, bool required = true) {
    std::vector<float> values;
    for (const std::string& word : Words(Attribute(element, name, required)))
        values.push_back(Number<float>(word, ToUTF8(element.GetName()) + "'s " + ToUTF8(name)));
    return values;
}

// Sets no least number of points. "0 0 10 0 10 5" gives three, and empty text gives none, so a
// reader that needs a real outline checks the count itself.
std::vector<KVMapFile::Point> Points(const RV3XMLTree& element) {
    const std::vector<float> values = Floats(element, L"points");
    if (values.size() % 2 != 0)
        throw BadDescription(ToUTF8(element.GetName()) + "'s points are not pairs of numbers.");
    std::vector<KVMapFile::Point> points;
    for (std::size_t k = 0; k < values.size(); k += 2) points.push_back({values[k], values[k + 1]});
    return points;
}

// "14-17": the first and the last place.
void Range(const RV3XMLTree& element, const wchar_t* name, uint32_t& first, uint32_t& count) {
    // "14-17" gives first 14 and count 4; "14" alone gives first 14 and count 1. A leading minus
    // sign leaves an empty first number, which Number refuses.
    const std::string text = Attribute(element, name);
    const std::size_t dash = text.find('-');
    const std::string where = "terrain's " + ToUTF8(name);
    const uint32_t from = Number<uint32_t>(text.substr(0, dash), where);
    const uint32_t to = dash == std::string::npos ? from : Number<uint32_t>(text.substr(dash + 1), where);
    // The order of the tests matters: with to below from, the unsigned difference would wrap to a
    // huge number. A difference of 255 is the largest taken, which makes 256 places.
    if (to < from || to - from >= 256 || to > 0xFFFFu) throw BadDescription("The " + where + " is not a range of 1 to 256 places.");
    first = from;
    count = to - from + 1;
}

// Fills the shape and place of the terrain but leaves the ground areas alone, since those come
// from path regions that may stand before or after this element.
void ReadTerrain(const RV3XMLTree& element, terrainmap::SyntheticMapOptions& options) {
    // One less than the samples must be a power of two, which has no bit in common with the number
    // below it. For 65 samples, 64 & 63 is 0 and passes; for 66, 65 & 64 is 64 and fails.
    options.samples = NumberAttribute<uint32_t>(element, L"samples");
    // A fully refined patch must fit 16-bit vertex numbers and offsets.
    if (options.samples < 3 || options.samples > 129 || ((options.samples - 1) & (options.samples - 2)) != 0)
        throw BadDescription("The terrain's samples must be 2^n + 1, from 3 to 129.");
    options.bits = NumberAttribute<uint32_t>(element, L"bits");
    if (options.bits != 8 && options.bits != 16) throw BadDescription("The terrain's bits must be 8 or 16.");
    options.spacing = NumberAttribute<float>(element, L"spacing");
    if (!(options.spacing >= KVMapFile::kMinCellSize && options.spacing <= KVMapFile::kMaxCellSize))
        throw BadDescription(FormatString("The terrain's spacing must be from %g to %g.",
                                          static_cast<double>(KVMapFile::kMinCellSize),
                                          static_cast<double>(KVMapFile::kMaxCellSize)));
    // A negative scale is allowed; the limit is on its size alone.
    options.heightScale = NumberAttribute<float>(element, L"heightscale");
    if (!(std::fabs(options.heightScale) <= KVMapFile::kMaxHeightScale))
        throw BadDescription(FormatString("The terrain's heightscale must lie from %g to %g.",
                                          -static_cast<double>(KVMapFile::kMaxHeightScale),
                                          static_cast<double>(KVMapFile::kMaxHeightScale)));
    Range(element, L"columns", options.firstColumn, options.columns);
    Range(element, L"rows", options.firstRow, options.rows);
}

// The builder's own tables; a description may restate them, not change them.
void CheckTables(const RV3XMLTree& element, const RV3TerrainEngine& built) {
    // Joined with single spaces exactly as DescribeTerrain writes them, so a described terrain
    // passes. The comparison is of text, so other spacing or another order of the same names is
    // refused.
    std::string textures;
    for (const auto& texture : built.textures) textures += (textures.empty() ? "" : " ") + texture->name;
    const struct {
        const wchar_t* name;
        std::string    made;
    } tables[] = {{L"textures", textures},
                  {L"paintrules", std::to_string(built.paintRules.size())},
                  {L"lightkeys", std::to_string(RV3TerrainEngine::kLightKeyCount)}};
    for (const auto& table : tables) {
        // A table that is left out, or given empty, is not checked.
        const std::string given = Attribute(element, table.name, false);
        if (!given.empty() && given != table.made)
            throw BadDescription("The terrain builder makes " + ToUTF8(table.name) + " \"" + table.made + "\", not \"" +
                                 given + "\".");
    }
}

// Takes either letter case, while HexText writes lower case.
uint8_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    throw BadDescription("A water polygon holds the non-hex character '" + std::string(1, c) + "'.");
}

// A float's four bytes as the file keeps them, lowest first.
void PutFloat(KVMapFile::WaterPolygon& record, std::size_t at, float value) {
    // Copying the bits and shifting them out gives the same bytes on any host. For example 1.0 has
    // the bits 0x3F800000 and is stored as 00 00 80 3F.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t k = 0; k < 4; ++k) record[at + k] = static_cast<uint8_t>(bits >> (8 * k));
}

// Reads the region alone. Its "ground" attribute concerns the terrain as well, so
// ParseMapDescription handles that after this returns.
KVMapFile::PathRegion ReadPathRegion(const RV3XMLTree& element) {
    KVMapFile::PathRegion region;
    region.id = NumberAttribute<uint32_t>(element, L"id");
    region.flags = NumberAttribute<uint32_t>(element, L"flags");
    // At least three points are guaranteed from here on, which lets AddPatchRecords look at the
    // first point without a test.
    region.outline = Points(element);
    if (region.outline.size() < 3 || region.outline.size() > 255)
        throw BadDescription("Path region " + std::to_string(region.id) + " needs 3 to 255 points.");
    const std::vector<float> centre = Floats(element, L"centre");
    if (centre.size() != 2) throw BadDescription("A path region's centre is two numbers.");
    region.hasCentre = true;
    region.centre = {centre[0], centre[1]};
    region.radius = NumberAttribute<float>(element, L"radius");
    // Each word is one 16-byte record. The length is tested first because the loop below reads the
    // digits at 2k and 2k + 1 for k up to 15.
    for (const std::string& word : Words(Attribute(element, L"water", false))) {
        if (word.size() != 32) throw BadDescription("A water polygon is 16 bytes, 32 hex digits.");
        KVMapFile::WaterPolygon polygon{};
        for (std::size_t k = 0; k < 16; ++k)
            polygon[k] = static_cast<uint8_t>(HexDigit(word[2 * k]) << 4 | HexDigit(word[2 * k + 1]));
        region.waterPolygons.push_back(polygon);
    }
    return region;
}

// The outline may have fewer than three points here; AddPatchRecords then treats the region as
// holding no patch.
KVMapFile::MapRegion ReadMapRegion(const RV3XMLTree& element) {
    KVMapFile::MapRegion region;
    region.id = NumberAttribute<uint32_t>(element, L"id");
    region.name = Attribute(element, L"name");
    region.titleKey = Attribute(element, L"title", false);
    region.secondKey = Attribute(element, L"text", false);
    region.outline = Points(element);
    // Children that are not elements, such as text between the tags, give no tree and are passed
    // over.
    for (const RV3XMLElement* node : element.GetChildren()) {
        const RV3XMLTree* child = node->AsTree();
        if (!child) continue;
        if (child->GetName() != L"fog") throw BadDescription("A map region holds only fog runs.");
        region.fogRuns.push_back({NumberAttribute<int32_t>(*child, L"row"), NumberAttribute<int32_t>(*child, L"first"),
                                  NumberAttribute<int32_t>(*child, L"last")});
    }
    return region;
}

KVMapFile::SoundRegion ReadSoundRegion(const RV3XMLTree& element) {
    KVMapFile::SoundRegion region;
    region.name = Attribute(element, L"name", false);
    const std::vector<float> at = Floats(element, L"at");
    if (at.size() != 2) throw BadDescription("An ambient sound region's at is two numbers.");
    region.x = at[0];
    region.y = at[1];
    region.radius = NumberAttribute<float>(element, L"radius");
    // Read at full width and then tested, because the record keeps one byte: 256 would otherwise
    // be stored as 0.
    const uint32_t sound = NumberAttribute<uint32_t>(element, L"sound");
    if (sound > 255) throw BadDescription("An ambient sound region's sound is a byte.");
    region.soundIndex = static_cast<uint8_t>(sound);
    return region;
}

// Attributes that are left out keep the values a new record starts with, apart from the class,
// which gets its name here. Type, id and position are required.
KVMapFile::Prop ReadProp(const RV3XMLTree& element) {
    KVMapFile::Prop prop;
    prop.className = Attribute(element, L"class", false);
    // DescribeRecords leaves this class name out, so the two places must agree on it.
    if (prop.className.empty()) prop.className = "terrainprop";
    prop.typeName = Attribute(element, L"type");
    prop.objectId = NumberAttribute<uint32_t>(element, L"id");
    const std::vector<float> at = Floats(element, L"at");
    if (at.size() != 2) throw BadDescription("A prop's at is two numbers.");
    prop.position = {at[0], at[1]};
    if (element.FindAttribute(L"scale")) {
        const std::vector<float> scale = Floats(element, L"scale");
        if (scale.size() != 3) throw BadDescription("A prop's scale is three numbers.");
        std::copy(scale.begin(), scale.end(), prop.scale.begin());
    }
    if (element.FindAttribute(L"rotation")) prop.rotation = NumberAttribute<float>(element, L"rotation");
    if (element.FindAttribute(L"height")) prop.height = NumberAttribute<float>(element, L"height");
    // Bit 0 sets the first flag and bit 1 the second, so "2" sets the second alone and "3" sets
    // both. Without the attribute both keep the record's own defaults.
    if (element.FindAttribute(L"flags")) {
        const uint32_t flags = NumberAttribute<uint32_t>(element, L"flags");
        if (flags > 3) throw BadDescription("A prop's flags are bits 0 and 1.");
        prop.renderFlag1 = (flags & 1) != 0;
        prop.renderFlag2 = (flags & 2) != 0;
    }
    return prop;
}

// A siege path is described by the points of its chain of lines.
std::shared_ptr<const RV3PathSegment> ReadSiegePath(const std::vector<float>& values) {
    // No path is a null pointer, which DescribeDummy takes as an empty chain.
    if (values.empty()) return nullptr;
    if (values.size() < 4 || values.size() % 2 != 0)
        throw BadDescription("A dummy brigade's path is two or more points, X Z each.");
    std::unique_ptr<RV3PathSegment> head;
    RV3PathSegment* last = nullptr;
    // Starts at the second point and joins each point to the one before it. "0 0 10 0 10 5" makes
    // two lines, from (0, 0) to (10, 0) and on to (10, 5).
    for (std::size_t k = 2; k + 1 < values.size(); k += 2) {
        auto line = std::make_unique<RV3LineSegment>();
        line->SetPoints(values[k - 2], values[k - 1], values[k], values[k + 1]);
        if (!head) {
            // Ownership of the first line stays with head; last is a plain pointer to the tail,
            // taken before the next line is attached to it.
            head = std::move(line);
            last = head.get();
        } else {
            last = last->AttachNext(std::move(line));
        }
    }
    return std::shared_ptr<const RV3PathSegment>(std::move(head));
}

// For an attribute that must be there and hold two numbers; the caller supplies the message for a
// wrong count, whereas PointAttribute builds one from the names.
KVMapFile::Point Pair(const RV3XMLTree& element, const wchar_t* name, const char* error) {
    const std::vector<float> values = Floats(element, name);
    if (values.size() != 2) throw BadDescription(error);
    return {values[0], values[1]};
}

KVMapFile::DummyBrigade ReadDummy(const RV3XMLTree& element) {
    KVMapFile::DummyBrigade dummy;
    dummy.objectId = NumberAttribute<uint32_t>(element, L"id");
    // Any number but 0 means true; the writing half uses 1 and 0.
    if (element.FindAttribute(L"water")) dummy.water = NumberAttribute<uint32_t>(element, L"water") != 0;
    // Path and points are both optional, so a dummy with neither is accepted. The path is a chain
    // of X Z pairs, the points are groups of three numbers.
    dummy.path = ReadSiegePath(Floats(element, L"path", false));
    const std::vector<float> points = Floats(element, L"points", false);
    if (points.size() % 3 != 0) throw BadDescription("A dummy brigade's points are three numbers each.");
    for (std::size_t k = 0; k < points.size(); k += 3) dummy.points.push_back({points[k], points[k + 1], points[k + 2]});
    return dummy;
}

// Region and entrance are required of a building of the map, while ReadCityPart lets both be left
// out.
KVMapFile::Building ReadBuilding(const RV3XMLTree& element) {
    KVMapFile::Building building;
    // Settled before the children are read, because the class decides whether trade nodes and
    // plots are allowed among them.
    building.className = Attribute(element, L"class", false);
    if (building.className.empty()) building.className = "building";
    building.typeName = Attribute(element, L"type");
    building.nameKey = Attribute(element, L"name", false);
    building.objectId = NumberAttribute<uint32_t>(element, L"id");
    const std::vector<float> at = Floats(element, L"at");
    if (at.size() != 2) throw BadDescription("A building's at is two numbers.");
    building.position = {at[0], at[1]};
    building.regionId = NumberAttribute<uint32_t>(element, L"region");
    const std::vector<float> entrance = Floats(element, L"entrance");
    if (entrance.size() != 2) throw BadDescription("A building's entrance is two numbers.");
    building.entrance = {entrance[0], entrance[1]};
    if (element.FindAttribute(L"direction")) {
        const std::vector<float> direction = Floats(element, L"direction");
        if (direction.size() != 2) throw BadDescription("A building's direction is two numbers.");
        building.entranceDir = {direction[0], direction[1]};
    }
    if (element.FindAttribute(L"heading")) building.heading = NumberAttribute<float>(element, L"heading");
    if (element.FindAttribute(L"height")) building.height = NumberAttribute<float>(element, L"height");
    if (element.FindAttribute(L"flags")) {
        const uint32_t flags = NumberAttribute<uint32_t>(element, L"flags");
        if (flags > 3) throw BadDescription("A building's flags are bits 0 and 1.");
        building.renderFlag1 = (flags & 1) != 0;
        building.renderFlag2 = (flags & 2) != 0;
    }
    // The children may come in any order; each kind keeps its own order in the record.
    for (const RV3XMLElement* node : element.GetChildren()) {
        const RV3XMLTree* child = node->AsTree();
        if (!child) continue;
        if (child->GetName() == L"dummy") {
            building.dummyBrigades.push_back(ReadDummy(*child));
        } else if (child->GetName() == L"node") {
            if (!KVMapFile::HasTradeNodeRecords(building.className))
                throw BadDescription("Only a fort or a villa has trade nodes.");
            KVMapFile::TradeNode node;
            node.objectId = NumberAttribute<uint32_t>(*child, L"id");
            node.offset = Pair(*child, L"offset", "A trade node's offset is two numbers.");
            if (child->FindAttribute(L"heading")) node.heading = NumberAttribute<float>(*child, L"heading");
            if (child->FindAttribute(L"height")) node.height = NumberAttribute<float>(*child, L"height");
            building.tradeNodes.push_back(node);
        } else if (child->GetName() == L"plot") {
            if (!KVMapFile::IsFarmClass(building.className)) throw BadDescription("Only a farm has plots.");
            KVMapFile::FarmPlot plot;
            const std::vector<float> plotAt = Floats(*child, L"at");
            const std::vector<float> cell = Floats(*child, L"cell");
            if (plotAt.size() != 2 || cell.size() != 2) throw BadDescription("A plot's at and cell are two numbers.");
            plot.x = plotAt[0];
            plot.z = plotAt[1];
            plot.cellX = static_cast<uint16_t>(cell[0]);
            plot.cellZ = static_cast<uint16_t>(cell[1]);
            plot.variant = static_cast<uint8_t>(NumberAttribute<uint32_t>(*child, L"variant"));
            building.plots.push_back(plot);
        } else {
            throw BadDescription("A building holds only dummy brigades, plots and trade nodes.");
        }
    }
    // Tested after the loop, when the nodes have been counted: a class with trade node records
    // must have exactly two, so giving none is refused as well. For other classes the loop has
    // already refused any node.
    if (KVMapFile::HasTradeNodeRecords(building.className) && building.tradeNodes.size() != 2)
        throw BadDescription("A fort or a villa has two trade nodes.");
    return building;
}

// Gives 0 when the attribute is missing, so a city or a city part without flags gets both set to
// false, unlike a prop or a building, which keeps its defaults.
uint32_t RenderFlags(const RV3XMLTree& element, const char* what) {
    if (!element.FindAttribute(L"flags")) return 0;
    const uint32_t flags = NumberAttribute<uint32_t>(element, L"flags");
    if (flags > 3) throw BadDescription(std::string(what) + "'s flags are bits 0 and 1.");
    return flags;
}

// Three entity references, "class type" each, six words.
std::array<KVMapFile::EntityRef, 3> ReadWallRefs(const RV3XMLTree& element, const wchar_t* name,
                                                 const std::array<KVMapFile::EntityRef, 3>& fallback) {
    // The fallback stands in for a missing attribute alone; one that is present must hold exactly
    // six words. Since blanks separate the words, a class or type name cannot contain one.
    if (!element.FindAttribute(name)) return fallback;
    const std::vector<std::string> words = Words(Attribute(element, name));
    if (words.size() != 6) throw BadDescription("A city's " + ToUTF8(name) + " is three pairs of class and type.");
    return {{{words[0], words[1]}, {words[2], words[3]}, {words[4], words[5]}}};
}

// Parts are placed by an offset instead of a map position, and much is optional: region, entrance,
// direction, heading and height stay at the record's defaults when left out.
KVMapFile::CityPart ReadCityPart(const RV3XMLTree& element) {
    KVMapFile::CityPart part;
    part.className = Attribute(element, L"class", false);
    if (part.className.empty()) part.className = "building";
    part.typeName = Attribute(element, L"type");
    // The type decides here: it overrides a class given in the description, so an outpost needs no
    // class attribute.
    if (part.typeName == "outpost") part.className = "outpost";
    part.objectId = NumberAttribute<uint32_t>(element, L"id");
    part.offset = Pair(element, L"offset", "A city part's offset is two numbers.");
    if (element.FindAttribute(L"heading")) part.heading = NumberAttribute<float>(element, L"heading");
    if (element.FindAttribute(L"height")) part.height = NumberAttribute<float>(element, L"height");
    if (element.FindAttribute(L"region")) part.regionId = NumberAttribute<uint32_t>(element, L"region");
    if (element.FindAttribute(L"entrance"))
        part.entrance = Pair(element, L"entrance", "A city part's entrance is two numbers.");
    if (element.FindAttribute(L"direction"))
        part.entranceDir = Pair(element, L"direction", "A city part's direction is two numbers.");
    const uint32_t flags = RenderFlags(element, "A city part");
    part.renderFlag1 = (flags & 1) != 0;
    part.renderFlag2 = (flags & 2) != 0;
    return part;
}

// A city of the map: its wall is the high wall of the game's default meshes
// unless it names others.
KVMapFile::City ReadCity(const RV3XMLTree& element) {
    KVMapFile::City city;
    city.scriptName = Attribute(element, L"name");
    city.nameKey = Attribute(element, L"key");
    city.objectId = NumberAttribute<uint32_t>(element, L"id");
    city.position = Pair(element, L"at", "A city's at is two numbers.");
    city.regionId = NumberAttribute<uint32_t>(element, L"region");
    if (element.FindAttribute(L"coastal")) city.coastal = NumberAttribute<uint32_t>(element, L"coastal") != 0;
    const uint32_t flags = RenderFlags(element, "A city");
    city.renderFlag1 = (flags & 1) != 0;
    city.renderFlag2 = (flags & 2) != 0;
    if (element.FindAttribute(L"mapid")) city.mapId = NumberAttribute<uint32_t>(element, L"mapid");
    // Three references in a fixed order, which the attribute must follow too when it replaces
    // them. DescribeCity writes the wall out in full even when it is this default.
    city.highWall = ReadWallRefs(element, L"wall",
                                 {{{"loftmesh", "WallWhiteTall"}, {"objectmesh", "WallTower02"}, {"objectmesh", "Gate01"}}});
    // The record's own initial value is the fallback, so without the attribute nothing changes.
    city.lowWall = ReadWallRefs(element, L"lowwall", city.lowWall);
    for (const RV3XMLElement* node : element.GetChildren()) {
        const RV3XMLTree* child = node->AsTree();
        if (!child) continue;
        if (child->GetName() == L"part") {
            city.parts.push_back(ReadCityPart(*child));
        } else if (child->GetName() == L"corner") {
            KVMapFile::CityCorner corner;
            // A corner's numbers are stored as the differences dx and dz, though the attribute is
            // called "at" as elsewhere.
            const KVMapFile::Point at = Pair(*child, L"at", "A corner's at is two numbers.");
            corner.dx = at.x;
            corner.dz = at.z;
            if (child->FindAttribute(L"height")) corner.height = NumberAttribute<float>(*child, L"height");
            if (child->FindAttribute(L"gate")) corner.gate = NumberAttribute<uint32_t>(*child, L"gate") != 0;
            city.corners.push_back(corner);
        } else if (child->GetName() == L"dummy") {
            city.dummyBrigades.push_back(ReadDummy(*child));
        } else {
            throw BadDescription("A city holds only parts, corners and dummy brigades.");
        }
    }
    // Counted once all children are read; 255 is the largest number a byte holds. Dummy brigades
    // are not limited here.
    if (city.parts.size() > 255 || city.corners.size() > 255)
        throw BadDescription("A city has at most 255 parts and 255 corners.");
    return city;
}

// Each child element gives one pair of id and value, whatever its name is; DescribeRecords writes
// such children as "of". A record with no children is accepted and has an empty list.
KVMapFile::BaseRecord ReadBase(const RV3XMLTree& element) {
    KVMapFile::BaseRecord record;
    record.objectId = NumberAttribute<uint32_t>(element, L"object");
    for (const RV3XMLElement* node : element.GetChildren())
        if (const RV3XMLTree* child = node->AsTree())
            record.bases.push_back({NumberAttribute<uint32_t>(*child, L"id"), NumberAttribute<float>(*child, L"value")});
    return record;
}

// A missing or empty attribute gives an empty list. Order and duplicates are kept as written.
std::vector<uint32_t> Ids(const RV3XMLTree& element, const wchar_t* name) {
    std::vector<uint32_t> ids;
    for (const std::string& word : Words(Attribute(element, name, false)))
        ids.push_back(Number<uint32_t>(word, ToUTF8(element.GetName()) + "'s " + ToUTF8(name)));
    return ids;
}

KVMapFile::Point PointAttribute(const RV3XMLTree& element, const wchar_t* name) {
    const std::vector<float> values = Floats(element, name);
    if (values.size() != 2) throw BadDescription(ToUTF8(element.GetName()) + "'s " + ToUTF8(name) + " is not one point.");
    return {values[0], values[1]};
}

// The landing is left out of a node with none.
KVMapFile::RaidNode ReadRaidNode(const RV3XMLTree& element) {
    KVMapFile::RaidNode node;
    node.objectId = NumberAttribute<uint32_t>(element, L"id");
    node.name = Attribute(element, L"name", false);
    // Point and region are read independently; whichever is missing keeps its default, which is
    // what DescribeRecords tests when it decides whether to write them.
    if (element.FindAttribute(L"landing")) node.landingPoint = PointAttribute(element, L"landing");
    if (element.FindAttribute(L"landingregion")) node.landingRegionId = NumberAttribute<uint32_t>(element, L"landingregion");
    node.position = PointAttribute(element, L"at");
    node.regionId = NumberAttribute<uint32_t>(element, L"region");
    node.targets = Ids(element, L"targets");
    return node;
}

// Numbers as the C locale writes them, six significant digits.
std::string Text(float value) {
    // Room enough for any float in this format, which takes at most a dozen or so characters. Six
    // digits can lose some of the value: 1234.567 is written as 1234.57, so a description read
    // back may differ slightly from the map it was made from.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The new value is handed to the element and not freed here. The text must be UTF-8, the form
// Attribute gives back when it reads.
void Set(RV3XMLTree& element, const wchar_t* name, const std::string& value) {
    element.SetAttribute(name, new RV3XMLCData(ToWide(value)));
}

// The separator goes before each point but the first, so the text has no blank at either end and
// Points can read it back.
std::string PointsText(const std::vector<KVMapFile::Point>& points) {
    std::string text;
    for (const KVMapFile::Point& point : points)
        text += (text.empty() ? "" : " ") + Text(point.x) + " " + Text(point.z);
    return text;
}

// The child is attached before it is filled in; the reference is good for as long as the parent
// holds the child.
RV3XMLTree& AddElement(RV3XMLTree& parent, const wchar_t* name) {
    auto* child = new RV3XMLTree(name);
    parent.AddChild(child);
    return *child;
}

// Takes the last place, not a count, and gives the form Range reads: 14 and 17 become "14-17", 14
// and 14 become "14".
std::string RangeText(uint32_t first, uint32_t last) {
    return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// Writes the grid as the smallest rectangle of columns and rows that holds the patches, then the
// builder's tables in the form CheckTables compares.
void DescribeTerrain(const RV3TerrainEngine& engine, RV3XMLTree& map) {
    RV3XMLTree& terrain = AddElement(map, L"terrain");
    Set(terrain, L"samples", std::to_string(engine.samplesX));
    Set(terrain, L"bits", std::to_string(engine.bitsPerSample));
    Set(terrain, L"spacing", Text(engine.spacing));
    Set(terrain, L"heightscale", Text(engine.heightScale));
    // The lower bounds start at the highest place Range accepts and the upper ones at 0, so the
    // first patch sets all four.
    uint32_t minColumn = 0xFFFFu, maxColumn = 0, minRow = 0xFFFFu, maxRow = 0;
    for (const auto& entry : engine.patches) {
        minColumn = std::min(minColumn, entry.second->column);
        maxColumn = std::max(maxColumn, entry.second->column);
        minRow = std::min(minRow, entry.second->row);
        maxRow = std::max(maxRow, entry.second->row);
    }
    // Without patches the bounds above would still hold their starting values, so neither range is
    // written.
    if (!engine.patches.empty()) {
        Set(terrain, L"columns", RangeText(minColumn, maxColumn));
        Set(terrain, L"rows", RangeText(minRow, maxRow));
        // A grid with holes says so; the builder always fills its rectangle.
        const std::size_t full = static_cast<std::size_t>(maxColumn - minColumn + 1) * (maxRow - minRow + 1);
        // With columns 14-17 and rows 2-3 the rectangle has 8 places; a terrain of 7 patches then
        // gets a patches attribute of 7. ReadTerrain does not read it back, so it informs the
        // reader of the text only.
        if (engine.patches.size() != full) Set(terrain, L"patches", std::to_string(engine.patches.size()));
    }
    std::string textures;
    for (const auto& texture : engine.textures) textures += (textures.empty() ? "" : " ") + texture->name;
    Set(terrain, L"textures", textures);
    Set(terrain, L"paintrules", std::to_string(engine.paintRules.size()));
    Set(terrain, L"lightkeys", std::to_string(RV3TerrainEngine::kLightKeyCount));
}

// High half of the byte first, as ReadPathRegion takes it: 16 bytes become one word of 32 digits.
std::string HexText(const KVMapFile::WaterPolygon& polygon) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : polygon) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

void DescribeDummy(const KVMapFile::DummyBrigade& dummy, RV3XMLTree& parent) {
    RV3XMLTree& line = AddElement(parent, L"dummy");
    Set(line, L"id", std::to_string(dummy.objectId));
    Set(line, L"water", dummy.water ? "1" : "0");
    // A chain is shown by the points it passes; its arcs are not told apart.
    std::string path;
    // The first segment gives its start and end, the later ones their end alone, as each is taken
    // to begin where the last one ended. The chain of two lines through three points is thus
    // written as six numbers, the form ReadSiegePath takes. The segment's y is the map's Z.
    for (const RV3PathSegment* segment = dummy.path.get(); segment; segment = segment->GetNext()) {
        if (path.empty()) path = Text(segment->GetStart().x) + " " + Text(segment->GetStart().y);
        path += " " + Text(segment->GetEnd().x) + " " + Text(segment->GetEnd().y);
    }
    if (!path.empty()) Set(line, L"path", path);
    std::string points;
    for (const std::array<float, 3>& point : dummy.points)
        for (float value : point) points += (points.empty() ? "" : " ") + Text(value);
    if (!points.empty()) Set(line, L"points", points);
}

// Three pairs in one line, the six words ReadWallRefs expects.
std::string RefsText(const std::array<KVMapFile::EntityRef, 3>& refs) {
    std::string text;
    for (const KVMapFile::EntityRef& ref : refs)
        text += (text.empty() ? "" : " ") + ref.className + " " + ref.typeName;
    return text;
}

// Writes most values even when they equal a default, so the text shows the city's state in full;
// the exceptions are the low wall, a part's usual class and a corner that is no gate.
void DescribeCity(const KVMapFile::City& city, RV3XMLTree& map) {
    RV3XMLTree& element = AddElement(map, L"city");
    Set(element, L"name", city.scriptName);
    Set(element, L"key", city.nameKey);
    Set(element, L"id", std::to_string(city.objectId));
    Set(element, L"at", Text(city.position.x) + " " + Text(city.position.z));
    Set(element, L"region", std::to_string(city.regionId));
    Set(element, L"coastal", city.coastal ? "1" : "0");
    Set(element, L"flags", std::to_string((city.renderFlag1 ? 1 : 0) | (city.renderFlag2 ? 2 : 0)));
    Set(element, L"mapid", std::to_string(city.mapId));
    Set(element, L"wall", RefsText(city.highWall));
    // Empty references have no words to show.
    bool lowWall = false;
    // One word in any of the three references is enough to have the low wall written. With none
    // the attribute must be left out, because ReadWallRefs would refuse a text without six words.
    for (const KVMapFile::EntityRef& ref : city.lowWall) lowWall = lowWall || !ref.className.empty() || !ref.typeName.empty();
    if (lowWall) Set(element, L"lowwall", RefsText(city.lowWall));
    for (const KVMapFile::CityPart& part : city.parts) {
        RV3XMLTree& child = AddElement(element, L"part");
        // ReadCityPart supplies this class when the attribute is missing.
        if (part.className != "building") Set(child, L"class", part.className);
        Set(child, L"type", part.typeName);
        Set(child, L"id", std::to_string(part.objectId));
        Set(child, L"offset", Text(part.offset.x) + " " + Text(part.offset.z));
        Set(child, L"heading", Text(part.heading));
        Set(child, L"height", Text(part.height));
        Set(child, L"region", std::to_string(part.regionId));
        Set(child, L"entrance", Text(part.entrance.x) + " " + Text(part.entrance.z));
        Set(child, L"direction", Text(part.entranceDir.x) + " " + Text(part.entranceDir.z));
        Set(child, L"flags", std::to_string((part.renderFlag1 ? 1 : 0) | (part.renderFlag2 ? 2 : 0)));
    }
    for (const KVMapFile::CityCorner& corner : city.corners) {
        RV3XMLTree& child = AddElement(element, L"corner");
        Set(child, L"at", Text(corner.dx) + " " + Text(corner.dz));
        Set(child, L"height", Text(corner.height));
        if (corner.gate) Set(child, L"gate", "1");
    }
    for (const KVMapFile::DummyBrigade& dummy : city.dummyBrigades) DescribeDummy(dummy, element);
}

// The height a ground area set at a map point: the stored sample nearest the
// point when it is not the hills' own there; none otherwise or off the terrain.
std::optional<float> GroundSetAt(const RV3TerrainEngine& engine, const KVMapFile::Point& at) {
    // A grid with fewer than two samples a side or without a spacing has patches of no width, and
    // the divisions below need one above 0.
    if (engine.samplesX < 2 || engine.samplesY < 2 || !(engine.spacing > 0.0f)) return std::nullopt;
    // Neighbouring patches share their edge samples, so a patch spans one step fewer than it has
    // samples: 65 samples at spacing 2 are 128 wide.
    const float patchWidth = static_cast<float>(engine.samplesX - 1) * engine.spacing;
    const float patchDepth = static_cast<float>(engine.samplesY - 1) * engine.spacing;
    // Written as a negation so that a NaN is turned away too. Negative values must not reach the
    // unsigned conversion below.
    if (!(at.x >= 0.0f) || !(at.z >= 0.0f)) return std::nullopt;
    // The conversion drops the fraction: with patches 128 wide, x = 300 falls in column 2, which
    // begins at 256.
    const auto column = static_cast<uint32_t>(at.x / patchWidth), row = static_cast<uint32_t>(at.z / patchDepth);
    const RV3EntityTerrainPatch* patch = engine.GetPatch(column, row);
    const RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
    // A place without a patch, or a patch without a type, has no samples to compare.
    if (!type) return std::nullopt;
    // Rounds to the nearest sample within the patch. For x = 300 in column 2 the remainder is 44,
    // which at spacing 2 is sample 22. Close to the far side the result can be samples - 1, the
    // edge sample the patch shares with its neighbour.
    const auto i = static_cast<uint32_t>(std::lround((at.x - static_cast<float>(column) * patchWidth) / engine.spacing));
    const auto j = static_cast<uint32_t>(std::lround((at.z - static_cast<float>(row) * patchDepth) / engine.spacing));
    // The position of the chosen sample, not of the point asked for, since the hills are to be
    // computed where the sample lies. In the example it is 2 * (2 * 64 + 22) = 300.
    const float x = engine.spacing * static_cast<float>(column * (engine.samplesX - 1) + i);
    const float z = engine.spacing * static_cast<float>(row * (engine.samplesY - 1) + j);
    const int32_t stored = type->GetHeightSample(i, j);
    // Both sides are whole stored samples, so an exact comparison is right here. Ground that was
    // set to the very height of the hills cannot be told from them and gives none.
    if (stored == terrainmap::HillSample(x, z, engine.bitsPerSample)) return std::nullopt;
    return static_cast<float>(stored) * engine.heightScale;
}

// Writes the records grouped by kind in a fixed order, whatever order a description had them in.
// Patch records are not written, as AddPatchRecords can make them again.
void DescribeRecords(const KVMapFile::Contents& contents, const RV3TerrainEngine& engine, RV3XMLTree& map) {
    for (const KVMapFile::PathRegion& region : contents.pathRegions) {
        RV3XMLTree& element = AddElement(map, L"pathregion");
        Set(element, L"id", std::to_string(region.id));
        Set(element, L"flags", std::to_string(region.flags));
        Set(element, L"centre", Text(region.centre.x) + " " + Text(region.centre.z));
        Set(element, L"radius", Text(region.radius));
        Set(element, L"points", PointsText(region.outline));
        // The terrain keeps no list of ground areas, so the height is recovered from the sample at
        // the region's centre.
        const std::optional<float> ground = GroundSetAt(engine, region.centre);
        if (ground) Set(element, L"ground", Text(*ground));
        // A mesh the builder made over the outline of ground under the water goes without saying.
        const bool madeMesh = ground && *ground < kWaterLevel && region.waterPolygons == WaterMeshOf(region.outline);
        // The mesh is left out only when ParseMapDescription would rebuild the same one: the
        // ground attribute was written, it lies below the water level, and the records equal what
        // WaterMeshOf makes of this outline. Any other mesh is written record by record.
        std::string water;
        for (const KVMapFile::WaterPolygon& polygon : region.waterPolygons)
            water += (water.empty() ? "" : " ") + HexText(polygon);
        if (!water.empty() && !madeMesh) Set(element, L"water", water);
    }
    for (const KVMapFile::Link& link : contents.links) {
        RV3XMLTree& element = AddElement(map, L"link");
        Set(element, L"a", std::to_string(link.regionA));
        Set(element, L"b", std::to_string(link.regionB));
        Set(element, L"edge", std::to_string(link.edge));
    }
    for (const KVMapFile::City& city : contents.cities) DescribeCity(city, map);
    for (const KVMapFile::Building& building : contents.buildings) {
        RV3XMLTree& element = AddElement(map, L"building");
        // Left out for the class ReadBuilding assumes by itself.
        if (building.className != "building") Set(element, L"class", building.className);
        Set(element, L"type", building.typeName);
        if (!building.nameKey.empty()) Set(element, L"name", building.nameKey);
        Set(element, L"id", std::to_string(building.objectId));
        Set(element, L"at", Text(building.position.x) + " " + Text(building.position.z));
        Set(element, L"region", std::to_string(building.regionId));
        Set(element, L"entrance", Text(building.entrance.x) + " " + Text(building.entrance.z));
        Set(element, L"direction", Text(building.entranceDir.x) + " " + Text(building.entranceDir.z));
        Set(element, L"heading", Text(building.heading));
        Set(element, L"height", Text(building.height));
        Set(element, L"flags", std::to_string((building.renderFlag1 ? 1 : 0) | (building.renderFlag2 ? 2 : 0)));
        for (const KVMapFile::DummyBrigade& dummy : building.dummyBrigades) DescribeDummy(dummy, element);
        // ReadBuilding insists on two of these for a fort or a villa and refuses them for other
        // classes, so the list is written as it stands.
        for (const KVMapFile::TradeNode& node : building.tradeNodes) {
            RV3XMLTree& line = AddElement(element, L"node");
            Set(line, L"id", std::to_string(node.objectId));
            Set(line, L"offset", Text(node.offset.x) + " " + Text(node.offset.z));
            Set(line, L"heading", Text(node.heading));
            Set(line, L"height", Text(node.height));
        }
        for (const KVMapFile::FarmPlot& plot : building.plots) {
            RV3XMLTree& element2 = AddElement(element, L"plot");
            Set(element2, L"at", Text(plot.x) + " " + Text(plot.z));
            Set(element2, L"cell", std::to_string(plot.cellX) + " " + std::to_string(plot.cellZ));
            Set(element2, L"variant", std::to_string(plot.variant));
        }
    }
    for (const KVMapFile::MapRegion& region : contents.mapRegions) {
        RV3XMLTree& element = AddElement(map, L"mapregion");
        Set(element, L"id", std::to_string(region.id));
        Set(element, L"name", region.name);
        if (!region.titleKey.empty()) Set(element, L"title", region.titleKey);
        if (!region.secondKey.empty()) Set(element, L"text", region.secondKey);
        Set(element, L"points", PointsText(region.outline));
        for (const KVMapFile::FogRun& run : region.fogRuns) {
            RV3XMLTree& fog = AddElement(element, L"fog");
            Set(fog, L"row", std::to_string(run.row));
            Set(fog, L"first", std::to_string(run.firstColumn));
            Set(fog, L"last", std::to_string(run.lastColumn));
        }
    }
    for (const KVMapFile::SoundRegion& region : contents.soundRegions) {
        RV3XMLTree& element = AddElement(map, L"soundregion");
        if (!region.name.empty()) Set(element, L"name", region.name);
        Set(element, L"at", Text(region.x) + " " + Text(region.y));
        Set(element, L"radius", Text(region.radius));
        Set(element, L"sound", std::to_string(region.soundIndex));
    }
    for (const KVMapFile::Prop& prop : contents.props) {
        RV3XMLTree& element = AddElement(map, L"prop");
        if (prop.className != "terrainprop") Set(element, L"class", prop.className);
        Set(element, L"type", prop.typeName);
        Set(element, L"id", std::to_string(prop.objectId));
        Set(element, L"at", Text(prop.position.x) + " " + Text(prop.position.z));
        Set(element, L"scale", Text(prop.scale[0]) + " " + Text(prop.scale[1]) + " " + Text(prop.scale[2]));
        Set(element, L"rotation", Text(prop.rotation));
        Set(element, L"height", Text(prop.height));
        Set(element, L"flags", std::to_string((prop.renderFlag1 ? 1 : 0) | (prop.renderFlag2 ? 2 : 0)));
    }
    for (const KVMapFile::RaidNode& node : contents.raidNodes) {
        RV3XMLTree& element = AddElement(map, L"raidnode");
        Set(element, L"id", std::to_string(node.objectId));
        if (!node.name.empty()) Set(element, L"name", node.name);
        // Either value being set is enough to write both, so a landing at the origin survives as
        // long as it has a region.
        if (node.landingRegionId != 0 || node.landingPoint != KVMapFile::Point{}) {
            Set(element, L"landing", Text(node.landingPoint.x) + " " + Text(node.landingPoint.z));
            Set(element, L"landingregion", std::to_string(node.landingRegionId));
        }
        Set(element, L"at", Text(node.position.x) + " " + Text(node.position.z));
        Set(element, L"region", std::to_string(node.regionId));
        std::string targets;
        for (uint32_t target : node.targets) targets += (targets.empty() ? "" : " ") + std::to_string(target);
        if (!targets.empty()) Set(element, L"targets", targets);
    }
    for (const KVMapFile::BaseRecord& record : contents.bases) {
        RV3XMLTree& element = AddElement(map, L"base");
        Set(element, L"object", std::to_string(record.objectId));
        for (const KVMapFile::Base& base : record.bases) {
            RV3XMLTree& of = AddElement(element, L"of");
            // The attribute is named id though the field is baseId; ReadBase reads it under that
            // name.
            Set(of, L"id", std::to_string(base.baseId));
            Set(of, L"value", Text(base.value));
        }
    }
}

}  // namespace

// Appends to the records and ground areas already in the description, so callers should pass a
// fresh one. On failure it returns false with the reason in error, and the description may hold
// whatever was read before the fault. The patch records are left to AddPatchRecords, which needs
// the built terrain.
bool ParseMapDescription(const std::string& text, MapDescription& description, std::string& error) {
    try {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(text);
        if (tree.GetName() != L"map") throw BadDescription("The description's root must be <map>.");
        bool terrainSeen = false;
        // Points into the tree, which is why the tables are checked inside this block while the
        // tree still exists.
        const RV3XMLTree* terrainElement = nullptr;
        for (const RV3XMLElement* node : tree.GetChildren()) {
            const RV3XMLTree* element = node->AsTree();
            if (!element) continue;
            const std::wstring& name = element->GetName();
            if (name == L"terrain") {
                // Should the element occur twice, the later one overwrites the options and is the
                // one whose tables are checked.
                ReadTerrain(*element, description.terrain);
                terrainSeen = true;
                terrainElement = element;
            } else if (name == L"pathregion") {
                description.contents.pathRegions.push_back(ReadPathRegion(*element));
                if (element->FindAttribute(L"ground")) {
                    // A reference to the element just added; nothing is added to that vector
                    // before the reference is last used, so it stays good.
                    KVMapFile::PathRegion& region = description.contents.pathRegions.back();
                    terrainmap::GroundArea area;
                    // The terrain gets its own copy of the outline, in the same order of points,
                    // with the map's z as second coordinate.
                    for (const KVMapFile::Point& point : region.outline) area.outline.emplace_back(point.x, point.z);
                    area.height = NumberAttribute<float>(*element, L"ground");
                    if (!std::isfinite(area.height)) throw BadDescription("A path region's ground is a number.");
                    description.terrain.grounds.push_back(std::move(area));
                    // Ground under the water without a mesh of its own gets one over its outline.
                    if (region.waterPolygons.empty() && description.terrain.grounds.back().height < kWaterLevel)
                        region.waterPolygons = WaterMeshOf(region.outline);
                }
            } else if (name == L"link") {
                // Tested at full width because the link keeps one byte; 256 would otherwise become
                // edge 0.
                const uint32_t edge = NumberAttribute<uint32_t>(*element, L"edge");
                if (edge > 255) throw BadDescription("A link's edge is a byte.");
                description.contents.links.push_back({NumberAttribute<uint32_t>(*element, L"a"),
                                                      NumberAttribute<uint32_t>(*element, L"b"),
                                                      static_cast<uint8_t>(edge)});
            } else if (name == L"mapregion") {
                description.contents.mapRegions.push_back(ReadMapRegion(*element));
            } else if (name == L"soundregion") {
                description.contents.soundRegions.push_back(ReadSoundRegion(*element));
            } else if (name == L"prop") {
                description.contents.props.push_back(ReadProp(*element));
            } else if (name == L"building") {
                description.contents.buildings.push_back(ReadBuilding(*element));
            } else if (name == L"city") {
                description.contents.cities.push_back(ReadCity(*element));
            } else if (name == L"raidnode") {
                description.contents.raidNodes.push_back(ReadRaidNode(*element));
            } else if (name == L"base") {
                description.contents.bases.push_back(ReadBase(*element));
            } else {
                throw BadDescription("Unknown element <" + ToUTF8(name) + "> in the description.");
            }
        }
        if (!terrainSeen) throw BadDescription("The description has no <terrain>.");
        // The tables are checked against what the builder makes from the same options.
        RV3TerrainEngine built;
        terrainmap::PatchTypeList types;
        // A copy with no columns and no rows, so the builder is asked for its tables without any
        // patches. The options handed back to the caller keep their real size.
        terrainmap::SyntheticMapOptions tablesOnly = description.terrain;
        tablesOnly.columns = tablesOnly.rows = 0;
        terrainmap::BuildSyntheticTerrain(tablesOnly, built, types);
        CheckTables(*terrainElement, built);
    } catch (const BadDescription& e) {
        error = e.what();
        return false;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// Cuts the outline into a fan of triangles from its first point and gives one record for each
// corner, so n points make 3 * (n - 2) records. ParseMapDescription and DescribeRecords both rely
// on the same outline giving the same bytes.
std::vector<KVMapFile::WaterPolygon> WaterMeshOf(const std::vector<KVMapFile::Point>& outline) {
    std::vector<KVMapFile::WaterPolygon> records;
    // Four points give the triangles 0, 1, 2 and 0, 2, 3, six records in all. Fewer than three
    // points give none, because k starts at 2.
    for (std::size_t k = 2; k < outline.size(); ++k)
        for (const KVMapFile::Point& corner : {outline[0], outline[k - 1], outline[k]}) {
            KVMapFile::WaterPolygon record{};
            // The world's x runs along the map's second axis and its z along the first.
            PutFloat(record, 0, corner.z);
            PutFloat(record, 4, kWaterLevel);
            PutFloat(record, 8, corner.x);
            // The last four bytes are set to 0xFF in every record. They take part in the
            // comparison in DescribeRecords, so a mesh that differs there alone is written out.
            for (std::size_t b = 12; b < 16; ++b) record[b] = 0xFF;
            records.push_back(record);
        }
    return records;
}

// Rebuilds the list of patches from the built terrain: each patch gets the ids of the path regions
// near it and the one map region its centre lies in. It needs path regions with at least one
// point. On failure it returns false, and contents keeps the patches made so far.
bool AddPatchRecords(KVMapFile::Contents& contents, const RV3TerrainEngine& engine, std::string& error) {
    const float patchWidth = static_cast<float>(engine.samplesX - 1) * engine.spacing;
    const float patchDepth = static_cast<float>(engine.samplesY - 1) * engine.spacing;
    // A map without named regions gets one that covers the patches, so that each centre has a
    // region to lie in. It stays in contents as an ordinary region, and a later call finds it
    // there and adds no other.
    if (contents.mapRegions.empty() && !engine.patches.empty()) {
        // The lower bounds begin at the largest float and the upper ones at 0, which is low enough
        // because columns and rows are unsigned and a patch's far side is above 0.
        float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = 0.0f, maxZ = 0.0f;
        for (const auto& entry : engine.patches) {
            minX = std::min(minX, static_cast<float>(entry.second->column) * patchWidth);
            minZ = std::min(minZ, static_cast<float>(entry.second->row) * patchDepth);
            maxX = std::max(maxX, static_cast<float>(entry.second->column + 1) * patchWidth);
            maxZ = std::max(maxZ, static_cast<float>(entry.second->row + 1) * patchDepth);
        }
        KVMapFile::MapRegion world;
        world.id = 1;
        world.name = "world";
        world.outline = {{minX, minZ}, {maxX, minZ}, {maxX, maxZ}, {minX, maxZ}};
        contents.mapRegions.push_back(world);
    }
    // Starting from an empty list lets the function be called again after the terrain or the
    // regions have changed.
    contents.patches.clear();
    for (const auto& entry : engine.patches) {
        KVMapFile::Patch record;
        record.key = entry.first;
        const float x0 = static_cast<float>(entry.second->column) * patchWidth;
        const float z0 = static_cast<float>(entry.second->row) * patchDepth;
        const float x1 = x0 + patchWidth, z1 = z0 + patchDepth;
        for (const KVMapFile::PathRegion& region : contents.pathRegions) {
            // Compares the bounding box of the outline with the patch, so a region can be listed
            // though its outline only comes near. With patches 128 wide, a region from x = 100 to
            // 128 is listed in columns 0 and 1, since 128 >= 128; one from 128 to 200 is listed in
            // column 1 but not in column 0, since 128 < 128 is false.
            float minX = region.outline[0].x, maxX = minX, minZ = region.outline[0].z, maxZ = minZ;
            for (const KVMapFile::Point& point : region.outline) {
                minX = std::min(minX, point.x);
                maxX = std::max(maxX, point.x);
                minZ = std::min(minZ, point.z);
                maxZ = std::max(maxZ, point.z);
            }
            // A region holds the points of its outline's far sides (the game's point-in-polygon
            // test counts them in), and a point on a patch's near side is that patch's, so a
            // region that ends where a patch begins is listed there too.
            if (minX < x1 && maxX >= x0 && minZ < z1 && maxZ >= z0) record.pathRegions.push_back(region.id);
        }
        // Checked after all regions have been gathered; a patch with exactly the greatest number
        // still passes.
        if (record.pathRegions.size() > KVMapFile::kMaxPatchRegions) {
            error = FormatString("Patch (%u, %u) touches more than %u path regions.", entry.second->column,
                                 entry.second->row, KVMapFile::kMaxPatchRegions);
            return false;
        }
        // The centre alone decides, so a patch that straddles a border belongs to the region that
        // holds its middle.
        const RV3Vector centre((x0 + x1) / 2.0f, (z0 + z1) / 2.0f);
        // The search stops at the first match, so where map regions overlap the earlier one in the
        // list wins. Outlines of fewer than three points enclose nothing and are skipped before
        // the polygon test.
        const auto holder = std::find_if(contents.mapRegions.begin(), contents.mapRegions.end(), [&](const auto& r) {
            std::vector<RV3Vector> outline;
            for (const KVMapFile::Point& point : r.outline) outline.emplace_back(point.x, point.z);
            return outline.size() >= 3 && PointInPoly(centre, outline);
        });
        // Named regions therefore have to cover the centre of every patch; a gap between them is
        // an error and is not filled with the world region.
        if (holder == contents.mapRegions.end()) {
            error = FormatString("Patch (%u, %u) lies in no named map region.", entry.second->column, entry.second->row);
            return false;
        }
        record.mapRegion = holder->id;
        contents.patches.push_back(std::move(record));
    }
    return true;
}

// Fills the element it is given, naming it as the root ParseMapDescription asks for. The terrain
// comes first, then the records; the engine is needed for the second part too, where the ground
// heights of path regions are looked up in it.
void DescribeMap(const KVMapFile::Contents& contents, const RV3TerrainEngine& engine, RV3XMLTree& description) {
    description.SetName(L"map");
    DescribeTerrain(engine, description);
    DescribeRecords(contents, engine, description);
}

}  // namespace mapdesc
