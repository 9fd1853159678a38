#pragma once
// The asset list: the player's troops, buildings and supply lines in a
// three-tab table. Each tab holds its rows as plain records, refilled whole
// from the game at every refresh and then sorted by the tab's column in the
// tab's direction; the filter toggles choose which kinds of rows are listed.
// The chosen tab, the sort state and the twelve toggles live in the user's
// settings so that they outlast the window and the program.

#include <array>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/dialogs/KVDialogBase.h"
#include "game/dialogs/KVHomeCityPopup.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class KVSettings;
class RV3App;
class RV3EntityGUIWindow;

class KVAssetList : public KVDialogBase {
public:
    enum Tab : uint32_t { Troops = 0, Buildings = 1, SupplyLines = 2, kTabCount = 3 };

    // The kind of an asset: the bit of its rows' kind mask and the index of
    // its toggle in the settings.
    enum Filter : uint32_t {
        City = 0,
        Farm = 1,
        Fort = 2,
        Mine = 3,
        Shrine = 4,
        Watchtower = 5,
        Hoplite = 6,
        Slave = 7,
        General = 8,
        Trireme = 9,
        Oxcart = 10,
        MerchantShip = 11,
        kFilterCount = 12
    };

    // One filter toggle: its kind, the sprite it shows and whether rows of
    // the kind are listed.
    struct FilterInfo {
        uint32_t     type = 0;
        std::wstring icon;
        bool         shown = false;
    };

    static constexpr int32_t kSkillColumns = 4;

    struct TroopRow {
        uint32_t     kindMask = 0;
        int32_t      objectId = 0;
        std::wstring classAndName;
        std::wstring homeName;
        int32_t      homeId = 0;
        bool         canChangeHome = false;
        int32_t      troopType = 0;  // 0 native, 1 mercenary, 2 ally
        int32_t      faction = 0;
        std::wstring stationText;
        int32_t      cost = 0;
        bool         garrisoned = false;
        int32_t      skillPoints = -1;  // -1: not shown
        std::array<int32_t, kSkillColumns> skillLevel{-1, -1, -1, -1};  // level + 1; -1: not shown
        std::array<bool, kSkillColumns>    canUpgrade{};
        int32_t      xp = -1;  // -1: not shown
        float        consumption = 0.0f;
        int32_t      buffState = 0;  // 0 none, 1 recruiting, 2 recruits blocked, 3 recruits pending
        uint32_t     unitCount = 0;
        uint32_t     maxUnits = 0;
        bool         countOnly = false;  // a plain head count, sorting as full strength

        // Adds the other row's cost, consumption and unit counts (the totals row).
        void Accumulate(const TroopRow& other);
    };

    struct BuildingRow {
        uint32_t     kindMask = 0;
        int32_t      objectId = 0;
        std::wstring typeName;
        std::wstring name;
        int32_t      occupancyKind = -1;  // -1 none shown; 3 occupants of capacity
        uint32_t     occupants = 0;
        uint32_t     capacity = 0;
        int32_t      food = 0;         // -1: not shown
        int32_t      foodPerWeek = 0;  // -1: not shown
        int32_t      cost = 0;         // shrines and outposts hold their upkeep negative
        float        unrest = -std::numeric_limits<float>::infinity();  // below 0: not shown
        int32_t      faction = -1;
        float        recruits = 0.0f;     // -1: not shown
        float        recruitsMax = 0.0f;  // -1: not shown
        std::wstring unrestText;
        std::wstring unrestColour = L"#fff";

        // Adds occupants, capacity and cost; the food and recruit figures only where shown.
        void Accumulate(const BuildingRow& other);
    };

    struct SupplyLineRow {
        uint32_t     kindMask = 0;
        int32_t      objectId = 0;
        std::wstring startName;
        std::wstring endName;
        int32_t      startId = 0;
        int32_t      endId = 0;
        bool         isSea = false;
        int32_t      status = 0;  // 0 active, 1 being built, 2 blocked, 3 winter
        float        capacity = 0.0f;
        bool         canUpgrade = false;
        bool         canDowngrade = false;
        int32_t      cost = 0;

        // Adds capacity and cost.
        void Accumulate(const SupplyLineRow& other);
    };

    template <class Row>
    using RowLess = bool (*)(const Row& a, const Row& b);

    // The columns of each tab (the sort column's range).
    static constexpr std::array<int32_t, kTabCount> kColumnCount = {14, 8, 6};
    static constexpr int32_t kMaxColumns = 14;
    // The string-table key of each tab's columns, by column index (the
    // index the sort state and the header links carry); empty past a tab's
    // last column. The header labels and the header tooltips read it.
    static const std::array<std::array<const char*, kMaxColumns>, kTabCount> kColumnKeys;
    using Anchor = RV3EntityGUIPageLayout::AnchorCallbackStruct;

    // Keeps the type, which must outlive the window.
    explicit KVAssetList(RV3EntityBaseType* type);
    ~KVAssetList() override;

    // The dialog's Init, then the five pages, the toggles from the settings,
    // the link handlers, the saved tab and sort state (clamped into range),
    // the highlight bars' sprite type and a first Refresh. A type lacking a
    // page works without it.
    bool Init() override;
    // Keeps the header and the jump arrows aligned with the table's scroll,
    // the pages' em size with the font scale, remembers the tab's scroll,
    // lets the popup close and lays the highlight bars.
    void Think(float frameMs) override;
    // The tooltip of the row's object or of the column header under the mouse.
    bool GetTooltip(KVEntityGameScene* scene, KVTooltipText& tooltip) override;

    // Collects, sorts every tab and writes the pages again.
    void Refresh();
    // Refills the three tabs' rows from the game: the player's brigades,
    // cities and buildings, and supply lines being built or running.
    void CollectRows();
    // The tab buttons and the current tab's toggles.
    void BuildTabs();
    // The current tab's header, rows with their totals and jump arrows.
    void BuildRows();

    // The link handlers of the pages.
    void OnTabsAnchor(const Anchor& anchor);
    void OnColumnLabelAnchor(const Anchor& anchor);
    void OnJumpButtonsAnchor(const Anchor& anchor);
    void OnAssetsAnchor(const Anchor& anchor);
    // Buys the next level of the skill (0 initiative to 3 engineering) for
    // the brigade the attribute names when its points pay for it; refreshes
    // when the link has the attribute.
    void TryUpgradeSkill(const Anchor& anchor, const wchar_t* attribute, int32_t skill);
    // Lays a bar behind the row of each selected object the table shows.
    void UpdateSelectionBars();

    // Names in natural order: digit runs compare as numbers, letters A to Z
    // without case.
    static bool NaturalLess(const std::wstring& a, const std::wstring& b);
    // Names by their UTF-16 code units, no folding.
    static bool PlainLess(const std::wstring& a, const std::wstring& b);

    // Sorts the current tab's rows, or every tab's, by the tab's sort column;
    // a column out of the tab's range leaves the rows as collected.
    void SortRows(bool allTabs);
    // Stable sorts of one tab's rows; with the tab's reverse flag set the
    // order is the comparator's read back to front, equal rows still in
    // collection order.
    void SortTroopRows(RowLess<TroopRow> less);
    void SortBuildingRows(RowLess<BuildingRow> less);
    void SortSupplyLineRows(RowLess<SupplyLineRow> less);

    // The kinds the current tab lists: the bits of its shown toggles.
    uint32_t GetFilterMask() const;

    // Copies the tab, the sort state and the toggles into the program's
    // settings and saves them, keeping the graphics presets stored. A toggle
    // of a kind past the twelve raises "Invalid asset list filter." before
    // the file is written. A window of no program has nothing to save to.
    void SaveSettings();

protected:
    RV3App*     m_app = nullptr;       // the type's program; not owned
    KVSettings* m_settings = nullptr;  // its game's settings; not owned

    // The em size of the Tabs page's type, times the font scale, on all five pages.
    void ApplyEmSize();

    std::array<std::map<uint32_t, FilterInfo>, kTabCount> filters;
    Tab                        currentTab = Troops;
    std::vector<TroopRow>      troopRows;
    std::vector<BuildingRow>   buildingRows;
    std::vector<SupplyLineRow> supplyLineRows;
    int32_t                    troopSortColumn = 0;
    bool                       troopSortReverse = false;
    int32_t                    buildingSortColumn = 0;
    bool                       buildingSortReverse = false;
    int32_t                    supplyLineSortColumn = 0;
    bool                       supplyLineSortReverse = false;

    // The pages of the window's type; children, not owned; null when the type lacks one.
    RV3EntityGUIPageLayout* tabsPage = nullptr;
    RV3EntityGUIPageLayout* reloadPage = nullptr;
    RV3EntityGUIPageLayout* columnLabelsPage = nullptr;
    RV3EntityGUIPageLayout* jumpButtonsPage = nullptr;
    RV3EntityGUIPageLayout* assetsPage = nullptr;
    // The highlight bars made so far: children of the window, which owns them.
    std::list<RV3EntityGUIWindow*> selectionBars;
    RV3EntityBaseType*             selectionBarType = nullptr;  // the entity manager's
    KVHomeCityPopup                homeCityPopup;
    // The Assets page's scroll last seen on each tab (page pixels); not kept past the window.
    std::array<std::pair<float, float>, kTabCount> savedScroll{};
};

// The asset list's type (class "KVAssetList"): a scene type making asset lists.
class KVAssetListType : public RV3EntityGUISceneType {
public:
    KVAssetListType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVAssetListPrototype = RV3EntityTypePrototypeOf<KVAssetListType>;
