/*
 * Fills per-vertex arrays from a definition's child or from values handed over in code, and finds
 * the array that feeds a shader element. Each value takes one 32-bit slot, so floats and packed
 * colours share the same storage and the usage tells them apart. The lookups return pointers into
 * the list, which keeps ownership of its maps.
 */
#include "rv3/3d/mesh/RV3VertexMap.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "rv3/3d/shader/RV3ShaderVertexElement.h"
#include "rv3/3d/shader/RV3ShaderValueTables.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Utils.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

// An integer attribute; false when absent or not a number.
bool ReadIntAttribute(const RV3ConfigNode& node, const char* name, int32_t& out) {
    const std::string text = node.GetAttribute(name);
    if (text.empty()) return false;
    const char* begin = text.data();
    while (begin < text.data() + text.size() && (*begin == ' ' || *begin == '\t')) ++begin;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    if (begin < text.data() + text.size() && *begin == '+') ++begin;
    int32_t value = 0;
    // Parsing stops at the first character that is no digit, so "12px" reads as 12. A number too
    // large for 32 bits fails and leaves out unchanged.
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc()) return false;
    out = value;
    return true;
}

}  // namespace

RV3VertexMap::RV3VertexMap(RV3ConfigNode& node) { Load(node); }

RV3VertexMap::RV3VertexMap(std::string name, int32_t id, int32_t usage, int32_t dimensions, int32_t count)
    : name(std::move(name)), id(id), usage(usage), dimensions(dimensions) {
    // Relies on the dimensions set by the initialisers above.
    Allocate(count);
}

// Attributes are stored as they are read: a return of 0 may leave a new name, id, dimensions or
// usage behind, while count and data keep their earlier state.
int32_t RV3VertexMap::Load(RV3ConfigNode& node) {
    RV3ConfigNode* child = node.CurrentChild();
    if (child == nullptr) return 0;
    ReadIntAttribute(*child, "id", id);
    name = child->GetAttribute("name");
    ToLowerInPlace(name);
    // Names outside the table fall back to the position id, so a stray name
    // listed first would feed position elements; that is the files' contract.
    if (id == 0) id = ParseVertexMapKind(name);

    if (!ReadIntAttribute(*child, "dimensions", dimensions)) return 0;
    // A map of no values per vertex would divide by zero below and feed nothing.
    if (dimensions < 1) dimensions = 1;
    const std::string usageText = child->GetAttribute("usage");
    if (usageText.empty()) return 0;
    usage = ParseDeclUsage(usageText);
    int32_t values = 0;
    if (!ReadIntAttribute(*child, "numvals", values)) return 0;
    // The division drops an incomplete last vertex: 10 values of 3 dimensions give 3 vertices, and
    // 9 values are asked for.
    count = values > 0 ? values / dimensions : 0;

    const int32_t total = count * dimensions;
    // At least one slot is allocated, so a map of no vertices still answers true to HasData.
    data = std::make_unique<uint32_t[]>(static_cast<std::size_t>(std::max(total, 1)));
    const bool color = usage == kUsageColor;
    const int read = color ? node.GetChildUInts(data.get(), total)
                           : node.GetChildFloats(reinterpret_cast<float*>(data.get()), total);
    if (read != 1) {
        // Emptied before raising, so that no partly read values remain in the map.
        data.reset();
        count = 0;
        if (color) RV3_THROW(RV3Exception, L"Error loading color vertex map data.", "3D\\RV3VertexMap");
        RV3_THROW(RV3Exception, L"Error loading vertex map data.", "3D\\RV3VertexMap");
    }
    return 1;
}

void RV3VertexMap::Allocate(int32_t vertexCount) {
    if (dimensions < 1) dimensions = 1;
    count = std::max(vertexCount, 0);
    data = std::make_unique<uint32_t[]>(static_cast<std::size_t>(std::max(count * dimensions, 1)));
}

void RV3VertexMap::SetValues(int32_t vertex, int32_t first, const void* values, int32_t valueCount) {
    if (!data || vertex < 0 || first < 0 || valueCount <= 0) return;
    // Computed in 64 bits so that a large vertex number cannot overflow. With 3 dimensions and 4
    // vertices (12 values), vertex 3 and first 1 start at 10, and a run of 5 values is cut to 2. A
    // run may continue into the following vertices.
    const int64_t start = static_cast<int64_t>(dimensions) * vertex + first;
    const int64_t total = static_cast<int64_t>(dimensions) * count;
    if (start >= total) return;
    const int64_t n = std::min<int64_t>(valueCount, total - start);
    std::memcpy(data.get() + start, values, static_cast<std::size_t>(n) * sizeof(uint32_t));
}

RV3VertexMap* FindVertexMap(const RV3VertexMapList& maps, int32_t id) {
    for (const auto& map : maps)
        if (map && map->id == id) return map.get();
    return nullptr;
}

RV3VertexMap* FindVertexMapForElement(const RV3VertexMapList& maps, const RV3ShaderVertexElement& element) {
    for (const auto& map : maps) {
        if (!map) continue;
        // A map with an id is matched by that id alone, never by usage or name.
        if (map->id != 0) {
            if (map->id == element.kind) return map.get();
        } else if (element.kind == 0 && (map->usage == element.usage || map->name == element.name)) {
            return map.get();
        }
    }
    return nullptr;
}
