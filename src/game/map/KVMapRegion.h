#pragma once
// A named area of the map: an outline with a display title, discovered the
// first time a brigade of the player enters it. The map loader makes the
// regions and the game keeps them in map-file order; discovery announces the
// region, starts the quest objectives listed in it and lifts the fog from its
// fog runs.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "game/map/KVMapFile.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class KVCity;
class KVQuestObjective;
class RV3LanguageEntry;

class KVMapRegion {
public:
    // A run of fog cells in the map-wide grid of eight cells a patch side.
    struct FogRun {
        int32_t row = 0;
        int32_t firstColumn = 0;
        int32_t lastColumn = 0;
    };

    KVMapRegion();
    KVMapRegion(const KVMapRegion&) = delete;
    KVMapRegion& operator=(const KVMapRegion&) = delete;
    virtual ~KVMapRegion();

    // Takes the map file's record: ID, name, the two text keys looked up in the game's string table
    // (null when absent), the outline in place of any earlier one, and the fog runs.
    void Read(const KVMapFile::MapRegion& record);
    // Replaces the outline; the centre becomes the mean of the points ((0, 0) without any).
    void SetOutline(const std::vector<RV3Vector>& points);
    // True inside the outline; never below 3 points.
    bool Contains(const RV3Vector& p) const { return m_outline.Contains(p); }

    int32_t                  m_id = 0;
    std::string              m_name;  // lookups compare it exactly
    bool                     m_discovered = false;
    RV3StaticPoly            m_outline;
    RV3Vector                m_centre;
    const RV3LanguageEntry*  m_secondText = nullptr;  // of the game's string table, or null
    const RV3LanguageEntry*  m_titleText = nullptr;   // shown for a discovered region
    std::vector<FogRun>      m_fogRuns;
    std::list<KVQuestObjective*> m_objectives;        // not owned
    std::list<RV3PtrListIterTypes::tracked_iterator<KVCity>> m_cities;
};

// Saved games keep a region's discovery as the element "region":
//   <region>
//     <id>12</id>                   the region's ID, unsigned decimal
//     <discovered>true</discovered> written only when set; absent reads as false
//   </region>
// Reading clears the discovered flag before it reads "discovered"; an absent
// "id" leaves the ID as it was.
template <>
class RV3BoundSerializer<KVMapRegion> : public RV3BoundSerializerBase<KVMapRegion> {
public:
    using RV3BoundSerializerBase<KVMapRegion>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in KVMapRegion.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVMapRegion>;
