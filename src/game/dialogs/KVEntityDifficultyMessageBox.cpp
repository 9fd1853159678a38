/*
 * Offers casual, normal and expert as clickable pictures inside a message box and starts the
 * campaign with the one picked. The selected number drives everything: BuildMessage turns it into
 * markup, a click changes it and has the markup built again, and OK passes it to the player
 * controls once the scenario has loaded. The checked look exists only in that markup, so a changed
 * selection shows only after the message has been set again.
 */
#include "game/dialogs/KVEntityDifficultyMessageBox.h"

#include <sstream>
#include <string>

#include "game/session/KVGame.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVGameText.h"
#include "game/session/ScenarioLoadItem.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/gui/RV3MsgBox.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace difficultybox {

// The game text of the choices.
constexpr uint32_t kChoicesText = 634;
// OK, Cancel, closing once answered, modal.
constexpr uint16_t kBoxFlags = MsgBox::kOK | MsgBox::kCancel | MsgBox::kAutoClose | MsgBox::kModal;

// Each picture and the difficulty it belongs to; a checked picture shows for
// its own difficulty, an unchecked one for the others.
struct Picture {
    const wchar_t* id;
    int32_t        difficulty;
    bool           checked;
};
// The ids must match those in the game text; a picture the text lacks is skipped by BuildMessage.
// Each difficulty needs both rows, because one of the two is shown whatever the selection is.
constexpr Picture kPictures[] = {
    {L"casualchecked", 0, true}, {L"casualunchecked", 0, false}, {L"normalchecked", 1, true},
    {L"normalunchecked", 1, false}, {L"expertchecked", 2, true}, {L"expertunchecked", 2, false},
};

// Ties an anchor's id to the number stored as the selection. The numbers must agree with those in
// kPictures, or a click would check another difficulty's picture.
struct Choice {
    const wchar_t* key;
    int32_t        difficulty;
};
constexpr Choice kChoices[] = {{L"casual", 0}, {L"normal", 1}, {L"expert", 2}};

}  // namespace difficultybox

KVEntityDifficultyMessageBox::KVEntityDifficultyMessageBox(RV3EntityBaseType* type) : RV3EntityGUIMessageBox(type) {}

KVEntityDifficultyMessageBox::~KVEntityDifficultyMessageBox() { ReleaseScreenResource(); }

bool KVEntityDifficultyMessageBox::Init() {
    using namespace difficultybox;
    // Set before BuildMessage runs, since the markup is made from this value.
    m_selectedDifficulty = 1;
    SetMessage(BuildMessage());
    SetTitleText(KVGameText("DifficultyMsgBoxTitle"));
    SetFlags(MsgBox{kBoxFlags});
    // When the base fails, the box is left without its choice links and without an action for OK.
    if (!RV3EntityGUIMessageBox::Init()) return false;
    if (auto* message = dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("Message", kRV3ClassGPLO, false)))
        message->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnChoiceAnchor(anchor);
        };
    SetButtonCallback(MsgBox::kOK, [this] { StartNewCampaign(); });
    return true;
}

std::wstring KVEntityDifficultyMessageBox::BuildMessage() const {
    using namespace difficultybox;
    RV3XMLTree markup;
    RV3XMLElement::Parse(markup, KVGameText(kChoicesText));
    for (const Picture& picture : kPictures) {
        RV3XMLTree* image = markup.FindChildById(picture.id, true);
        if (!image) continue;
        // With 1 selected, "normalchecked" gives true == true and is shown, "casualchecked" gives
        // false == true and is not, and "casualunchecked" gives false == false and is shown.
        const bool shown = (picture.difficulty == m_selectedDifficulty) == picture.checked;
        image->SetName(shown ? L"img" : L"img-placeholder");
    }
    // The message box puts the text inside its own root, so only the content is written.
    std::ostringstream text;
    for (const RV3XMLElement* child : markup.GetChildren()) child->Write(text);
    return ToWide(text.str());
}

void KVEntityDifficultyMessageBox::OnChoiceAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    using namespace difficultybox;
    const RV3XMLDataAny* id = anchor.anchor ? anchor.anchor->FindAttribute(L"id") : nullptr;
    if (!id) return;
    const std::wstring key(id->GetString().Get());
    // An id that matches no key exactly, case included, leaves the selection as it was; the
    // message is then rebuilt with the same pictures.
    for (const Choice& choice : kChoices)
        if (key == choice.key) m_selectedDifficulty = choice.difficulty;
    if (auto* message = dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("Message", kRV3ClassGPLO, false)))
        message->SetText(BuildMessage());
}

void KVEntityDifficultyMessageBox::StartNewCampaign() {
    using namespace difficultybox;
    RV3Profiler::Instance().TagFrame("StartNewCampaign");
    RV3EntityBaseType* type = GetType();
    auto* app = type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr;
    KVPlayerControls* controls = KVGame::OfApp(app);
    bool loaded = false;
    std::wstring reason;
    try {
        ScenarioLoadItem load(app, kCampaignFile);
        // Only a result of 1 counts as loaded. Any other result ends in the same debug line as an
        // exception, but with an empty reason.
        loaded = load.RunToEnd(nullptr) == 1;
    } catch (const RV3Exception& error) {
        reason = error.WideMessage();
    }
    // Starting a game on a scenario that did not load would play on a broken session.
    if (!loaded || !controls) {
        plat::DebugOutput(L"The campaign scenario " + std::wstring(kCampaignFile) + L" could not be loaded. " + reason);
        return;
    }
    // The cast relies on the enumerators having the values 0 to 2 used in the tables above. The
    // difficulty is set before the completion callback, so the callback already finds it in place.
    controls->SetDifficulty(static_cast<KVPlayerControls::Difficulty>(m_selectedDifficulty));
    if (m_completion) m_completion();
}

std::unique_ptr<RV3EntityBase> KVEntityDifficultyMessageBoxType::CreateInstance() {
    using namespace difficultybox;
    return std::make_unique<KVEntityDifficultyMessageBox>(this);
}

// Asks RV3EntityGUISceneType rather than the direct base RV3EntityGUIMessageBoxType. Passing the
// question to the direct base would let this type be taken for a plain message box.
bool KVEntityDifficultyMessageBoxType::IsA(uint32_t classId) const {
    using namespace difficultybox;
    return classId == kClassDMBX || RV3EntityGUISceneType::IsA(classId);
}
