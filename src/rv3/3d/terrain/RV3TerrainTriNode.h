#pragma once
// One node of a terrain patch's binary triangle trees: a right isosceles
// triangle of the vertex grid that splits at the midpoint of its hypotenuse.
// The corners are not stored; every walk passes them down from the roots.
//
// Nodes come from one process-wide pool (last freed, first reused) so that
// re-tessellating every frame allocates nothing once the pool is warm. Nodes
// move between trees and the pool only; they go back to the heap when the
// pool is emptied. Main thread only.

#include <cstdint>

class RV3EntityTerrainPatch;

struct RV3TerrainTriNode {
    RV3TerrainTriNode*     leftChild = nullptr;       // a node has both children or none
    RV3TerrainTriNode*     rightChild = nullptr;
    RV3TerrainTriNode*     leftNeighbour = nullptr;   // across the left leg
    RV3TerrainTriNode*     rightNeighbour = nullptr;  // across the right leg
    RV3TerrainTriNode*     baseNeighbour = nullptr;   // across the hypotenuse
    RV3EntityTerrainPatch* owner = nullptr;           // the patch whose tree holds the node
};

// A node from the pool, or a new one from the heap (counted) when the pool is
// empty. Its fields are not cleared: every split sets all of them.
RV3TerrainTriNode* TakeTriangleNode();
// Puts the node back on the pool's free list.
void ReturnTriangleNode(RV3TerrainTriNode* node);
// Empties the pool, then fills it with count fresh nodes; the counter becomes count.
void ReserveTriangleNodes(uint32_t count);
// Deletes every pooled node; the counter becomes 0.
void FreeTriangleNodes();
// Nodes ever taken from the heap for the pool since the counter was last set.
uint32_t GetTriangleNodeCount();
void SetTriangleNodeCount(uint32_t count);
// Nodes waiting on the free list.
uint32_t GetFreeTriangleNodeCount();
