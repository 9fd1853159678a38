// Adaptive triangulation of a terrain patch: two binary triangle trees per
// patch, split where the terrain leaves the plane of a triangle's corners or
// the texture changes along its hypotenuse, with splits carried across
// hypotenuses (and patch borders) so that no T-junction appears.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/3d/terrain/RV3TerrainTriNode.h"

namespace {

struct GridPoint {
    uint32_t i;
    uint32_t j;
    bool operator==(const GridPoint&) const = default;
};

GridPoint Centre(GridPoint l, GridPoint r) { return {(l.i + r.i) >> 1, (l.j + r.j) >> 1}; }

bool IsMinimal(GridPoint l, GridPoint r) {
    const uint32_t di = l.i > r.i ? l.i - r.i : r.i - l.i;
    const uint32_t dj = l.j > r.j ? l.j - r.j : r.j - l.j;
    return di <= 1 && dj <= 1;
}

bool HasChildren(const RV3TerrainTriNode* n) { return n->leftChild && n->rightChild; }

// The emission scratch is shared by every patch. It grows to what the largest
// patch needs (a fully refined 65 x 65 patch has 8,192 triangles, four times
// the historical fixed size) and keeps its capacity, so a warm rebuild
// allocates nothing.
struct EmissionScratch {
    std::vector<uint16_t> indices;
    std::vector<int32_t>  vertices;    // (i, j) pairs
    std::vector<int32_t>  ownRemap;    // used only when the engine has no table large enough
    int32_t*              remap = nullptr;
    uint32_t              width = 0;
    uint32_t              counter = 0;
    bool                  overflow = false;  // more vertices than 16-bit indices reach

    EmissionScratch() {
        indices.reserve(6144);
        vertices.reserve(2 * 2048);
    }

    uint16_t IndexOf(GridPoint v) {
        int32_t& entry = remap[v.j * width + v.i];
        if (entry == -1) {
            if (counter > 0xFFFF) {
                overflow = true;
                return 0;
            }
            vertices.push_back(static_cast<int32_t>(v.i));
            vertices.push_back(static_cast<int32_t>(v.j));
            entry = static_cast<int32_t>(counter++);
        }
        return static_cast<uint16_t>(entry);
    }
};

EmissionScratch& Scratch() {
    static EmissionScratch scratch;
    return scratch;
}

// Pairs of nodes facing each other across a patch border, first in first
// out. The list is a ring that doubles when full instead of writing past its
// end; its first 23,552 pairs are far more than a border of a few hundred
// vertices puts in flight at once.
class StitchWorkList {
public:
    using Pair = std::pair<RV3TerrainTriNode*, RV3TerrainTriNode*>;

    StitchWorkList() : ring(23552) {}

    bool Empty() const { return count == 0; }
    void Clear() { head = count = 0; }

    void PushBack(RV3TerrainTriNode* x, RV3TerrainTriNode* y) {
        if (count == ring.size()) Grow();
        ring[(head + count) % ring.size()] = {x, y};
        ++count;
    }

    void PushFront(RV3TerrainTriNode* x, RV3TerrainTriNode* y) {
        if (count == ring.size()) Grow();
        head = (head + ring.size() - 1) % ring.size();
        ring[head] = {x, y};
        ++count;
    }

    Pair PopFront() {
        const Pair pair = ring[head];
        head = (head + 1) % ring.size();
        --count;
        return pair;
    }

private:
    void Grow() {
        std::vector<Pair> bigger(ring.size() * 2);
        for (size_t k = 0; k < count; ++k) bigger[k] = ring[(head + k) % ring.size()];
        ring.swap(bigger);
        head = 0;
    }

    std::vector<Pair> ring;
    size_t            head = 0;
    size_t            count = 0;
};

StitchWorkList& WorkList() {
    static StitchWorkList list;
    return list;
}

// Samples are signed 16-bit or unsigned 8-bit, little-endian, row-major.
struct SampleGrid {
    const uint8_t* samples;
    uint32_t       width;
    bool           wide;

    int32_t At(GridPoint p) const {
        const uint32_t k = p.j * width + p.i;
        if (!wide) return samples[k];
        const uint16_t raw = static_cast<uint16_t>(samples[2 * k] | (samples[2 * k + 1] << 8));
        return static_cast<int16_t>(raw);
    }
};

struct VarianceBuilder {
    SampleGrid grid;
    uint8_t*   bytes;

    // The largest deviation from the corner plane in the triangle and its
    // descendants; children first so that a centre's byte covers its subtree.
    uint32_t Deviation(GridPoint l, GridPoint r, GridPoint a, int32_t hl, int32_t hr, int32_t ha) {
        if (IsMinimal(l, r)) return 0;
        const GridPoint c = Centre(l, r);
        const int32_t   hc = grid.At(c);
        const uint32_t  m = std::max(Deviation(a, l, c, ha, hl, hc), Deviation(r, a, c, hr, ha, hc));
        uint8_t&        stored = bytes[c.j * grid.width + c.i];
        if (m >= 255) {
            stored = 255;
            return 255;
        }
        if (stored == 255) return 255;
        const uint32_t e = static_cast<uint32_t>(std::abs(hc - ((hl + hr) >> 1)));
        const uint32_t result = std::min<uint32_t>(255, std::max({e, m, static_cast<uint32_t>(stored)}));
        stored = static_cast<uint8_t>(result);
        return result;
    }
};

struct PatchCorners {
    GridPoint l, r, a;
};

// Root A is the triangle at the grid origin, root B the one opposite; they
// share the diagonal from (0, H - 1) to (W - 1, 0).
PatchCorners RootACorners(uint32_t w, uint32_t h) { return {{0, h - 1}, {w - 1, 0}, {0, 0}}; }
PatchCorners RootBCorners(uint32_t w, uint32_t h) { return {{w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}; }

// Points the link of neighbour that leads to from at to instead, looking in the
// given order; a neighbour that does not link back keeps its links.
void Redirect(RV3TerrainTriNode* neighbour, RV3TerrainTriNode* from, RV3TerrainTriNode* to, bool leftFirst) {
    if (!neighbour) return;
    RV3TerrainTriNode** first = leftFirst ? &neighbour->leftNeighbour : &neighbour->rightNeighbour;
    RV3TerrainTriNode** second = leftFirst ? &neighbour->rightNeighbour : &neighbour->leftNeighbour;
    if (neighbour->baseNeighbour == from) neighbour->baseNeighbour = to;
    else if (*first == from) *first = to;
    else if (*second == from) *second = to;
}

RV3TerrainTriNode* LeftOrSelf(RV3TerrainTriNode* n) { return n->leftChild ? n->leftChild : n; }
RV3TerrainTriNode* RightOrSelf(RV3TerrainTriNode* n) { return n->rightChild ? n->rightChild : n; }

}  // namespace

bool RV3EntityTerrainPatchType::ComputeVariance() {
    variance.reset();
    if (!samples) return false;
    const uint32_t w = SamplesX(), h = SamplesY();
    variance = std::make_unique<uint8_t[]>(static_cast<size_t>(w) * h);
    if (w < 2 || h < 2) return true;
    VarianceBuilder builder{{samples.get(), w, BitsPerSample() == 16}, variance.get()};
    const SampleGrid& g = builder.grid;
    const int32_t h00 = g.At({0, 0}), hw0 = g.At({w - 1, 0}), h0h = g.At({0, h - 1}), hwh = g.At({w - 1, h - 1});
    const PatchCorners a = RootACorners(w, h), b = RootBCorners(w, h);
    builder.Deviation(a.l, a.r, a.a, h0h, hw0, h00);
    builder.Deviation(b.l, b.r, b.a, hw0, h0h, hwh);
    return true;
}

const int32_t* RV3EntityTerrainPatch::EmittedVertexList() { return Scratch().vertices.data(); }
const uint16_t* RV3EntityTerrainPatch::EmittedIndexList() { return Scratch().indices.data(); }

void RV3EntityTerrainPatch::Reset(bool unlinkNeighbours) {
    visible = 0;
    RV3EntityTerrainPatch* prevColumn = neighbours[kPrevColumn];
    RV3EntityTerrainPatch* prevRow = neighbours[kPrevRow];
    RV3EntityTerrainPatch* nextColumn = neighbours[kNextColumn];
    RV3EntityTerrainPatch* nextRow = neighbours[kNextRow];
    if (unlinkNeighbours) {
        if (prevColumn) UnlinkFrom(&prevColumn->rootB, this);
        if (prevRow) UnlinkFrom(&prevRow->rootB, this);
        if (nextColumn) UnlinkFrom(&nextColumn->rootA, this);
        if (nextRow) UnlinkFrom(&nextRow->rootA, this);
    }
    rootA.owner = this;
    rootB.owner = this;
    FreeChildren(&rootA);
    FreeChildren(&rootB);
    rootA.baseNeighbour = &rootB;
    rootB.baseNeighbour = &rootA;
    rootA.leftNeighbour = prevColumn ? &prevColumn->rootB : nullptr;
    rootA.rightNeighbour = prevRow ? &prevRow->rootB : nullptr;
    rootB.leftNeighbour = nextColumn ? &nextColumn->rootA : nullptr;
    rootB.rightNeighbour = nextRow ? &nextRow->rootA : nullptr;
    dirty = 1;
}

void RV3EntityTerrainPatch::Detach() {
    struct Side {
        int  mine, theirs;
        bool facingRootB;
    };
    static constexpr Side kSides[4] = {
        {kPrevColumn, kNextColumn, true},
        {kPrevRow, kNextRow, true},
        {kNextColumn, kPrevColumn, false},
        {kNextRow, kPrevRow, false},
    };
    for (const Side& side : kSides) {
        RV3EntityTerrainPatch* other = neighbours[side.mine];
        if (!other) continue;
        UnlinkFrom(side.facingRootB ? &other->rootB : &other->rootA, this);
        if (other->neighbours[side.theirs] == this) other->neighbours[side.theirs] = nullptr;
        neighbours[side.mine] = nullptr;
    }
    FreeChildren(&rootA);
    FreeChildren(&rootB);
}

namespace {

// The recursive split of Tessellate.
struct Refiner {
    RV3EntityTerrainPatch* patch;
    const uint8_t*         variance;
    const uint8_t*         splat;  // null: texture borders do not split
    uint32_t               width;
    uint32_t               threshold;

    uint8_t Texture(GridPoint p) const { return splat ? splat[p.j * width + p.i] : 0; }

    void Refine(RV3TerrainTriNode* n, GridPoint l, GridPoint r, GridPoint a) {
        if (IsMinimal(l, r)) return;
        const GridPoint c = Centre(l, r);
        const uint8_t   t = Texture(c);
        if (variance[c.j * width + c.i] < threshold && Texture(l) == t && Texture(r) == t) return;
        if (!patch->Split(n)) return;
        Refine(n->leftChild, a, l, c);
        Refine(n->rightChild, r, a, c);
    }
};

}  // namespace

bool RV3EntityTerrainPatch::Tessellate() {
    RV3EntityTerrainPatchType* type = GetPatchType();
    if (!type) return true;
    if (!type->variance) type->ComputeVariance();
    if (!type->variance) return true;
    const uint32_t w = type->SamplesX(), h = type->SamplesY();
    if (w < 2 || h < 2) return true;
    Refiner refiner{this, type->variance.get(), type->splat.get(), w, varianceThreshold};
    const PatchCorners a = RootACorners(w, h), b = RootBCorners(w, h);
    refiner.Refine(&rootA, a.l, a.r, a.a);
    refiner.Refine(&rootB, b.l, b.r, b.a);
    return true;
}

namespace {

struct Emitter {
    EmissionScratch& scratch;
    bool             lines;

    void Emit(const RV3TerrainTriNode* n, GridPoint l, GridPoint r, GridPoint a) {
        for (;;) {
            const GridPoint c = Centre(l, r);
            const bool degenerate = c == l || c == r || c == a || l == r || l == a || r == a;
            if (!HasChildren(n) || degenerate) break;
            Emit(n->leftChild, a, l, c);
            // The right child (R, A, C) is walked in place: only left subtrees recurse.
            n = n->rightChild;
            l = std::exchange(r, a);
            a = c;
        }
        const uint16_t il = scratch.IndexOf(l), ia = scratch.IndexOf(a), ir = scratch.IndexOf(r);
        if (lines) {
            for (uint16_t index : {il, ia, ia, ir, ir, il}) scratch.indices.push_back(index);
        } else {
            for (uint16_t index : {il, ia, ir}) scratch.indices.push_back(index);
        }
    }
};

// Emits both trees of the patch into the shared scratch; returns false (and
// leaves the lists empty) when the leaves use more vertices than 16-bit
// indices reach: a partial list would draw a wrong mesh.
bool EmitTrees(const RV3EntityTerrainPatch& patch, bool lines) {
    EmissionScratch& scratch = Scratch();
    scratch.indices.clear();
    scratch.vertices.clear();
    scratch.counter = 0;
    scratch.overflow = false;
    const RV3EntityTerrainPatchType* type = patch.GetPatchType();
    if (!type) return false;
    const uint32_t w = type->SamplesX(), h = type->SamplesY();
    const size_t   cells = static_cast<size_t>(w) * h;
    if (w < 2 || h < 2) return false;

    RV3TerrainEngine* engine = type->engine;
    if (engine && engine->vertexRemap && engine->maxVertexCount > 0 &&
        static_cast<size_t>(engine->maxVertexCount) >= cells) {
        scratch.remap = engine->vertexRemap.get();
        std::fill_n(scratch.remap, engine->maxVertexCount, -1);
    } else {
        scratch.ownRemap.assign(cells, -1);
        scratch.remap = scratch.ownRemap.data();
    }
    scratch.width = w;

    Emitter emitter{scratch, lines};
    const PatchCorners a = RootACorners(w, h), b = RootBCorners(w, h);
    emitter.Emit(&patch.rootA, a.l, a.r, a.a);
    emitter.Emit(&patch.rootB, b.l, b.r, b.a);
    if (scratch.overflow) {
        scratch.indices.clear();
        scratch.vertices.clear();
        return false;
    }
    return true;
}

}  // namespace

void RV3EntityTerrainPatch::BuildLists() {
    EmitTrees(*this, false);
    vertexCount = static_cast<uint32_t>(Scratch().vertices.size() / 2);
    indexCount = static_cast<uint32_t>(Scratch().indices.size());
}

void RV3EntityTerrainPatch::BuildLineLists() {
    EmitTrees(*this, true);
    vertexCount = static_cast<uint32_t>(Scratch().vertices.size() / 2);
    indexCount = static_cast<uint32_t>(Scratch().indices.size());
}

void RV3EntityTerrainPatch::BuildVertexOffsets() {
    if (!vertexOffsets || vertexOffsetCapacity < vertexCount) {
        vertexOffsetCapacity = vertexCount + 20;
        vertexOffsets = std::make_unique<uint16_t[]>(vertexOffsetCapacity);
    }
    const RV3EntityTerrainPatchType* type = GetPatchType();
    const uint16_t rowStride = type ? static_cast<uint16_t>(type->BitsPerSample() / 8 * type->SamplesX()) : 0;
    const int32_t* list = Scratch().vertices.data();
    for (uint32_t k = 0; k < vertexCount; ++k) {
        const uint16_t i = static_cast<uint16_t>(list[2 * k]);
        const uint16_t j = static_cast<uint16_t>(list[2 * k + 1]);
        vertexOffsets[k] = static_cast<uint16_t>(j * rowStride + i);
    }
}

bool RV3EntityTerrainPatch::Rebuild() {
    BuildBatchSets();
    BuildLists();
    BuildStreams(Scratch().vertices.data(), vertexCount);
    FillBatches(Scratch().indices.data(), indexCount);
    dirty = 0;
    return true;
}

bool RV3EntityTerrainPatch::RebuildLists() {
    BuildBatchSets();
    BuildLists();
    BuildVertexOffsets();
    FillBatches(Scratch().indices.data(), indexCount);
    dirty = 0;
    return true;
}

bool RV3EntityTerrainPatch::CreateChildren(RV3TerrainTriNode* n) {
    if (HasChildren(n)) return true;
    RV3TerrainTriNode* lc = TakeTriangleNode();
    RV3TerrainTriNode* rc = TakeTriangleNode();
    if (!lc || !rc) {
        ReturnTriangleNode(lc);
        ReturnTriangleNode(rc);
        return false;
    }
    lc->owner = rc->owner = n->owner;
    if (n->owner) n->owner->dirty = 1;
    // The legs facing the base neighbour's children are set by the split.
    lc->leftNeighbour = rc;
    lc->rightNeighbour = nullptr;
    rc->rightNeighbour = lc;
    rc->leftNeighbour = nullptr;
    lc->baseNeighbour = n->leftNeighbour;
    Redirect(n->leftNeighbour, n, lc, true);
    rc->baseNeighbour = n->rightNeighbour;
    Redirect(n->rightNeighbour, n, rc, false);
    lc->leftChild = lc->rightChild = nullptr;
    rc->leftChild = rc->rightChild = nullptr;
    n->leftChild = lc;
    n->rightChild = rc;
    return true;
}

bool RV3EntityTerrainPatch::Split(RV3TerrainTriNode* n) {
    if (HasChildren(n)) return true;
    RV3TerrainTriNode* b = n->baseNeighbour;
    if (!b) {
        if (!CreateChildren(n)) return false;
        n->rightChild->leftNeighbour = nullptr;
        n->leftChild->rightNeighbour = nullptr;
        return true;
    }
    if (b->baseNeighbour != n) {
        RV3EntityTerrainPatch* other = b->owner ? b->owner : this;
        if (!other->Split(b)) return false;
        b = n->baseNeighbour;
        // A mesh whose links do not match would otherwise be cross-linked wrongly.
        if (!b || b->baseNeighbour != n) return false;
    }
    RV3EntityTerrainPatch* other = b->owner ? b->owner : this;
    if (!CreateChildren(n) || !other->CreateChildren(b)) return false;
    n->leftChild->rightNeighbour = b->rightChild;
    n->rightChild->leftNeighbour = b->leftChild;
    b->leftChild->rightNeighbour = n->rightChild;
    b->rightChild->leftNeighbour = n->leftChild;
    return true;
}

void RV3EntityTerrainPatch::FreeChildren(RV3TerrainTriNode* n) {
    for (RV3TerrainTriNode** child : {&n->leftChild, &n->rightChild}) {
        if (!*child) continue;
        FreeChildren(*child);
        ReturnTriangleNode(*child);
        *child = nullptr;
    }
}

void RV3EntityTerrainPatch::UnlinkFrom(RV3TerrainTriNode* n, const RV3EntityTerrainPatch* patch) {
    if (!n) return;
    for (RV3TerrainTriNode** link : {&n->leftNeighbour, &n->rightNeighbour, &n->baseNeighbour}) {
        if (*link && (*link)->owner == patch) *link = nullptr;
    }
    UnlinkFrom(n->leftChild, patch);
    UnlinkFrom(n->rightChild, patch);
}

namespace {

// Splits y through its owning patch (a node always belongs to one).
bool SplitNode(RV3TerrainTriNode* y) { return y->owner && y->owner->Split(y); }

// The border of two legs facing each other: the children across those legs
// become each other's base neighbours, or the leg link moves to the child.
// Returns whether either side has children to follow.
bool LinkFacingLegs(RV3TerrainTriNode* x, RV3TerrainTriNode* xChild, RV3TerrainTriNode*& xLeg,
                    RV3TerrainTriNode* y, RV3TerrainTriNode* yChild, RV3TerrainTriNode*& yLeg) {
    RV3TerrainTriNode* xSide = xChild ? xChild : x;
    RV3TerrainTriNode* ySide = yChild ? yChild : y;
    if (yChild) yChild->baseNeighbour = xSide;
    else yLeg = xSide;
    if (xChild) xChild->baseNeighbour = ySide;
    else xLeg = ySide;
    return xChild || yChild;
}

void StitchPair(StitchWorkList& work, RV3TerrainTriNode* x, RV3TerrainTriNode* y) {
    if (y->leftNeighbour == x && x->leftNeighbour == y) {
        if (LinkFacingLegs(x, x->leftChild, x->leftNeighbour, y, y->leftChild, y->leftNeighbour))
            work.PushBack(LeftOrSelf(x), LeftOrSelf(y));
    } else if (y->rightNeighbour == x && x->rightNeighbour == y) {
        if (LinkFacingLegs(x, x->rightChild, x->rightNeighbour, y, y->rightChild, y->rightNeighbour))
            work.PushBack(RightOrSelf(x), RightOrSelf(y));
    } else if (y->rightNeighbour == x && x->leftNeighbour == y) {
        if (LinkFacingLegs(x, x->leftChild, x->leftNeighbour, y, y->rightChild, y->rightNeighbour))
            work.PushBack(LeftOrSelf(x), RightOrSelf(y));
    } else if (y->leftNeighbour == x && x->rightNeighbour == y) {
        work.PushFront(y, x);
    } else if (y->leftNeighbour == x && x->baseNeighbour == y) {
        if (RV3TerrainTriNode* c = y->leftChild) {
            c->baseNeighbour = x;
            x->baseNeighbour = c;
            work.PushBack(x, c);
        } else if (HasChildren(x) && SplitNode(y)) {
            work.PushBack(x, y->leftChild);
        }
    } else if (y->baseNeighbour == x && x->leftNeighbour == y) {
        work.PushFront(y, x);
    } else if (y->rightNeighbour == x && x->baseNeighbour == y) {
        if (RV3TerrainTriNode* c = y->rightChild) {
            c->baseNeighbour = x;
            x->baseNeighbour = c;
            work.PushBack(x, c);
        } else if (x->rightChild && SplitNode(y)) {
            work.PushBack(x, y->rightChild);
        }
    } else if (y->baseNeighbour == x && x->rightNeighbour == y) {
        work.PushFront(y, x);
    } else if (y->baseNeighbour == x && x->baseNeighbour == y) {
        const bool xSplit = HasChildren(x), ySplit = HasChildren(y);
        if (xSplit && ySplit) {
            y->leftChild->rightNeighbour = x->rightChild;
            y->rightChild->leftNeighbour = x->leftChild;
            x->leftChild->rightNeighbour = y->rightChild;
            x->rightChild->leftNeighbour = y->leftChild;
        } else if (ySplit) {
            if (!SplitNode(x)) return;
        } else if (xSplit) {
            if (!SplitNode(y)) return;
        } else {
            return;
        }
        work.PushBack(x->rightChild, y->leftChild);
        work.PushBack(x->leftChild, y->rightChild);
    }
}

}  // namespace

void RV3EntityTerrainPatch::StitchEdge(RV3TerrainTriNode* a, RV3TerrainTriNode* b) {
    if (!a || !b) return;
    StitchWorkList& work = WorkList();
    work.Clear();
    work.PushBack(a, b);
    while (!work.Empty()) {
        const auto [x, y] = work.PopFront();
        StitchPair(work, x, y);
    }
}
