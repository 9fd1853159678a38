/*
 * Runs a chooser in two steps: page 0 walks a tree of campaigns read from a file, page 1 picks the
 * difficulty. SetPage rebuilds the title, list, description and buttons from the shared selection
 * state; clicks in the list change that state, and clicks in the buttons move through the tree or
 * start the game. m_currentList has two roles: on page 0 it is the entry whose children are
 * listed, on page 1 the campaign that was chosen. Start writes the choice into the world and hands
 * the campaign file to the title scene.
 */
#include "game/dialogs/KVEntityCampaignBox.h"

#include <cstdint>
#include <iterator>
#include <set>
#include <string>

#include "game/dialogs/KVDialogMarkup.h"
#include "game/factions/KVFactionTable.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldRules.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUIScrollBar.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3StringRef.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace campaignbox {

// Reports through found whether the anchor has an id at all, so that an empty id differs from a
// missing one; callers ignore a click without an id.
std::wstring AnchorId(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor, bool& found) {
    found = false;
    return anchor.anchor ? kvmarkup::AttributeText(*anchor.anchor, L"id", &found) : std::wstring();
}

using kvmarkup::Element;
using kvmarkup::SetText;
using kvmarkup::Text;

// An unnamed element holding the text parsed as markup; nothing for no text.
RV3XMLTree* Markup(RV3XMLTree& parent, const std::wstring& text) {
    RV3XMLTree* holder = Element(parent, L"");
    RV3XMLElement::Parse(*holder, text);
    return holder;
}
RV3XMLTree* Markup(RV3XMLTree& parent, const RV3LanguageEntry* text) {
    return text ? Markup(parent, text->text) : nullptr;
}

// The id a list anchor carries: the entry's index in decimal. Anything else
// names no entry.
uint32_t ParseIndex(const std::wstring& id) {
    // Nine digits reach at most 999999999, which fits 32 bits, so the loop cannot overflow.
    // UINT32_MAX stands for no entry because it fails the range test in SelectedEntry. For "12"
    // the value goes 0, 1, 12.
    if (id.empty() || id.size() > 9) return UINT32_MAX;
    uint32_t value = 0;
    for (wchar_t c : id) {
        if (c < L'0' || c > L'9') return UINT32_MAX;
        value = value * 10u + static_cast<uint32_t>(c - L'0');
    }
    return value;
}

// The first sprite of the subtree, each child searched before its next sibling.
RV3EntityGUISprite* FindSprite(const RV3EntityGUIWindow& window) {
    return dynamic_cast<RV3EntityGUISprite*>(window.FindChildByClass(typeid(RV3EntityGUISprite), true));
}

}  // namespace campaignbox

KVEntityCampaignBox::KVEntityCampaignBox(RV3EntityBaseType* type) : RV3GUIDialog(type) { SetModal(true); }

KVEntityCampaignBox::~KVEntityCampaignBox() = default;

RV3EntityGUIPageLayout* KVEntityCampaignBox::Page(const char* name) const {
    using namespace campaignbox;
    return dynamic_cast<RV3EntityGUIPageLayout*>(FindChild(name, kRV3ClassGPLO, false));
}

bool KVEntityCampaignBox::Init() {
    using namespace campaignbox;
    if (!RV3GUIDialog::Init()) return false;
    if (RV3EntityGUIPageLayout* list = Page("List"))
        list->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnListAnchor(anchor);
        };
    if (RV3EntityGUIPageLayout* buttons = Page("Buttons"))
        buttons->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnButtonsAnchor(anchor);
        };
    m_currentList = &m_campaignTree;
    LoadCampaignList();
    // Also catches a list file whose parse did not answer 1, since LoadCampaignList then leaves
    // the tree unread and raises nothing itself.
    if (m_campaignTree.children.empty())
        RV3_THROW(RV3Exception, "Error opening scenario box. No scenarios found.", "KVEntityCampaignBox");
    SetPage(0);
    return true;
}

void KVEntityCampaignBox::Think(float frameMs) {
    using namespace campaignbox;
    UpdateHighlight();
    RV3EntityGUIScene::Think(frameMs);
}

void KVEntityCampaignBox::LoadCampaignList() {
    using namespace campaignbox;
    RV3EntityBaseType* type = GetType();
    RV3EntityHost* host = type ? type->GetApp() : nullptr;
    RV3FileManager* files = host ? host->GetFileManager() : nullptr;
    std::unique_ptr<RV3File> file =
        files ? files->Open(RV3FileReference(kListFile), RV3_FILE_READ | RV3_FILE_BINARY) : nullptr;
    RV3ConfigNode root(host, "campaignlist", 0);
    if (!file) {
        // Separates a file that the manager refuses, whose reason goes into the message, from one
        // that is simply not found.
        const std::string refusal = files ? files->Refusal(RV3FileReference(kListFile)) : std::string();
        if (!refusal.empty())
            RV3_THROW(RV3Exception, std::string("The campaign list file ") + kListFile + " " + refusal + ".",
                      "KVEntityCampaignBox");
        RV3_THROW(RV3Exception, "Campaign list file not found.", "KVEntityCampaignBox");
    }
    if (root.ParseStream(file.get(), "campaignlist", 0, kListFile) == 1) m_campaignTree.Read(root);
    file->Close();
}

// Gives null for an index outside the current list, so callers must test it. The pointer leads
// into the campaign tree itself, and m_currentList may go on holding it, so the tree must not
// change while the box is in use.
KVCampaignEntry* KVEntityCampaignBox::SelectedEntry() const {
    using namespace campaignbox;
    if (!m_currentList || m_selectedIndex >= m_currentList->children.size()) return nullptr;
    return &*std::next(m_currentList->children.begin(), m_selectedIndex);
}

void KVEntityCampaignBox::Assign(const char* pageName, const RV3XMLTree& content) {
    using namespace campaignbox;
    // The expression takes a pointer to a tree it may modify, so it gets a copy and the caller's
    // content stays const.
    RV3XMLTree value(content);
    ResolveExpression(std::string("controls.") + pageName + ".text", &value, RV3ValueXMLTree, true);
}

// The page number is stored first because the four steps after it read it to decide what to show.
void KVEntityCampaignBox::SetPage(int32_t page) {
    using namespace campaignbox;
    m_page = page;
    UpdateTitle();
    BuildListPage();
    BuildDescriptionPage();
    BuildButtonsPage();
}

void KVEntityCampaignBox::UpdateTitle() {
    using namespace campaignbox;
    if (m_page == 0) SetTitle(KVGameText("CampaignBoxCampaignTitle"));
    if (m_page == 1) SetTitle(KVGameText("CampaignBoxDifficultyTitle"));
}

void KVEntityCampaignBox::BuildListPage() {
    using namespace campaignbox;
    RV3XMLTree text(L"text");
    if (m_page == 0 && m_currentList) {
        int32_t index = 0;
        for (const KVCampaignEntry& entry : m_currentList->children) {
            const wchar_t* colour = entry.disabled ? L"#666" : L"#fa0";
            RV3XMLTree* link = Element(*Element(*Element(text, L"p"), L"b"), L"a");
            // The id counts disabled entries too, so it equals the entry's position among the
            // children, which is what SelectedEntry looks up. A disabled entry stays clickable and
            // shows its description; only the colour and the buttons differ.
            link->SetAttribute(L"id", new RV3XMLInt(index++));
            SetText(*link, L"underline", L"false");
            SetText(*link, L"up", colour);
            SetText(*link, L"over", colour);
            Text(*link, entry.title ? entry.title->text : std::wstring());
            link->AddChild(kvmarkup::Move(120.0f));
        }
    } else if (m_page == 1) {
        Markup(text, KVGameText("CampaignBoxDifficultyList"));
    }
    Assign("List", text);
}

void KVEntityCampaignBox::BuildDescriptionPage() {
    using namespace campaignbox;
    RV3XMLTree text(L"text");
    if (m_page == 0) {
        if (const KVCampaignEntry* entry = SelectedEntry()) {
            if (entry->showHeader) {
                Markup(*Element(text, L"h3"), entry->title);
                RV3XMLTree* facts = Element(text, L"p");
                RV3XMLTree* cities = Element(*facts, L"i");
                Text(*cities, L"Cities: ");
                Text(*cities, std::to_wstring(entry->cityCount));
                Text(*cities, L" (");
                // A missing capital adds nothing, so three cities without one read "Cities: 3 ()".
                Markup(*cities, entry->capital);
                Text(*cities, L")");
                Element(*cities, L"br");
                RV3XMLTree* location = Element(*facts, L"i");
                Text(*location, L"Location: ");
                Markup(*location, entry->location);
                Element(*location, L"br");
                RV3XMLTree* picture = Element(*Element(text, L"p"), L"size");
                picture->SetAttribute(L"em", new RV3XMLFloat(10.0f));
                picture->AddChild(kvmarkup::Image(ToWide(entry->pictureType).c_str()));
            }
            // The description's links would lead out of the chooser: their text stays, the links go.
            if (RV3XMLTree* description = Markup(text, entry->description))
                description->ClearNames(std::set<std::wstring>{L"a"}, true);
        }
    } else if (m_page == 1) {
        Text(text, KVGameText("CampaignBoxDifficultyDesc"));
    }
    Assign("Desc", text);
}

void KVEntityCampaignBox::BuildButtonsPage() {
    using namespace campaignbox;
    RV3XMLTree text(L"text");
    if (m_page == 0) {
        const KVCampaignEntry* entry = SelectedEntry();
        // A missing or disabled entry decides first, even in a nested list. Otherwise the list's
        // parent decides: the top list has none and offers cancel, a nested one offers back.
        const char* buttons = !entry || entry->disabled                  ? "CampaignBoxCancelNextDisabled"
                              : m_currentList && m_currentList->parent ? "CampaignBoxBackNext"
                                                                         : "CampaignBoxCancelNext";
        Markup(text, KVGameText(buttons));
    } else if (m_page == 1) {
        Markup(text, KVGameText("CampaignBoxBackStart"));
    }
    Assign("Buttons", text);
}

const KVGame* KVEntityCampaignBox::Session() const { return KVGame::OfType(GetType()); }

// The same object as Session, but open to changes; Start needs that to set the player's faction
// and the scenario name. It can be null, as Start's test allows for.
KVWorldContext* KVEntityCampaignBox::World() const { return KVGame::OfType(GetType()); }

void KVEntityCampaignBox::PlayGUISound(int32_t sound) const {
    const KVGame* game = Session();
    if (KVSessionSound* designer = game ? game->GetSoundDesigner() : nullptr) designer->PlayGUISound(sound);
}

void KVEntityCampaignBox::OnListAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    using namespace campaignbox;
    bool found = false;
    const std::wstring id = AnchorId(anchor, found);
    if (!found) return;
    // The list itself is not rebuilt after a click, because UpdateHighlight finds the new
    // selection by its id at the next Think.
    if (m_page == 0) m_selectedIndex = ParseIndex(id);
    if (m_page == 1) m_difficultyKey = id;
    PlayGUISound(1);
    BuildDescriptionPage();
    BuildButtonsPage();
}

void KVEntityCampaignBox::OnButtonsAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    using namespace campaignbox;
    bool found = false;
    const std::wstring id = AnchorId(anchor, found);
    if (!found) return;
    if (id == L"back") {
        if (m_currentList && m_currentList->parent) {
            // The index is taken before m_currentList moves up, as it needs the old entry: leaving
            // the third child selects index 2 in its parent. On page 1 m_currentList is the chosen
            // campaign, so the same step returns to the list it came from. Without a parent, going
            // back closes the box.
            m_selectedIndex = m_currentList->parent->IndexOfChild(*m_currentList);
            m_currentList = m_currentList->parent;
        } else {
            Close();
        }
        SetPage(0);
        PlayGUISound(0);
    } else if (id == L"next" && m_page == 0) {
        KVCampaignEntry* entry = SelectedEntry();
        // The buttons of a disabled entry offer no "next", but a text that
        // did would otherwise start it.
        if (!entry || entry->disabled) return;
        // Stepping into the entry serves both outcomes below: with children it becomes the new
        // list, with its first child selected; without any it is the campaign Start will load, and
        // the difficulty page follows.
        m_currentList = entry;
        m_selectedIndex = 0;
        SetPage(entry->children.empty() ? 1 : 0);
        PlayGUISound(1);
    } else if (id == L"next" && m_page == 1) {
        Start();
    }
}

void KVEntityCampaignBox::Start() {
    using namespace campaignbox;
    if (const KVCampaignEntry* entry = m_currentList) {
        PlayGUISound(1);
        // The world gets its faction and scenario name before BeginLoad is called. Without a world
        // this step is skipped and loading still goes ahead.
        if (KVWorldContext* world = World()) {
            world->Factions().GetFactionTable().SetPlayerFactionIndex(entry->factionNumber);
            world->Rules().SetScenarioName(entry->title ? entry->title->text : std::wstring());
        }
        // Normal is the starting value, and FromString writes the difficulty named by the clicked
        // id over it.
        KVGame::Difficulty difficulty = KVGame::Difficulty::Normal;
        RV3BoundSerializer<KVGame::Difficulty>(&difficulty, nullptr, nullptr)
            .FromString(RV3StringRef(std::wstring_view(m_difficultyKey)));
        // Only a title scene as parent can load the campaign; under any other parent the box just
        // closes.
        if (auto* title = dynamic_cast<KVTitleSceneWindow*>(GetParent()))
            title->BeginLoad({entry->campaignFile, true, static_cast<int32_t>(difficulty)});
    }
    Close();
}

void KVEntityCampaignBox::UpdateHighlight() {
    using namespace campaignbox;
    RV3EntityGUIPageLayout* list = Page("List");
    // Takes the first sprite found anywhere in the box, so the highlight must come before any
    // other sprite in the window's children.
    RV3EntityGUISprite* highlight = FindSprite(*this);
    if (!list || !highlight) return;
    RV3VRect rect{};
    if (m_page == 0) rect = list->GetAnchorRect(std::to_wstring(m_selectedIndex));
    if (m_page == 1) rect = list->GetAnchorRect(m_difficultyKey);
    const float height = rect.bottom - rect.top;
    // An entry without height has nothing to mark; this also covers a page number that is neither
    // 0 nor 1, as rect starts at zero.
    if (height == 0.0f) {
        highlight->SetVisible(false);
        return;
    }
    // Unlike the in-game lists, the bar's width is taken off while it is hidden too.
    const RV3EntityGUIScrollBar* bar = list->GetVerticalBar();
    const float barWidth = bar ? bar->GetWidth() : 0.0f;
    kvmarkup::PlaceHighlight(*highlight, list->GetPos().x - 0.025f, rect.top, list->GetWidth() + 0.0375f - barWidth,
                             height, 0.00625f);
}

std::unique_ptr<RV3EntityBase> KVEntityCampaignBoxType::CreateInstance() {
    using namespace campaignbox;
    return std::make_unique<KVEntityCampaignBox>(this);
}
