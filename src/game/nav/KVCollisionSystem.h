#pragma once
// A group of circular objects relaxed apart: each pass pushes every object
// that is not pinned by soft forces (toward its attractors, away from the
// walls of its path region, away from the other objects) until a pass moves
// nothing. Optionally files its objects in a square grid of cells.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/nav/KVCollisionObject.h"
#include "rv3/core/RV3Vector.h"

class KVCollisionManager;

// One end of a debug line: the map point as (second coordinate, height,
// first coordinate) and its ARGB colour.
struct KVDebugVertex {
    float    x = 0.0f;
    float    y = 0.0f;
    float    z = 0.0f;
    uint32_t colour = 0;
};

class KVCollisionSystem {
public:
    enum State : int32_t { kIdle = 0, kRelaxing = 1, kSettled = 2, kReleased = 3 };
    using ObjectMap = std::map<int32_t, KVCollisionObject>;

    explicit KVCollisionSystem(KVCollisionManager* manager);

    // A new object at the position; an ID already present raises
    // RV3Exception and changes nothing.
    KVCollisionObject& AddObject(int32_t id, const RV3Vector& position, KVPathRegion* region, float radius, bool soft,
                                 bool pinned);
    // Removes the object, if present, from its cell and the map.
    void RemoveObject(int32_t id);
    KVCollisionObject* FindObject(int32_t id);
    // Gives the objects, in ID order, the IDs 0, 1, 2, ...
    void Renumber();
    // One relaxation pass.
    void Step(float factor);
    // Appends two vertices per line at lines[lineCount...], never past capacity lines.
    void DrawDebug(KVDebugVertex* lines, uint32_t& lineCount, uint32_t capacity) const;

    // The optional grid: a cell size above the grid size raises RV3Exception.
    void SetGrid(const RV3Vector& centre, float cellSize, float gridSize);
    // The cell of the position; outside the grid raises RV3Exception.
    uint32_t GetCellIndex(const RV3Vector& position) const;
    void GridInsert(KVCollisionObject& object);
    void GridRemove(const KVCollisionObject& object);

    const ObjectMap& GetObjects() const { return m_objects; }
    bool HasGrid() const { return !m_cells.empty(); }
    const std::vector<int32_t>& GetCell(uint32_t index) const { return m_cells[index]; }

    int32_t state = kIdle;  // the owner sets 1 to relax and 3 to release

private:
    // Moves one object; true when it moved.
    bool Relax(KVCollisionObject& object, float factor);

    KVCollisionManager*               m_manager;  // the owner
    ObjectMap                         m_objects;
    float                             m_cellSize = 0.0f;
    uint32_t                          m_cellsPerSide = 0;
    std::vector<std::vector<int32_t>> m_cells;  // object IDs per cell
    RV3Vector                         m_origin;
};
