/*
 * Offers a link for a new save above the existing saves and turns the player's choice into a file
 * on disk. A click on a saved game only selects it, and a later "activate" writes over it; the
 * new-game link goes through the name box, then possibly an overwrite question. All these paths
 * end in SaveAndClose, which raises errors to its caller, so both SaveSelected and OnNameEntered
 * catch them and show a box.
 */
#include "game/scenes/KVSaveGameScene.h"

#include <regex>

#include "game/scenes/KVSavedGameList.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVGameText.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/gui/RV3EntityGUIInputBox.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {
constexpr uint32_t kTextNewGame = 1244;
constexpr uint32_t kTextNamePrompt = 1243;
constexpr uint32_t kTextSaveActivateLinks = 1305;
constexpr uint32_t kTextEmptyName = 1306;
constexpr uint32_t kTextOverwrite = 1307;
}  // namespace

// The class leaves out dots and slashes, so a matching name stays one file name inside the folder
// and SavedGameStem gives it back unchanged. "Day 2_b" matches; "-day" and " day" fail on their
// first character.
const wchar_t* const KVSaveGameScene::kNamePattern = L"[A-Za-z0-9][A-Za-z0-9_ -]*";

KVSaveGameScene::~KVSaveGameScene() = default;

bool KVSaveGameScene::Init() {
    if (!InitPage(kTextSaveActivateLinks)) return false;
    if (RV3EntityGUIPageLayout* files = FindPage("Files"))
        files->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnFileLink(anchor);
        };
    return true;
}

// The "newgame" attribute marks this link for OnFileLink; the links from BuildSavedGameList carry
// "filename" instead.
void KVSaveGameScene::FillList(RV3XMLTree& root) {
    auto* link = new RV3XMLTree(L"a", new RV3XMLCData(KVGameText(kTextNewGame)));
    link->SetAttribute(L"newgame", new RV3XMLBool(true));
    root.AddChild(link);
    root.AddChild(new RV3XMLTree(L"br"));
    if (RV3FileManager* files = Files()) BuildSavedGameList(root, *files);
}

void KVSaveGameScene::OnFileLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    // Set once a save has gone through, so clicks during the fade-out change nothing.
    if (closing) return;
    const RV3XMLDataAny* newGame = anchor.anchor ? anchor.anchor->FindAttribute(L"newgame") : nullptr;
    if (newGame && newGame->GetBool()) {
        // Hides what belongs to a selected game, since none applies while a new name is typed.
        ShowElement("Screenshot", false);
        ShowElement("Details", false);
        ShowElement("Activate", false);
        OpenNameBox();
    } else {
        SelectSavedGame(AttributeText(anchor.anchor, L"filename"));
    }
    PlayGUISound(0);
}

void KVSaveGameScene::OpenNameBox() {
    RV3EntityGUIInputBox* box = ShowInputBox(KVGameText(kTextNamePrompt), L"", MsgBox{kNameBoxFlags});
    if (!box) return;
    box->SetButtonCallback(MsgBox::kOK, [this, box] { OnNameEntered(*box); });
    box->SetButtonCallback(MsgBox::kCancel, [box] { box->Close(); });
    box->SetDefaultButton(MsgBox::kOK);
    if (RV3EntityGUIInput* input = box->GetInputElement()) input->SetPattern(std::wregex(kNamePattern));
}

void KVSaveGameScene::OnActionLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    const std::wstring id = AnchorId(anchor);
    if (id == L"activate")
        SaveSelected();
    else if (id == L"delete")
        AskToDelete();
    PlayGUISound(0);
}

// SaveGame comes first because it may throw: the menu then stays open and closing stays false, so
// the player can try again.
void KVSaveGameScene::SaveAndClose(const std::wstring& name) {
    if (KVPlayerControls* game = PlayerControls()) game->SaveGame(name, false, false);
    if (ownerTitle) ownerTitle->FadeOutAndClose();
    closing = true;
}

void KVSaveGameScene::SaveSelected() {
    try {
        SaveAndClose(selectedName);
    } catch (const RV3Exception& error) {
        ShowError(*this, L"<p  align='left'>", error.WideMessage(), L"");
    }
}

void KVSaveGameScene::OnNameEntered(RV3EntityGUIInputBox& box) {
    // A box answered stays answered: the next OK must reach this callback again.
    try {
        RV3EntityGUIInput* input = box.GetInputElement();
        const std::wstring name = input ? input->GetText() : std::wstring();
        RV3FileManager* files = Files();
        // The box stays open here and below, so the player can correct the name or turn down the
        // overwrite without typing it again.
        if (name.empty()) {
            box.ShowMessageBox(KVGameText(kTextEmptyName), L"", MsgBox{kNoticeFlags});
            return;
        }
        if (files && plat::fs::Current().Stat(ToUTF8(SavedGamePath(*files, name)))) {
            // The question is opened from the name box, whose reference its Yes callback keeps, so
            // the name box must stay open until the answer.
            RV3EntityGUIMessageBox* question = box.ShowMessageBox(KVGameText(kTextOverwrite), L"", MsgBox{kQuestionFlags});
            if (question) question->SetButtonCallback(MsgBox::kYes, [this, &box] { OnOverwriteConfirmed(box); });
            return;
        }
        SaveAndClose(name);
        box.Close();
    } catch (const RV3Exception& error) {
        ShowError(*this, L"<p align='left'>", error.WideMessage(), L"Error");
        box.Close();
    }
}

// The name is read before Close because the input belongs to the box. It becomes the selected
// name, so the save takes the same path as "activate".
void KVSaveGameScene::OnOverwriteConfirmed(RV3EntityGUIInputBox& box) {
    RV3EntityGUIInput* input = box.GetInputElement();
    selectedName = input ? input->GetText() : std::wstring();
    box.Close();
    SaveSelected();
}

std::unique_ptr<RV3EntityBase> KVSaveGameSceneType::CreateInstance() {
    return std::make_unique<KVSaveGameScene>(this);
}
