// Resource chips: amounts shown as stacks of tokens on the ground around an
// object, along an arc, in rings that grow outwards when one arc is full.

#include <algorithm>
#include <cmath>

#include "game/world/KVCmdObject.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"

namespace {

constexpr int32_t kChipLayers[] = {23, 24};
constexpr uint32_t kChipValues[] = {1, 2, 5, 10};
constexpr int32_t kChipMeshCount = 4;
// Per stack: extra chips of its height, and how its ring radius and its
// spacing along the arc vary, so that stacks do not stand in a neat row.
constexpr uint32_t kChipHeightJitter[10] = {2, 4, 3, 2, 4, 1, 3, 2, 4, 3};
constexpr float kChipRadiusFactor[10] = {0.92f, 0.95f, 0.97f, 1.05f, 1.01f, 0.97f, 1.01f, 1.09f, 1.05f, 0.92f};
constexpr float kChipSpacingJitter[10] = {0.06f, 0.04f, -0.02f, -0.05f, 0.03f, -0.05f, 0.03f, 0.08f, -0.01f, 0.03f};
// A chip rests this far (in chip heights) above the one below it.
constexpr float kChipStep = 0.945f;

// One ring of stacks: the share of the amount it holds, its stack count and
// its height factor.
struct ChipRing {
    uint32_t share = 0;   // P
    uint32_t stacks = 1;  // K
    float    height = 1.3f;
};

uint32_t ChipStackCount(uint32_t share, float span, float radius, float chipWidth) {
    const float fit = std::ceil(span * radius / (5.0f * chipWidth));
    const uint32_t fitting = fit > 0.0f ? static_cast<uint32_t>(fit) : 0u;
    return std::max(1u, std::min(share / 5u, fitting));
}

// The chips a stack holds: its height from the ring's share, 5 to 15, with
// the stack's jitter added, never above the share.
uint32_t ChipStackCapacity(const ChipRing& ring, uint32_t jitterIndex) {
    const float t = std::ceil(static_cast<float>(ring.share) / static_cast<float>(ring.stacks) * ring.height);
    const uint32_t h = t <= 5.0f ? 5u : t >= 15.0f ? 15u : static_cast<uint32_t>(t);
    return std::min(kChipHeightJitter[jitterIndex % 10] + h, ring.share);
}

// The largest chip value that fits.
int32_t ChipDigit(uint32_t room) {
    for (int32_t digit = kChipMeshCount - 1; digit > 0; --digit)
        if (kChipValues[digit] <= room) return digit;
    return 0;
}

}  // namespace

void KVCmdObject::AddResourceChips(KVRenderList& list, const std::array<float, 16>& transform, uint32_t amount,
                                   float firstAngle, float lastAngle, float radius,
                                   const std::array<float, 2>& chipSize, const std::array<float, 16>& worldMatrix,
                                   const std::array<float, 4>& colour) {
    if (amount == 0) return;
    KVWorldContext* game = GetWorld();
    if (!game) return;
    RV3EntityMesh* meshes[kChipMeshCount];
    for (int32_t digit = 0; digit < kChipMeshCount; ++digit) {
        meshes[digit] = game->Drawing().GetResourceChipMesh(static_cast<uint32_t>(digit));
        if (!meshes[digit]) return;
    }
    const float sx = chipSize[0], sy = chipSize[1];
    // Row vectors: the chip's scaling comes before the object's transform.
    std::array<float, 16> base = transform;
    for (int32_t column = 0; column < 4; ++column) {
        base[0 * 4 + column] *= sx;
        base[1 * 4 + column] *= sy;
        base[2 * 4 + column] *= sx;
    }
    const float mid = (firstAngle + lastAngle) / 2.0f;
    const float span = lastAngle - firstAngle;
    const uint32_t n = amount;
    const uint32_t id = GetID();

    float    R = radius;
    float    share = 0.7f;
    ChipRing ring;
    ring.share = n < 20 ? n : static_cast<uint32_t>(std::ceil(0.7f * static_cast<float>(n)));
    ring.stacks = ChipStackCount(ring.share, span, R, sx);
    ring.height = 1.3f;
    uint32_t j = 0;
    uint32_t capacity = ChipStackCapacity(ring, id + j);
    float    offsetX = R * std::sin(mid), offsetZ = R * std::cos(mid);
    uint32_t placed = 0, inStack = 0;
    while (placed < n) {
        const int32_t digit = ChipDigit(std::min(capacity - inStack, n - placed));
        const uint32_t value = kChipValues[digit];
        ResourceChipRecord record;
        record.chipMatrix = base;
        record.chipMatrix[12] = base[12] + offsetX;
        record.chipMatrix[13] = static_cast<float>(inStack) * sy * kChipStep;
        record.chipMatrix[14] = base[14] + offsetZ;
        record.worldMatrix = worldMatrix;
        record.colour = colour;
        record.object = this;
        RV3EntityMesh* mesh = meshes[digit];
        for (int32_t layer : kChipLayers) {
            ResourceChipRecord* kept = list.KeepData(std::make_unique<ResourceChipRecord>(record));
            list.AddRenderObject(layer, 0, mesh->GetVertexBufferId(), &KVCmdObject::DrawResourceChip, kept, mesh,
                                 {0.0f, 0.0f, 0.0f}, 0, nullptr);
        }
        placed += value;
        inStack += value;
        if (inStack < capacity) continue;
        inStack = 0;
        if (j + 1 >= ring.stacks) {
            share /= 2.0f;
            j = 0;
            ring.share = static_cast<uint32_t>(std::ceil(static_cast<float>(n) * share));
            R += 4.0f * sy;
            ring.stacks = ChipStackCount(ring.share, span, R, sx);
            ring.height = 3.0f / static_cast<float>(ring.stacks);
        } else {
            ++j;
            ring.height *= 0.7f;
        }
        capacity = ChipStackCapacity(ring, id + j);
        // Stack 0 in the middle, then alternately left and right, moving outwards.
        const float ringRadius = R * kChipRadiusFactor[j % 10];
        const float side = (j % 2 == 1) ? -1.0f : 1.0f;
        const float steps = static_cast<float>((j + 1) / 2);
        const float angle = mid + side * steps * (kChipSpacingJitter[j % 10] + 5.0f * sx) / R;
        offsetX = ringRadius * std::sin(angle);
        offsetZ = ringRadius * std::cos(angle);
    }
}

void KVCmdObject::DrawResourceChip(void* owner, RV3EntityMesh* mesh, RV3Shader* shader,
                                   const std::array<float, 3>&) {
    const auto* record = static_cast<const ResourceChipRecord*>(owner);
    if (!record || !record->object || !mesh || !shader) return;
    const KVCmdObject& object = *record->object;
    if (RV3ShaderManager* shaders = object.GetApp() ? object.GetApp()->GetShaderManager() : nullptr) {
        RV3ShaderParamList& globals = shaders->Params();
        if (shader->UsesParam("ObjLightDir"))
            if (RV3ShaderParam* light = FindShaderParam("LightDir", globals); light && light->ValueCount() >= 3) {
                const float* l = light->Values();
                const auto& m = record->worldMatrix;
                const float turned[4] = {l[0] * m[0] + l[1] * m[4] + l[2] * m[8],
                                         l[0] * m[1] + l[1] * m[5] + l[2] * m[9],
                                         l[0] * m[2] + l[1] * m[6] + l[2] * m[10],
                                         light->ValueCount() >= 4 ? l[3] : 0.0f};
                SetShaderVectorParam("ObjLightDir", turned, globals);
            }
        std::array<float, 16> transposed{};
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                transposed[column * 4 + row] = record->chipMatrix[row * 4 + column];
        SetShaderMatrixParam("WorldMat", transposed.data(), globals);
        const float tint[4] = {object.GetHoverFade(), object.IsHidden() ? 1.0f : 0.0f, 0.0f, 0.0f};
        SetShaderVectorParam("Tint", tint, globals);
        SetShaderVectorParam("FactionColour", record->colour.data(), globals);
    }
    mesh->DrawWithShader(shader, -1);
}
