#include "game/world/KVRenderOrder.h"

#include <cmath>
#include <functional>

namespace {

// The state times of one pose lie closer than this.
constexpr float kPoseTimeTolerance = 0.05f;
// Labels of entries filed at the end stand this far apart.
constexpr uint64_t kLabelStep = uint64_t{1} << 32;

// Where a state time lies against the window of poses around the time: below it, in it, above it.
// The differences are taken as the render list's rules take them (earlier entry's time less the
// new one's), and they grow with the time, so each side is a range of the search tree's keys.
int Side(float key, float elapsed) {
    const float difference = key - elapsed;
    if (std::fabs(difference) < kPoseTimeTolerance) return 0;
    return difference < 0.0f ? -1 : 1;
}

}  // namespace

std::size_t KVRenderOrder::PoseKeyHash::operator()(const PoseKey& key) const {
    std::size_t hash = std::hash<const void*>()(key.type);
    for (uint32_t part : {static_cast<uint32_t>(key.mode), key.state, key.next})
        hash = hash * 1000003u ^ std::hash<uint32_t>()(part);
    return hash;
}

void KVRenderOrder::Clear() {
    m_keyed.clear();
    m_valueRuns.clear();
    m_valueRunOf.clear();
    m_textureRuns = 0;
    m_nodes.clear();
    m_head = m_tail = kNone;
    m_blocks.clear();
    m_blockOf.clear();
    m_tree.clear();
    m_poseTrees.clear();
}

void KVRenderOrder::AddKeyed(int32_t renderValue, int32_t textureId) {
    auto [at, added] = m_valueRunOf.try_emplace(renderValue, static_cast<uint32_t>(m_valueRuns.size()));
    if (added) m_valueRuns.push_back({renderValue, {}});
    ValueRun& run = m_valueRuns[at->second];
    uint32_t textureRun = kNone;
    for (const auto& [texture, number] : run.textures)
        if (texture == textureId) textureRun = number;
    if (textureRun == kNone) {
        textureRun = m_textureRuns++;
        run.textures.emplace_back(textureId, textureRun);
    }
    m_keyed.push_back({at->second, textureRun});
}

uint32_t KVRenderOrder::Earlier(uint32_t a, uint32_t b) const {
    if (a == kNone) return b;
    if (b == kNone) return a;
    return m_nodes[a].label < m_nodes[b].label ? a : b;
}

void KVRenderOrder::TreePull(uint32_t tree) {
    TreeNode& node = m_tree[tree];
    uint32_t best = node.best;
    if (node.left != kNone) best = Earlier(best, m_tree[node.left].subtreeBest);
    if (node.right != kNone) best = Earlier(best, m_tree[node.right].subtreeBest);
    m_tree[tree].subtreeBest = best;
}

uint32_t KVRenderOrder::RotateLeft(uint32_t tree) {
    const uint32_t up = m_tree[tree].right;
    m_tree[tree].right = m_tree[up].left;
    m_tree[up].left = tree;
    TreePull(tree);
    TreePull(up);
    return up;
}

uint32_t KVRenderOrder::RotateRight(uint32_t tree) {
    const uint32_t up = m_tree[tree].left;
    m_tree[tree].left = m_tree[up].right;
    m_tree[up].right = tree;
    TreePull(tree);
    TreePull(up);
    return up;
}

// A treap: the priorities come from a generator of the order's own, so orders are the same run to run.
uint32_t KVRenderOrder::TreeInsert(uint32_t tree, float key, uint32_t entry) {
    if (tree == kNone) {
        m_seed ^= m_seed << 13;
        m_seed ^= m_seed >> 17;
        m_seed ^= m_seed << 5;
        m_tree.push_back({key, entry, entry, kNone, kNone, m_seed});
        return static_cast<uint32_t>(m_tree.size() - 1);
    }
    const float at = m_tree[tree].key;
    if (key == at) {
        m_tree[tree].best = Earlier(m_tree[tree].best, entry);
    } else if (key < at) {
        const uint32_t left = TreeInsert(m_tree[tree].left, key, entry);
        m_tree[tree].left = left;
        if (m_tree[left].priority > m_tree[tree].priority) return RotateRight(tree);
    } else {
        const uint32_t right = TreeInsert(m_tree[tree].right, key, entry);
        m_tree[tree].right = right;
        if (m_tree[right].priority > m_tree[tree].priority) return RotateLeft(tree);
    }
    TreePull(tree);
    return tree;
}

// lowOk: no key of the subtree lies below the window; highOk: none above it.
uint32_t KVRenderOrder::TreeBest(uint32_t tree, float elapsed, bool lowOk, bool highOk) const {
    if (tree == kNone) return kNone;
    const TreeNode& node = m_tree[tree];
    if (lowOk && highOk) return node.subtreeBest;
    const int side = Side(node.key, elapsed);
    if (side < 0) return TreeBest(node.right, elapsed, lowOk, highOk);
    if (side > 0) return TreeBest(node.left, elapsed, lowOk, highOk);
    const uint32_t left = TreeBest(node.left, elapsed, lowOk, true);
    const uint32_t right = TreeBest(node.right, elapsed, true, highOk);
    return Earlier(node.best, Earlier(left, right));
}

// A time that is not finite is no pose's: the difference with it is never below the tolerance.
uint32_t KVRenderOrder::FindSamePose(const Pose& pose) const {
    if (!std::isfinite(pose.elapsed)) return kNone;
    const auto tree = m_poseTrees.find({pose.type, pose.mode, pose.state, pose.next});
    return tree == m_poseTrees.end() ? kNone : TreeBest(tree->second, pose.elapsed, false, false);
}

uint32_t& KVRenderOrder::FirstRunLast(Block& block, int32_t mode, bool* found) {
    for (auto& [held, last] : block.firstRunLast)
        if (held == mode) {
            *found = true;
            return last;
        }
    *found = false;
    block.firstRunLast.emplace_back(mode, kNone);
    return block.firstRunLast.back().second;
}

void KVRenderOrder::Append(uint32_t entry) {
    Node& node = m_nodes[entry];
    node.prev = m_tail;
    if (m_tail == kNone) {
        node.label = kLabelStep;
        m_head = entry;
    } else {
        m_nodes[m_tail].next = entry;
        const uint64_t last = m_nodes[m_tail].label;
        m_tail = entry;
        if (last > UINT64_MAX - kLabelStep) {
            Relabel(entry);
            return;
        }
        node.label = last + kLabelStep;
        return;
    }
    m_tail = entry;
}

void KVRenderOrder::InsertBefore(uint32_t entry, uint32_t before) {
    const uint32_t prev = m_nodes[before].prev;
    Node& node = m_nodes[entry];
    node.prev = prev;
    node.next = before;
    m_nodes[before].prev = entry;
    if (prev == kNone) m_head = entry;
    else m_nodes[prev].next = entry;
    const uint64_t low = prev == kNone ? 0 : m_nodes[prev].label;
    const uint64_t high = m_nodes[before].label;
    if (high - low >= 2) node.label = low + (high - low) / 2;
    else Relabel(entry);
}

// The window of entries around the new one grows until the labels it may use leave at least as
// many free labels per entry as it holds entries; then its labels are spread evenly. A window
// that doubles each time keeps the work per entry filed to the logarithm of the layer's size.
void KVRenderOrder::Relabel(uint32_t around) {
    uint32_t first = around, last = around;
    uint64_t count = 1;
    for (;;) {
        const uint64_t low = m_nodes[first].prev == kNone ? 0 : m_nodes[m_nodes[first].prev].label;
        const uint64_t high = m_nodes[last].next == kNone ? UINT64_MAX : m_nodes[m_nodes[last].next].label;
        const bool whole = m_nodes[first].prev == kNone && m_nodes[last].next == kNone;
        const uint64_t span = high - low;
        if (whole || span / (count + 1) > count) {
            const uint64_t step = span / (count + 1);
            uint64_t label = low;
            for (uint32_t at = first;; at = m_nodes[at].next) {
                label += step;
                m_nodes[at].label = label;
                if (at == last) break;
            }
            return;
        }
        // Twice the entries, taken from both sides as far as the list goes.
        const uint64_t target = count * 2;
        while (count < target && (m_nodes[first].prev != kNone || m_nodes[last].next != kNone)) {
            if (m_nodes[first].prev != kNone) {
                first = m_nodes[first].prev;
                ++count;
            }
            if (count < target && m_nodes[last].next != kNone) {
                last = m_nodes[last].next;
                ++count;
            }
        }
    }
}

// The rules of KVRenderList::AddRenderObject for the unit layers, found without a walk: the
// first entry of the same pose; else before the last entry of the first run of the type and
// mode; else, for a mode the type's block lacks, before the block's last entry; each of those at
// the end instead when the entry it would go before ends the list, and at the end for a type not
// listed yet or an entry without a unit.
void KVRenderOrder::AddUnit(const Pose* pose) {
    const auto entry = static_cast<uint32_t>(m_nodes.size());
    m_nodes.push_back({});
    if (!pose) {
        Append(entry);
        return;
    }
    m_nodes[entry].pose = *pose;
    m_nodes[entry].unit = true;

    const auto [found, added] = m_blockOf.try_emplace(pose->type, static_cast<uint32_t>(m_blocks.size()));
    if (added) {
        m_blocks.push_back({});
        Append(entry);
        m_blocks.back().last = entry;
        m_blocks.back().firstRunLast.emplace_back(pose->mode, entry);
    } else if (const uint32_t same = FindSamePose(*pose); same != kNone) {
        InsertBefore(entry, same);
    } else {
        Block& block = m_blocks[found->second];
        bool modeListed = false;
        uint32_t& runLast = FirstRunLast(block, pose->mode, &modeListed);
        if (modeListed) {
            if (runLast == m_tail) {
                Append(entry);
                runLast = entry;
                block.last = entry;
            } else {
                InsertBefore(entry, runLast);
            }
        } else if (block.last == m_tail) {
            Append(entry);
            runLast = entry;
            block.last = entry;
        } else {
            // The block's last run is cut in two when the entry before its last is of its mode.
            const uint32_t last = block.last;
            const uint32_t before = m_nodes[last].prev;
            InsertBefore(entry, last);
            runLast = entry;
            const Pose& cut = m_nodes[last].pose;
            if (before != kNone && m_nodes[before].unit && m_nodes[before].pose.type == cut.type &&
                m_nodes[before].pose.mode == cut.mode) {
                bool listed = false;
                uint32_t& cutLast = FirstRunLast(block, cut.mode, &listed);
                if (cutLast == last) cutLast = before;
            }
        }
    }
    if (std::isfinite(pose->elapsed)) {
        uint32_t& tree = m_poseTrees.try_emplace({pose->type, pose->mode, pose->state, pose->next}, kNone).first->second;
        tree = TreeInsert(tree, pose->elapsed, entry);
    }
}

void KVRenderOrder::GetOrder(std::vector<uint32_t>& out) const {
    out.clear();
    if (!m_keyed.empty()) {
        // Each texture run's entries in filing order, the runs by value run and then by coming.
        std::vector<uint32_t> start(m_textureRuns + 1, 0);
        std::vector<uint32_t> place(m_textureRuns, 0);
        uint32_t at = 0;
        for (const ValueRun& run : m_valueRuns)
            for (const auto& [texture, number] : run.textures) place[number] = at++;
        for (const Keyed& entry : m_keyed) ++start[place[entry.textureRun] + 1];
        for (uint32_t i = 1; i <= m_textureRuns; ++i) start[i] += start[i - 1];
        out.resize(m_keyed.size());
        for (uint32_t i = 0; i < m_keyed.size(); ++i) out[start[place[m_keyed[i].textureRun]]++] = i;
        return;
    }
    out.reserve(m_nodes.size());
    for (uint32_t at = m_head; at != kNone; at = m_nodes[at].next) out.push_back(at);
}
