// Ships fighting by touch: crushing while the hulls press together, ramming when one runs into another.

#include <cmath>
#include <numbers>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVLogisticCurve.h"
#include "game/world/KVUnitCellSpiral.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/core/RV3Language.h"
#include "rv3/types/RV3MacroString.h"

namespace {

// Enemy ships are looked for this many cells around the unit's cell (a square of 15 x 15).
constexpr uint32_t kContactCellSide = 2 * 7 + 1;
constexpr uint32_t kRamDamageText = 1862;
constexpr int32_t kRamSoundEvent = 34;

float ContactDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

// The damage the struck brigade's flags leave of a blow, as melee honours them.
float Honoured(float damage, const KVBrigade& struck) {
    // Invulnerability is tested before half damage, so a brigade with both flags takes nothing.
    if (struck.IsInvulnerable()) return 0.0f;
    return struck.HasHalfDamage() ? damage * 0.5f : damage;
}

}  // namespace

// The enemy ships whose combat shapes touch this unit's, in spiral order; stops when f answers true.
template <class F>
static void ForEachTouchingEnemy(const KVEntityUnit& unit, F&& f) {
    // A unit without a brigade searches as faction -1, so the faction test then passes over only
    // brigades that also report -1.
    const KVBrigade* own = unit.brigade.Get();
    const int32_t faction = own ? own->GetFactionIndex() : -1;
    KVUnitCellSpiral spiral(unit.cellLink.patch, unit.cellLink.index, KVWorldPatch::kUnitCellsPerSide);
    spiral.ForEachUnit(kContactCellSide, [&](KVEntityUnit* other) {
        // The cheap tests come first, so the gap between the two shapes is worked out only for
        // enemy ships. A gap of exactly zero already counts as touching.
        if (other == &unit) return false;
        KVBrigade* theirs = other->brigade.Get();
        if (!theirs || theirs->GetFactionIndex() == faction || !other->IsWaterUnit()) return false;
        if (unit.GetContactGap(1, unit.position, unit.direction, *other, 1) > 0.0f) return false;
        return static_cast<bool>(f(*other, *theirs));
    });
}

// Every enemy ship in touch loses health in proportion to the frame's age, so the loss builds up
// for as long as the hulls stay together. This unit's own health is left alone here.
void KVEntityUnit::ApplyCrushDamage() {
    KVBrigade* own = brigade.Get();
    if (!own) return;
    const float dt = GetFrameAge();
    const KVEntityFaction* faction = own->GetFaction();
    // Without a faction the factor is 0, which makes the last term of the damage formula 1, its
    // full value. A factor of 1 brings that term down to 0.25.
    const float factor = faction ? faction->GetDamageFactor() : 0.0f;
    // The order is read from the head of the group, not from the unit's own brigade. Any order
    // other than attack or swarm leaves targetId at 0, which means there is no target to report.
    KVBrigade* head = own->GetGroupLeader(0);
    KVEntityCommand* order = head ? head->GetPendingCommand() : nullptr;
    const int32_t kind = order && order->GetCommandType() ? order->GetCommandType()->GetCommandType() : -1;
    const uint32_t targetId =
        kind == KVEntityCommandType::kAttack || kind == KVEntityCommandType::kSwarm ? order->GetTargetId() : 0;
    const float strength = own->GetCarriedTroopStrength();
    const float perDay = own->GetBrigadeType() ? own->GetBrigadeType()->GetBuildValues().meleeDamagePerDay : 0.0f;
    const KVWorldContext* world = GetWorld();
    const float day = world ? world->Clock().GetGameDay() : 0.0f;
    ForEachTouchingEnemy(*this, [&](KVEntityUnit& struck, KVBrigade& theirs) {
        // The added 20 keeps the divisor off zero when no troops are aboard. With 80 against 20
        // the ratio is 100 / 40 = 2.5, and 2 * ln 2.5 + 1 gives about 2.83 times the base damage.
        // The weaker side is held at ratio 1 and so deals the plain base damage.
        const float ratio = std::max((strength + 20.0f) / (theirs.GetCarriedTroopStrength() + 20.0f), 1.0f);
        const float damage = perDay * dt * (2.0f * std::log(ratio) + 1.0f) * ((1.0f - factor) * 0.75f + 0.25f);
        struck.health -= Honoured(damage, theirs);
        // Both ships' timers restart, and GetDesiredFacing wants at least 0.2 on this timer before
        // it lets a unit face its work.
        contact.timer = struck.contact.timer = 0.0f;
        own->RecordTarget(&theirs, day);
        // A non-zero targetId is only ever read from an existing order, so order needs no test of
        // its own here.
        if (targetId != 0 && theirs.GetID() == targetId) order->SetIntVariable(KVEntityCommandType::kEngagedEnemy, 1);
        // Answering false keeps the search going, so all the touching enemies are hurt in the same
        // frame.
        return false;
    });
}

// Only the first touching enemy in spiral order is rammed, because the callback answers true. The
// result tells whether a ship was touched at all, even if this one stood still and did no damage.
bool KVEntityUnit::ApplyRamDamage() {
    bool touched = false;
    ForEachTouchingEnemy(*this, [&](KVEntityUnit& struck, KVBrigade& theirs) {
        touched = true;
        const float speed = GetCurrentSpeed();
        if (speed > 0.0f) {
            float impact = 0.0f, extra = 0.0f;
            RV3Vector toStruck(struck.position.x - position.x, struck.position.y - position.y);
            // Two ships on the same spot give a zero vector, which is left as it is, so ahead
            // becomes 0 instead of a division by zero.
            if (const float length = std::sqrt(ContactDot(toStruck, toStruck)); length > 0.0f)
                toStruck = RV3Vector(toStruck.x / length, toStruck.y / length);
            const float ahead = ContactDot(direction, toStruck);
            const float alignment = ContactDot(struck.direction, direction);
            // For unit directions 0.86 is the cosine of about 31 degrees. Courses further than
            // that from parallel, either way round, count as crossing.
            if (std::fabs(alignment) < 0.86f) {
                // Only the speed with which the struck ship runs away along this course is taken
                // off: 10 against a ship at 6 with alignment 0.5 leaves 10 - 3 = 7. A struck ship
                // coming closer adds nothing, as the term is held at 0.
                if (ahead > 0.0f) impact = speed - std::max(alignment * struck.GetCurrentSpeed(), 0.0f);
                RV3Vector meeting;
                if (LineIntersect(position, direction, struck.position, struck.direction, &meeting)) {
                    const float dx = meeting.x - struck.position.x, dy = meeting.y - struck.position.y;
                    extra = LogisticCurve(0.0f, 1.0f, std::sqrt(dx * dx + dy * dy));
                }
            } else if (alignment < 0.0f) {
                // Nearly opposite courses count by how squarely the other ship lies ahead. If it
                // is already behind, impact is negative and no damage follows. Nearly equal
                // courses reach neither branch and do none either.
                impact = speed * ahead;
            }
            float damage = 0.0f;
            if (impact + extra > 0.0f) {
                const float w = LogisticCurve(30.0f, 0.0f, impact);
                // The blow is a share of the struck type's own hit points: w + extra = 0.875 takes
                // half of them.
                const float hitPoints = theirs.GetBrigadeType() ? theirs.GetBrigadeType()->GetBuildValues().hitPoints : 0.0f;
                damage = Honoured(hitPoints * (w + extra) / 1.75f, theirs);
                struck.health -= damage;
            }
            // A recoil that is already set is kept, so repeated contact does not restart or flip
            // it. The sign comes from the side on which this course crosses the struck one, and
            // extra scales the 45 degrees.
            if (struck.lean.recoilTarget == 0.0f) {
                const float side = struck.direction.x * direction.y - struck.direction.y * direction.x;
                struck.lean.recoilTarget = (side >= 0.0f ? 1.0f : -1.0f) * std::numbers::pi_v<float> / 4.0f * extra;
            }
            if (damage > 0.0f) ShowRamDamage(struck, theirs, damage);
            const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
            if (KVSoundGroup* group = sounds ? sounds->LookupSoundGroup("trireme_impact") : nullptr)
                sounds->PlayGroupSound(*group, kRamSoundEvent, GetPosition3D(0, 0));
        }
        // This stands outside the speed test, so a touch without way on the ship still restarts
        // both timers.
        contact.timer = struck.contact.timer = 0.0f;
        return true;
    });
    return touched;
}

// Red over the player's own ship, green over an enemy the player's ship rammed, white otherwise.
void KVEntityUnit::ShowRamDamage(const KVEntityUnit& struck, const KVBrigade& theirs, float damage) const {
    const int32_t view = theirs.GetDrawState();
    KVWorldContext* world = GetWorld();
    KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr;
    if ((view != 1 && view != 2) || !events) return;
    const int32_t player = world->Factions().GetPlayerFactionIndex();
    const KVBrigade* own = brigade.Get();
    const bool playerStruck = theirs.GetFactionIndex() == player;
    const bool playerRams = own && own->GetFactionIndex() == player;
    RV3MacroString text(L"", static_cast<int32_t>(kRamDamageText), static_cast<int32_t>(kLanguageKV));
    // The number is rounded to the nearest whole, so a blow of 0.4 is shown as 0.
    text.SetArgument(L"%DAMAGE%", static_cast<int32_t>(std::lround(damage)));
    text.SetArgument(L"%CLR%", playerStruck ? L"#f00" : playerRams ? L"#0f0" : L"#fff");
    // World x is taken from position.y and world z from position.x, the same swap that
    // UpdateWorldMatrix makes.
    events->AddFloatingTag(text, RV3Vector3D(struck.position.y, 2.0f, struck.position.x),
                           RV3Vector3D(0.0f, 1.0f, 0.0f));  // the text rises straight up
}
