/*
 * Finds the game once, from the dialog's type, and answers the dialogs' questions about it. Scene
 * and settings are asked for anew on each call, so changes to them show without reopening a
 * dialog.
 */
#include "game/dialogs/KVDialogBase.h"

#include "game/app/settings/KVSettings.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Game.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/types/RV3ExpressionNode.h"

// The three pointers are views of one game, set together or all left null.
KVDialogBase::KVDialogBase(RV3EntityBaseType* type) : RV3GUIDialog(type) {
    if (KVGame* game = KVGame::OfType(type)) {
        m_session = game;
        m_world = game;
        m_engine = game;
    }
}

KVDialogBase::~KVDialogBase() = default;

bool KVDialogBase::GetTooltip(KVEntityGameScene*, KVTooltipText&) { return false; }

RV3EntityGUIScene* KVDialogBase::GameScene() const { return m_engine ? m_engine->GetGameScene() : nullptr; }

float KVDialogBase::FontScale() const {
    const KVSettings* settings = m_session ? m_session->GetSettings() : nullptr;
    return settings ? settings->GUIFontScale : 1.0f;
}

float KVDialogBase::PageEmSize(RV3EntityGUIPageLayout& page) {
    const RV3EntityGUIPageLayoutType* type = page.GetPageType();
    const RV3ExpressionNode* em = type ? type->GetEmSize() : nullptr;
    return em ? em->Evaluate(&page, nullptr) : 0.0f;
}

void KVDialogBase::ApplyFontScale(RV3EntityGUIPageLayout* page) const {
    // The page lays its text out again only when the size changes.
    if (page) page->SetEmSize(PageEmSize(*page) * FontScale());
}
