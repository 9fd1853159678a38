// The jump, the tracking of objects and the lock of the player's control.

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraActions.h"
#include "game/world/KVFrameTime.h"
#include "game/world/KVScreenAnchor.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/core/RV3Exception.h"

namespace {

constexpr float kHalfTurn = 3.1415927f;
constexpr float kFullTurn = 6.2831855f;
constexpr float kE = 2.7182817f;
// A jump whose start lies within this squared distance of the history's view adds none.
constexpr float kHistoryNearSquared = 10.0f;
// The tracking glides 20 map units and turns 4/pi radians a second.
constexpr float kTrackSpeed = 20.0f;
constexpr float kTrackTurnRate = 1.2732395f;

// The share of the screen's half-width, and of its half-height above and below the middle, in
// which the tracking holds its targets: the rest lies at the screen's edges and under the
// interface's panels, whose lowest third of the screen is the widest.
constexpr float kClearAcross = 0.7f;
constexpr float kClearAbove = 0.6f;
constexpr float kClearBelow = 0.25f;

// The angle brought into [-pi, pi) by whole turns: the short-way turns below lower one end by a
// turn, and a camera that kept the lowered angle would drift a turn further each time it crossed.
float Wrapped(float angle) {
    if (!std::isfinite(angle)) return angle;
    return angle - kFullTurn * std::floor((angle + kHalfTurn) / kFullTurn);
}

// Brings two angles within pi of each other by lowering the larger by whole turns.
void BringWithinHalfTurn(float& from, float& to) {
    while (std::fabs(from - to) > kHalfTurn) {
        if (from <= to)
            to -= kFullTurn;
        else
            from -= kFullTurn;
    }
}

}  // namespace

CameraLogic::ActionJump::ActionJump(CameraLogic& camera, const RV3Vector& target, float zoom, float angle,
                                    float timeScale)
    : m_camera(camera) {
    const View* current = camera.GetHistoryView();
    const RV3Vector& from = camera.m_mapPosition;
    if (!current || current->mapPosition.DistanceSquared(from) > kHistoryNearSquared) camera.PushHistory();
    m_startAngle = camera.m_angle;
    BringWithinHalfTurn(m_startAngle, angle);
    m_angleDelta = angle - m_startAngle;
    m_timeScale = timeScale;
    if (!(timeScale > 0.0f))
        throw RV3Exception("Error initializing camera jump. Timescale must be greater than 0.", "KVCameraLogic", 720);
    m_pathLength = target.Distance(from);
    const float endZoom = std::log(zoom) / std::log(camera.m_zoomBase);
    const float startZoom = camera.m_normalizedZoom;
    m_lowZoom = std::min(startZoom, endZoom);
    m_startRise = startZoom - m_lowZoom;
    m_endRise = endZoom - m_lowZoom;
    m_arcHeight = std::min(std::fabs(m_startRise - m_endRise) + m_pathLength * 0.005f,
                           camera.m_maxNormalizedZoom - m_lowZoom);
    if (m_arcHeight > 0.0f) {
        // A rise above the arc (the arc cut at the highest zoom) would take
        // the root of a negative number: it enters at the arc's height.
        const float startRise = std::min(m_startRise, m_arcHeight), endRise = std::min(m_endRise, m_arcHeight);
        const float g = (1.0f - std::sqrt((m_arcHeight - startRise) / m_arcHeight)) * 0.5f;
        const float e = (std::sqrt((m_arcHeight - endRise) / m_arcHeight) + 1.0f) * 0.5f;
        m_arcRate = e - g;
        m_arcStart = g;
    }
    m_target = target;
}

float CameraLogic::ActionJump::GetDuration() const { return m_timeScale * std::min(m_pathLength * 50.0f, 5000.0f); }

bool CameraLogic::ActionJump::Update(float dt, KVEntityWorldScene*) {
    const float duration = GetDuration();
    // A jump on the spot has nothing to fly: its end comes at once.
    if (!(duration > 0.0f)) return false;
    CameraLogic& c = m_camera;
    const float dx = m_target.x - c.m_mapPosition.x, dy = m_target.y - c.m_mapPosition.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const RV3Vector towards = length > 0.0f ? RV3Vector(dx / length, dy / length) : RV3Vector(0.0f, 0.0f);
    m_elapsed += dt;
    const float t = m_elapsed / duration;
    if (duration < m_elapsed) return false;
    const float r = (1.0f - 1.0f / (1.0f + std::pow(kE, -12.0f * (t - 0.5f)))) * m_pathLength;
    c.m_mapPosition = RV3Vector(m_target.x - towards.x * r, m_target.y - towards.y * r);
    // Without an arc (from the highest zoom to it) the start zoom holds.
    if (m_arcHeight > 0.0f) {
        const float h = 2.0f * (m_arcRate * t + m_arcStart) - 1.0f;
        c.m_normalizedZoom = m_lowZoom + m_arcHeight * (1.0f - h * h);
        c.m_zoom = std::pow(c.m_zoomBase, c.m_normalizedZoom);
    }
    c.m_dirty = 1;
    c.SetAngle(Wrapped(m_startAngle + m_angleDelta * t));
    return true;
}

CameraLogic::ActionJump::~ActionJump() {
    CameraLogic& c = m_camera;
    c.SetPosition(m_target, c.m_zoom);
    c.m_normalizedZoom = m_lowZoom + m_endRise;
    c.m_zoom = std::pow(c.m_zoomBase, c.m_normalizedZoom);
    c.m_dirty = 1;
    // The end angle as well: a jump on the spot never updates, and a short
    // one stops short of its turn by up to a frame.
    c.SetAngle(Wrapped(m_startAngle + m_angleDelta));
    c.PushHistory();
}

bool CameraLogic::ActionTrack::PostUpdate(float dt, KVEntityWorldScene*) {
    CameraLogic& c = m_camera;
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                   [](const KVCmdObject::Ref& target) { return !target.IsValid(); }),
                    m_targets.end());
    if (m_targets.empty()) return false;
    std::vector<RV3Vector> positions;
    positions.reserve(m_targets.size());
    RV3Vector sum(0.0f, 0.0f);
    for (const KVCmdObject::Ref& target : m_targets) {
        if (target->GetObjectType() == KVWorldObject::kTypeBrigade) {
            auto* brigade = dynamic_cast<KVBrigade*>(target.Get());
            // Only the centre: the pass over the units would take the time since the brigade
            // last thought, and its next think would find none left to walk in.
            if (brigade && !brigade->IsDummy()) brigade->UpdateCentre();
        }
        positions.push_back(target->GetPosition());
        sum.x += positions.back().x;
        sum.y += positions.back().y;
    }
    const float count = static_cast<float>(positions.size());
    const RV3Vector centre(sum.x / count, sum.y / count);
    float spread = 0.0f;
    if (positions.size() > 1)
        for (const RV3Vector& p : positions) spread = std::max(spread, 2.0f * p.Distance(centre));

    const KVWorldContext* world = c.m_world;
    RV3Camera* camera = c.GetGameCamera();
    const float groundHeight = world ? world->Ground().GetTerrainHeight(centre.x, centre.y) : 0.0f;
    RV3Vector goal = centre;
    if (camera) {
        gfx9::D3DXVECTOR3 origin, direction;
        camera->Unproject(0.0f, 0.0f, &origin, &direction);
        if (direction.y != 0.0f) {
            const float along = groundHeight / -direction.y;
            goal = RV3Vector(centre.x + along * direction.z, centre.y + along * direction.x);
        }
    }
    const float gx = goal.x - c.m_mapPosition.x, gy = goal.y - c.m_mapPosition.y;
    const float length = std::sqrt(gx * gx + gy * gy);
    const RV3Vector towards = length > 0.0f ? RV3Vector(gx / length, gy / length) : RV3Vector(0.0f, 0.0f);
    const float moveTime = m_slide ? length / kTrackSpeed : 0.0f;

    float turnTime = 0.0f, angleStep = 0.0f;
    if (m_followHeading) {
        float wanted = c.m_angle;
        if (positions.size() == 2 && spread > 2.0f) {
            const float qx = positions[1].x - positions[0].x, qy = positions[1].y - positions[0].y;
            const float ql = std::sqrt(qx * qx + qy * qy);
            RV3Vector side(-qy / ql, qx / ql);
            if (side.x * c.m_direction.x + side.y * c.m_direction.y <= 0.0f) side = RV3Vector(-side.x, -side.y);
            wanted = std::atan2(side.y, side.x);
        } else if (positions.size() != 2) {
            const float heading = m_targets.front()->GetHeading();
            if (heading != std::numeric_limits<float>::infinity()) wanted = heading;
        }
        if (std::fabs(wanted - c.m_angle) > 0.01f) {
            float current = c.m_angle;
            BringWithinHalfTurn(current, wanted);
            angleStep = wanted - current;
            turnTime = std::fabs(angleStep) / kTrackTurnRate;
        }
    }
    const float duration = std::max(moveTime, turnTime);
    const float frameSeconds = (world ? world->Clock().GetFrameTime().realMs : 0.0f) / 1000.0f;
    const float f = duration > 0.0f ? std::min(1.0f, frameSeconds / duration) : 1.0f;
    if (length > 0.0f)
        c.SetPosition(RV3Vector(c.m_mapPosition.x + towards.x * length * f, c.m_mapPosition.y + towards.y * length * f),
                      c.m_zoom);
    if (angleStep != 0.0f) c.SetAngle(Wrapped(c.m_angle + angleStep * f));

    if (m_followZoom && camera) {
        RV3Vector ends[2];
        for (int side = 0; side < 2; ++side) {
            gfx9::D3DXVECTOR3 origin, direction;
            camera->Unproject(side == 0 ? -1.0f : 1.0f, 0.0f, &origin, &direction);
            const float s = direction.y != 0.0f ? std::max(origin.y - groundHeight, 0.0f) / std::fabs(direction.y) : 0.0f;
            ends[side] = RV3Vector(origin.z + s * direction.z, origin.x + s * direction.x);
        }
        const float width = ends[0].Distance(ends[1]);
        // The width across the screen's middle row holds the targets only where they stand on
        // that row at the ground's height there: one up on a ridge, or nearer the eye, shows
        // farther out, and a wide pair fitted edge to edge lies under the panels. Each target's
        // place about the screen's middle in the last frame's view asks for as much more width as
        // it stands beyond the clear part of the screen. The middle, not the targets' mean: where
        // the map's edge holds the view back from their mean, the mean stands off the middle, and
        // the targets on its far side would stay out beyond the clear part.
        float reach = 0.0f;
        if (positions.size() > 1) {
            const auto clipOf = [&](const RV3Vector& p) {
                const float height = world ? world->Ground().GetTerrainHeight(p.x, p.y) : 0.0f;
                return ProjectAnchorPoint(*camera, gfx9::D3DXVECTOR3(p.y, height, p.x));
            };
            for (const RV3Vector& p : positions) {
                const gfx9::D3DXVECTOR3 clip = clipOf(p);
                const float across = clip.x, up = clip.y;
                reach = std::max({reach, std::fabs(across) / kClearAcross, up / kClearAbove, -up / kClearBelow});
            }
        }
        const float wanted = std::max(spread + 15.0f, std::isfinite(reach) ? width * reach : width);
        const float error = std::max(std::fabs(wanted - width) - 3.0f, 0.0f);
        const float limit = 0.4f * std::min(error / 3.0f, 2.0f);
        const float a = 0.25f * dt / 1000.0f;
        if (width > wanted)
            m_zoomVelocity = std::max(m_zoomVelocity - a, -limit);
        else
            m_zoomVelocity = std::min(m_zoomVelocity + a, limit);
        c.SetNormalizedZoom(std::max(c.m_normalizedZoom + m_zoomVelocity * dt / 1000.0f, 0.0f));
    }
    return true;
}
