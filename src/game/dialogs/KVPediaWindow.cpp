/*
 * Turns button clicks and article requests into pages in the "Message" child, and keeps two lists
 * of article numbers around the shown one. Think polls the buttons once a frame and handles at
 * most one click. Both it and OpenArticle render first and touch the lists afterwards, so a page
 * that raises leaves the history as it was. Each page comes from a fresh builder that Builder()
 * ties to the current entity manager and world.
 */
#include "game/dialogs/KVPediaWindow.h"

#include "game/dialogs/KVPediaPage.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr int32_t kPediaButtonSound = 1;  // "buttonsmall"

}  // namespace

KVPediaWindow::KVPediaWindow(RV3EntityBaseType* type) : KVDialogBase(type) {}

KVPediaWindow::~KVPediaWindow() = default;

bool KVPediaWindow::Init() {
    if (!RV3GUIDialog::Init()) return false;
    SetTitle(GetLanguageText("Pedia::TITLE"));
    SetButtonEnabled("BackButton", false);
    SetButtonEnabled("ForwardButton", false);
    OpenArticle(KVPediaPage::kHome);
    return true;
}

void KVPediaWindow::Think(float frameMs) {
    if (WasClicked("BackButton") && !m_back.empty()) {
        // The number is copied because pop_back destroys the entry. With back [0, 3] and 7 shown,
        // a click renders 3 and leaves back [0], forward [7, ...] and 3 shown.
        const int32_t previous = m_back.back();
        RenderArticle(previous);
        m_forward.push_front(m_current);
        SetButtonEnabled("ForwardButton", true);
        m_current = previous;
        m_back.pop_back();
        if (m_back.empty()) SetButtonEnabled("BackButton", false);
        PlayClick();
    } else if (WasClicked("ForwardButton") && !m_forward.empty()) {
        const int32_t next = m_forward.front();
        RenderArticle(next);
        // Going forward only gives back what going back took, so the limit holds without a cut.
        m_back.push_back(m_current);
        SetButtonEnabled("BackButton", true);
        m_current = next;
        m_forward.pop_front();
        if (m_forward.empty()) SetButtonEnabled("ForwardButton", false);
        PlayClick();
    } else if (WasClicked("HomeButton")) {
        OpenArticle(KVPediaPage::kHome);
        PlayClick();
    }

    RV3EntityGUIScene::Think(frameMs);
    ApplyFontScale(dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("Message", kRV3ClassGPLO, true)));
}

void KVPediaWindow::OpenArticle(int32_t index) {
    RenderArticle(index);
    // Reopening the shown article adds no back entry, so Back never leads to the same page through
    // this path. The forward list is emptied even then.
    if (index != m_current) {
        m_back.push_back(m_current);
        // One entry is added per call, so dropping one is enough: the 51st push removes the oldest
        // and leaves 50.
        if (m_back.size() > kHistoryLimit) m_back.pop_front();
        SetButtonEnabled("BackButton", true);
    }
    m_current = index;
    m_forward.clear();
    SetButtonEnabled("ForwardButton", false);
}

void KVPediaWindow::RenderArticle(int32_t index) {
    RV3XMLTree page;
    Builder().Build(index, page);
    if (auto* message = dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("Message", kRV3ClassGPLO, true)))
        message->TakeXML(page, true);
}

void KVPediaWindow::ExpandPlaceholders(RV3XMLTree& element, int32_t index) {
    Builder().ExpandPlaceholders(element, index);
}

KVPediaPage KVPediaWindow::Builder() const {
    // Without a type or an app the builder gets a null entity manager rather than failing here.
    RV3EntityHost* app = GetType() ? GetType()->GetApp() : nullptr;
    return KVPediaPage(app ? dynamic_cast<const RV3EntityManager*>(app->GetEntityManager()) : nullptr, World());
}

void KVPediaWindow::SetButtonEnabled(const char* name, bool enabled) {
    if (RV3EntityGUIWindow* button = FindChild(name, kRV3ClassGBTN, true)) button->SetDisabled(!enabled);
}

bool KVPediaWindow::WasClicked(const char* name) const {
    const auto* button = dynamic_cast<const RV3EntityGUIButton*>(FindChild(name, kRV3ClassGBTN, true));
    // A layout without this button counts as not clicked.
    return button && button->IsClicked();
}

void KVPediaWindow::PlayClick() {
    if (KVSessionSound* sounds = Session() ? Session()->GetSoundDesigner() : nullptr) sounds->PlayGUISound(kPediaButtonSound);
}

std::unique_ptr<RV3EntityBase> KVPediaWindowType::CreateInstance() { return std::make_unique<KVPediaWindow>(this); }
