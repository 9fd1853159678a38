// The sprite type that shows a brigade type's portrait: its cell of the
// portrait atlas, made with the type by the game's brigade prototype
// (KVBrigadeTypePrototype.h). It is an engine interface sprite, so it is
// defined here, above the world.
#include <array>
#include <string>

#include "game/brigades/KVBrigadeType.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"

void KVBrigadeType::DefinePortraitSprite() {
    auto* entities = m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr;
    const RV3EntityTypeKey* key = entities ? entities->DefineEntityType("guisprite", std::string()) : nullptr;
    if (!key) return;
    m_portraitSprite = *key;
    auto* sprite = dynamic_cast<RV3EntityGUISpriteType*>(
        entities->FindEntityType(key->className, key->typeName, kRV3ClassGSPR));
    if (!sprite) return;
    const std::array<float, 4> rect = GetPortraitRect();
    sprite->SetTexture(RV3VRect{rect[0], rect[1], rect[2], rect[3]}, kPortraitAtlas, 1024, 2048);
}
