#pragma once
// The campaign chooser, the dialog with which the title menu starts a new
// game: the campaign list file read into a tree of entries, each a campaign
// the player may start or a list of further entries shown in place of its
// parent's; the selected entry's description; then a difficulty page whose
// Start hands the entry's scenario file and the difficulty to the title menu.
//
// Its type holds the page layouts "List", "Desc" and "Buttons" and a sprite,
// the selection highlight; a window without one of them goes without it. The
// button texts carry the anchors "back" and "next", the difficulty texts an
// anchor per difficulty key.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class RV3ConfigNode;
class RV3XMLTree;
class RV3LanguageEntry;
class KVGame;
class KVWorldContext;

// One entry of the campaign tree. A copy copies its sub-entries deeply, and
// every entry's parent link names the entry that holds it where it stands.
class KVCampaignEntry {
public:
    KVCampaignEntry() = default;
    KVCampaignEntry(const KVCampaignEntry& other);
    KVCampaignEntry(KVCampaignEntry&& other) noexcept;
    KVCampaignEntry& operator=(const KVCampaignEntry& other);
    KVCampaignEntry& operator=(KVCampaignEntry&& other) noexcept;

    // Fills the entry and its sub-entries from a node of the list file; a
    // key may stand anywhere among the node's children, the first of a name
    // counts. A text key the game's string table lacks raises its error.
    void Read(RV3ConfigNode& node);
    // The index of the first sub-entry of the child's name; 0 when none has it.
    uint32_t IndexOfChild(const KVCampaignEntry& child) const;

    std::wstring            name;
    const RV3LanguageEntry* title = nullptr;        // the game's text; none when null
    const RV3LanguageEntry* description = nullptr;
    int32_t                 cityCount = 0;
    const RV3LanguageEntry* capital = nullptr;
    const RV3LanguageEntry* location = nullptr;
    // The sprite type made for the picture (256 by 160 pixels), when there is one.
    std::string             pictureClass;
    std::string             pictureType;
    bool                    disabled = false;
    bool                    showHeader = false;
    int32_t                 factionNumber = 0;
    std::wstring            campaignFile;
    KVCampaignEntry*        parent = nullptr;  // the entry holding this one; null for the root
    std::list<KVCampaignEntry> children;

private:
    // Points every sub-entry's parent link at this entry.
    void AdoptChildren();
};

class KVEntityCampaignBox : public RV3GUIDialog {
public:
    // The list file, as the file manager finds it.
    static constexpr const char* kListFile = "resources/entities/campaigns/campaignlist.xnt";

    // A modal chooser on the campaign page with "normal" chosen.
    explicit KVEntityCampaignBox(RV3EntityBaseType* type);
    ~KVEntityCampaignBox() override;

    // The dialog's Init, the link handlers, the list file, then the top list.
    // Raises "Campaign list file not found." without the file and "Error
    // opening scenario box. No scenarios found." for a list without entries.
    bool Init() override;
    // Places the highlight, then the scene's think.
    void Think(float frameMs) override;

    // Reads the list file into the campaign tree.
    void LoadCampaignList();
    // Shows page 0 (the current list) or 1 (the difficulties): title and the three pages.
    void SetPage(int32_t page);
    void UpdateTitle();
    void BuildListPage();
    void BuildDescriptionPage();
    void BuildButtonsPage();
    // A click in "List": selects the entry or the difficulty of the anchor's id.
    void OnListAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // A click in "Buttons": "back" goes up a level (or closes), "next"
    // enters the selected entry or, on the difficulty page, starts it.
    void OnButtonsAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // Lays the highlight over the selected entry or difficulty of "List";
    // hidden when that anchor is not shown.
    void UpdateHighlight();

    int32_t GetPage() const { return m_page; }
    const std::wstring& GetDifficultyKey() const { return m_difficultyKey; }
    const KVCampaignEntry& GetCampaignTree() const { return m_campaignTree; }
    const KVCampaignEntry* GetCurrentList() const { return m_currentList; }
    uint32_t GetSelectedIndex() const { return m_selectedIndex; }

private:
    // The selected child of the current list; null when the index is past its end.
    KVCampaignEntry* SelectedEntry() const;
    RV3EntityGUIPageLayout* Page(const char* name) const;
    void Assign(const char* pageName, const RV3XMLTree& content);
    void PlayGUISound(int32_t sound) const;
    void Start();
    // The game of the type's program, as it stands now: its const view and the roles through
    // which the box changes it; null without one.
    const KVGame* Session() const;
    KVWorldContext* World() const;

    int32_t          m_page = 0;
    std::wstring     m_difficultyKey = L"normal";
    KVCampaignEntry  m_campaignTree;
    KVCampaignEntry* m_currentList = nullptr;
    uint32_t         m_selectedIndex = 0;
};

// The chooser's type (class "campaignbox").
class KVEntityCampaignBoxType : public RV3EntityGUISceneType {
public:
    KVEntityCampaignBoxType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVEntityCampaignBoxPrototype = RV3EntityTypePrototypeOf<KVEntityCampaignBoxType>;
