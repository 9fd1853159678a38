#pragma once
// What the load and save pages have in common: the list of saved games in
// "Files", the thumbnail ("Screenshot") and the details ("Details") of the
// one clicked, the "Activate" links, the "Back" link and the delete question.
// A saved game whose header is damaged, or whose file cannot be removed, is
// answered with a message box; the page stays and the list is built again.

#include <cstdint>
#include <memory>
#include <string>

#include "game/scenes/KVTitleMenuPage.h"
#include "rv3/app/RV3SavedGame.h"

class RV3MemoryTextureResource;

class KVSavedGamePage : public KVTitleMenuPage {
public:
    // The flags of the page's questions (Yes, No) and notices (OK), each closing itself and blocking.
    static constexpr uint16_t kQuestionFlags = 108;
    static constexpr uint16_t kNoticeFlags = 97;

    explicit KVSavedGamePage(RV3EntityBaseType* type);
    // The sprite lets go of the thumbnail before it goes.
    ~KVSavedGamePage() override;

    // The anchor callback of "Back": the menu comes back and the page fades away.
    void OnBack();
    // The Yes of the delete question: the selected saved game's file goes, the list is built again.
    void DeleteSelected();
    // The thumbnail's texture goes with the device; it is decoded again when next drawn.
    void OnLostDevice() override;

    const std::wstring& GetSelectedName() const { return selectedName; }
    const RV3SavedGame& GetHeader() const { return header; }
    RV3MemoryTextureResource* GetThumbnail() const { return thumbnail.get(); }

protected:
    // Init's shared part: the dialog, the elements hidden, the Back and
    // Activate links (Activate from that text), the fade-in and the list.
    bool InitPage(uint32_t activateText);
    // The links of "Files": the saved games, and what the page puts before them.
    virtual void FillList(RV3XMLTree& root) = 0;
    // The anchor callback of "Activate".
    virtual void OnActionLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) = 0;
    // Empties "Files" and fills it again.
    void RebuildList();
    // Reads the header of the saved game of that name and shows its thumbnail and details.
    void SelectSavedGame(const std::wstring& name);
    // Asks whether to delete the selected saved game.
    void AskToDelete();
    // A message box on the window: the text as a left-aligned paragraph.
    void ShowError(RV3EntityGUIWindow& on, const std::wstring& openTag, const std::wstring& message,
                   const std::wstring& caption);
    void ShowElement(const char* name, bool shown);

    std::wstring selectedName;
    RV3SavedGame header;

private:
    void ShowThumbnail();
    void BindThumbnail(RV3MemoryTextureResource* texture);

    std::unique_ptr<RV3MemoryTextureResource> thumbnail;
};
