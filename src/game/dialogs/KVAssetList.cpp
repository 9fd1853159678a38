#include "game/dialogs/KVAssetList.h"

#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityBaseType.h"

KVAssetList::KVAssetList(RV3EntityBaseType* type) : KVDialogBase(type) {
    m_app = type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr;
    auto* game = m_app ? dynamic_cast<KVGame*>(m_app->GetGame()) : nullptr;
    m_settings = game ? game->GetSettings() : nullptr;
}

KVAssetList::~KVAssetList() = default;

void KVAssetList::Refresh() {}  // body: h69b
