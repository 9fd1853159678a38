/*
 * Copies, moves and loads a tree of campaign entries in which a parent holds its sub-entries by
 * value and each sub-entry points back at its parent. Because those back pointers are plain
 * addresses, both constructors and the move assignment end by pointing the direct children at
 * their new owner. Read fills an entry by moving the config node's cursor from key to key and
 * calls itself for nested campaigns. IndexOfChild then finds a sub-entry by name.
 */
#include <string>

#include "game/dialogs/KVEntityCampaignBox.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"

// Copying the list runs this constructor for each sub-entry, so deeper levels are already linked
// when the body starts and only this level is left. The text pointers are shared with the source,
// and the parent is the source's parent.
KVCampaignEntry::KVCampaignEntry(const KVCampaignEntry& other)
    : name(other.name),
      title(other.title),
      description(other.description),
      cityCount(other.cityCount),
      capital(other.capital),
      location(other.location),
      pictureClass(other.pictureClass),
      pictureType(other.pictureType),
      disabled(other.disabled),
      showHeader(other.showHeader),
      factionNumber(other.factionNumber),
      campaignFile(other.campaignFile),
      parent(other.parent),
      children(other.children) {
    AdoptChildren();
}

// The list hands over its nodes without relocating them, so grandchildren keep valid parents; only
// the direct children still name the source.
KVCampaignEntry::KVCampaignEntry(KVCampaignEntry&& other) noexcept
    : name(std::move(other.name)),
      title(other.title),
      description(other.description),
      cityCount(other.cityCount),
      capital(other.capital),
      location(other.location),
      pictureClass(std::move(other.pictureClass)),
      pictureType(std::move(other.pictureType)),
      disabled(other.disabled),
      showHeader(other.showHeader),
      factionNumber(other.factionNumber),
      campaignFile(std::move(other.campaignFile)),
      parent(other.parent),
      children(std::move(other.children)) {
    AdoptChildren();
}

// The whole copy is built before anything here changes, so a failed copy leaves this entry as it
// was, and the source may even be one of its own sub-entries.
KVCampaignEntry& KVCampaignEntry::operator=(const KVCampaignEntry& other) {
    if (this != &other) *this = KVCampaignEntry(other);
    return *this;
}

KVCampaignEntry& KVCampaignEntry::operator=(KVCampaignEntry&& other) noexcept {
    if (this == &other) return *this;
    name = std::move(other.name);
    title = other.title;
    description = other.description;
    cityCount = other.cityCount;
    capital = other.capital;
    location = other.location;
    pictureClass = std::move(other.pictureClass);
    pictureType = std::move(other.pictureType);
    disabled = other.disabled;
    showHeader = other.showHeader;
    factionNumber = other.factionNumber;
    campaignFile = std::move(other.campaignFile);
    // The source's parent comes along too, so an entry assigned into another list needs its parent
    // set afterwards.
    parent = other.parent;
    children = std::move(other.children);
    AdoptChildren();
    return *this;
}

// Must run whenever the list lands in another object: until then the children name the source,
// which may be a temporary about to be destroyed.
void KVCampaignEntry::AdoptChildren() {
    // The sub-entries' own children already name them: list nodes keep their place.
    for (KVCampaignEntry& child : children) child.parent = this;
}

namespace {

// Positions the node's cursor on the first child of that name, if any.
bool FindFirstCampaignKey(RV3ConfigNode& node, const char* key) {
    // FindChild searches onward from the cursor, so without the rewind a key standing before the
    // last one found would be missed.
    node.Rewind();
    return node.FindChild(key) != 0;
}

// The game's text named by the key child's value; null without the child.
const RV3LanguageEntry* ReadCampaignTextKey(RV3ConfigNode& node, const char* key) {
    if (!FindFirstCampaignKey(node, key)) return nullptr;
    std::string textKey;
    node.Scan("%s", &textKey);
    return GetLanguage(kLanguageKV).GetStringByName(textKey);
}

}  // namespace

// Keys may come in any order and may be missing. A missing flag, number, picture or file leaves
// the field as it was, while a missing text key sets its pointer to null.
void KVCampaignEntry::Read(RV3ConfigNode& node) {
    // The name attribute identifies the entry and is what IndexOfChild compares; the child key
    // also called name gives the title shown.
    name = ToWide(node.GetAttribute("name"));
    if (FindFirstCampaignKey(node, "disabled")) node.Scan("%b", &disabled);
    if (FindFirstCampaignKey(node, "showheader")) node.Scan("%b", &showHeader);
    title = ReadCampaignTextKey(node, "name");
    description = ReadCampaignTextKey(node, "desc");
    capital = ReadCampaignTextKey(node, "capital");
    location = ReadCampaignTextKey(node, "location");
    if (FindFirstCampaignKey(node, "numcities")) node.Scan("%d", &cityCount);
    if (FindFirstCampaignKey(node, "image")) {
        std::string picture;
        node.Scan("%s", &picture);
        // The picture becomes a sprite type of its own, named by the entity manager.
        RV3EntityHost* host = node.GetApp();
        // Without an entity manager the picture is skipped and the rest of the entry still loads.
        auto* entities = host ? dynamic_cast<RV3EntityManager*>(host->GetEntityManager()) : nullptr;
        if (const RV3EntityTypeKey* key = entities ? entities->DefineEntityType("guisprite", std::string()) : nullptr) {
            pictureClass = key->className;
            pictureType = key->typeName;
            // DefineEntityType answers only with a key, so the type itself is looked up again
            // before it can take the texture.
            if (auto* sprite = dynamic_cast<RV3EntityGUISpriteType*>(
                    entities->FindEntityType(pictureClass, pictureType, kRV3ClassGSPR)))
                sprite->SetTexture(RV3VRect{0.0f, 0.0f, 1.0f, 1.0f}, picture, 256, 160);
        }
    }
    if (FindFirstCampaignKey(node, "factionnum")) node.Scan("%d", &factionNumber);
    if (FindFirstCampaignKey(node, "campaignfile")) {
        std::string file;
        node.Scan("%s", &file);
        campaignFile = ToWide(file);
    }
    // Rewound once, outside the loop: each FindChild then moves on to the next campaign, where a
    // rewind per turn would find the first one forever.
    node.Rewind();
    while (node.FindChild("campaign")) {
        // The sub-entry is placed in the list before it is read, so the address its own children
        // store as parent is already the final one.
        children.emplace_back();
        children.back().parent = this;
        children.back().Read(*node.CurrentChild());
    }
}

// Compares names, not addresses, so a copy of a sub-entry finds the original's place. With the
// names A, B, B, looking for B gives 1; an unknown name gives 0, the same answer as A.
uint32_t KVCampaignEntry::IndexOfChild(const KVCampaignEntry& child) const {
    uint32_t index = 0;
    for (const KVCampaignEntry& entry : children) {
        if (entry.name == child.name) return index;
        ++index;
    }
    return 0;
}
