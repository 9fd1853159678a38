/*
 * Builds a Delaunay mesh by adding points one at a time to a large enclosing triangle, then
 * flattens it into index arrays. Mesh owns the quad-edge records; each search starts from its
 * current edge, and each insertion splits a face and swaps edges until the circle test holds
 * around the new point. TriangulatePoints runs in a fixed order: append the frame, copy the points
 * to sites, insert, number the records, match edge ends to points, walk the faces. Edges hold bare
 * pointers into the site array, so that array must not be resized while the mesh is in use.
 */
#include "game/nav/KVTriangulation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

struct Site {
    double x = 0.0;
    double y = 0.0;
};

struct QuadEdge;

// One of the four directed edges of a quad-edge record: 0 and 2 are the
// primal edge's two directions, 1 and 3 the dual's.
struct QEdge {
    int         num = 0;
    QEdge*      next = nullptr;
    const Site* data = nullptr;

    // Steps through the record by pointer arithmetic, so an edge must sit in QuadEdge::e at the
    // index given by its num. From num 3, for instance, Rot goes back three places to e[0].
    QEdge* Rot() { return num < 3 ? this + 1 : this - 3; }
    QEdge* InvRot() { return num > 0 ? this - 1 : this + 3; }
    QEdge* Sym() { return num < 2 ? this + 2 : this - 2; }
    // next links the edges that leave one origin into a ring; the other steps around a vertex or a
    // face are built from this link and the rotations, so Splice has only next to maintain.
    QEdge* Onext() { return next; }
    QEdge* Oprev() { return Rot()->Onext()->Rot(); }
    QEdge* Dprev() { return InvRot()->Onext()->InvRot(); }
    QEdge* Lnext() { return InvRot()->Onext()->Rot(); }
    QEdge* Lprev() { return Onext()->Sym(); }
    const Site* Org() { return data; }
    const Site* Dest() { return Sym()->data; }
    void EndPoints(const Site* origin, const Site* destination) {
        data = origin;
        Sym()->data = destination;
    }
    QuadEdge* Record();
};

struct QuadEdge {
    QEdge e[4];
    uint32_t number = 0;
    QuadEdge() {
        for (int i = 0; i < 4; ++i) e[i].num = i;
        // A lone edge has each end in a ring of its own, and one face on both sides, which is why
        // the two dual edges point at each other.
        e[0].next = &e[0];
        e[1].next = &e[3];
        e[2].next = &e[2];
        e[3].next = &e[1];
    }
};

// Stepping back by num lands on e[0], which shares the record's address as long as e stays the
// first member.
QuadEdge* QEdge::Record() { return reinterpret_cast<QuadEdge*>(this - num); }

double TriArea(const Site& a, const Site& b, const Site& c) {
    // Twice the signed area: (0,0), (1,0), (0,1) gives 1, and the reverse order gives -1.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool CCW(const Site& a, const Site& b, const Site& c) { return TriArea(a, b, c) > 0.0; }
bool RightOf(const Site& x, QEdge* e) { return CCW(x, *e->Dest(), *e->Org()); }

// Positive when d lies inside the circle through a, b and c (counter-clockwise).
bool InCircle(const Site& a, const Site& b, const Site& c, const Site& d) {
    const double adx = a.x - d.x, ady = a.y - d.y;
    const double bdx = b.x - d.x, bdy = b.y - d.y;
    const double cdx = c.x - d.x, cdy = c.y - d.y;
    const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) -
                       (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                       (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    // Strict, so four points on one circle cause no swap, and the loop in InsertSite does not flip
    // between two equally good diagonals.
    return det > 0.0;
}

constexpr double kCoincident = 1e-6;
constexpr int32_t kUnmatched = -2;
constexpr uint32_t kMaxLocateSteps = 500;

double Distance(const Site& a, const Site& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }
// Squared, since every step of a point location asks (hypot was a quarter of the time).
bool Near(const Site& a, const Site& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) < kCoincident * kCoincident;
}

class Mesh {
public:
    Mesh(const Site* a, const Site* b, const Site* c) {
        QEdge* ea = MakeEdge();
        ea->EndPoints(a, b);
        QEdge* eb = MakeEdge();
        Splice(ea->Sym(), eb);
        eb->EndPoints(b, c);
        QEdge* ec = MakeEdge();
        Splice(eb->Sym(), ec);
        ec->EndPoints(c, a);
        Splice(ec->Sym(), ea);
        m_current = ea;
    }

    void InsertSite(const Site* x) {
        QEdge* e = Locate(*x);
        if (!e || Near(*x, *e->Org()) || Near(*x, *e->Dest())) return;
        if (OnEdge(*x, e)) {
            e = e->Oprev();
            // With the edge gone, x lies inside a four-sided face, and the loop below draws four
            // spokes instead of three.
            DeleteEdge(e->Onext());
        }
        QEdge* base = MakeEdge();
        base->EndPoints(e->Org(), x);
        Splice(base, e);
        m_current = base;
        do {
            base = Connect(e, base->Sym());
            e = base->Oprev();
        } while (e->Lnext() != m_current);
        for (;;) {
            QEdge* t = e->Oprev();
            // RightOf fails on the frame's outer edges, since the third corner lies on their left,
            // so the frame itself is never swapped away.
            if (RightOf(*t->Dest(), e) && InCircle(*e->Org(), *t->Dest(), *e->Dest(), *x)) {
                Swap(e);
                e = e->Oprev();
            } else if (e->Onext() == m_current) {
                return;
            } else {
                e = e->Onext()->Lprev();
            }
        }
    }

    std::vector<std::unique_ptr<QuadEdge>>& Records() { return m_records; }
    QEdge* Current() const { return m_current; }

private:
    QEdge* MakeEdge() {
        // Each record is a separate allocation, so the pointers between edges survive growth of
        // the vector.
        m_records.push_back(std::make_unique<QuadEdge>());
        return &m_records.back()->e[0];
    }
    static void Splice(QEdge* a, QEdge* b) {
        // Both dual edges have to be fetched before the swaps change the rings. The same call
        // joins two separate rings or splits a shared one, so a repeat undoes it.
        QEdge* alpha = a->Onext()->Rot();
        QEdge* beta = b->Onext()->Rot();
        std::swap(a->next, b->next);
        std::swap(alpha->next, beta->next);
    }
    void DeleteEdge(QEdge* e) {
        Splice(e, e->Oprev());
        Splice(e->Sym(), e->Sym()->Oprev());
        QuadEdge* record = e->Record();
        if (m_current->Record() == record) m_current = e->Oprev() != e ? e->Oprev() : e->Sym()->Oprev();
        std::erase_if(m_records, [record](const std::unique_ptr<QuadEdge>& r) { return r.get() == record; });
    }
    QEdge* Connect(QEdge* a, QEdge* b) {
        QEdge* e = MakeEdge();
        Splice(e, a->Lnext());
        Splice(e->Sym(), b);
        e->EndPoints(a->Dest(), b->Org());
        return e;
    }
    static void Swap(QEdge* e) {
        QEdge* a = e->Oprev();
        QEdge* b = e->Sym()->Oprev();
        Splice(e, a);
        Splice(e->Sym(), b);
        Splice(e, a->Lnext());
        Splice(e->Sym(), b->Lnext());
        e->EndPoints(a->Dest(), b->Dest());
    }
    QEdge* Locate(const Site& x) {
        QEdge* e = m_current;
        for (uint32_t step = 0; step < kMaxLocateSteps; ++step) {
            if (Near(x, *e->Org()) || Near(x, *e->Dest())) return e;
            if (RightOf(x, e))
                e = e->Sym();
            else if (!RightOf(x, e->Onext()))
                e = e->Onext();
            else if (!RightOf(x, e->Dprev()))
                e = e->Dprev();
            else
                return e;
        }
        // Out of steps: InsertSite takes null as nothing to do, so the point stays in the list
        // without entering the mesh.
        return nullptr;
    }
    static bool OnEdge(const Site& x, QEdge* e) {
        const Site& a = *e->Org();
        const Site& b = *e->Dest();
        const double t1 = Distance(x, a);
        const double t2 = Distance(x, b);
        if (t1 < kCoincident || t2 < kCoincident) return true;
        const double t3 = Distance(a, b);
        if (t1 > t3 || t2 > t3) return false;
        // Distance from x to the line through a and b.
        const double nx = b.y - a.y, ny = a.x - b.x;
        // t3 cannot be zero here, as neither t1 nor t2 exceeds it and both are at least
        // kCoincident. For a (0,0), b (4,0), x (1,0.5) the result is 2 / 4 = 0.5.
        return std::fabs(nx * (x.x - a.x) + ny * (x.y - a.y)) / t3 < kCoincident;
    }

    std::vector<std::unique_ptr<QuadEdge>> m_records;
    QEdge* m_current = nullptr;
};

// Finds, for an end of an edge, the last input point within the matching
// distance; a hash of cells one matching distance wide keeps it local.
class PointMatcher {
public:
    explicit PointMatcher(const std::vector<RV3Vector>& points) : m_points(points) {
        for (std::size_t i = 0; i < points.size(); ++i) m_cells[Key(Cell(points[i].x), Cell(points[i].y))].push_back(static_cast<int32_t>(i));
    }
    int32_t Match(const Site& s) const {
        int32_t best = -1;
        const int64_t cx = Cell(static_cast<float>(s.x)), cy = Cell(static_cast<float>(s.y));
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = m_cells.find(Key(cx + dx, cy + dy));
                if (found == m_cells.end()) continue;
                for (int32_t i : found->second) {
                    const double ex = m_points[i].x - s.x, ey = m_points[i].y - s.y;
                    // Of several points in reach the highest index wins, whatever order the cells
                    // are visited in.
                    if (ex * ex + ey * ey < kSameVertexDistanceSq) best = std::max(best, i);
                }
            }
        return best;
    }

private:
    // At least the matching distance wide, so a match lies in a neighbouring cell.
    static constexpr double kCellSize = 0.0317;
    static_assert(kCellSize * kCellSize >= kSameVertexDistanceSq);
    static int64_t Cell(float v) { return static_cast<int64_t>(std::floor(static_cast<double>(v) / kCellSize)); }
    static uint64_t Key(int64_t x, int64_t y) {
        return (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(y);
    }
    const std::vector<RV3Vector>& m_points;
    std::unordered_map<uint64_t, std::vector<int32_t>> m_cells;
};

}  // namespace

void TriangulatePoints(std::vector<RV3Vector>& points, std::vector<int32_t>& edges, std::vector<int32_t>& triangles) {
    edges.clear();
    triangles.clear();
    const std::size_t n = points.size();
    if (n < 3) return;

    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const RV3Vector& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The margin gives the box an area even when all points lie on one line. For points spanning 0
    // to 8 both ways, w and h are 10 and the corners become (4,-11), (-11,9) and (19,9).
    minX -= 1.0f;
    maxX += 1.0f;
    minY -= 1.0f;
    maxY += 1.0f;
    const float w = maxX - minX, h = maxY - minY, mid = (minX + maxX) * 0.5f;
    points.emplace_back(mid, minY - h);
    points.emplace_back(minX - w, maxY);
    points.emplace_back(maxX + w, maxY);

    std::vector<Site> sites(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) sites[i] = {points[i].x, points[i].y};
    // The frame's corners in counter-clockwise order: below, right, left.
    Mesh mesh(&sites[n], &sites[n + 2], &sites[n + 1]);
    for (std::size_t i = 0; i < n; ++i) mesh.InsertSite(&sites[i]);

    auto& records = mesh.Records();
    // Built after the frame points are appended, because it keeps a reference to the list and
    // indexes it once.
    const PointMatcher matcher(points);
    // Every edge end is one of the sites; each is matched once.
    std::vector<int32_t> matched(sites.size(), kUnmatched);
    const auto match = [&](const Site* site) {
        int32_t& known = matched[static_cast<std::size_t>(site - sites.data())];
        if (known == kUnmatched) known = matcher.Match(*site);
        return known;
    };
    edges.reserve(records.size() * 2);
    for (std::size_t k = 0; k < records.size(); ++k) {
        records[k]->number = static_cast<uint32_t>(k);
        edges.push_back(match(records[k]->e[0].Org()));
        edges.push_back(match(records[k]->e[0].Dest()));
    }

    // Every directed primal edge borders one face on its left; a face is
    // listed when the walk first meets one of its edges.
    std::vector<uint8_t> visited(records.size() * 4, 0);
    const auto seen = [&](QEdge* e) -> uint8_t& { return visited[e->Record()->number * 4u + static_cast<uint32_t>(e->num)]; };
    std::vector<QEdge*> pending{mesh.Current()};
    while (!pending.empty()) {
        QEdge* e = pending.back();
        pending.pop_back();
        if (seen(e)) continue;
        // Takes it that each face has three sides. The outside of the frame does too, so it is
        // listed like the rest.
        QEdge* face[3] = {e, e->Lnext(), e->Lnext()->Lnext()};
        for (QEdge* side : face) {
            seen(side) = 1;
            // Just the record number is stored, so two faces that share an edge name the same
            // number and the direction is lost.
            triangles.push_back(static_cast<int32_t>(side->Record()->number));
        }
        for (QEdge* side : face)
            if (!seen(side->Sym())) pending.push_back(side->Sym());
    }
}
