/*
 * Turns a pile definition into the settings that its piles share, and creates those piles. The
 * constructor reads the keys once; afterwards the piles consult the type through its getters. Each
 * pile is given a plain pointer to its type, so the type must outlive its piles.
 */
#include "game/world/KVEntityCargoPileType.h"

#include "game/world/KVCmdObject.h"
#include "game/world/KVDefinitionText.h"
#include "game/world/KVEntityCargoPile.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"

namespace {

// Rewinding before each search lets the keys stand in any order in the definition.
bool FindPileKey(RV3ConfigNode& definition, const char* name) {
    definition.Rewind();
    return definition.FindChild(name) != 0;
}

int32_t CargoTypeOfKey(const std::string& key) {
    if (key == "supplies") return KVCmdObject::kCargoSupplies;
    if (key == "ore") return KVCmdObject::kCargoOre;
    // The match is exact, including case. The exception leaves through the constructor, so a
    // definition with an unknown cargo type yields no type object.
    RV3_THROW(RV3Exception, FormatString("Unknown cargo type: %s", key.c_str()), "KVEntityCargoPileType");
}

}  // namespace

KVEntityCargoPileType::KVEntityCargoPileType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    if (definition) ReadKeys(*definition);
}

KVEntityCargoPileType::~KVEntityCargoPileType() = default;

void KVEntityCargoPileType::ReadKeys(RV3ConfigNode& definition) {
    if (FindPileKey(definition, "tonsperitem")) definition.Scan("%f", &m_tonsPerItem);
    if (FindPileKey(definition, "lossperday")) definition.Scan("%f", &m_lossPerDay);
    if (FindPileKey(definition, "autodestruct")) definition.Scan("%b", &m_autoDestruct);
    if (FindPileKey(definition, "drawshadowvolume")) definition.Scan("%b", &m_drawShadowVolume);
    std::string article;
    if (FindPileKey(definition, "article") && definition.Scan("%s", &article))
        m_article = KVDefinitionTextIndex(article);
    if (FindPileKey(definition, "portraitslot")) definition.Scan("%d", &m_portraitSlot);
    if (FindPileKey(definition, "meshent")) definition.GetChildEntityType(m_meshEntity);
    std::string cargoType;
    // The lookup runs only when a text was read, so a missing key keeps cargo type 0 and raises
    // nothing.
    if (FindPileKey(definition, "cargotype") && definition.Scan("%s", &cargoType))
        m_cargoType = CargoTypeOfKey(cargoType);
    definition.Rewind();
}

bool KVEntityCargoPileType::IsA(uint32_t classId) const {
    return classId == kClassId || RV3EntityBaseType::IsA(classId);
}

std::unique_ptr<RV3EntityBase> KVEntityCargoPileType::CreateInstance() {
    // A host that is not an RV3App makes the cast yield null, and the pile is then created without
    // an app.
    return std::make_unique<KVEntityCargoPile>(this, dynamic_cast<RV3App*>(GetApp()));
}
