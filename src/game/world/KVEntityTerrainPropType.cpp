/*
 * Turns a config node into a terrain prop's definition, once, while the type is constructed, and
 * then makes props that point back to it. Single keys are looked up from a rewound node, so their
 * order in the definition does not matter. The particle children are walked in one pass instead,
 * and their order is kept.
 */
#include "game/world/KVEntityTerrainPropType.h"

#include <strings.h>

#include "game/world/KVSoundEvents.h"
#include "game/world/KVEntityTerrainProp.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

bool FindKey(RV3ConfigNode& definition, const char* name) {
    definition.Rewind();
    return definition.FindChild(name) != 0;
}

template <std::size_t N>
void ReadFloats(RV3ConfigNode& definition, const char* key, std::array<float, N>& out) {
    // Reads into a copy, so a failed read cannot leave the default half overwritten.
    if (!FindKey(definition, key)) return;
    std::array<float, N> values = out;
    if (definition.GetChildFloats(values.data(), static_cast<int32_t>(N))) out = values;
}

}  // namespace

KVEntityTerrainPropType::KVEntityTerrainPropType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition), m_sound(kNoSoundEvent) {
    if (definition) ReadKeys(*definition);
}

KVEntityTerrainPropType::~KVEntityTerrainPropType() = default;

void KVEntityTerrainPropType::ReadKeys(RV3ConfigNode& definition) {
    ReadFloats(definition, "spritesize", m_spriteSize);
    ReadFloats(definition, "spriteuvs", m_spriteUVs);
    std::string text;
    if (FindKey(definition, "shadowtype") && definition.Scan("%s", &text)) {
        // Any other word matches neither test and leaves the default, no shadow.
        if (strcasecmp(text.c_str(), "volume") == 0) m_shadowType = kVolumeShadow;
        else if (strcasecmp(text.c_str(), "map") == 0) m_shadowType = kMapShadow;
    }
    if (FindKey(definition, "grassdisplacementradius")) definition.Scan("%f", &m_grassRadius);
    ReadFloats(definition, "grassdisplacementoffset", m_grassOffset);
    // The buffer is shared with the shadow type, whose word must not linger as a sound name.
    text.clear();
    if (FindKey(definition, "sound") && definition.Scan("%s", &text)) m_sound = FindSoundEventIndex(text);
    if (FindKey(definition, "mesh")) definition.GetChildEntityType(m_mesh);
    definition.Rewind();
    // Rewound once, before the loop: a rewind inside it would find the first child again and never
    // end. PlaceGraphics pairs offsets with particle systems by this order.
    while (definition.FindChild("particles")) {
        auto particle = std::make_unique<KVPropParticleDef>();
        definition.Scan("%s %s %f %f %f", &particle->className, &particle->typeName, &particle->offset[0],
                        &particle->offset[1], &particle->offset[2]);
        m_particles.push_back(std::move(particle));
    }
}

std::unique_ptr<RV3EntityBase> KVEntityTerrainPropType::CreateInstance() {
    // A host that is not an RV3App reaches the prop as null.
    return std::make_unique<KVEntityTerrainProp>(dynamic_cast<RV3App*>(GetApp()), this);
}
