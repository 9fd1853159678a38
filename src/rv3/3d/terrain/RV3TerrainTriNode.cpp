#include "rv3/3d/terrain/RV3TerrainTriNode.h"

#include <vector>

namespace {

// The pool owns the nodes on its free list; nodes in trees belong to no one
// until they come back, so the pool can only delete what it holds.
struct NodePool {
    std::vector<RV3TerrainTriNode*> free;
    uint32_t                        allocated = 0;

    ~NodePool() {
        for (RV3TerrainTriNode* node : free) delete node;
    }
};

NodePool& Pool() {
    static NodePool pool;
    return pool;
}

}  // namespace

RV3TerrainTriNode* TakeTriangleNode() {
    NodePool& pool = Pool();
    if (pool.free.empty()) {
        ++pool.allocated;
        return new RV3TerrainTriNode();
    }
    RV3TerrainTriNode* node = pool.free.back();
    pool.free.pop_back();
    return node;
}

void ReturnTriangleNode(RV3TerrainTriNode* node) {
    if (node) Pool().free.push_back(node);
}

void ReserveTriangleNodes(uint32_t count) {
    FreeTriangleNodes();
    NodePool& pool = Pool();
    pool.free.reserve(count);
    for (uint32_t k = 0; k < count; ++k) pool.free.push_back(new RV3TerrainTriNode());
    pool.allocated = count;
}

void FreeTriangleNodes() {
    NodePool& pool = Pool();
    for (RV3TerrainTriNode* node : pool.free) delete node;
    pool.free.clear();
    pool.free.shrink_to_fit();
    pool.allocated = 0;
}

uint32_t GetTriangleNodeCount() { return Pool().allocated; }
void SetTriangleNodeCount(uint32_t count) { Pool().allocated = count; }
uint32_t GetFreeTriangleNodeCount() { return static_cast<uint32_t>(Pool().free.size()); }
