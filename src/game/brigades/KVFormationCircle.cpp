/*
 * Places units on concentric arcs around one centre, starting with the innermost ring and widening
 * the radius by one row spacing until no unit is left. The type object holds the angle, radius and
 * facing settings from its definition, and each layout consults them. Arrange builds a ring from
 * mirrored pairs about the forward axis, handing every place to the base class, and then measures
 * the result. Unless the type is centred, it finally moves the places behind the formation's front
 * line.
 */
#include "game/brigades/KVFormationCircle.h"

#include <algorithm>
#include "game/world/KVSavedFields.h"
#include <cmath>

#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace {
// The half turn the layout adds for inward rings: a float a little above pi.
constexpr float kHalfTurn = 3.14159f;
}  // namespace

KVEntityFormationCircleType::KVEntityFormationCircleType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityFormationType(app, definition) {
    // Without a definition, or for a key the definition lacks, the defaults in the class stand.
    if (!definition) return;
    ReadKey(*definition, "maxangle", "%f", &m_maxAngle);
    ReadKey(*definition, "minradius", "%f", &m_minRadius);
    ReadKey(*definition, "minrows", "%d", &m_minRows);
    ReadKey(*definition, "faceoutwards", "%b", &m_faceOutwards);
    ReadKey(*definition, "faceforwards", "%b", &m_faceForwards);
    ReadKey(*definition, "centerformation", "%b", &m_centerFormation);
}

std::unique_ptr<RV3EntityBase> KVEntityFormationCircleType::CreateInstance() {
    return std::make_unique<KVEntityFormationCircle>(this);
}

KVEntityFormationCircle::KVEntityFormationCircle(KVEntityFormationCircleType* type) : KVEntityFormation(type) {}

void KVEntityFormationCircle::CopyFrom(const KVEntityFormation& other) {
    KVEntityFormation::CopyFrom(other);
    const auto& circle = static_cast<const KVEntityFormationCircle&>(other);
    m_startRadius = circle.m_startRadius;
    m_rowUnits = circle.m_rowUnits;
}

// The base comparison runs first and fails for a different type, so the circle's own fields are
// compared only between formations of one type.
bool KVEntityFormationCircle::IsEqual(const KVEntityFormation& other) const {
    const auto& circle = static_cast<const KVEntityFormationCircle&>(other);
    return KVEntityFormation::IsEqual(other) && m_startRadius == circle.m_startRadius &&
           m_rowUnits == circle.m_rowUnits;
}

// Angles are measured from straight ahead, hence sine for x and cosine for y. At radius 2 and a
// quarter turn the places are about (2, 0) and (-2, 0).
void KVEntityFormationCircle::AddPair(float radius, float angle, uint32_t ring) {
    const KVEntityFormationCircleType& type = CircleType();
    const float s = std::sin(angle), c = std::cos(angle);
    RV3Vector first(s, c), second(-s, c);
    if (type.FacesForwards()) {
        first = second = RV3Vector(0.0f, 1.0f);
    } else if (!type.FacesOutwards()) {
        first = RV3Vector(-s, -c);
        second = RV3Vector(s, -c);
    }
    AddPosition(RV3Vector(radius * s, radius * c), first, ring);
    AddPosition(RV3Vector(-radius * s, radius * c), second, ring);
}

void KVEntityFormationCircle::Arrange(float targetWidth, int32_t) {
    const KVEntityFormationCircleType& type = CircleType();
    const float w = targetWidth, cs = m_colspace, rs = m_rowspace, angle = type.GetMaxAngle();
    const float units = static_cast<float>(m_count) + 1.0f;
    ClearLayout();
    float r = 0.0f;
    // Rules 1, 2 and the default find the radius at which one, two or three rings have arcs just
    // long enough for the units plus one. For two rings, angle * (2r + rs) = units * cs: 9 units
    // with cs 1, rs 1 and angle 2 give r = 10 / 4 - 0.5 = 2, and arcs of 4 and 6.
    switch (type.GetMinRows()) {
    case 0: r = 0.0f; break;
    case 1: r = units * cs / angle; break;
    case 2: r = units * cs / (2.0f * angle) - rs / 2.0f; break;
    default: r = units * cs / (3.0f * angle) - rs; break;
    }
    // Subtracting the row spacing can make the radius negative for few units; the least radius
    // replaces it.
    r = std::max(r, type.GetMinRadius());
    float maxY = -9.0e9f;
    m_rowUnits.clear();
    m_rowUnits.reserve(10);
    const RV3Vector ahead(0.0f, 1.0f);
    int64_t remaining = m_count;
    while (remaining > 0) {
        // A ring of radius 0 is a single point, so it takes one unit.
        const uint32_t cap = r > 0.0f ? static_cast<uint32_t>(remaining) : 1u;
        uint32_t n = std::min(FormationCount(angle * r / cs), cap);
        if (n <= 1) n = 1;
        float step = angle / static_cast<float>(n);
        if (w > 0.0f) {
            // An arc under a half turn is as wide as its chord, a longer one as its diameter. An
            // extent above w means w < 2r, which keeps the asin argument below 1; cs / r stops
            // units from closing up tighter than a column spacing.
            const float extent = angle < kHalfTurn ? 2.0f * r * std::sin(angle / 2.0f) : 2.0f * r;
            if (extent > w) step = std::max(std::asin(w / (2.0f * r)) / static_cast<float>(n), cs / r);
        }
        m_rowUnits.push_back(n);
        const uint32_t ring = static_cast<uint32_t>(m_rowUnits.size() - 1);
        const float    yc = type.FacesOutwards() ? r : -r;
        auto addCentre = [&](float y) {
            AddPosition(RV3Vector(0.0f, y), ahead, ring);
            --remaining;
            maxY = std::max(maxY, y);
        };
        // Pairs from the axis outwards until the ring holds its share or the arc ends.
        auto addPairs = [&](float theta, uint32_t wanted) {
            uint32_t added = 0;
            float    swept = 0.0f;
            // Places beyond the width are skipped while the angle still advances, so swept is what
            // ends the loop when the share cannot be filled.
            while (added < wanted && swept < angle / 2.0f) {
                if (!(w > 0.0f && r * std::sin(theta) > w / 2.0f)) {
                    AddPair(r, theta, ring);
                    added += 2;
                    remaining -= 2;
                    maxY = std::max(maxY, r * std::cos(theta));
                }
                theta += step;
                swept += step;
            }
        };
        const float turn = type.FacesOutwards() ? 0.0f : kHalfTurn;
        if (r <= 0.0f) {
            addCentre(0.0f);
        } else if (n % 2 == 1) {
            addCentre(yc);
            addPairs(step + turn, n - 1);
        } else {
            // An even ring has no unit on the axis: its first pair stands half a step to either
            // side. If that pair is already too wide, one unit on the axis replaces it, so the
            // ring still uses up a unit and the outer loop ends.
            const float theta = step / 2.0f + turn;
            if (w > 0.0f && r * std::sin(theta) > w / 2.0f) addCentre(yc);
            else addPairs(theta, n);
        }
        r += rs;
    }
    for (const FormationPos& place : m_positions) {
        m_length = std::max(m_length, std::fabs(maxY - place.offset.y) + rs);
        m_width = std::max(m_width, 2.0f * std::fabs(place.offset.x) + cs);
    }
    if (type.IsCentered()) {
        m_frontOffset = maxY;
    } else {
        // Puts the foremost place half a row behind y = 0: with maxY 3 and rs 2, a place at 3
        // moves to -1.
        for (FormationPos& place : m_positions) place.offset.y -= rs / 2.0f + maxY;
    }
    m_targetWidth = w < 0.0f ? m_width : w;
}

void KVEntityFormationCircle::VisitClassFields(KVSavedFields& fields) {
    VisitFormationCounts(fields, m_rowUnits, L"rowunits");
    fields.Field(L"startradius", m_startRadius, 0.0f);
}
