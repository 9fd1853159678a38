// The box that asks the player to confirm a disband the brigade's men would
// be lost to; only the answer Yes disbands. It opens in the engine's game
// scene, so it lives above the world, which asks for it through its events
// (KVWorldEvents::ConfirmDisband).
#include <string>

#include "game/brigades/KVBrigade.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUIScene.h"

namespace {

// Yes and No, modal, closed once answered; Yes confirms.
constexpr uint16_t kConfirmBoxStyle = MsgBox::kYes | MsgBox::kNo | MsgBox::kAutoClose | MsgBox::kModal;
constexpr uint16_t kConfirmButton   = MsgBox::kYes;

}  // namespace

void KVBrigade::ShowDisbandWarning(RV3EntityGUIScene& scene, const char* warning) {
    const RV3Language& texts = GetLanguage(kLanguageKV);
    const std::wstring title = LanguageEntryText(texts.GetStringByName("DisbandWarningTitle"));
    const std::wstring text = LanguageEntryText(texts.GetStringByName(warning));
    MsgBox style;
    style.flags = kConfirmBoxStyle;
    if (RV3EntityGUIMessageBox* box = scene.ShowMessageBox(text, title, style)) {
        // The box may outlive the brigade: the press finds it through a tracked reference.
        const BrigadeRef self = m_selfRef;
        box->SetButtonCallback(kConfirmButton, [self] {
            if (KVBrigade* brigade = self.Get()) brigade->Disband();
        });
    }
}
