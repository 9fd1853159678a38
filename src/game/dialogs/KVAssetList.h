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
#include <map>
#include <string>
#include <vector>

#include "game/dialogs/KVDialogBase.h"

class KVSettings;
class RV3App;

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

    // Keeps the type, which must outlive the window.
    explicit KVAssetList(RV3EntityBaseType* type);
    ~KVAssetList() override;

    // Names in natural order: digit runs compare as numbers, letters A to Z
    // without case.
    static bool NaturalLess(const std::wstring& a, const std::wstring& b);
    // Names by their UTF-16 code units, no folding.
    static bool PlainLess(const std::wstring& a, const std::wstring& b);

    // Collects, sorts and builds every tab again from the game.
    void Refresh();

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
};
