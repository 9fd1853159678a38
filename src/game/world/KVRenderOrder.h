#pragma once
// The drawing order of one layer of the render list. Entries are numbered as
// they are filed (0, 1, ...); the order answers where each one stands, by the
// render list's rules (KVRenderList::AddRenderObject), without moving the
// entries filed before it.
//
// A layer grouped by keys is a row of render-value runs in the order each
// value first came, each a row of texture runs in the order each texture
// first came within it: an entry ends its pair's run.
//
// A unit layer is a linked list. Each unit type's entries stand together
// (a block), and a block is a row of runs of one mode; an entry without a
// unit stands alone at the end. What the rules look for is kept as the
// entries come: per type its block's last entry and, per mode, the last
// entry of the mode's first run; per type, mode and skeleton states a
// search tree by state time, each subtree knowing its entry met first in
// the list, for the first entry of the same pose. Entries carry order
// labels (spread out again locally when two meet), so that "first in the
// list" is a comparison. Filing an entry costs the logarithm of the
// layer's size, where a scan costs the size.

#include <cstdint>
#include <unordered_map>
#include <vector>

class KVRenderOrder {
public:
    // What a unit layer compares of an entry's unit.
    struct Pose {
        const void* type = nullptr;  // the unit's type
        int32_t     mode = 0;
        uint32_t    state = 0;       // skeleton state and the next one
        uint32_t    next = 0;
        float       elapsed = 0.0f;  // time in the state
    };

    // Files the next entry of a layer grouped by render value and texture.
    void AddKeyed(int32_t renderValue, int32_t textureId);
    // Files the next entry of a unit layer; null for an entry without a unit.
    void AddUnit(const Pose* pose);
    // Forgets every entry, keeping the storage.
    void Clear();
    // The entries' numbers in drawing order.
    void GetOrder(std::vector<uint32_t>& out) const;

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Layers grouped by keys: each entry's value run and texture run.
    struct Keyed {
        uint32_t valueRun, textureRun;
    };
    struct ValueRun {
        int32_t                                    value;
        std::vector<std::pair<int32_t, uint32_t>> textures;  // texture -> its run number, in order of coming
    };

    struct Node {
        uint32_t prev = kNone, next = kNone;
        uint64_t label = 0;
        Pose     pose;
        bool     unit = false;
    };
    struct Block {
        uint32_t                                  last = kNone;  // the block's last entry
        std::vector<std::pair<int32_t, uint32_t>> firstRunLast;  // mode -> last entry of its first run
    };
    struct PoseKey {
        const void* type;
        int32_t     mode;
        uint32_t    state, next;
        bool operator==(const PoseKey&) const = default;
    };
    struct PoseKeyHash {
        std::size_t operator()(const PoseKey& key) const;
    };
    // A node of a pose tree: one state time, the entry of that time met first in the list, and
    // the entry met first in its subtree.
    struct TreeNode {
        float    key;
        uint32_t best, subtreeBest;
        uint32_t left = kNone, right = kNone;
        uint32_t priority;
    };

    uint32_t Earlier(uint32_t a, uint32_t b) const;
    // The first entry in the list whose pose is the same as the pose's; kNone when none.
    uint32_t FindSamePose(const Pose& pose) const;
    uint32_t TreeBest(uint32_t tree, float elapsed, bool lowOk, bool highOk) const;
    uint32_t TreeInsert(uint32_t tree, float key, uint32_t entry);
    void TreePull(uint32_t tree);
    uint32_t RotateLeft(uint32_t tree);
    uint32_t RotateRight(uint32_t tree);
    // Links the new entry in at the end, or before the entry.
    void Append(uint32_t entry);
    void InsertBefore(uint32_t entry, uint32_t before);
    // Spreads the labels around the entry out so that one fits between it and the entry before it.
    void Relabel(uint32_t around);
    uint32_t& FirstRunLast(Block& block, int32_t mode, bool* found);

    std::vector<Keyed>    m_keyed;
    std::vector<ValueRun> m_valueRuns;
    std::unordered_map<int32_t, uint32_t> m_valueRunOf;
    uint32_t              m_textureRuns = 0;

    std::vector<Node>                                  m_nodes;
    uint32_t                                           m_head = kNone, m_tail = kNone;
    std::vector<Block>                                 m_blocks;
    std::unordered_map<const void*, uint32_t>          m_blockOf;
    std::vector<TreeNode>                              m_tree;
    std::unordered_map<PoseKey, uint32_t, PoseKeyHash> m_poseTrees;
    uint32_t                                           m_seed = 0x2545F491u;
};
