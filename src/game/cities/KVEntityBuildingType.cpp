#include "game/cities/KVEntityBuildingType.h"

#include "rv3/entities/RV3ConfigNode.h"

namespace {

template <std::size_t N>
void ReadBuildingFloats(RV3ConfigNode& definition, const char* key, std::array<float, N>& out) {
    definition.Rewind();
    if (!definition.FindChild(key)) return;
    std::array<float, N> values = out;
    if (definition.GetChildFloats(values.data(), static_cast<int32_t>(N))) out = values;
}

}  // namespace

KVEntityBuildingType::KVEntityBuildingType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    if (!definition) return;
    ReadBuildingFloats(*definition, "spritesize", m_spriteSize);
    ReadBuildingFloats(*definition, "spriteuvs", m_spriteUVs);
}

KVEntityBuildingType::~KVEntityBuildingType() = default;
