// The sprite type that shows a faction type's shield: its cell of the
// shield atlas, made with the type by the game's faction prototype
// (KVFactionTypePrototype.h). It is an engine interface sprite, so it is
// defined here, above the world.
#include <array>
#include <string>

#include "game/factions/KVEntityFactionType.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"

void KVEntityFactionType::DefineShieldSprite() {
    auto* entities = m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr;
    const RV3EntityTypeKey* key = entities ? entities->DefineEntityType("guisprite", std::string()) : nullptr;
    if (!key) return;
    m_guiSpriteClass = key->className;
    m_shieldImage = key->typeName;
    auto* sprite = dynamic_cast<RV3EntityGUISpriteType*>(
        entities->FindEntityType(key->className, key->typeName, kRV3ClassGSPR));
    if (!sprite) return;
    const std::array<float, 4> rect = GetShieldRect();
    sprite->SetTexture(RV3VRect{rect[0], rect[1], rect[2], rect[3]}, kShieldAtlas, kShieldAtlasWidth,
                       kShieldAtlasHeight);
}
