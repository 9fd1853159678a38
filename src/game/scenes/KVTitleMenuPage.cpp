/*
 * Gives the title menu's pages their way out and their lookups. StartClosing brings the menu back
 * and starts the fade, and Think closes the page on a later frame, when the fade has reached zero.
 * The lookups go through the entity's type to the application and the game, and give null when a
 * step is missing.
 */
#include "game/scenes/KVTitleMenuPage.h"

#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSessionSound.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {
constexpr float kMenuPageFadeMs = 1000.0f;
}

void KVTitleMenuPage::Think(float frameMs) {
    // The alpha alone is no sign of the end, since a page about to fade in may be at 0 too;
    // closing tells them apart.
    if (closing && GetAlpha() <= 0.0f) Close();
    RV3GUIDialog::Think(frameMs);
}

void KVTitleMenuPage::StartClosing() {
    if (ownerTitle) ownerTitle->ShowMenu();
    FadeOut(kMenuPageFadeMs);
    closing = true;
}

RV3EntityGUIPageLayout* KVTitleMenuPage::FindPage(const std::string& name) const {
    return dynamic_cast<RV3EntityGUIPageLayout*>(FindChild(name, kRV3ClassGPLO, true));
}

RV3XMLTree KVTitleMenuPage::ParseText(uint32_t index) {
    const std::wstring text = KVGameText(index);
    RV3XMLTree tree;
    try {
        tree.LoadTextFromMemory(ToUTF8(text));
    } catch (const RV3Exception&) {
        // A text that fails to parse, for instance with an unclosed tag, is kept whole as
        // character data in a p element.
        tree = RV3XMLTree(L"p", new RV3XMLCData(text));
    }
    return tree;
}

std::wstring KVTitleMenuPage::AttributeText(const RV3XMLTree* element, const wchar_t* name) {
    // A missing element or attribute reads as empty text, so callers can compare without testing.
    const RV3XMLDataAny* value = element ? element->FindAttribute(name) : nullptr;
    return value ? std::wstring(value->GetString().Get()) : std::wstring();
}

std::wstring KVTitleMenuPage::AnchorId(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    return AttributeText(anchor.anchor, L"id");
}

void KVTitleMenuPage::PlayGUISound(int32_t sound) const {
    const KVGame* game = Game();
    if (KVSessionSound* designer = game ? game->GetSoundDesigner() : nullptr) designer->PlayGUISound(sound);
}

RV3App* KVTitleMenuPage::App() const {
    const RV3EntityBaseType* type = GetType();
    return type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr;
}

const KVGame* KVTitleMenuPage::Game() const { return KVGame::OfType(GetType()); }

KVPlayerControls* KVTitleMenuPage::PlayerControls() const { return KVGame::OfType(GetType()); }

RV3FileManager* KVTitleMenuPage::Files() const {
    RV3App* app = App();
    return app ? app->GetFileManager() : nullptr;
}
