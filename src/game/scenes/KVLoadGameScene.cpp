/*
 * Turns clicks on the load page into a selection, a question about deleting or a load. An
 * "activate" click raises a flag, and the next Think hands the selected name to the title menu and
 * marks the page as closing. From then on file clicks and further activations have no effect.
 */
#include "game/scenes/KVLoadGameScene.h"

#include "game/scenes/KVSavedGameList.h"
#include "game/scenes/KVTitleSceneWindow.h"

namespace {
constexpr uint32_t kTextLoadActivateLinks = 1242;
}

KVLoadGameScene::~KVLoadGameScene() = default;

bool KVLoadGameScene::Init() {
    loadRequested = false;
    if (!InitPage(kTextLoadActivateLinks)) return false;
    if (RV3EntityGUIPageLayout* files = FindPage("Files"))
        files->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnFileLink(anchor);
        };
    return true;
}

void KVLoadGameScene::FillList(RV3XMLTree& root) {
    if (RV3FileManager* files = Files()) BuildSavedGameList(root, *files);
}

void KVLoadGameScene::Think(float frameMs) {
    if (loadRequested) {
        // Lowered before the hand-over, so one click starts one load. The page closes even when no
        // title menu owns it.
        loadRequested = false;
        if (ownerTitle) ownerTitle->BeginLoad({selectedName, false, KVTitleSceneWindow::kKeepDifficulty});
        closing = true;
    }
    KVTitleMenuPage::Think(frameMs);
}

void KVLoadGameScene::OnFileLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    // The selection stays fixed while the page fades out.
    if (closing) return;
    SelectSavedGame(AttributeText(anchor.anchor, L"filename"));
    PlayGUISound(0);
}

void KVLoadGameScene::OnActionLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    const std::wstring id = AnchorId(anchor);
    // Once the load was handed to the menu a second one would restart its fade.
    if (id == L"activate" && !closing)
        loadRequested = true;
    else if (id == L"delete")
        AskToDelete();
    PlayGUISound(0);
}

std::unique_ptr<RV3EntityBase> KVLoadGameSceneType::CreateInstance() {
    return std::make_unique<KVLoadGameScene>(this);
}
