#pragma once
// What the combat goal's files share: live-reference tests, the few vector sums they need and
// the brigade questions they all ask.

#include <algorithm>
#include <cmath>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormations.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "rv3/core/RV3Vector.h"

namespace kvaicombat {

// In melee (or hit) this recently: fighting now.
constexpr float kEngagedDays = 0.05f;

template <class Ref>
inline bool Live(const Ref& ref) {
    return ref.IsValid() && ref.Get();
}

inline KVBrigade* BrigadeOf(const KVAIGoal::POIRef& poi) { return Live(poi) ? poi->GetBrigade() : nullptr; }

// Of unit length, give or take 2 %.
inline bool IsUnit(const RV3Vector& v) {
    const float squared = v.x * v.x + v.y * v.y;
    return squared >= 0.98f && squared <= 1.02f;
}

inline float Dot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }
inline float Distance(const RV3Vector& a, const RV3Vector& b) { return std::sqrt(a.DistanceSquared(b)); }

// The unit direction from a to b, (0, 0) where they meet; distance gets how far apart they are.
inline RV3Vector Towards(const RV3Vector& a, const RV3Vector& b, float* distance = nullptr) {
    const float d = Distance(a, b);
    if (distance) *distance = d;
    return d > 0.0f ? RV3Vector((b.x - a.x) / d, (b.y - a.y) / d) : RV3Vector();
}

// Fought in melee less than days ago (the melee timer counts the days since).
inline bool MeleeWithin(const KVBrigade& brigade, float days) { return days > brigade.GetCombatTimer(0); }

inline bool IsGeneral(const KVBrigade& brigade) { return brigade.IsOfSubclass(KVBrigadeType::Subclass::General); }

// The brigade's threat, its followers left out, against the game's global table.
inline float ThreatOf(const KVBrigade& brigade) {
    const KVWorldContext* world = brigade.GetWorld();
    return world ? brigade.GetThreatFromTable(false, world->Rules().GetBrigadeThreatTable().data()) : 0.0f;
}

// The formation the brigade stands in; null without one.
inline KVEntityFormation* StandingFormation(const KVBrigade& brigade) {
    const KVBrigadeGroupLinks& links = brigade.GetGroupLinks();
    for (int32_t slot : {KVBrigade::FormationSlotCurrent, KVBrigade::FormationSlotLocalTarget,
                         KVBrigade::FormationSlotGroupTarget})
        if (KVEntityFormation* formation = links.GetFormation(slot)) return formation;
    return nullptr;
}

// The frontage of a brigade's formation; 0 for anything else.
inline float FrontageOf(const KVCmdObject& object) {
    const auto* brigade = dynamic_cast<const KVBrigade*>(&object);
    const KVEntityFormation* formation = brigade ? StandingFormation(*brigade) : nullptr;
    return formation ? formation->GetWidth() : 0.0f;
}

}  // namespace kvaicombat
