/*
 * Fills a region from its map-file record and carries its ID and discovered flag to and from saved
 * games. Read converts the record and passes the outline to SetOutline, which renews polygon and
 * centre together. Both XML directions run through one field visitor, so element names and the
 * default stand in a single place.
 */
#include "game/map/KVMapRegion.h"

#include "game/world/KVSavedFields.h"
#include "rv3/core/RV3Language.h"
#include "rv3/types/RV3BoundSerializer.h"

template class RV3BoundSerializerBase<KVMapRegion>;

KVMapRegion::KVMapRegion() = default;
KVMapRegion::~KVMapRegion() = default;

namespace {

// The entry belongs to the string table; a region only borrows the pointer. An empty key gives
// null without asking the table.
const RV3LanguageEntry* GameTextOrNull(const std::string& key) {
    const RV3LanguageEntry* entry = nullptr;
    return !key.empty() && GetLanguage(kLanguageKV).TryGetEntry(key, entry) ? entry : nullptr;
}

}  // namespace

void KVMapRegion::Read(const KVMapFile::MapRegion& record) {
    m_id = static_cast<int32_t>(record.id);
    m_name = record.name;
    m_titleText = GameTextOrNull(record.titleKey);
    m_secondText = GameTextOrNull(record.secondKey);
    std::vector<RV3Vector> outline;
    outline.reserve(record.outline.size());
    // The record's ground plane is x and z, so z becomes the y of the 2D outline.
    for (const KVMapFile::Point& point : record.outline) outline.emplace_back(point.x, point.z);
    SetOutline(outline);
    m_fogRuns.clear();
    m_fogRuns.reserve(record.fogRuns.size());
    for (const KVMapFile::FogRun& run : record.fogRuns) m_fogRuns.push_back({run.row, run.firstColumn, run.lastColumn});
}

void KVMapRegion::SetOutline(const std::vector<RV3Vector>& points) {
    m_outline.Clear();
    RV3Vector sum;
    for (const RV3Vector& p : points) {
        m_outline.AddPoint(p);
        sum.x += p.x;
        sum.y += p.y;
    }
    const float n = static_cast<float>(points.size());
    // The corners are averaged, not the area: (0,0), (4,0), (4,4), (0,4) and (0,2) give (1.6, 2).
    // The empty case is chosen first because n is then 0.
    m_centre = points.empty() ? RV3Vector() : RV3Vector(sum.x / n, sum.y / n);
}

// Map files give region IDs as unsigned numbers, and saved games write them so.
// Named, not anonymous: the unity build joins this file with others.
namespace kvmapregion {

void VisitFields(KVSavedFields& fields, int32_t& regionId, bool& discovered) {
    uint32_t id = static_cast<uint32_t>(regionId);
    // An ID of -1 is saved as 4294967295 through the unsigned copy and comes back as -1.
    if (fields.Always(L"id", id)) regionId = static_cast<int32_t>(id);
    fields.Field(L"discovered", discovered, false);
}

}  // namespace kvmapregion

void RV3BoundSerializer<KVMapRegion>::WriteXML(RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    kvmapregion::VisitFields(fields, m_value->m_id, m_value->m_discovered);
}

void RV3BoundSerializer<KVMapRegion>::ReadXML(const RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    kvmapregion::VisitFields(fields, m_value->m_id, m_value->m_discovered);
}
