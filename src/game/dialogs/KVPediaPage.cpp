/*
 * Turns an article of the string table into a page tree and fills its marked elements with live
 * game data. Build parses the article's markup, puts the heading in front, has ExpandPlaceholders
 * walk the tree and then appends the category links. The walk picks a filling method by an
 * element's "id", and that method changes the children of that one element. City, region and quest
 * data come from the world and brigade statistics from the entity manager; where the world lacks
 * an answer a fallback is shown, while an unknown brigade type raises an error.
 */
#include "game/dialogs/KVPediaPage.h"

#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/dialogs/KVDialogMarkup.h"
#include "game/factions/KVEntityFaction.h"
#include "game/map/KVMapRegion.h"
#include "game/quests/KVQuestManager.h"
#include "game/session/KVGameText.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr uint32_t kCityOwnerLabel = 3657;
constexpr uint32_t kUnknownCity = 3661;
constexpr uint32_t kCityRegionLabel = 3662;
constexpr uint32_t kUnknownRegion = 3681;
constexpr uint32_t kCategoriesLabel = 4701;
constexpr float kListEm = 1.25f;
constexpr const char* kTitleSuffix = "::ARTICLETITLE";

const RV3Language& PediaTexts() { return GetLanguage(kLanguageKV); }

// The heading of an article; raises the string table's error when it has none.
std::wstring PediaArticleTitle(const std::string& key) { return LanguageEntryText(PediaTexts().GetStringByName(key + kTitleSuffix)); }

// The key of a text of the table, the empty key for 0.
std::wstring PediaKeyOf(uint32_t index) { return ToWide(PediaTexts().GetName(index)); }

// The label is character data, not markup, so a "<" in a name stays text. The caller must place
// the returned element under a parent, which then owns it.
RV3XMLTree* PediaLink(const std::wstring& key, const std::wstring& label) {
    auto* link = new RV3XMLTree(L"a", new RV3XMLCData(label));
    link->SetAttribute(L"href", new RV3XMLCData(key));
    return link;
}

// A go-to arrow: the link's target attribute, then "underline", then the picture.
RV3XMLTree* PediaGotoArrow(const wchar_t* target, const std::wstring& value) {
    auto* arrow = new RV3XMLTree(L"a");
    arrow->SetAttribute(target, new RV3XMLCData(value));
    arrow->SetAttribute(L"underline", new RV3XMLBool(false));
    arrow->AddChild(kvmarkup::Image(L"pedia_GotoArrow.png", L"pedia_GotoArrowLit"));
    return arrow;
}

// A number as the default stream writes it: up to six significant digits.
std::wstring PediaDecimal(float value) {
    std::wostringstream out;
    // The classic locale keeps the decimal point a dot and adds no digit grouping, whatever the
    // user's language, because the result goes into a script command. 1234.567 becomes "1234.57".
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

RV3XMLTree* PediaListSize(RV3XMLTree* content) {
    auto* size = new RV3XMLTree(L"size", content);
    size->SetAttribute(L"em", new RV3XMLFloat(kListEm));
    return size;
}

// Null content leaves the element empty. The old children are deleted first, so the new content
// must not be one of them.
void PediaReplaceChildren(RV3XMLTree& element, RV3XMLElement* content) {
    kvmarkup::DeleteChildren(element);
    if (content) element.AddChild(content);
}

// Unlike a link's label, the text is parsed, so it may carry markup of its own.
void PediaReplaceWithParsedText(RV3XMLTree& element, uint32_t index) {
    kvmarkup::DeleteChildren(element);
    RV3XMLElement::Parse(element, KVGameText(index));
}

}  // namespace

void KVPediaPage::Build(int32_t index, RV3XMLTree& page) const {
    // Index 0 stands for home and becomes 2092; any other index is the article itself.
    const uint32_t article = index == kHome ? kHomeArticle : static_cast<uint32_t>(index);
    // Looked up before the page is cleared, so an index the table lacks raises while the page
    // still holds its old contents.
    const RV3LanguageEntry* entry = PediaTexts().GetString(article);
    page.Clear();
    page.SetName(L"text");
    RV3XMLElement::Parse(page, LanguageEntryText(entry));

    // The article's own heading is optional: without one the page simply starts with the text.
    // Listed and linked articles go through PediaArticleTitle, which raises instead.
    uint32_t titleIndex = 0;
    if (PediaTexts().TryGetIndex(entry->name + kTitleSuffix, titleIndex))
        page.InsertChild(page.GetChildren().begin(),
                         new RV3XMLTree(L"h2", new RV3XMLCData(LanguageEntryText(PediaTexts().GetString(titleIndex)))));
    ExpandPlaceholders(page, index);

    if (entry->categories.empty()) return;
    // A category without a heading raises part way: what was built goes with the holder.
    std::unique_ptr<RV3XMLTree> links(PediaListSize(new RV3XMLTree(L"b", new RV3XMLCData(KVGameText(kCategoriesLabel)))));
    bool first = true;
    for (const std::string& category : entry->categories) {
        // Fetched before the separator and the link are made, since it can raise. Two categories
        // come out as "A | B", with no separator before the first.
        const std::wstring title = PediaArticleTitle(category);
        if (!first) links->AddChild(new RV3XMLCData(L" | "));
        first = false;
        links->AddChild(PediaLink(ToWide(category), title));
    }
    page.AddChild(new RV3XMLTree(L"br"));
    page.AddChild(new RV3XMLTree(L"p", links.release()));
}

// An id that is not listed here is left as ordinary markup.
void KVPediaPage::ExpandPlaceholders(RV3XMLTree& element, int32_t index) const {
    bool hasId = false;
    const std::wstring id = kvmarkup::AttributeText(element, L"id", &hasId);
    if (!hasId) {
        // Not a placeholder: only its children may hold some.
    } else if (id == L"index") {
        ExpandIndex(element, index);
    } else if (id == L"placeholder-stats") {
        ExpandStats(element, index);
    } else if (id == L"placeholder-city-cats") {
        ExpandCityCategories(element);
    } else if (id == L"placeholder-region-cities") {
        ExpandRegionCities(element);
    } else if (id == L"kestrionobjectivelist") {
        ExpandObjectiveList(element);
    }
    // Runs after this element has been filled, so the list it walks is final: the recursion alters
    // the children's own lists, not this one.
    for (RV3XMLElement* child : element.GetChildren())
        if (RV3XMLTree* tree = child->AsTree()) ExpandPlaceholders(*tree, index);
}

void KVPediaPage::ExpandIndex(RV3XMLTree& element, int32_t index) const {
    // An article's own key doubles as the name of the category whose members it lists; the home
    // article asks with an empty name.
    const std::string category = index == kHome ? std::string() : PediaTexts().GetName(static_cast<uint32_t>(index));
    // Held by a smart pointer because a member without a heading raises in the middle of the loop.
    auto list = std::make_unique<RV3XMLTree>(L"dl");
    for (const RV3LanguageEntry* member : PediaTexts().GetEntriesInCategory(category)) {
        const std::wstring title = PediaArticleTitle(member->name);
        list->AddChild(new RV3XMLTree(L"dd", PediaLink(ToWide(member->name), title)));
    }
    // The list is appended, so text already inside the element stays above it, unlike the other
    // placeholders, whose contents are replaced.
    element.AddChild(PediaListSize(list.release()));
}

void KVPediaPage::ExpandStats(RV3XMLTree& element, int32_t index) const {
    bool present = false;
    const std::wstring typeName = kvmarkup::AttributeText(element, L"brigadetype", &present);
    const auto* type = m_entities ? dynamic_cast<const KVBrigadeType*>(m_entities->FindEntityType(
                                        "brigade", ToUTF8(typeName), KVBrigadeType::kClassId))
                                  : nullptr;
    // A missing attribute, an unknown name and a missing entity manager all end here. The message
    // names the article by its key, so the faulty text can be found.
    if (!type) {
        const uint32_t article = index == kHome ? kHomeArticle : static_cast<uint32_t>(index);
        RV3_THROW(RV3Exception,
                  FormatWString(L"Unknown brigade stat reference (%s) in pedia article (%s).", typeName.c_str(),
                                PediaKeyOf(article).c_str()),
                  "KVPediaWindow");
    }
    // Built before the element's old children are deleted; if no statistics are made, the element
    // ends up empty.
    std::unique_ptr<RV3XMLTree> stats;
    type->BuildStatsXML(stats);
    PediaReplaceChildren(element, stats.release());
}

void KVPediaPage::ExpandCityCategories(RV3XMLTree& element) const {
    bool present = false;
    const std::wstring name = kvmarkup::AttributeText(element, L"city", &present);
    if (!m_world && present && unchecked) unchecked(L"placeholder-city-cats", name);
    // No "city" attribute, no world and an unknown name all lead to the same text.
    KVCity* city = present && m_world ? m_world->Objects().FindCityByName(ToUTF8(name)) : nullptr;
    if (!city) return PediaReplaceWithParsedText(element, kUnknownCity);

    auto* rows = new RV3XMLTree(L"dl");
    const KVMapRegion* region = city->GetMapRegion();
    // The region row needs a title text; without it the row is left out and the owner row may
    // still follow.
    if (region && region->m_titleText) {
        auto* row = new RV3XMLTree(L"dd", new RV3XMLCData(KVGameText(kCityRegionLabel)));
        const std::wstring regionName = LanguageEntryText(region->m_titleText);
        // The second text's key is the link's target; a region without one shows its name as plain
        // text.
        if (region->m_secondText)
            row->AddChild(PediaLink(ToWide(region->m_secondText->name), regionName));
        else
            row->AddChild(new RV3XMLCData(regionName));
        // The arrow carries a script that moves the camera: a centre of 120.5 and 64 gives
        // "cameramove -move 120.5 64 -zoom 3.0".
        row->AddChild(PediaGotoArrow(L"script", L"cameramove -move " + PediaDecimal(region->m_centre.x) + L" " +
                                               PediaDecimal(region->m_centre.y) + L" -zoom 3.0"));
        rows->AddChild(row);
    }
    // A city without a faction gets no owner row.
    if (KVEntityFaction* owner = city->GetOwnFaction())
        rows->AddChild(new RV3XMLTree(L"dd", new RV3XMLCData(KVGameText(kCityOwnerLabel)),
                                      PediaLink(ToWide(owner->GetArticleKey()), owner->GetName())));
    PediaReplaceChildren(element, rows);
}

void KVPediaPage::ExpandRegionCities(RV3XMLTree& element) const {
    bool present = false;
    const std::wstring name = kvmarkup::AttributeText(element, L"region", &present);
    if (!m_world && present && unchecked) unchecked(L"placeholder-region-cities", name);
    const KVMapRegion* region = present && m_world ? m_world->Ground().FindMapRegionByName(ToUTF8(name)) : nullptr;
    if (!region) return PediaReplaceWithParsedText(element, kUnknownRegion);

    auto* cities = new RV3XMLTree(L"p", new RV3XMLCData(L"Cities:"));
    cities->SetAttribute(L"align", new RV3XMLCData(L"left"));
    bool first = true;
    for (const auto& link : region->m_cities) {
        // Links to cities that no longer exist are skipped before the separator is written, so if
        // the first of three is gone the rest still read "Cities: B, C".
        if (!link.IsValid()) continue;
        const KVCity& city = *link;
        cities->AddChild(new RV3XMLCData(first ? L" " : L", "));
        first = false;
        cities->AddChild(PediaLink(PediaKeyOf(static_cast<uint32_t>(city.GetNameIndex())), city.GetDisplayName()));
        // The arrow names the city by its object id, not by coordinates as the region's arrow
        // does.
        cities->AddChild(PediaGotoArrow(L"gotoid", std::to_wstring(city.GetID())));
    }
    PediaReplaceChildren(element, cities);
}

void KVPediaPage::ExpandObjectiveList(RV3XMLTree& element) const {
    // Without a world or a quest manager the element is emptied and no text takes its place.
    KVQuestManager* quests = m_world ? m_world->Messages().GetQuestManager() : nullptr;
    PediaReplaceChildren(element, quests ? quests->BuildCriticalTaskList().release() : nullptr);
}
