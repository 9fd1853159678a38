// The unit lists of the frame (near, far, reflected, refracted and the
// shadow map) and the developer labels over units and brigades that the
// "unitforces" and "audiounits" draw flags show.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/units/KVUnitDrawContext.h"
#include "game/world/KVWorldView.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/gui/text/RV3DebugFont.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

constexpr int32_t kUnitLightDirParam = 14;     // the shader manager's built-in "LightDir"
constexpr int32_t kUnitFaceTextureParam = 47;  // "FaceTexture"
constexpr uint32_t kUnitFacesTexture = 4;      // "faces.dds" of the unit textures
constexpr int32_t kUnitUnitShadowList = 5;
// The brigade's world-object flags its label shows.
constexpr uint32_t kUnitLabelFlagC = 0x4;
constexpr uint32_t kUnitLabelFlagB = 0x8;
// The command variable whose presence the brigade label marks with "E".
constexpr int32_t kUnitLabelCommandVariable = 22;

// Text beyond 255 characters is cut off at the end, not overrun. The arguments pass through to
// snprintf unchecked, so each must match its format: strings as C strings, whole numbers as int
// for %d.
std::string UnitFormat(const char* format, auto... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Anything other than 1 to 4, zero included, shows as "Fm".
const char* UnitBehaviourCode(int32_t behaviour) {
    switch (behaviour) {
    case 1: return "Hp";
    case 2: return "Cl";
    case 3: return "Sk";
    case 4: return "Sh";
    default: return "Fm";
    }
}

// A null action prints as NoType, so the label code can pass current and next actions without
// testing them.
const char* UnitActionName(const KVUnitAction* action) {
    return KVUnitAction::ActionTypeToString(action ? action->type : KVUnitAction::NoType);
}
// The pointer belongs to the action's own string, so it must be used while the action lives, as
// the label formats do at once.
const char* UnitActionVariant(const KVUnitAction* action) { return action ? action->variant.c_str() : ""; }

}  // namespace

// A brigade must have its units cached in any case. After that it qualifies either by being at
// detail level 1 with draw state 1 or 2, or by being a dummy outside any container, whatever its
// detail level and draw state.
bool KVEntityWorldScene::WantsBrigadeLabel(const KVBrigade& brigade) {
    if (!(brigade.GetFlags() & KVBrigade::kFlagUnitsCached)) return false;
    const bool inView = brigade.GetDetailLevel() == 1 && (brigade.GetDrawState() == 1 || brigade.GetDrawState() == 2);
    return inView || (brigade.IsDummy() && !brigade.GetContainer().IsValid());
}

// Builds five values groups on four lines: the id with its flag letters; morale, fighting share
// and blocked front; the running command; the enemy's id. A brigade with id 17, flag C and a
// marked command begins "17 (CE)".
std::string KVEntityWorldScene::BrigadeLabelText(const KVBrigade& brigade) {
    const KVEntityCommand* command = brigade.GetRunningCommand();
    const bool marked = command && command->HasVariable(static_cast<KVEntityCommand::VariableType>(kUnitLabelCommandVariable));
    uint32_t units = 0, fighting = 0;
    for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) {
        // Entries whose unit no longer exists count neither as units nor as fighting, so the share
        // is taken over living handles only.
        if (const KVEntityUnit* unit = entry.unit.Get()) {
            ++units;
            if (unit->stance.combatStance) ++fighting;
        }
    }
    // With 12 units and 3 in combat stance this is 0.25; the test for zero units avoids dividing
    // by zero.
    const float fightingShare = units ? static_cast<float>(fighting) / static_cast<float>(units) : 0.0f;
    // Without a command the name is empty and its line stays blank, so the enemy's id keeps its
    // place on the last line.
    const std::string commandName =
        command && command->GetCommandType() ? command->GetCommandType()->GetCommandName() : std::string();
    const KVBrigade* enemy = brigade.GetEnemy().Get();
    // A dummy, and a brigade without units, has no formation to find its front in.
    const float frontBlocked =
        brigade.IsDummy() || brigade.GetUnits().empty() ? 0.0f : brigade.GetFrontUnitsBlockedRatio();
    return UnitFormat("%d (%s%s%s)\n%.2f, %.2f, %.2f\n%s\n%d", static_cast<int>(brigade.GetID()),
                  (brigade.GetFlags() & kUnitLabelFlagC) ? "C" : "", (brigade.GetFlags() & kUnitLabelFlagB) ? "B" : "",
                  marked ? "E" : "", static_cast<double>(brigade.GetMorale()), static_cast<double>(fightingShare),
                  static_cast<double>(frontBlocked), commandName.c_str(),
                  enemy ? static_cast<int>(enemy->GetID()) : 0);
}

// An empty string means that the unit gets no label, and AddUnitLabels relies on that. Otherwise
// the first line is the same in every case, and the rest takes the first form that fits: a pending
// sync, a sync partner, a follow-up to the current action, or the plain form.
std::string KVEntityWorldScene::UnitLabelText(const KVEntityUnit& unit) {
    if (unit.HasSpecialAction()) return {};
    const KVUnitAction* current = unit.currentAction;
    const KVUnitAction* next = unit.nextAction;
    const char* flagB = unit.blocking.blocked ? "(B)" : "";
    const char* flagF = unit.stance.combatStance ? "(F)" : "";
    const char* flagFp = unit.targets.steerTarget == 1 ? "(Fp)" : "";
    const char* code = UnitBehaviourCode(unit.moveBehaviour);
    const int id = static_cast<int>(unit.GetID());
    const int slot = unit.targets.formationIndex, mode = unit.mode;
    const double health = unit.health, fatigue = unit.fatigue, tick = unit.debugTickValue;
    const KVEntityUnit* target = unit.combatTarget.unit.Get();
    const int attackers = static_cast<int>(unit.combatTarget.attackers.size());
    // The smaller of the two ages, so the label shows the most recent hit whichever side it came
    // from.
    const double distance = unit.combatTarget.distance, lowestHit = std::min(unit.contact.hitAgeFromBrigades, unit.contact.hitAgeFromOthers);

    // A pending sync whose partner no longer exists counts as none, and the label falls through to
    // the forms below.
    const KVEntityUnit* syncTarget = unit.pendingSync ? unit.pendingSync->partner.Get() : nullptr;
    if (syncTarget) {
        const KVEntityUnit::PendingSync& sync = *unit.pendingSync;
        // The third line starts with the sync partner's id here, where the other forms show the
        // combat target's id, and it ends with the awaited action and its delay.
        return UnitFormat("%d%s%s%s%s, %d/%d, %.2f, %.2f, %.1f\n%s_%s/%s_%s\n%d (%d) %.2f/%.2f, %s_%s, %.3f", id, flagB,
                      flagF, flagFp, code, slot, mode, health, fatigue, tick, UnitActionName(current), UnitActionVariant(current),
                      UnitActionName(next), UnitActionVariant(next), static_cast<int>(syncTarget->GetID()), attackers, distance,
                      lowestHit, KVUnitAction::ActionTypeToString(sync.actionType), sync.variant.c_str(),
                      static_cast<double>(sync.delay));
    }
    const int targetId = target ? static_cast<int>(target->GetID()) : 0;
    // Same as the plain form with the partner's id added at the end.
    if (const KVEntityUnit* partner = unit.syncPartner.Get()) {
        return UnitFormat("%d%s%s%s%s, %d/%d, %.2f, %.2f, %.1f\n%s_%s/%s_%s\n%d (%d) %.2f/%.2f, %d", id, flagB, flagF,
                      flagFp, code, slot, mode, health, fatigue, tick, UnitActionName(current), UnitActionVariant(current),
                      UnitActionName(next), UnitActionVariant(next), targetId, attackers, distance, lowestHit,
                      static_cast<int>(partner->GetID()));
    }
    // The "=>" sets apart a follow-up stored in the current action itself from the unit's separate
    // next action, which the "/" forms show.
    if (current && current->nextType != KVUnitAction::NoType) {
        return UnitFormat("%d%s%s%s%s, %d/%d, %.2f, %.2f, %.1f\n%s_%s => %s_%s\n%d (%d) %.2f/%.2f", id, flagB, flagF,
                      flagFp, code, slot, mode, health, fatigue, tick, UnitActionName(current), UnitActionVariant(current),
                      KVUnitAction::ActionTypeToString(current->nextType), current->nextVariant.c_str(), targetId,
                      attackers, distance, lowestHit);
    }
    return UnitFormat("%d%s%s%s%s, %d/%d, %.2f, %.2f, %.1f\n%s_%s/%s_%s\n%d (%d) %.2f/%.2f", id, flagB, flagF, flagFp,
                  code, slot, mode, health, fatigue, tick, UnitActionName(current), UnitActionVariant(current),
                  UnitActionName(next), UnitActionVariant(next), targetId, attackers, distance, lowestHit);
}

// The slot picks both the shader and the render list, so the two must stay numbered alike for 0 to
// 3; other values are refused before they can index the shaders.
void KVEntityWorldScene::DrawUnits(int slot) {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    if (!device || !shaderManager || slot < 0 || slot > 3) return;
    RV3ProfileScope profile("KVEntityWorldScene::DrawUnits", __LINE__);
    RV3Shader* shader = shaders[static_cast<std::size_t>(slot)];
    const std::vector<KVRenderList::Entry>& entries = m_renderList.GetLayer(slot);
    RV3Profiler::Instance().TagFrame(UnitFormat("Shader: %s, Num: %d", shader ? shader->GetFileName().c_str() : "",
                                            static_cast<int>(entries.size())));

    // The shaders of every unit list read these, whether or not this list draws.
    gfx9::D3DXVECTOR3 light(0.0f, 0.0f, 0.0f);
    if (const RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr)
        light = terrain->GetInterpolatedLight(4);
    shaderManager->SetTextureParam(kUnitFaceTextureParam, unitTextures[kUnitFacesTexture]);
    const float lightDir[4] = {light.x, light.y, light.z, 0.0f};
    shaderManager->SetVectorParam(kUnitLightDirParam, lightDir);

    // Cleared before the early return below: the labels hold plain pointers to units and brigades,
    // and none may stay behind from an earlier list.
    m_debugLabels.clear();
    // The shared parameters are already set at this point, so a list without a usable shader skips
    // only its drawing and labels.
    if (!shader || shader->SelectMethod() != 1) return;

    if ((drawFlags & kDrawUnitForces) && m_game) {
        for (const KVBrigade& brigade : std::as_const(*m_game).GetBrigades()) {
            // Brigades come first and share one limit with the units, so many brigade labels leave
            // fewer places for unit labels in the same list.
            if (m_debugLabels.size() >= kMaxDebugLabels) break;
            if (!WantsBrigadeLabel(brigade)) continue;
            RV3Vector at, facing;
            brigade.GetPosition2D(at);
            facing = brigade.GetFacing();
            DebugLabel& label = m_debugLabels.emplace_back();
            label.kind = kLabelBrigade;
            label.object = &brigade;
            label.text = BrigadeLabelText(brigade);
            // Map to world order: the map's y becomes world x and its x becomes world z. A brigade
            // at (10, 20) facing (1, 0) is labelled at x = 20, z = 10.2, a little ahead of its
            // centre.
            label.position = {at.y + 0.2f * facing.y,
                              brigade.IsDummy() ? 2.5f : brigade.GetFootprintRadius() + 1.5f,
                              at.x + 0.2f * facing.x};
        }
    }

    // The first unit of every list poses its own skeleton.
    if (KVWorldView* view = m_game ? m_game->GetWorldView() : nullptr) view->GetUnitDrawContext().Forget();
    for (const KVRenderList::Entry& entry : entries) {
        if (entry.draw) entry.draw(entry.owner, entry.mesh, shader, entry.params);
        // The limit is tested before each entry, which is enough because AddUnitLabels adds at
        // most one label.
        if (m_debugLabels.size() < kMaxDebugLabels) AddUnitLabels(entry);
    }
    // The labels come after all units because drawing them unsets the pixel shader that the units
    // need. The test also guards DrawDebugLabels, which reads the first label without looking.
    if (!m_debugLabels.empty()) DrawDebugLabels();
}

// The owner is cast without a check, so entries in the lists that DrawUnits handles must be owned
// by a KVEntityUnit; an entry without an owner is passed over.
void KVEntityWorldScene::AddUnitLabels(const KVRenderList::Entry& entry) {
    if (!(drawFlags & (kDrawUnitForces | kDrawAudioUnits)) || !entry.owner) return;
    const auto& unit = *static_cast<const KVEntityUnit*>(entry.owner);
    std::string text;
    // With both flags set the forces text wins and the sound text is not asked for.
    if (drawFlags & kDrawUnitForces) {
        text = UnitLabelText(unit);
        if (text.empty()) return;
    } else {
        const KVSessionSound* sound = m_game ? m_game->GetSoundDesigner() : nullptr;
        text = sound ? sound->GetObjectDebugText(unit) : std::string();
    }
    DebugLabel& label = m_debugLabels.emplace_back();
    label.kind = kLabelUnit;
    label.object = &unit;
    label.text = std::move(text);
    // Swapped from map to world order as for the brigades, and lifted by 0.5 to stand clear of the
    // unit's own height.
    label.position = {unit.position.y, unit.height + 0.5f, unit.position.x};
}

// Needs at least one label and a valid m_app with its device and shader manager; DrawUnits checks
// all of these before it calls.
void KVEntityWorldScene::DrawDebugLabels() {
    gfx9::Device* device = m_app->GetDevice();
    m_app->GetShaderManager()->SetPixelShader(nullptr);
    const RV3Camera* camera = ViewCamera();
    if (!camera) return;
    gfx9::D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    gfx9::D3DXMATRIX world;
    // The positions are already in world space, so the world matrix is the identity. The
    // projection below steps through the labels by sizeof(DebugLabel), so they must lie side by
    // side in memory, with position and screen each three floats in a row.
    gfx9::D3DXMatrixIdentity(&world);
    // One call projects every label.
    gfx9::D3DXVec3ProjectArray(reinterpret_cast<gfx9::D3DXVECTOR3*>(m_debugLabels[0].screen.data()),
                               sizeof(DebugLabel),
                               reinterpret_cast<const gfx9::D3DXVECTOR3*>(m_debugLabels[0].position.data()),
                               sizeof(DebugLabel), &viewport, &camera->GetProjectionMatrix(),
                               &camera->GetViewMatrix(), &world, static_cast<uint32_t>(m_debugLabels.size()));
    if (!debugFont) return;
    // Each text centred on its point, its bottom edge 30 pixels below it.
    for (const DebugLabel& label : m_debugLabels) {
        // For a label projected to (100, 200) with a text 60 wide and 20 high, measuring from
        // (100, 230) gives 100 to 160 and 230 to 250. The shifts by 30 and 20 move that to 70 to
        // 130 and 210 to 230.
        gfx9::RECT rect{};
        rect.left = static_cast<int32_t>(label.screen[0]);
        rect.top = static_cast<int32_t>(label.screen[1]) + 30;
        debugFont->Measure(label.text, rect);
        const int32_t halfWidth = (rect.right - rect.left) / 2, height = rect.bottom - rect.top;
        rect.left -= halfWidth;
        rect.right -= halfWidth;
        rect.top -= height;
        rect.bottom -= height;
        debugFont->Draw(label.text, rect, 0xFFFFFFFFu);
    }
}

// Draws its own list with the shader of the same number, like DrawUnits, but collects no labels
// and sets no light or face texture.
void KVEntityWorldScene::DrawUnitShadowMap() {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    RV3Shader* shader = shaders[kUnitUnitShadowList];
    if (!device || !shader || shader->SelectMethod() != 1) return;
    RV3ProfileScope profile("KVEntityWorldScene::DrawUnitShadowMap", __LINE__);
    // The draw context still remembers the last unit of an earlier list. Forgetting it makes the
    // first unit here pose its own skeleton instead of taking over that one.
    if (KVWorldView* view = m_game ? m_game->GetWorldView() : nullptr) view->GetUnitDrawContext().Forget();
    for (const KVRenderList::Entry& entry : m_renderList.GetLayer(kUnitUnitShadowList))
        if (entry.draw) entry.draw(entry.owner, entry.mesh, shader, entry.params);
}
