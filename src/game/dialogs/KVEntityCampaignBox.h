#pragma once
// The campaign chooser's list: the campaign list file read into a tree of
// entries, each a campaign the player may start or a list of further
// entries shown in place of its parent's. The chooser window itself comes
// with the title menu's dialogs.

#include <cstdint>
#include <list>
#include <string>

class RV3ConfigNode;
class RV3LanguageEntry;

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
