// Camera paths: the flight a path document describes.

#include <algorithm>
#include <cmath>
#include <string>

#include "game/camera/CameraActions.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerNurbsCurve.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The count is multiplied by the curve's spans, so a curve of 3 spans is walked in 150 steps. More
// samples bring the straight pieces between table entries closer to the true curve, at the cost of
// more PointAt calls on load.
constexpr uint32_t kSamplesPerSpan = 50;
// A point of a curve costs its degree squared, and its tables take 50 samples a span: the bounds
// keep a path from a script or a mod to what a flight could ever need (cubic curves of dozens of
// points), with room to spare.
constexpr uint32_t kMaxDegree = 16;
constexpr std::size_t kMaxPoints = 10000;
// The zoom search halves its range at most this often (far below a float's precision of the range).
constexpr int kMaxHalvings = 32;

[[noreturn]] void Refuse(const wchar_t* name, const std::string& reason) {
    throw RV3Exception("The camera path's \"" + ToUTF8(name) + "\" " + reason + ".", "KVCameraLogic", __LINE__);
}

// Reads a curve and refuses one the tables could not be made from.
template <class T>
RV3NurbsCurve<T> ReadCurve(const RV3XMLTree& tree, const wchar_t* name) {
    if (!tree.FindChild(name, false)) Refuse(name, "is missing");
    RV3NurbsCurve<T> curve;
    MakeBoundSerializer(&curve).ReadElementNotify(name, tree);
    if (curve.weights.size() != curve.points.size())
        Refuse(name, "has " + std::to_string(curve.weights.size()) + " weights for " +
                            std::to_string(curve.points.size()) + " points");
    if (curve.type == RV3NurbsCurveBase::Bezier && curve.degree == 0) Refuse(name, "is a bezier curve of degree 0");
    if (curve.degree > kMaxDegree)
        Refuse(name, "is of degree " + std::to_string(curve.degree) + ", past the limit of " +
                         std::to_string(kMaxDegree));
    if (curve.points.size() > kMaxPoints)
        Refuse(name, "has " + std::to_string(curve.points.size()) + " points, past the limit of " +
                         std::to_string(kMaxPoints));
    // With no spans the table builders would take no steps and leave a table of a single point, a
    // flight that goes nowhere.
    if (curve.GetSpanCount() == 0) Refuse(name, "has too few points for its degree");
    return curve;
}

// Keys the curve's points by the distance travelled to reach them, since equal steps of the curve
// parameter need not cover equal distances. The distance is a sum of straight chords: steps of 3
// and then 4 give the keys 0, 3 and 7. The last key is therefore the whole length, which
// PostUpdate relies on.
std::map<float, RV3Vector3D> ArcLengthTable(const RV3NurbsCurve<RV3Vector3D>& curve) {
    std::map<float, RV3Vector3D> table;
    const uint32_t m = curve.GetSpanCount() * kSamplesPerSpan;
    RV3Vector3D previous = curve.PointAt(0.0f);
    table[0.0f] = previous;
    float length = 0.0f;
    for (uint32_t i = 1; i <= m; ++i) {
        const RV3Vector3D p = curve.PointAt(static_cast<float>(i) / static_cast<float>(m));
        length += previous.Distance(p);
        // A sample that did not move has the key of the one before and replaces it, so keys stay
        // distinct.
        table[length] = p;
        previous = p;
    }
    return table;
}

// Keys each sample by its own x, the time that PostUpdate compares with elapsed; y is the share of
// the path covered by then. Where two samples share an x, the later one wins, and the curve's end
// is written last.
std::map<float, RV3Vector> TimingTable(const RV3NurbsCurve<RV3Vector>& curve) {
    std::map<float, RV3Vector> table;
    const uint32_t m = curve.GetSpanCount() * kSamplesPerSpan;
    for (uint32_t i = 0; i < m; ++i) {
        const RV3Vector p = curve.PointAt(static_cast<float>(i) / static_cast<float>(m));
        table[p.x] = p;
    }
    const RV3Vector end = curve.PointAt(1.0f);
    table[end.x] = end;
    return table;
}

RV3Vector Mix(const RV3Vector& a, const RV3Vector& b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
RV3Vector3D Mix(const RV3Vector3D& a, const RV3Vector3D& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

// Blends linearly between the two entries around k and holds the first or last value outside the
// table. With keys 2 and 6, k = 3 gives a quarter of the way. The begin and end checks must
// precede the blend, which needs a neighbour on both sides.
template <class T>
T CameraLogic::ActionPath::Lookup(const std::map<float, T>& table, float k) {
    if (table.empty()) return T{};
    const auto after = table.lower_bound(k);
    if (after == table.begin()) return after->second;
    if (after == table.end()) return std::prev(after)->second;
    const auto before = std::prev(after);
    const float span = after->first - before->first;
    return Mix(before->second, after->second, span > 0.0f ? (k - before->first) / span : 0.0f);
}

// The flight is built off to the side, so an exception from any curve destroys it and leaves a
// running path action alone.
void CameraLogic::SerializePath(const RV3XMLTree& tree) {
    // Every curve is read and checked before anything of the camera changes.
    auto flight = std::make_unique<ActionPath>(*this);
    try {
        const auto cameraPath = ReadCurve<RV3Vector3D>(tree, L"CameraPath");
        const auto targetPath = ReadCurve<RV3Vector3D>(tree, L"TargetPath");
        const auto cameraIpo = ReadCurve<RV3Vector>(tree, L"CameraIPO");
        const auto targetIpo = ReadCurve<RV3Vector>(tree, L"TargetIPO");
        MakeBoundSerializer(&flight->startBlend).ReadElementNotify(L"StartBlend", tree);
        MakeBoundSerializer(&flight->endBlend).ReadElementNotify(L"EndBlend", tree);
        MakeBoundSerializer(&flight->useCameraPosAsOrigin).ReadElementNotify(L"UseCameraPosAsOrigin", tree);
        flight->cameraPathTable = ArcLengthTable(cameraPath);
        flight->targetPathTable = ArcLengthTable(targetPath);
        flight->cameraIpoTable = TimingTable(cameraIpo);
        flight->targetIpoTable = TimingTable(targetIpo);
    } catch (const rv3::BadLexicalCast&) {
        // Scripts name path files: a damaged one is refused as the engine refuses files.
        throw RV3Exception("The camera path holds a value that is not a number.", "KVCameraLogic", __LINE__);
    }
    // If CancelActions returns false, the new flight is dropped here along with its tables.
    if (CancelActions(1u << kSlotPath)) AddAction(std::move(flight));
}

// Finds by bisection the zoom whose point on the zoom path lies at the height, working on the
// exponent of m_zoomBase. This needs heights that rise with the normalized zoom. With a maximum of
// 8 it tries 4, then 2 or 6, until within 0.001 of the height.
float CameraLogic::ZoomForHeight(float height) const {
    if (!m_zoomPath || !(m_zoomPath->LengthToEnd() > 0.0f)) return m_zoom;
    auto heightAt = [&](float normalized) { return ZoomPathPoint(std::pow(m_zoomBase, normalized)).y; };
    float low = 0.0f, high = m_maxNormalizedZoom;
    // An eye beyond the heights of the zoom range takes the nearer end.
    if (height <= heightAt(low)) return std::pow(m_zoomBase, low);
    if (height >= heightAt(high)) return std::pow(m_zoomBase, high);
    float mid = low;
    for (int halving = 0; halving < kMaxHalvings; ++halving) {
        mid = low + (high - low) * 0.5f;
        const float at = heightAt(mid);
        if (std::fabs(at - height) <= 0.001f) break;
        if (at >= height)
            high = mid;
        else
            low = mid;
    }
    return std::pow(m_zoomBase, mid);
}

bool CameraLogic::ActionPath::Update(float, KVEntityWorldScene*) {
    // The eye must be taken before PostUpdate first adds to elapsed and moves the camera, or the
    // path would be shifted from the wrong place.
    if (elapsed == 0.0f) startEye = m_camera.GetEyePosition();
    return true;
}

// Time becomes a share of the path through the timing table, then a distance, then a point: a
// share of 0.5 on a path 200 long looks up key 100. p is the eye, q the point looked at.
bool CameraLogic::ActionPath::PostUpdate(float dt, KVEntityWorldScene*) {
    CameraLogic& c = m_camera;
    elapsed += dt;
    const float cameraEnd = cameraIpoTable.empty() ? 0.0f : cameraIpoTable.rbegin()->first;
    const float targetEnd = targetIpoTable.empty() ? 0.0f : targetIpoTable.rbegin()->first;
    const float end = std::max(cameraEnd, targetEnd);
    // Each time is capped on its own, so the curve that finishes first waits at its end for the
    // other.
    const float tc = std::min(elapsed, cameraEnd), tt = std::min(elapsed, targetEnd);
    const float cameraLength = cameraPathTable.empty() ? 0.0f : cameraPathTable.rbegin()->first;
    const float targetLength = targetPathTable.empty() ? 0.0f : targetPathTable.rbegin()->first;
    RV3Vector3D p = Lookup(cameraPathTable, Lookup(cameraIpoTable, tc).y * cameraLength);
    RV3Vector3D q = Lookup(targetPathTable, Lookup(targetIpoTable, tt).y * targetLength);
    if (useCameraPosAsOrigin) {
        const RV3Vector3D first = Lookup(cameraPathTable, 0.0f);
        const RV3Vector3D o(first.x - startEye.x, first.y - startEye.y, first.z - startEye.z);
        p = RV3Vector3D(p.x - o.x, p.y - o.y, p.z - o.z);
        // Only x and y of the target are shifted, as its height is not read below.
        q.x -= o.x;
        q.y -= o.y;
    }
    // The direction is set first because the position below is worked out from m_direction.
    c.SetDirection(RV3Vector(q.x - p.x, q.y - p.y));
    const float zoom = c.ZoomForHeight(p.z);
    const float back = c.ZoomPathPoint(zoom).x;
    // The camera is placed by its map point, not its eye, so the eye is carried forward by its
    // horizontal distance: an eye at x = 100 facing (1, 0) with back = 30 gives 130.
    c.SetPosition(RV3Vector(p.x + back * c.m_direction.x, p.y + back * c.m_direction.y), zoom);
    // The frame that reaches the end has already placed the camera on the final points, thanks to
    // the capped times.
    return end > elapsed;
}
