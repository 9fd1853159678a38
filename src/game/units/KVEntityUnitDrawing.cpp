// A unit drawn as a skinned mesh of its mode, and the fire and smoke of a burning one.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/units/KVUnitDrawContext.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using Matrix = gfx9::D3DXMATRIX;

// Row-vector rotations as D3DX builds them.
Matrix RotationY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Matrix(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

Matrix RotationX(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Matrix(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

Matrix RotationZRow(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Matrix(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// Roll first, then pitch, then yaw.
Matrix RotationYawPitchRoll(float yaw, float pitch, float roll) {
    return RotationZRow(roll) * RotationX(pitch) * RotationY(yaw);
}

// The offsets sit in the last row because vectors are multiplied from the left, so a translation
// belongs at the right end of a product.
Matrix Translation(float x, float y, float z) { return Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1); }

RV3EntityManager* EntitiesOf(RV3App* app) {
    return app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
}

// A mesh instance of the type in the slot, replacing one of another type.
void KeepInstanceOf(std::unique_ptr<RV3EntityBase>& slot, RV3EntityBaseType* type) {
    // An instance of the right type is kept, so calling this for every drawn frame creates nothing
    // new until the type changes.
    if (slot && slot->GetType() == type) return;
    slot = RV3EntityManager::CreateEntityFromType(type);
}

bool Near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

bool IsCaptiveFaceMode(int32_t mode) {
    return mode == KVUnitMode::Slave || mode == KVUnitMode::SlavePack || mode == KVUnitMode::Rebel;
}

// The vector is multiplied as a row by the upper 3 x 3 part only. Directions must not pick up a
// translation, hence also the 0 in w.
KVUnitDrawContext::Vector4 Turned(const gfx9::D3DXMATRIX& rotation, const RV3Vector3D& v) {
    return {v.x * rotation.m[0][0] + v.y * rotation.m[1][0] + v.z * rotation.m[2][0],
            v.x * rotation.m[0][1] + v.y * rotation.m[1][1] + v.z * rotation.m[2][1],
            v.x * rotation.m[0][2] + v.y * rotation.m[1][2] + v.z * rotation.m[2][2], 0.0f};
}

constexpr int32_t kFireSoundClass = 35;  // "triremefire"

// The scale the game draws a unit's mesh at: its mode's height range, at the unit's own factor.
float DrawnScale(const KVUnitMode* mode, float randomFactor) {
    // A range of 1.0 to 1.2 with a factor of 0.5 gives 1.1 * 0.075 = 0.0825. Without a mode the
    // result is a plain 0.075.
    const std::array<float, 2> range = mode ? mode->heightRange : std::array<float, 2>{1.0f, 1.0f};
    return (range[0] + (range[1] - range[0]) * randomFactor) * 0.075f;
}

}  // namespace

// The size is measured on the current detail mesh, or on the far mesh while there is no detail
// mesh yet. Missing or inverted bounds give an empty extent.
KVEntityUnit::DrawnExtent KVEntityUnit::GetDrawnExtent() const {
    RV3EntityBase* shown = appearance.lodMesh ? appearance.lodMesh.get() : appearance.farMesh.get();
    auto* mesh = dynamic_cast<RV3EntityMesh*>(shown);
    float bounds[6];
    if (!mesh || !mesh->GetBounds(bounds, true) || bounds[1] < bounds[0] || bounds[3] < bounds[2] || bounds[5] < bounds[4])
        return {};
    const float scale = DrawnScale(GetCurrentMode(), randomFactor);
    // The bounds come as pairs of least and greatest value per axis. The width is the furthest
    // reach from the mesh's origin along either ground axis, not the distance between the two
    // sides.
    const float across = std::max({std::fabs(bounds[0]), std::fabs(bounds[1]), std::fabs(bounds[4]), std::fabs(bounds[5])});
    return {std::max(bounds[3], 0.0f) * scale, across * scale};
}

// The matrices are rebuilt only while positionChanged is set, so code that changes the place,
// heading or lean has to set it or the unit is drawn as before. TurnTowards and UpdateBurning do
// so. Fires and smoke are placed in the same pass.
void KVEntityUnit::UpdateWorldMatrix() {
    if (!positionChanged) return;
    const float size = DrawnScale(GetCurrentMode(), randomFactor);
    if (IsWaterUnit()) {
        // Ships ride at a fixed height instead of following the ground. A land unit without a
        // world keeps the height it had.
        height = 0.03f;
    } else if (const KVWorldContext* world = GetWorld()) {
        height = world->Ground().GetTerrainHeight(position.x, position.y);
    }
    // Half a turn is added to the heading's angle, so direction (1, 0) gives a yaw of pi.
    const float yaw = std::atan2(direction.y, direction.x) + std::numbers::pi_v<float>;
    const Matrix rotation =
        lean.tilt != 0.0f || lean.recoil != 0.0f ? RotationYawPitchRoll(yaw, lean.tilt, lean.recoil) : RotationY(yaw);
    const Matrix scaling(size, 0, 0, 0, 0, size, 0, 0, 0, 0, size, 0, 0, 0, 0, 1);
    // Scaling comes before rotation, and both leave the last row free of any offset, so the
    // position can be written straight into that row.
    worldMatrix = scaling * rotation;
    // A decaying corpse sinks by up to 0.4.
    worldMatrix.m[3][0] = position.y;
    worldMatrix.m[3][1] = height - remains.decay * 0.4f;
    worldMatrix.m[3][2] = position.x;
    // This undoes the yaw alone and ignores any lean. SetDrawParameters uses it to turn the light
    // into the unit's frame.
    inverseYaw = RotationY(-yaw);
    const KVEntityUnitType* type = GetUnitType();
    const Matrix moved = Translation(worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]);
    for (size_t i = 0; i < burning.fires.size(); ++i) {
        auto* fire = dynamic_cast<RV3EntityMesh*>(burning.fires[i].get());
        if (!fire || !type || i >= type->firePositions.size()) continue;
        const auto& at = type->firePositions[i];
        // The fire's place is turned and moved with the unit, but the unit's drawn size is not
        // applied, so firePositions must be given in world lengths.
        fire->worldMatrix = Translation(at[0], at[1], at[2]) * rotation * moved;
    }
    if (auto* smoke = dynamic_cast<RV3EntityMesh*>(burning.smoke.get())) {
        smoke->worldMatrix = worldMatrix;
        // Smoke takes the unit's matrix with its scale and lean, but its height is set anew from
        // the ground, so it does not sink with a decaying unit.
        smoke->worldMatrix.m[3][1] = height + 0.5f;
    }
    positionChanged = false;
}

// The result tells whether the mode has detail levels at all. It is true even if the chosen level
// has no mesh type, in which case the earlier mesh stays in place.
bool KVEntityUnit::SelectLodMesh(KVUnitDrawContext& context, RV3Shader* shader, float distanceSquared) {
    const KVUnitMode* current = GetCurrentMode();
    if (!current || current->lodMeshes.empty()) return false;
    const auto& levels = current->lodMeshes;
    // The bias is added to the true distance, so a larger one moves units to later levels sooner.
    const float reach = std::sqrt(distanceSquared) + context.GetDetailBias();
    size_t level = levels.size() - 1;
    // The levels must be sorted by rising distance, as the search stops at the first one whose
    // successor starts beyond reach. With distances 0, 20 and 50 a reach of 30 picks level 1, and
    // a reach of 60 finds no successor and keeps the last level.
    for (size_t i = 0; i + 1 < levels.size(); ++i)
        if (levels[i + 1].distance > reach) {
            level = i;
            break;
        }
    RV3EntityBaseType* chosen = levels[level].meshType;
    // The mesh type is prepared for the shader only when the level really changes.
    if (chosen && (!appearance.lodMesh || appearance.lodMesh->GetType() != chosen)) {
        KeepInstanceOf(appearance.lodMesh, chosen);
        context.PrepareMeshType(*chosen, shader);
    }
    // The far mesh follows the last level whichever level is chosen, and GetDrawnExtent falls back
    // on it.
    if (RV3EntityBaseType* farthest = levels.back().meshType) KeepInstanceOf(appearance.farMesh, farthest);
    return true;
}

void KVEntityUnit::SetDrawParameters(KVUnitDrawContext& context, RV3EntityMesh& mesh, RV3Shader* shader,
                                     int32_t pass, const DrawRecord& record) {
    const KVUnitMode* current = GetCurrentMode();
    if (!current) return;
    using C = KVUnitDrawContext;
    // The unit drawn just before is compared with this one so that many shader values it already
    // set need not be sent again. This holds only while last, lastFace, lastFade and lastDistance
    // all describe that same unit.
    const KVEntityUnit* last = context.last.Get();
    const KVUnitMode* lastMode = last ? last->GetCurrentMode() : nullptr;
    const bool sameMode = last && lastMode == current;
    const bool sail = current->shieldType == KVUnitMode::ShieldSail;
    const bool sameShieldType = last && lastMode && lastMode->shieldType == current->shieldType;
    const float v = record.distanceSquared;
    const float detail = context.GetDetailDistance();
    const float d2 = detail * detail;

    if (!sameMode) context.SetModeTexture(C::kSkinTexture, current->skinTexture);
    const RV3Color& colour = appearance.teamColour;
    context.SetVector(C::kUnitColour, {colour.red, colour.green, colour.blue, colour.alpha});
    if (!sameShieldType) context.SetShieldTexture(C::kShieldTexture, sail);
    // Captives are kept to faces 8 to 15: index 5 becomes 13, and 11 stays 11.
    const int32_t face = IsCaptiveFaceMode(mode) ? appearance.faceIndex % 8 + 8 : appearance.faceIndex;
    const bool sameShield = last && last->appearance.shieldIndex == appearance.shieldIndex;
    if (sail) {
        if (!(sameShield && sameShieldType))
            context.SetVector(C::kShieldOffset, {static_cast<float>(appearance.shieldIndex % 3) / 3.0f,
                                                 static_cast<float>(appearance.shieldIndex / 3) / 3.0f, 0.0f, 0.0f});
    } else if (!(sameShield && face == context.lastFace)) {
        // Shields and faces both lie eight to a row, but a shield row is 0.125 high and a face row
        // 0.25. Shield 10 gives (0.25, 0.125) and face 13 gives (0.625, 0.25).
        context.SetVector(C::kShieldOffset,
                          {static_cast<float>(appearance.shieldIndex % 8) * 0.125f, static_cast<float>(appearance.shieldIndex / 8) * 0.125f,
                           static_cast<float>(face % 8) * 0.125f, static_cast<float>(face / 8) * 0.25f});
    }
    context.SetVector(C::kShieldUVScale, {current->wideTexture ? 2.0f : 1.0f, 1.0f, sail ? 3.0f : 8.0f, 0.0f});
    if (!record.plainPass) {
        // The random factor only shifts the dirt, so it need not match when this unit has no
        // fatigue.
        const bool sameDirt = last && Near(fatigue, last->fatigue, 0.05f) &&
                              (fatigue <= 0.0f || Near(randomFactor, last->randomFactor, 0.05f));
        if (!sameDirt)
            context.SetVector(C::kUnitDirt, {1.0f - fatigue, 8.0f * randomFactor, 8.0f * randomFactor, fatigue});
        if (fatigue > 0.0f && !sameMode) context.SetModeTexture(C::kBloodTexture, current->bloodTexture);
        // The limits at 1.1 and 0.9 of the squared detail distance overlap. With a detail distance
        // of 10, units below 110 get the bump textures and those above 90 get the turned light, so
        // between the two both are ready.
        if (v < 1.1f * d2 && !(sameMode && context.lastDistance < 1.1f * d2)) {
            context.SetModeTexture(C::kBumpTexture, current->bumpTexture);
            context.SetShieldTexture(C::kShieldBumpTexture, sail);
        }
    }
    if (v > 0.9f * d2) {
        // The light is turned into the unit's frame: its yaw must be the one it is drawn with, and a
        // unit drawn for the first time has none yet (a zero turn gives no light and a black unit).
        UpdateWorldMatrix();
        // The previous unit's light can stand in only if that unit was far enough to have set it
        // and faces nearly the same way; 0.99 is about 8 degrees.
        const bool sameLight = last && context.lastDistance > 0.9f * d2 &&
                               direction.x * last->direction.x + direction.y * last->direction.y >= 0.99f;
        if (!sameLight) {
            RV3Vector3D light, sun;
            context.GetLightDirections(light, sun);
            context.SetVector(C::kLightDirection, Turned(inverseYaw, light));
            context.SetVector(C::kSunDirection, Turned(inverseYaw, sun));
        }
    }
    context.SetVector(C::kObjAmbient,
                      {terrainLighting.previous.red, terrainLighting.previous.green, terrainLighting.previous.blue, terrainLighting.previous.alpha});
    const KVBrigade* owner = brigade.Get();
    // A world blend of 0.5 brings the first value to 0. The third is 1 up to two squared units
    // inside the detail limit, then falls to 0 at the limit: with a limit of 100, a squared
    // distance of 99 gives 0.5.
    const std::array<float, 3> fadeValues{(1.0f - 2.0f * context.GetWorldBlend()) * fading.fade,
                                          owner ? owner->GetHoverFade() : 0.0f,
                                          std::min(1.0f, std::max(0.0f, (d2 - v) / 2.0f))};
    // Starting from false when there is no previous unit makes the first one send its values.
    bool sameFade = last != nullptr;
    for (size_t i = 0; i < 3; ++i) sameFade = sameFade && Near(fadeValues[i], context.lastFade[i], 0.01f);
    if (!sameFade) context.SetVector(C::kFade, {fadeValues[0], fadeValues[1], fadeValues[2], 0.0f});
    // These three are stored before DrawSkinned, which then records the unit itself in
    // context.last, so the next unit finds a matching set.
    context.lastFace = face;
    context.lastFade = fadeValues;
    context.lastDistance = v;
    DrawSkinned(context, mesh, shader, pass);
}

void KVEntityUnit::DrawSkinned(KVUnitDrawContext& context, RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass) {
    UpdateWorldMatrix();
    Matrix transposed;
    // The matrix is built for row vectors and is handed over transposed.
    gfx9::D3DXMatrixTranspose(&transposed, &worldMatrix);
    context.SetWorldTransform(transposed);
    const KVEntityUnit* last = context.last.Get();
    if (skeleton) {
        auto* layered = dynamic_cast<RV3EntityObjectMesh*>(&mesh);
        const size_t layers = layered ? layered->GetObjectMeshType()->layers.size() : 0;
        // Posing is skipped after a unit of the same type in the same states, with a blend within
        // 0.01. Meshes of several layers are posed each time.
        const bool reuse = last && layers <= 1 && last->GetType() == GetType() && last->animation.state == animation.state &&
                           last->animation.nextState == animation.nextState && Near(last->animation.blend, animation.blend, 0.01f);
        if (!reuse) {
            skeleton->SetPose(static_cast<int32_t>(animation.state), static_cast<int32_t>(animation.nextState), animation.blend);
            try {
                if (skeleton->IsDirty()) skeleton->UpdateBoneTransforms();
            } catch (const RV3Exception& e) {
                // The error is raised again with the names of both actions, which the skeleton's
                // own message need not contain.
                RV3_THROW(RV3Exception,
                          FormatString("Error updating bone transforms. (Action: %s, NextAction: %s)\n%s",
                                       KVUnitAction::GetDescription(currentAction).c_str(),
                                       KVUnitAction::GetDescription(nextAction).c_str(), e.NarrowMessage().c_str()),
                          "KVEntityUnit");
            }
        }
        // A mesh that is not the unit's own detail instance takes over that instance's matrix
        // before it is drawn.
        if (auto* own = dynamic_cast<RV3EntityMesh*>(appearance.lodMesh.get()); own && own != &mesh) mesh.worldMatrix = own->worldMatrix;
        if (layers == 0) {
            context.DrawMesh(mesh, shader, pass, *skeleton);
        } else {
            // A caravan's carts show their load: only the first layers are drawn.
            const auto drawn = static_cast<size_t>(std::ceil(GetCargoFraction() * static_cast<float>(layers)));
            const auto& table = layered->GetObjectMeshType()->layers;
            // Neighbouring layers with the same bone range go out in one call, whose last index is
            // inclusive. With five layers and a load of 0.3, ceil(1.5) = 2 are drawn; an empty
            // cart draws none.
            for (size_t first = 0; first < drawn;) {
                size_t end = first + 1;
                while (end < drawn && table[end]->firstBone == table[first]->firstBone &&
                       table[end]->lastBone == table[first]->lastBone)
                    ++end;
                context.DrawLayers(mesh, shader, pass, static_cast<uint32_t>(first), static_cast<uint32_t>(end - 1),
                                   *skeleton, static_cast<uint32_t>(table[first]->firstBone),
                                   static_cast<uint32_t>(table[first]->lastBone));
                first = end;
            }
        }
    }
    context.last = TrackSelf();
}

// A unit with a parent is judged by the parent's brigade. Everything but a caravan counts as full,
// so all its layers are drawn.
float KVEntityUnit::GetCargoFraction() const {
    const KVEntityUnit* parent = parentUnit.Get();
    const KVBrigade* owner = parent ? parent->brigade.Get() : brigade.Get();
    const KVBrigadeType* type = owner ? owner->GetBrigadeType() : nullptr;
    if (!type || type->GetSubclass() != KVBrigadeType::Subclass::Caravan) return 1.0f;
    const float capacity = owner->GetSupplyCapacity();
    // Written this way round, the test turns away zero, negative and NaN capacities before the
    // division.
    if (!(capacity > 0.0f)) return 0.0f;
    const float goods = owner->GetCargo(KVCmdObject::kCargoSupplies) + owner->GetCargo(KVCmdObject::kCargoOre);
    return std::min(1.0f, goods / capacity);
}

void KVEntityUnit::UpdateBurning() {
    const KVBrigade* owner = brigade.Get();
    const KVBrigadeType* type = owner ? owner->GetBrigadeType() : nullptr;
    const float hitPoints = type ? type->GetBuildValues().hitPoints : 0.0f;
    // A type without hit points cannot be damaged by a share of them.
    const float damage = hitPoints > 0.0f ? 1.0f - health / hitPoints : 0.0f;
    const size_t places = GetUnitType() ? GetUnitType()->firePositions.size() : 0;
    // Flames start above a quarter of damage and use every place at full damage. With four places
    // and damage 0.5, 0.25 / 0.75 * 4 = 1.33 is rounded up to 2. The outer minimum keeps the count
    // to the places there are when health drops below zero.
    const auto wanted = std::min(
        places, static_cast<size_t>(std::ceil(std::max(damage - 0.25f, 0.0f) / 0.75f * static_cast<float>(places))));
    while (burning.fires.size() > wanted) burning.fires.pop_back();
    RV3EntityManager* entities = EntitiesOf(GetApp());
    while (burning.fires.size() < wanted && entities) {
        std::unique_ptr<RV3EntityBase> fire;
        try {
            fire = entities->CreateEntity("fireparticles", "brazierfireparticles", kRV3ClassUNKN);
        } catch (const RV3Exception&) {
        }
        // Without the fire's type the unit burns without flames this tick rather than ask again.
        if (!fire) break;
        burning.fires.push_back(std::move(fire));
        // A unit standing still would otherwise skip the matrix update below and leave the new
        // fire unplaced.
        positionChanged = true;
    }
    // Smoke shows from a tenth of damage, well before the first flame, and goes again once the
    // unit is repaired below that.
    if (damage < 0.1f) {
        burning.smoke.reset();
    } else if (!burning.smoke && entities) {
        // A failure leaves the slot empty, so the next call tries again.
        try {
            burning.smoke = entities->CreateEntity("smokeparticles", "smokeparticles", kRV3ClassUNKN);
        } catch (const RV3Exception&) {
        }
        positionChanged = positionChanged || burning.smoke != nullptr;
    }
    UpdateWorldMatrix();
    const KVWorldContext* world = GetWorld();
    // Particles advance by game time, whereas UpdateFade runs on real time.
    const float frameMs = world ? world->Clock().GetFrameTime().gameMs : 0.0f;
    for (const auto& fire : burning.fires) fire->Think(frameMs);
    if (burning.smoke) burning.smoke->Think(frameMs);
    const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
    if (owner && damage > 0.25f && sounds) sounds->PlayObjectSound(kFireSoundClass, *brigade.Get(), 1.0f);
}

void KVEntityUnit::UpdateFade() {
    KVWorldContext* world = GetWorld();
    const float t = (world ? world->Clock().GetFrameTime().realMs : 0.0f) / 1000.0f;
    const KVBrigade* owner = brigade.Get();
    if (owner) {
        const KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr;
        // A hidden brigade starts to fade out only once the fog blend is complete. Otherwise only
        // states 0 and 6 are turned into a fade-in, so states 1 to 4 run on undisturbed.
        if (owner->IsHidden() && events && events->GetFogBlend() >= 1.0f) fading.fadeState = 6;
        else if (fading.fadeState == 0 || fading.fadeState == 6) fading.fadeState = 5;
    } else if (cellLink.patch) {
        const uint32_t row = cellLink.index / KVWorldPatch::kUnitCellsPerSide, column = cellLink.index % KVWorldPatch::kUnitCellsPerSide;
        // One fog cell covers 2 x 2 unit cells, with eight to a row: unit row 5, column 7 reads
        // entry 8 * 2 + 3 = 19.
        const bool fogged = (cellLink.patch->fogCells[8 * (row / 2) + column / 2] & 0x20) != 0;
        if (fogged) fading.fadeState = fading.fade > 0.0f ? 6 : 0;
        else fading.fadeState = fading.fade < 1.0f ? 5 : 0;
    }
    if (const KVEntityUnit* parent = parentUnit.Get()) {
        // A child unit shows its parent's fade as it stands, so its own state is never run.
        fading.fade = parent->fading.fade;
        return;
    }
    // The rates are per second: state 1 needs half a second for the full range, states 2 and 3 two
    // seconds, and states 5 and 6 one second.
    switch (fading.fadeState) {
        case 1: fading.fade += 2.0f * t; break;
        case 2: fading.fade -= 0.5f * t; break;
        case 3: fading.fade += 0.5f * t; break;
        case 4: {
            const float dx = targets.moveTarget.x - position.x, dy = targets.moveTarget.y - position.y;
            // The unit fades by its distance to the move target: full from 0.5 outwards, 0.5 at a
            // distance of 0.35 and gone at 0.2. The minimum stops it from brightening again if it
            // moves away.
            fading.fade = std::min(fading.fade, (std::sqrt(dx * dx + dy * dy) - 0.2f) / 0.3f);
            break;
        }
        case 5: fading.fade += t; break;
        case 6: fading.fade -= t; break;
        default: break;
    }
    fading.fade = std::clamp(fading.fade, 0.0f, 1.0f);
    // Only the fade-in states end by themselves; states 2, 4 and 6 stay set after the unit has
    // vanished.
    if ((fading.fadeState == 1 || fading.fadeState == 3 || fading.fadeState == 5) && fading.fade >= 1.0f) fading.fadeState = 0;
}
