#include "rv3/3d/mesh/RV3EntitySkeletonType.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "rv3/entities/RV3ConfigNode.h"

RV3EntitySkeletonType::RV3EntitySkeletonType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    if (definition) ReadDefinition(*definition);
}

RV3EntitySkeletonType::~RV3EntitySkeletonType() = default;

std::unique_ptr<RV3EntityBase> RV3EntitySkeletonType::CreateInstance() {
    return std::make_unique<RV3EntitySkeleton>(this);
}

bool RV3EntitySkeletonType::IsA(uint32_t classId) const {
    return classId == kRV3ClassSKEL || RV3EntityBaseType::IsA(classId);
}

void RV3EntitySkeletonType::ReadDefinition(RV3ConfigNode& definition) {
    definition.Rewind();
    if (definition.FindChild("animlength")) definition.GetChildFloats(&m_animLength, 1);
    definition.Rewind();
    if (definition.FindChild("numbones")) definition.GetChildInts(&m_numBones, 1);
    // Every array below is sized from this count, so a negative one from a
    // file must not reach an allocation.
    m_numBones = std::max(m_numBones, 0);

    definition.Rewind();
    if (m_numBones != 0 && definition.FindChild("restoffsets")) {
        const std::unique_ptr<float[]> values = ReadBoneArray(definition, 16);
        m_restOffsets = std::make_unique<gfx9::D3DXMATRIX[]>(static_cast<std::size_t>(m_numBones));
        for (std::size_t bone = 0; bone < static_cast<std::size_t>(m_numBones); ++bone)
            m_restOffsets[bone] = gfx9::D3DXMATRIX(&values[bone * 16]);
    }

    definition.Rewind();
    int32_t reserved = definition.CountChildren("SkeletonState");
    if (definition.FindChild("numstates")) definition.GetChildInts(&reserved, 1);
    // Only a hint: a wild count in a file must not decide an allocation.
    m_states.reserve(static_cast<std::size_t>(std::clamp(reserved, 0, 4096)));

    definition.Rewind();
    while (definition.FindChild("skeletonstate")) m_states.push_back(ReadState(*definition.CurrentChild()));
    definition.Rewind();
}

std::unique_ptr<RV3SkeletonState> RV3EntitySkeletonType::ReadState(RV3ConfigNode& node) const {
    auto state = std::make_unique<RV3SkeletonState>();
    node.Rewind();
    if (node.FindChild("duration")) node.GetChildFloats(&state->duration, 1);
    state->duration = std::fabs(state->duration);
    ReadStateInfo(node, *state);

    struct BoneArray {
        const char*               key;
        int32_t                   width;
        std::unique_ptr<float[]>* target;
    };
    const BoneArray arrays[] = {
        {"positions", 3, &state->positions},
        {"scalings", 3, &state->scalings},
        {"quaternions", 4, &state->quaternions},
        {"matrices", 16, &state->matrices},
    };
    for (const BoneArray& array : arrays) {
        node.Rewind();
        if (node.FindChild(array.key)) *array.target = ReadBoneArray(node, array.width);
    }
    node.Rewind();
    return state;
}

void RV3EntitySkeletonType::ReadStateInfo(RV3ConfigNode& node, RV3SkeletonState& state) const {
    node.Rewind();
    if (!node.FindChild("name")) return;
    state.info = std::make_unique<RV3SkeletonStateInfo>();
    RV3SkeletonStateInfo& info = *state.info;
    node.Scan("%s", &info.name);

    struct TextKey {
        const char*  key;
        std::string* target;
    };
    const TextKey texts[] = {
        {"variant", &info.variant},
        {"nextname", &info.nextName},
        {"nextvariant", &info.nextVariant},
    };
    for (const TextKey& text : texts) {
        node.Rewind();
        if (node.FindChild(text.key)) node.Scan("%s", text.target);
    }
    node.Rewind();
    if (node.FindChild("looping")) node.Scan("%b", &info.looping);
    node.Rewind();
    if (node.FindChild("probabilityweight")) node.GetChildFloats(&info.probabilityWeight, 1);
}

std::unique_ptr<float[]> RV3EntitySkeletonType::ReadBoneArray(RV3ConfigNode& node, int32_t width) const {
    const std::size_t count = static_cast<std::size_t>(m_numBones) * static_cast<std::size_t>(width);
    auto values = std::make_unique<float[]>(count);  // value-initialised: zero-filled
    if (count != 0) node.GetChildFloats(values.get(), static_cast<int32_t>(std::min<std::size_t>(count, INT32_MAX)));
    return values;
}
