// Path searches over region layouts made from the bytes: a grid of up to
// 12 x 12 square regions of every kind (land, water, shore, forest, city,
// restricted, end-only, blocked, none), linked both ways to the cells
// beside them, and a start and a goal that may lie outside the grid. One
// request runs to its end with forest detours and one without, for a land
// mover or a ship and a radius from the bytes, with the "AvoidForestPaths"
// setting on or off. A search must finish; a successful one must carry a
// chain that ends at the goal, unless start and goal coincide; a released
// search must leave nothing behind.
//
// Bytes: columns, rows, options (bit 0 ship, bit 1 avoid forests), radius,
// start x, start y, goal x, goal y, then one byte per cell from the bottom
// row up (missing cells are land).

#include <cmath>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "game/app/settings/KVSettings.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/nav/map/NavBuilder.h"
#include "rv3/2d/RV3PathSegment.h"

namespace {

constexpr char kKinds[] = {'.', '~', 's', 'F', 'C', 'R', 'E', '#', ' '};
constexpr int kFrameLimit = 1000;

float Coordinate(uint8_t byte, uint32_t cells) { return byte / 255.0f * (cells + 2.0f) - 1.0f; }

void RunOne(kvtest::NavMap& map, const RV3Vector& start, const RV3Vector& goal, bool ship, float radius,
            bool detours) {
    KVPathSearch* search = map.graph->RequestPath(start, goal, ship, radius, true, true, detours, nullptr, "fuzz");
    if (!search) fuzz::Fail("no search was handed out");
    for (int frame = 0; frame < kFrameLimit && search->state != KVPathSearch::kFinished; ++frame)
        map.graph->Think(0.016f);
    if (search->state != KVPathSearch::kFinished) fuzz::Fail("a search did not finish");
    if (!search->failed) {
        if (search->segments) {
            RV3Vector end;
            search->segments->GetEndPoint(end);
            if (!(end.DistanceSquared(goal) <= 1e-4f)) fuzz::Fail("a successful chain does not end at the goal");
        } else if (start.DistanceSquared(goal) > 1e-4f) {
            fuzz::Fail("a successful search between two points has no chain");
        }
    }
    search->ReleaseReference();
    map.graph->Think(0.016f);
    if (!map.graph->GetSearches().empty()) fuzz::Fail("a released search was kept");
}

}  // namespace

int FuzzPathSearch(const uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    const uint32_t columns = 1 + data[0] % 12;
    const uint32_t rows = 1 + data[1] % 12;
    const bool ship = data[2] & 1;
    KVSettings settings;
    settings.AvoidForestPaths = (data[2] & 2) != 0;
    const float radius = 0.05f + (data[3] % 32) / 16.0f;
    const RV3Vector start(Coordinate(data[4], columns), Coordinate(data[5], rows));
    const RV3Vector goal(Coordinate(data[6], columns), Coordinate(data[7], rows));

    std::vector<std::string> grid(rows, std::string(columns, '.'));
    std::size_t next = 8;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns && next < size; ++c)
            grid[rows - 1 - r][c] = kKinds[data[next++] % std::size(kKinds)];

    kvtest::NavMap map(grid);
    map.game.SetSettings(&settings);
    RunOne(map, start, goal, ship, radius, true);
    RunOne(map, start, goal, ship, radius, false);
    map.game.SetSettings(nullptr);
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzPathSearch(data, size); }
#endif
