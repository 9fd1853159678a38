/*
 * Builds a plain-text report of the manager's resources and of how full its shared buffers are.
 * StatsText lists each resource, then adds one row per vertex format and a last row for the index
 * buffers, with figures from GetSharedVBStats and GetSharedIBStats. PrintStats writes that text to
 * a stream, standard output by default. Vertex rows count sizes in bytes, the index row in
 * indices.
 */
#include "rv3/resources/RV3ResourceManager.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <string>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3SharedIBResource.h"
#include "rv3/resources/RV3SharedVBResource.h"

namespace {

struct KindName {
    int32_t     kind;
    const char* name;
};

constexpr KindName kKindNames[] = {
    {RV3ResourceSurface, "Surface"},
    {RV3ResourceTexture, "Texture"},
    {RV3ResourceDynamicTexture, "Dynamic Texture"},
    {RV3ResourceScreen, "Screen"},
    {RV3ResourceVertexBuffer, "Vertex Buffer"},
    {RV3ResourceIndexBuffer, "Index Buffer"},
    {RV3ResourceRenderTexture, "Render Texture"},
    {RV3ResourceSharedVB, "Shared Vertex Buffer"},
    {RV3ResourceSharedIB, "Shared Index Buffer"},
};

// The rows of the shared-buffer table: the vertex formats the engine's
// geometry uses, then the untyped buffers.
struct SharedRow {
    const char* label;
    uint32_t    fvf;
};

// Labels carry their own tabs to line up with the header. StatsText asks only for the formats
// listed here, so buffers of another format need a row of their own to show up; the last row
// gathers those whose format is 0.
constexpr SharedRow kSharedVBRows[] = {
    {"Tex:\t\t", 0x102},      {"TexDiff:\t", 0x142}, {"Diff\t\t", 0x42},     {"NormTex\t\t", 0x112},
    {"NormTex3\t", 0x10112}, {"Tex4   \t", 0x20102}, {"Non-FVF\t\t", 0},
};

std::string StatsRow(const char* label, uint32_t total, uint32_t free, uint32_t totalChunks, uint32_t freeChunks,
                     uint32_t largest) {
    // The printed order is free, total, largest, free chunks, total chunks, as in the header line
    // of StatsText, and differs from the parameter order.
    return label + FormatString("%d\t\t%d\t\t%d\t\t%d\t\t%d\n", static_cast<int>(free), static_cast<int>(total),
                                static_cast<int>(largest), static_cast<int>(freeChunks),
                                static_cast<int>(totalChunks));
}

}  // namespace

std::string RV3ResourceManager::GetResourceKindName(int32_t kind) {
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind) return entry.name;
    // A kind without an entry in the table still gets a printable name, so the report never fails
    // on one.
    return "Unknown";
}

void RV3ResourceManager::GetSharedVBStats(uint32_t fvf, uint32_t& total, uint32_t& free, uint32_t& totalChunks,
                                          uint32_t& freeChunks, uint32_t& largest) const {
    // The outputs are cleared first because the loop adds to them; a format that no buffer has
    // therefore reports zeros.
    total = free = totalChunks = freeChunks = largest = 0;
    for (const RV3SharedVBResource* buffer : m_sharedVBs) {
        if (buffer->GetFVF() != fvf) continue;
        total += buffer->GetSize();
        totalChunks += static_cast<uint32_t>(buffer->Chunks().size());
        freeChunks += static_cast<uint32_t>(buffer->FreeBlocks().size());
        free += buffer->FreeTotal();
        // The largest range is a maximum, not a sum, since a chunk must fit into one range:
        // buffers whose largest ranges are 300 and 500 give 500, even with 800 free in total.
        largest = std::max(largest, buffer->LargestFree());
    }
}

void RV3ResourceManager::GetSharedIBStats(uint32_t& total, uint32_t& free, uint32_t& totalChunks, uint32_t& freeChunks,
                                          uint32_t& largest) const {
    total = free = totalChunks = freeChunks = largest = 0;
    for (const RV3SharedIBResource* buffer : m_sharedIBs) {
        total += buffer->GetCount();
        totalChunks += static_cast<uint32_t>(buffer->Chunks().size() + buffer->FreeBlocks().size());
        freeChunks += static_cast<uint32_t>(buffer->FreeBlocks().size());
        // The free figures come from the buffers' free lists, and a list stays empty until the
        // first chunk is placed.
        free += buffer->FreeTotal();
        largest = std::max(largest, buffer->LargestFree());
    }
}

std::string RV3ResourceManager::StatsText() const {
    // Built by appending: names of any length must come out whole.
    std::string text = "RV3 Resource Manager Stats\n\nResources\n\n";
    for (const auto& resource : m_resources) {
        text += "Resource (" + GetResourceKindName(resource->GetKind()) + ", " +
                (resource->IsCached() ? "Cached" : "Flushed") + ", Ref: " + std::to_string(resource->GetRefCount()) +
                ", File: " + resource->GetName() + " " + resource->DescribeStats() + ")\n";
    }
    text += "\nShared Buffer Stats\n\n";
    text += "Type\t\tFree\t\tTotal\t\tLargest\t\tFree\t\tTotal\n";
    // Left without values on purpose: both stats methods set all five before adding to them, so no
    // row carries figures over from the previous one.
    uint32_t total, free, totalChunks, freeChunks, largest;
    for (const SharedRow& row : kSharedVBRows) {
        GetSharedVBStats(row.fvf, total, free, totalChunks, freeChunks, largest);
        text += StatsRow(row.label, total, free, totalChunks, freeChunks, largest);
    }
    GetSharedIBStats(total, free, totalChunks, freeChunks, largest);
    text += StatsRow("IB\t\t", total, free, totalChunks, freeChunks, largest);
    return text;
}

void RV3ResourceManager::PrintStats() const { PrintStats(std::cout); }

void RV3ResourceManager::PrintStats(std::ostream& out) const { out << StatsText() << std::flush; }
