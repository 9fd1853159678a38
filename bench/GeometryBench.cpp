// 2D geometry and path chains: the polygon functions against
// boost::geometry (within, area, centroid, intersects, distance) on random
// star-shaped 8-, 64- and 512-gons with 4096 random queries each, and the
// per-tick path queries of mobile objects on chains of 2, 10 and 100
// segments (alternating lines and arcs), plus binary chain parsing.
//
// Counters: items/s counts queries; "disagree" is the number of queries on
// which our answer and boost's differ (boundary rules differ: ours counts the
// left and lower edges as outside, boost's within excludes every edge).

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/files/RV3Buffer.h"

namespace {

namespace bg = boost::geometry;
using BoostPoint   = bg::model::d2::point_xy<float>;
using BoostPolygon = bg::model::polygon<BoostPoint, false>;  // counter-clockwise, closed
using BoostSegment = bg::model::segment<BoostPoint>;

// A multiple of four, so that the segment benchmarks can use the same points as whole groups of
// four: 4096 points make 1024 segment pairs.
constexpr int kQueries = 4096;

// A star-shaped ring: random radii at increasing angles, so it never crosses itself.
std::vector<RV3Vector> StarPolygon(int corners, std::mt19937& random) {
    std::uniform_real_distribution<float> radius(40.0f, 100.0f);
    std::vector<RV3Vector> ring;
    for (int i = 0; i < corners; ++i) {
        // The angle stops short of a full turn (the last of 8 corners is at 7/8 of it), so the
        // ring is left open, its first corner not repeated. Rising angles give the
        // counter-clockwise order that BoostPolygon is declared with.
        const float angle = 6.2831853f * float(i) / float(corners);
        const float r     = radius(random);
        ring.emplace_back(r * std::cos(angle), r * std::sin(angle));
    }
    return ring;
}

// The square reaches past the largest corner radius of 100, so points can fall outside a ring as
// well as inside it.
std::vector<RV3Vector> Queries(std::mt19937& random) {
    std::uniform_real_distribution<float> coordinate(-110.0f, 110.0f);
    std::vector<RV3Vector> points;
    for (int i = 0; i < kQueries; ++i) points.emplace_back(coordinate(random), coordinate(random));
    return points;
}

// The ring must have at least one corner, as its front is read to close the polygon.
BoostPolygon ToBoost(const std::vector<RV3Vector>& ring) {
    BoostPolygon polygon;
    for (const RV3Vector& p : ring) bg::append(polygon.outer(), BoostPoint(p.x, p.y));
    // A closed boost polygon ends on its starting point: 8 corners become 9 points.
    bg::append(polygon.outer(), BoostPoint(ring.front().x, ring.front().y));
    return polygon;
}

// The fixed seed gives the two sides of a comparison the same ring and queries for the same corner
// count, so their times and answers can be set against each other.
struct Fixture {
    explicit Fixture(int corners) : random(1234), ring(StarPolygon(corners, random)), queries(Queries(random)) {
        boost = ToBoost(ring);
    }
    // Members are initialised in the order of their declaration, and both the ring and the queries
    // draw from this engine: it has to stay first, and swapping the other two would change the
    // data.
    std::mt19937 random;
    std::vector<RV3Vector> ring;
    std::vector<RV3Vector> queries;
    BoostPolygon boost;
};

void PointInPolyOurs(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    // Answers are compared in a pass of their own before the timed loop, so boost's work stays out
    // of our time.
    int disagree = 0;
    for (const RV3Vector& q : f.queries)
        disagree += PointInPoly(q, f.ring) != bg::within(BoostPoint(q.x, q.y), f.boost);
    for (auto _ : state)
        for (const RV3Vector& q : f.queries) benchmark::DoNotOptimize(PointInPoly(q, f.ring));
    // One iteration runs the whole query set, so the reported time is for 4096 queries while
    // items/s is per query.
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["disagree"] = disagree;
}

void PointInPolyBoost(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    for (auto _ : state)
        for (const RV3Vector& q : f.queries) benchmark::DoNotOptimize(bg::within(BoostPoint(q.x, q.y), f.boost));
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void AreaAndCentroidOurs(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PolyArea(f.ring));
        benchmark::DoNotOptimize(PolyCentroid(f.ring));
    }
    // An item here is one area and one centroid of the whole ring; the queries are not used.
    state.SetItemsProcessed(state.iterations());
    BoostPoint centre;
    bg::centroid(f.boost, centre);
    const RV3Vector ours = PolyCentroid(f.ring);
    // bg::area is signed, and positive here because the ring's order matches the polygon type.
    // Areas can come near 31,400 (a circle of radius 100), where neighbouring floats lie about
    // 0.002 apart, so a difference of that size is rounding.
    state.counters["area_diff"]     = std::fabs(PolyArea(f.ring) - float(bg::area(f.boost)));
    state.counters["centroid_diff"] = std::hypot(ours.x - centre.x(), ours.y - centre.y());
}

void AreaAndCentroidBoost(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(bg::area(f.boost));
        BoostPoint centre;
        bg::centroid(f.boost, centre);
        benchmark::DoNotOptimize(centre);
    }
    state.SetItemsProcessed(state.iterations());
}

void DistanceToPolyOurs(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    int disagree = 0;
    for (const RV3Vector& q : f.queries) {
        const float ours  = DistanceToPoly(q, f.ring, nullptr);
        const float other = float(bg::distance(BoostPoint(q.x, q.y), f.boost));
        // Boost gives 0 for a point inside the polygon, so an inside query agrees only when ours
        // is within 0.001 of 0 as well.
        disagree += std::fabs(ours - other) > 1e-3f;
    }
    for (auto _ : state)
        for (const RV3Vector& q : f.queries) benchmark::DoNotOptimize(DistanceToPoly(q, f.ring, nullptr));
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["disagree"] = disagree;
}

void DistanceToPolyBoost(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    for (auto _ : state)
        for (const RV3Vector& q : f.queries)
            benchmark::DoNotOptimize(bg::distance(BoostPoint(q.x, q.y), f.boost));
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void SegmentIntersectOurs(benchmark::State& state) {
    // Only the queries are used, but the ring is drawn first from the same engine: both segment
    // benchmarks need the same corner count to get the same points.
    Fixture f(8);
    int disagree = 0;
    // Points i and i + 1 are one segment, i + 2 and i + 3 the other; the last group starts at 4092
    // and ends at 4095.
    for (int i = 0; i + 3 < kQueries; i += 4) {
        const RV3Vector* q = &f.queries[i];
        const bool other = bg::intersects(BoostSegment({q[0].x, q[0].y}, {q[1].x, q[1].y}),
                                          BoostSegment({q[2].x, q[2].y}, {q[3].x, q[3].y}));
        disagree += SegmentIntersect(q[0], q[1], q[2], q[3], nullptr) != other;
    }
    for (auto _ : state)
        for (int i = 0; i + 3 < kQueries; i += 4)
            benchmark::DoNotOptimize(
                SegmentIntersect(f.queries[i], f.queries[i + 1], f.queries[i + 2], f.queries[i + 3], nullptr));
    state.SetItemsProcessed(state.iterations() * kQueries / 4);
    state.counters["disagree"] = disagree;
}

void SegmentIntersectBoost(benchmark::State& state) {
    Fixture f(8);
    for (auto _ : state)
        for (int i = 0; i + 3 < kQueries; i += 4) {
            const RV3Vector* q = &f.queries[i];
            benchmark::DoNotOptimize(bg::intersects(BoostSegment({q[0].x, q[0].y}, {q[1].x, q[1].y}),
                                                    BoostSegment({q[2].x, q[2].y}, {q[3].x, q[3].y})));
        }
    state.SetItemsProcessed(state.iterations() * kQueries / 4);
}

// Lines of length 10 joined by quarter arcs of radius 2, zig-zagging upward.
std::unique_ptr<RV3PathSegment> ZigZag(int segments) {
    std::unique_ptr<RV3PathSegment> head;
    // Points at the tail without owning it: head owns the first segment, and each later one is
    // moved into AttachNext.
    RV3PathSegment* last = nullptr;
    RV3Vector at(0, 0);
    for (int i = 0; i < segments; ++i) {
        std::unique_ptr<RV3PathSegment> next;
        if (i % 2 == 0) {
            auto line = std::make_unique<RV3LineSegment>();
            line->SetPoints(at.x, at.y, at.x + 10, at.y);
            at   = RV3Vector(at.x + 10, at.y);
            next = std::move(line);
        } else {
            auto arc = std::make_unique<RV3ArcSegment>();
            // From (10, 0) the centre is (10, 2) and the end (12, 2), where the next line starts.
            // The point "at" is the arc's start here, so it moves on only afterwards.
            arc->SetFromCentre({at.x, at.y + 2}, 2.0f, at, {at.x + 2, at.y + 2}, false);
            at   = RV3Vector(at.x + 2, at.y + 2);
            next = std::move(arc);
        }
        if (!head) {
            head = std::move(next);
            // Taken from head, since the move has left next null.
            last = head.get();
        } else {
            last = last->AttachNext(std::move(next));
        }
    }
    return head;
}

void ChainQueries(benchmark::State& state) {
    const std::unique_ptr<RV3PathSegment> chain = ZigZag(int(state.range(0)));
    const float length = chain->LengthToEnd();
    float d            = 0.0f;
    for (auto _ : state) {
        // Steps along the chain and starts again before passing its end. Two segments are 10 + pi,
        // about 13.14 long: the 35th step reaches 12.95, and the next would be 13.32, so d returns
        // to 0.
        d = d + 0.37f > length ? 0.0f : d + 0.37f;
        RV3Vector p;
        chain->PositionAtDistance(d, p);
        benchmark::DoNotOptimize(p);
        // The window of 20 may run past the chain's end, and on the two-segment chain it does so
        // at every step.
        benchmark::DoNotOptimize(chain->MaxSpeedAhead(d, d + 20.0f, 50.0f, 12.566371f, -25.0f));
        float at = 0.0f;
        // The point asked for is 1 right of and 1 below a point on the chain, so the chain passes
        // within about 1.41 of it.
        benchmark::DoNotOptimize(chain->GetClosestDistance(RV3Vector(p.x + 1, p.y - 1), at, nullptr));
    }
    // An item is the three queries together.
    state.SetItemsProcessed(state.iterations());
}

void BinaryChainParse(benchmark::State& state) {
    const std::unique_ptr<RV3PathSegment> chain = ZigZag(int(state.range(0)));
    RV3Buffer bytes;
    chain->Write(bytes);
    for (auto _ : state) {
        // Every parse has to begin at the start of the same bytes, which were written once outside
        // the timing.
        bytes.Seek(0, 0);
        benchmark::DoNotOptimize(RV3PathSegment::ReadChain(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.GetSize());
}

// Each pair of ours and boost keeps the same arguments, so that rows with equal corner counts
// compare like with like.
BENCHMARK(PointInPolyOurs)->Name("PointInPoly/ours")->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(PointInPolyBoost)->Name("PointInPoly/boost")->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(AreaAndCentroidOurs)->Name("AreaCentroid/ours")->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(AreaAndCentroidBoost)->Name("AreaCentroid/boost")->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(DistanceToPolyOurs)->Name("DistanceToPoly/ours")->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(DistanceToPolyBoost)->Name("DistanceToPoly/boost")->Arg(8)->Arg(64)->Arg(512);
// No argument: the segment benchmarks fix their corner count and never read range(0), which the
// others need.
BENCHMARK(SegmentIntersectOurs)->Name("SegmentIntersect/ours");
BENCHMARK(SegmentIntersectBoost)->Name("SegmentIntersect/boost");
BENCHMARK(ChainQueries)->Name("PathChain/position+speed+closest")->Arg(2)->Arg(10)->Arg(100);
BENCHMARK(BinaryChainParse)->Name("PathChain/binary-read")->Arg(100)->Arg(1000);

}  // namespace

// Defines main, so it stands outside the unnamed namespace; the registrations above have run by
// the time main starts.
BENCHMARK_MAIN();
