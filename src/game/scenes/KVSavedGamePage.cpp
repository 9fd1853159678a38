/*
 * Builds the shared behaviour of the pages that list saved games. InitPage wires the links and
 * calls RebuildList, which has the derived page write the list through FillList. SelectSavedGame
 * keeps a name and its header as members, and these feed the thumbnail, the delete question and
 * the deletion. Exceptions from listing, reading or deleting end in a message box. The page owns
 * the thumbnail texture while the sprite merely points at it, so replacing or destroying it
 * rebinds the sprite first.
 */
#include "game/scenes/KVSavedGamePage.h"

#include <cerrno>

#include "game/scenes/KVSavedGameList.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGameText.h"
#include "platform/fs/FileSystem.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/resources/RV3MemoryTextureResource.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace {
constexpr uint32_t kTextBack = 1239;
constexpr uint32_t kTextDeleteQuestion = 1241;
constexpr uint32_t kTextSavedGamesTitle = 7460;
constexpr float kSavedGamePageFadeMs = 1000.0f;
}  // namespace

KVSavedGamePage::KVSavedGamePage(RV3EntityBaseType* type) : KVTitleMenuPage(type) {}

KVSavedGamePage::~KVSavedGamePage() {
    // The sprite's parameters hold a plain pointer, and the sprite outlives this body because the
    // page's children go with the base class; unbinding first leaves it nothing stale to point at.
    BindThumbnail(nullptr);
    if (thumbnail) thumbnail->Release();
}

bool KVSavedGamePage::InitPage(uint32_t activateText) {
    if (!RV3GUIDialog::Init()) return false;
    ShowElement("Screenshot", false);
    ShowElement("Details", false);
    ShowElement("Activate", false);
    if (RV3EntityGUIPageLayout* back = FindPage("Back")) {
        back->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct&) { OnBack(); };
        RV3XMLTree markup = ParseText(kTextBack);
        back->TakeXML(markup, true);
    }
    if (RV3EntityGUIPageLayout* activate = FindPage("Activate")) {
        activate->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnActionLink(anchor);
        };
        RV3XMLTree markup = ParseText(activateText);
        activate->TakeXML(markup, true);
    }
    SetAlpha(0.0f);
    FadeIn(kSavedGamePageFadeMs);
    closing = false;
    // RebuildList reaches the derived page's FillList, a virtual call that would not get there
    // from the constructor.
    RebuildList();
    return true;
}

void KVSavedGamePage::RebuildList() {
    RV3EntityGUIPageLayout* files = FindPage("Files");
    RV3FileManager* manager = Files();
    if (!files) return;
    RV3XMLTree& root = files->GetPageTexture().GetXML();
    root.Clear();
    root.SetName(L"p");
    // A saves folder that cannot be made or read leaves the list empty: the
    // player is told why, and the page and the menu go on.
    try {
        if (manager) FillList(root);
    } catch (const RV3Exception& error) {
        ShowError(*this, L"<p align='left'>", error.WideMessage(), KVGameText(kTextSavedGamesTitle));
    }
    // Runs after a failed fill as well, since the markup was cleared in place and the layout must
    // follow it.
    files->InvalidateLayout();
}

void KVSavedGamePage::ShowElement(const char* name, bool shown) {
    if (RV3EntityGUIWindow* element = FindChild(name, kRV3ClassUNKN, true)) element->SetVisible(shown);
}

void KVSavedGamePage::SelectSavedGame(const std::wstring& name) {
    selectedName = name;
    RV3FileManager* files = Files();
    bool read = false;
    try {
        // A false result without an exception, as when there is no file manager, hides picture and
        // details but still offers the Activate links; an exception leaves those links as they
        // were.
        read = files && ReadSavedGameHeader(*files, selectedName, header);
    } catch (const RV3Exception& error) {
        ShowElement("Screenshot", false);
        ShowElement("Details", false);
        ShowError(*this, L"<p  align='left'>", error.WideMessage(), L"");
        RebuildList();
        return;
    }
    if (read) {
        ShowThumbnail();
        if (RV3EntityGUIPageLayout* details = FindPage("Details")) {
            RV3XMLTree markup = BuildSavedGameDetails(header);
            details->TakeXML(markup, true);
            details->SetVisible(true);
        }
    } else {
        ShowElement("Screenshot", false);
        ShowElement("Details", false);
    }
    ShowElement("Activate", true);
}

void KVSavedGamePage::ShowThumbnail() {
    if (header.thumbnail.empty()) {
        ShowElement("Screenshot", false);
        return;
    }
    ShowElement("Screenshot", true);
    // The texture keeps its own bytes: the header changes with the next click, and
    // a device reset decodes the bytes again.
    auto texture = std::make_unique<RV3MemoryTextureResource>();
    texture->SetKind(RV3ResourceTexture);
    if (RV3ResourceManager* resources = RV3ResourceManager::Instance()) texture->SetId(resources->NextId());
    texture->SetPool(gfx9::D3DPOOL_MANAGED);
    texture->SetImageCopy(header.thumbnail);
    // The new texture is bound while the old one is still alive, so the sprite does not refer to
    // one already destroyed by the move below.
    BindThumbnail(texture.get());
    if (thumbnail) thumbnail->Release();
    thumbnail = std::move(texture);
}

// A sprite draws with its element's parameters, never with its mesh's own: the texture goes there.
void KVSavedGamePage::BindThumbnail(RV3MemoryTextureResource* texture) {
    if (auto* sprite = dynamic_cast<RV3EntityGUISprite*>(FindChild("Screenshot", kRV3ClassUNKN, true)))
        SetShaderTextureParam("TexClr", texture, sprite->GetExtraShaderParams());
}

void KVSavedGamePage::OnLostDevice() {
    if (thumbnail) thumbnail->Release();
    KVTitleMenuPage::OnLostDevice();
}

void KVSavedGamePage::OnBack() {
    // A click during the fade would otherwise start the closing over again.
    if (closing) return;
    StartClosing();
    PlayGUISound(0);
}

void KVSavedGamePage::AskToDelete() {
    std::wstring question = KVGameText(kTextDeleteQuestion);
    ReplaceAll(question, L"%FILENAME%", selectedName);
    RV3EntityGUIMessageBox* box = ShowMessageBox(question, L"", MsgBox{kQuestionFlags});
    if (box) box->SetButtonCallback(MsgBox::kYes, [this] { DeleteSelected(); });
}

void KVSavedGamePage::DeleteSelected() {
    RV3FileManager* files = Files();
    try {
        if (files) {
            const std::string path = ToUTF8(SavedGamePath(*files, selectedName));
            if (!plat::fs::Current().RemoveFile(path)) {
                // The error text is fetched before the path is converted for the message, as later
                // calls may overwrite errno.
                std::wstring reason = ToWide(plat::fs::SystemErrorText(errno));
                ShowError(*this, L"<p  align='left'>", ToWide(path) + L": " + reason, L"");
            }
        }
    } catch (const RV3Exception& error) {
        ShowError(*this, L"<p align='left'>", error.WideMessage(), KVGameText(kTextSavedGamesTitle));
    }
    // Done after a failed removal too: the view is reset either way, and a file that is still
    // there comes back with the new list.
    ShowElement("Screenshot", false);
    ShowElement("Details", false);
    ShowElement("Activate", false);
    RebuildList();
}

void KVSavedGamePage::ShowError(RV3EntityGUIWindow& on, const std::wstring& openTag, const std::wstring& message,
                                const std::wstring& caption) {
    // Only the message is escaped. openTag goes in as markup and must open a p element, which is
    // closed here.
    on.ShowMessageBox(openTag + EscapeMarkup(message) + L"</p>", caption, MsgBox{kNoticeFlags});
}
