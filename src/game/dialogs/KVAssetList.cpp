// The asset list window: its pages, the tab and toggle bar, the clicks on
// its pages and what each one issues, and its per-frame upkeep.

#include "game/dialogs/KVAssetList.h"

#include <algorithm>
#include <string>

#include "game/app/settings/KVSettings.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/dialogs/KVDialogMarkup.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

// Named rather than anonymous: unity builds put this file beside others.
namespace assetlistwindow {

// The GUI sounds of the window's actions.
constexpr int32_t kSoundButtonSmall = 1;
constexpr int32_t kSoundCommandSelect = 11;

// Each filter's tab and the sprite of its toggle.
struct FilterDef {
    KVAssetList::Filter filter;
    KVAssetList::Tab    tab;
    const wchar_t*      icon;
};
constexpr FilterDef kFilters[] = {
    {KVAssetList::City, KVAssetList::Buildings, L"portraitcity"},
    {KVAssetList::Farm, KVAssetList::Buildings, L"portraitfarm"},
    {KVAssetList::Fort, KVAssetList::Buildings, L"portraitfort"},
    {KVAssetList::Mine, KVAssetList::Buildings, L"portraitmine"},
    {KVAssetList::Shrine, KVAssetList::Buildings, L"portraitshrine"},
    {KVAssetList::Watchtower, KVAssetList::Buildings, L"portraitwatchtower"},
    {KVAssetList::Hoplite, KVAssetList::Troops, L"portraithoplite"},
    {KVAssetList::Slave, KVAssetList::Troops, L"portraitslave"},
    {KVAssetList::General, KVAssetList::Troops, L"portraitgeneral"},
    {KVAssetList::Trireme, KVAssetList::Troops, L"portraittrireme"},
    {KVAssetList::Oxcart, KVAssetList::SupplyLines, L"portraitoxcart"},
    {KVAssetList::MerchantShip, KVAssetList::SupplyLines, L"portraitmerchantship"},
};

// The tab buttons: their sprite and caption.
struct TabDef {
    const wchar_t* icon;
    const char*    caption;
};
// BuildTabs indexes this table by tab number and writes that number into the link, so the rows
// must follow the numbering of KVAssetList::Tab.
constexpr TabDef kTabs[] = {
    {L"portraitgroup", "AssetList::TabTroops"},
    {L"portraitcity", "AssetList::TabBuildings"},
    {L"traderouteactive", "AssetList::TabSupplyLines"},
};

// The selection bars' sprite type, made by the window: no entity file defines it.
constexpr const char* kBarTypeName = "assetlistselectionbar";
// The band of the menu bar texture the highlight bars show (texel rows 204 to 227 of 256).
constexpr const char* kBarTexture = "resources\\images\\gui\\Menubar.tga";
// The whole width of the texture, with the rows given as fractions of its height: 204 / 256 =
// 0.796875 and 227 / 256 = 0.88671875. Init passes the same 256 by 256 size to SetTexture.
constexpr RV3VRect    kBarRect{0.0f, 0.796875f, 1.0f, 0.88671875f};

// The game text, parsed as markup, appended to the element.
void AppendRichText(RV3XMLTree& element, const char* key) { RV3XMLElement::Parse(element, KVGameText(key)); }

using kvmarkup::Image;
using kvmarkup::Move;

// The integer value of the link's attribute, when it has it.
bool ReadInt(const KVAssetList::Anchor& anchor, const wchar_t* attribute, int32_t& value) {
    // When the link or the attribute is missing, value is left as it was, so a caller can try
    // several attributes in turn with one variable and must use it only after a true answer.
    const RV3XMLDataAny* data = anchor.anchor ? anchor.anchor->FindAttribute(attribute) : nullptr;
    if (!data) return false;
    value = data->GetInt();
    return true;
}

}  // namespace assetlistwindow

// The outer index is the tab, the inner one the column. Troops use all 14 places, buildings the
// first 8 and supply lines the first 6; empty keys pad the rest. A new column has to be matched in
// kColumnCount, which limits the saved sort column in Init.
const std::array<std::array<const char*, KVAssetList::kMaxColumns>, KVAssetList::kTabCount> KVAssetList::kColumnKeys = {{
    {"AssetList::ColumnTroopClassAndName", "AssetList::ColumnTroopHome", "AssetList::ColumnTroopType",
     "AssetList::ColumnTroopFaction", "AssetList::ColumnTroopStation", "AssetList::ColumnTroopCost",
     "AssetList::ColumnTroopConsumption", "AssetList::ColumnTroopSkillPoints", "AssetList::ColumnTroopInitiative",
     "AssetList::ColumnTroopLogistics", "AssetList::ColumnTroopHeroics", "AssetList::ColumnTroopEngineering",
     "AssetList::ColumnTroopXp", "AssetList::ColumnTroopSize"},
    {"AssetList::ColumnBuildingType", "AssetList::ColumnBuildingName", "AssetList::ColumnBuildingOccupancy",
     "AssetList::ColumnBuildingFood", "AssetList::ColumnBuildingCost", "AssetList::ColumnBuildingUnrest",
     "AssetList::ColumnBuildingFaction", "AssetList::ColumnBuildingRecruits", "", "", "", "", "", ""},
    {"AssetList::ColumnSupplyLineStart", "AssetList::ColumnSupplyLineEnd", "AssetList::ColumnSupplyLineType",
     "AssetList::ColumnSupplyLineStatus", "AssetList::ColumnSupplyLineCapacity", "AssetList::ColumnSupplyLineCost",
     "", "", "", "", "", "", "", ""},
}};

// The application stays null without a type, and the settings stay null without a session; Init
// and the handlers test for both. The popup is given m_app, so m_app must be declared before it in
// the class: members are initialised in order of declaration.
KVAssetList::KVAssetList(RV3EntityBaseType* type)
    : KVDialogBase(type),
      m_app(type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr),
      m_settings(Session() ? Session()->GetSettings() : nullptr),
      homeCityPopup(m_app, this) {}

KVAssetList::~KVAssetList() = default;

// Measures the em size on the tabs page alone and gives the result to all five pages, so that
// header, arrows and table keep one scale. Think calls it each frame, which lets a changed font
// scale take effect while the window is open.
void KVAssetList::ApplyEmSize() {
    if (!tabsPage) return;
    const float em = PageEmSize(*tabsPage) * FontScale();
    for (RV3EntityGUIPageLayout* page : {tabsPage, reloadPage, columnLabelsPage, jumpButtonsPage, assetsPage})
        if (page) page->SetEmSize(em);
}

// Fails only when the base dialog does. A page missing from the layout leaves its pointer null,
// and the code that fills or scrolls that page is skipped. Filters, tab and sort order must all be
// set before the closing Refresh, which draws from them.
bool KVAssetList::Init() {
    using namespace assetlistwindow;
    if (!RV3GUIDialog::Init()) return false;
    SetTitle(KVGameText("AssetList::Title"));

    // Null when no child has that name or when the child is not a page layout.
    auto page = [this](const char* name) {
        return dynamic_cast<RV3EntityGUIPageLayout*>(FindChild(name, kRV3ClassGPLO, false));
    };
    tabsPage = page("Tabs");
    reloadPage = page("Reload");
    columnLabelsPage = page("ColumnLabels");
    jumpButtonsPage = page("JumpButtons");
    assetsPage = page("Assets");
    ApplyEmSize();

    homeCityPopup.Init();

    if (reloadPage) {
        auto* link = new RV3XMLTree(L"a", Image(L"refresharrow", L"refresharrowlit"), new RV3XMLCData(L" "));
        AppendRichText(*link, "AssetList::Refresh");
        RV3XMLTree markup(L"p", link);
        markup.SetAttribute(L"align", new RV3XMLCData(L"right"));
        reloadPage->TakeXML(markup, true);
    }

    for (auto& tab : filters) tab.clear();
    for (const FilterDef& def : kFilters) {
        // Without settings the toggle starts from the default table, which is indexed by filter
        // number.
        const bool shown = m_settings ? m_settings->GetAssetListFilter(def.filter)
                                      : KVSettings::kAssetListFilterDefaults[def.filter];
        filters[def.tab][def.filter] = FilterInfo{def.filter, def.icon, shown};
    }

    // The pages tell their links apart by attributes, which the handlers read. The reload page has
    // a single link, so its callback ignores the anchor and refreshes at once.
    if (tabsPage) tabsPage->anchorCallback = [this](const Anchor& anchor) { OnTabsAnchor(anchor); };
    if (reloadPage) reloadPage->anchorCallback = [this](const Anchor&) { Refresh(); };
    if (columnLabelsPage) columnLabelsPage->anchorCallback = [this](const Anchor& anchor) { OnColumnLabelAnchor(anchor); };
    if (jumpButtonsPage) jumpButtonsPage->anchorCallback = [this](const Anchor& anchor) { OnJumpButtonsAnchor(anchor); };
    if (assetsPage) assetsPage->anchorCallback = [this](const Anchor& anchor) { OnAssetsAnchor(anchor); };

    if (m_settings) {
        // Read unsigned, a negative value stands past the last tab or column.
        currentTab = static_cast<Tab>(std::min<uint32_t>(m_settings->AssetListTab, SupplyLines));
        // Limits a saved column to those the tab has: in a tab of 8 columns a saved 20 becomes 7,
        // and so does a saved -1, which reads as 4294967295.
        auto column = [this](Tab tab) {
            const uint32_t last = static_cast<uint32_t>(kColumnCount[tab] - 1);
            return static_cast<int32_t>(std::min(m_settings->GetAssetListSortColumn(tab), last));
        };
        troopSortColumn = column(Troops);
        buildingSortColumn = column(Buildings);
        supplyLineSortColumn = column(SupplyLines);
        troopSortReverse = m_settings->GetAssetListSortReverse(Troops);
        buildingSortReverse = m_settings->GetAssetListSortReverse(Buildings);
        supplyLineSortReverse = m_settings->GetAssetListSortReverse(SupplyLines);
    }

    selectionBarType = nullptr;
    if (auto* entities = m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr) {
        // Types live as long as the entity manager: every opening shares the
        // type the first made (with the mesh type its texture makes), where
        // new types each time would pile up.
        const bool made = entities->DefineEntityType("guisprite", kBarTypeName) != nullptr;
        // Looked up by name whether this opening defined the type or an earlier one did. The
        // texture is set only in the first case, as the shared type already has it in the second.
        selectionBarType = entities->FindEntityType("guisprite", kBarTypeName, kRV3ClassUNKN);
        if (auto* sprite = dynamic_cast<RV3EntityGUISpriteType*>(selectionBarType); sprite && made)
            sprite->SetTexture(kBarRect, kBarTexture, 256, 256);
    }

    Refresh();
    return true;
}

// Lets the base window run first, so that the scroll position read afterwards already includes
// this frame's input, then makes the header and the arrow column follow the table.
void KVAssetList::Think(float frameMs) {
    const RV3Vector client = assetsPage ? assetsPage->GetTextAreaSize() : RV3Vector();
    RV3EntityGUIScene::Think(frameMs);
    ApplyEmSize();
    if (assetsPage) {
        const int32_t scrollX = assetsPage->GetScrollX(), scrollY = assetsPage->GetScrollY();
        // SetScroll marks the page for redrawing. A new layout would not do: a page without scroll
        // bars goes back to the top left when it is laid out again, and the header and the arrows
        // would never follow the table.
        if (columnLabelsPage) {
            // The header takes the table's visible width but keeps its own height, and follows
            // sideways only. The arrows do the reverse. With the table scrolled to (120, 300), the
            // header goes to (120, 0) and the arrows to (0, 300). Comparing first avoids a redraw
            // in frames where nothing moved.
            columnLabelsPage->SetSize(client.x, columnLabelsPage->GetSize().y);
            if (columnLabelsPage->GetScrollX() != scrollX || columnLabelsPage->GetScrollY() != 0)
                columnLabelsPage->SetScroll(scrollX, 0);
            columnLabelsPage->Think(0.0f);
        }
        if (jumpButtonsPage) {
            jumpButtonsPage->SetSize(jumpButtonsPage->GetSize().x, client.y);
            if (jumpButtonsPage->GetScrollX() != 0 || jumpButtonsPage->GetScrollY() != scrollY)
                jumpButtonsPage->SetScroll(0, scrollY);
        }
        // Stored every frame under the open tab, so the position is already on record when a click
        // on another tab changes currentTab.
        savedScroll[currentTab] = {static_cast<float>(scrollX), static_cast<float>(scrollY)};
    }
    homeCityPopup.Think();
    UpdateSelectionBars();
}

// The full rebuild: rows are collected from the game before they are sorted, and sorted before
// they are drawn. The lighter handlers do only the later steps: a column click sorts and draws,
// while a tab or filter click just draws.
void KVAssetList::Refresh() {
    CollectRows();
    SortRows(true);
    BuildTabs();
    BuildRows();
}

// Builds the whole bar anew from currentTab and filters, so it has to be called after either
// changes. Tab links carry "id" and toggles "filtertype"; OnTabsAnchor uses these to tell them
// apart.
void KVAssetList::BuildTabs() {
    using namespace assetlistwindow;
    if (!tabsPage) return;
    const float s = FontScale();
    RV3XMLTree markup(L"p");
    for (uint32_t tab = 0; tab < kTabCount; ++tab) {
        if (tab == 1) markup.AddChild(Move(15.0f * s));
        if (tab == 2) markup.AddChild(Move(30.0f * s));
        auto* link = new RV3XMLTree(L"a", Image(kTabs[tab].icon), new RV3XMLCData(L" "));
        link->SetAttribute(L"id", new RV3XMLInt(static_cast<int32_t>(tab)));
        AppendRichText(*link, kTabs[tab].caption);
        markup.AddChild(link);
    }
    // Toggles start at 55 and step by 6, both times the font scale: 55, 61, 67 at scale 1, and
    // 82.5, 91.5, 100.5 at scale 1.5.
    float x = 55.0f * s;
    for (const auto& [kind, filter] : filters[currentTab]) {
        markup.AddChild(Move(x));
        x += 6.0f * s;
        auto* link = new RV3XMLTree(L"a", Image(filter.icon.c_str()),
                                    filter.shown ? Image(L"checked", L"checkedlit") : Image(L"unchecked", L"uncheckedlit"));
        link->SetAttribute(L"filtertype", new RV3XMLInt(static_cast<int32_t>(kind)));
        link->SetAttribute(L"underline", new RV3XMLBool(false));
        markup.AddChild(link);
    }
    tabsPage->SetXML(markup, true);
}

void KVAssetList::OnTabsAnchor(const Anchor& anchor) {
    int32_t value = 0;
    // Compared as unsigned, a negative id is refused by the same test as one past the last tab: -1
    // becomes 4294967295.
    if (assetlistwindow::ReadInt(anchor, L"id", value)) {
        // A link of no tab (never made here) changes nothing.
        if (static_cast<uint32_t>(value) == currentTab || static_cast<uint32_t>(value) >= kTabCount) return;
        currentTab = static_cast<Tab>(value);
        BuildTabs();
        BuildRows();
        // Restored after BuildRows, since the new layout may put the page back at the top left,
        // and before the next Think, which would otherwise store the old tab's position under the
        // new one.
        if (assetsPage)
            assetsPage->SetScroll(static_cast<int32_t>(savedScroll[currentTab].first),
                                  static_cast<int32_t>(savedScroll[currentTab].second));
        SaveSettings();
    } else if (assetlistwindow::ReadInt(anchor, L"filtertype", value)) {
        // Uses find because the index operator would add an empty filter for a kind that this tab
        // does not have.
        auto found = filters[currentTab].find(static_cast<uint32_t>(value));
        if (found == filters[currentTab].end()) return;
        found->second.shown = !found->second.shown;
        BuildTabs();
        BuildRows();
        SaveSettings();
    }
}

void KVAssetList::OnColumnLabelAnchor(const Anchor& anchor) {
    int32_t column = 0;
    if (!assetlistwindow::ReadInt(anchor, L"id", column)) return;
    // Each tab keeps its own sort column and direction; the pointers pick the pair to change, with
    // troops as the starting choice.
    int32_t* sortColumn = &troopSortColumn;
    bool*    reverse = &troopSortReverse;
    // The comma joins both assignments into one statement, so the condition governs the two
    // together.
    if (currentTab == Buildings) sortColumn = &buildingSortColumn, reverse = &buildingSortReverse;
    if (currentTab == SupplyLines) sortColumn = &supplyLineSortColumn, reverse = &supplyLineSortReverse;
    // With the tab sorted by column 3, another click on 3 flips the direction, while a click on 5
    // sorts by 5 and starts unreversed.
    if (column == *sortColumn) {
        *reverse = !*reverse;
    } else {
        *sortColumn = column;
        *reverse = false;
    }
    SortRows(false);
    BuildTabs();
    BuildRows();
    SaveSettings();
}

// Tests the attributes one after another, not as alternatives, so a link carrying several triggers
// each of them. Links hold IDs, not pointers, and the object is looked up again at the click
// because it may have gone since the table was drawn.
void KVAssetList::OnAssetsAnchor(const Anchor& clicked) {
    using namespace assetlistwindow;
    const KVGame* session = Session();
    KVWorldContext* world = World();
    if (!session || !world) return;
    // A refresh rebuilds the page and deletes the clicked link, so its
    // attributes are read from a copy.
    RV3XMLTree link;
    if (clicked.anchor) link = *clicked.anchor;
    // Points at the local copy, which lasts until this method returns. Code below must read this
    // anchor and not the clicked one, because any of the steps that refresh may already have
    // deleted the original link.
    const Anchor anchor{clicked.page, &link};
    auto playSound = [session](int32_t sound) {
        if (KVSessionSound* sounds = session->GetSoundDesigner()) sounds->PlayGUISound(sound);
    };
    int32_t id = 0;
    // A row of an object gone since the table was built does nothing.
    if (ReadInt(anchor, L"select", id))
        if (KVCmdObject::Ref object = world->Objects().FindCmdObject(static_cast<uint32_t>(id)); object.IsValid()) {
            world->Selection().SelectOnly(object);
            playSound(kSoundCommandSelect);
        }
    if (ReadInt(anchor, L"gotoid", id) && world->Objects().FindCmdObject(static_cast<uint32_t>(id)).IsValid()) {
        world->Selection().FocusCameraOnId(static_cast<uint32_t>(id));
        playSound(kSoundCommandSelect);
    }
    // The numbers 0 to 3 are the skill indexes handed to BuySkillLevel. Each call returns at once
    // when its attribute is absent, so a link for one skill passes through the other three without
    // effect.
    TryUpgradeSkill(anchor, L"upgradeinit", 0);
    TryUpgradeSkill(anchor, L"upgradelogistics", 1);
    TryUpgradeSkill(anchor, L"upgradeheroics", 2);
    TryUpgradeSkill(anchor, L"upgradeeng", 3);
    for (const auto& [attribute, command] : {std::pair{L"upgraderoute", "upgradetraderoute"},
                                             std::pair{L"downgraderoute", "downgradetraderoute"}}) {
        if (!ReadInt(anchor, attribute, id)) continue;
        auto route = world->Objects().TrackTradeRouteById(static_cast<uint32_t>(id));
        auto* entities = m_app->GetEntityManager();
        if (route.IsValid() && entities) {
            // The route is both the target of the order and the one that carries it out. It only
            // borrows the order, which is destroyed at the end of this block.
            std::unique_ptr<KVEntityCommand> order =
                KVEntityCommand::Create(*entities, command, KVTarget(world->Objects().FindCmdObject(route->GetID())));
            route->ExecuteCommand(order.get());
        }
        // Runs even when the route no longer exists, so that its stale row leaves the table.
        Refresh();
    }
    if (ReadInt(anchor, L"changehome", id)) {
        auto brigade = world->Objects().TrackBrigadeById(static_cast<uint32_t>(id));
        if (brigade.IsValid()) {
            RV3Vector local;
            // The popup opens at the cursor, whose position is first turned from screen
            // coordinates into those of this window. The table is not refreshed here, as opening
            // the popup has not changed any home yet.
            ScreenToLocal(local, m_app->GetCursorManager().GetClipPosition());
            homeCityPopup.Open(local, brigade);
        }
    }
}

// Buys one level of the given skill for the brigade whose ID the attribute holds, and clicks only
// if the purchase went through.
void KVAssetList::TryUpgradeSkill(const Anchor& anchor, const wchar_t* attribute, int32_t skill) {
    int32_t id = 0;
    if (!assetlistwindow::ReadInt(anchor, attribute, id)) return;
    KVWorldContext* world = World();
    if (KVBrigade* brigade = world ? world->Objects().TrackBrigadeById(static_cast<uint32_t>(id)).Get() : nullptr) {
        if (brigade->BuySkillLevel(skill))
            if (KVSessionSound* sounds = Session()->GetSoundDesigner())
                sounds->PlayGUISound(assetlistwindow::kSoundButtonSmall);
    }
    // Reached also when the brigade is gone or the purchase was refused, so the table shows the
    // present state either way. This deletes the clicked link, which is why the caller passes a
    // copy.
    Refresh();
}
