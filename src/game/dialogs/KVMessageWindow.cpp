/*
 * Shows a titled rich-text message that a button or a bound key dismisses. Init prepares the
 * button bar and registers the key, both of which end in Close; the message setters then fill the
 * title and the body, markup being parsed into a tree first. The key's registration is held by the
 * window, since its handlers point back to it.
 */
#include "game/dialogs/KVMessageWindow.h"

#include "game/app/settings/KVSettings.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3GUIBinding.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The engine's standard button bar, and the buttons of it the window hides.
constexpr uint32_t kEngineButtonBar = 41;
constexpr const wchar_t* kHiddenButtons[] = {L"yes", L"no", L"cancel", L"next"};

}  // namespace

KVMessageWindow::KVMessageWindow(RV3EntityBaseType* type) : KVDialogBase(type) {}

// The handlers capture this window, so the registration must end before the window does. The
// destructor is defined here because the header merely forward-declares the registration type.
KVMessageWindow::~KVMessageWindow() { m_defaultButton.reset(); }

bool KVMessageWindow::Init() {
    if (!RV3GUIDialog::Init()) return false;
    if (auto* buttons = dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("Buttons", kRV3ClassGPLO, true))) {
        // A local tree parsed afresh from the engine's text, so hiding buttons in it does not
        // touch the bar of another dialog.
        RV3XMLTree bar;
        bar.LoadTextFromMemory(ToUTF8(LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kEngineButtonBar))));
        // A button whose id the bar lacks is skipped.
        for (const wchar_t* id : kHiddenButtons)
            if (RV3XMLTree* button = bar.FindChildById(id, true)) button->SetAttribute(L"visible", new RV3XMLCData(L"false"));
        buttons->SetXML(bar, true);
        // The handler ignores which button was clicked, as every one of them closes the window.
        buttons->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct&) { Close(); };
    }
    if (RV3GUIHost* host = GetHost()) {
        RV3GUIBindingHandlers handlers;
        handlers.owner = this;
        handlers.release = [this] { Close(); };
        host->RegisterBinding(m_defaultButton, L"DefaultButton", handlers);
    }
    return true;
}

void KVMessageWindow::Think(float frameMs) {
    RV3EntityGUIScene::Think(frameMs);
    ApplyFontScale(dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("Message", kRV3ClassGPLO, false)));
}

void KVMessageWindow::SetMessageTree(const RV3XMLTree& body, const std::wstring& title) {
    SetTitle(title);
    if (auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("Message", kRV3ClassGPLO, false)))
        page->SetXML(body, true);
}

void KVMessageWindow::SetMessageMarkup(const std::wstring& text, const std::wstring& title) {
    RV3XMLTree body;
    RV3XMLElement::Parse(body, text);
    SetMessageTree(body, title);
}

std::unique_ptr<RV3EntityBase> KVMessageWindowType::CreateInstance() { return std::make_unique<KVMessageWindow>(this); }
