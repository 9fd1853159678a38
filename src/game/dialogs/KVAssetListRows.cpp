// The asset list's rows: the snapshot taken from the game's lists and the
// markup of the header, the table with its totals and the jump arrows.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "game/app/settings/KVSettings.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVEntityMine.h"
#include "game/cities/KVHabitation.h"
#include "game/dialogs/KVAssetList.h"
#include "game/dialogs/KVDialogMarkup.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/map/KVMapRegion.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldLists.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLName.h"
#include "rv3/xml/RV3XMLTree.h"

// Named rather than anonymous: unity builds put this file beside others.
namespace assetlistrows {

using TroopRow = KVAssetList::TroopRow;
using BuildingRow = KVAssetList::BuildingRow;
using SupplyLineRow = KVAssetList::SupplyLineRow;

// The field of a brigade type's article whose text names its class.
constexpr uint32_t kClassTextField = 58;

// The ordinal names of a brigade by its home city's number, in the order of
// the numbers (the table files "f_seventh" before "f_sixth", so they are
// named here rather than counted from the first).
constexpr const char* kRankNames[] = {
    "Rankings::a_first",    "Rankings::b_second",  "Rankings::c_third",     "Rankings::d_forth",
    "Rankings::e_fifth",    "Rankings::f_sixth",   "Rankings::f_seventh",   "Rankings::g_eighth",
    "Rankings::h_ninth",    "Rankings::i_tenth",   "Rankings::j_eleventh",  "Rankings::k_twelfth",
    "Rankings::l_thirteenth", "Rankings::m_fourteenth", "Rankings::n_fifteenth",
};

// Display stops of each tab, in units of half the font scale.
constexpr float kTroopStops[] = {0, 70, 88, 128, 138, 148, 203, 215, 230, 240, 250, 260, 270, 280, 295};
// The troop columns in display order (the size column stands second).
constexpr int32_t kTroopHeaderOrder[] = {0, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// The header loop uses the index into this table as the column number, while BuildRows writes the
// same stops by hand in its building cells. A stop changed here has to change there too, or the
// headings drift away from their columns.
constexpr float kBuildingStops[] = {0, 30, 95, 133, 157, 169, 189, 199};
// Start, end, land or sea, status, rate and cost. The upgrade and downgrade arrows have no entry:
// BuildRows places them at 159, inside the rate column that runs from 151 to 171.
constexpr float kSupplyLineStops[] = {0, 65, 115, 131, 151, 171};

// Indexed by SupplyLineRow::status as CollectRoute sets it: 0 active, 1 under construction, 2
// recently interrupted, 3 blocked by winter. The order here and the numbers there must stay in
// step.
const wchar_t* const kStatusSprites[] = {L"traderouteactive", L"traderoutebuilding", L"traderouteblocked",
                                         L"traderoutewinter"};
// Indexed by TroopRow::troopType: 0 native, 1 mercenary, 2 held by an ally.
const char* const    kTroopTypeTexts[] = {"AssetList::TroopTypeNative", "AssetList::TroopTypeMerc",
                                          "AssetList::TroopTypeAlly"};

const RV3Language& Texts() { return GetLanguage(kLanguageKV); }

using kvmarkup::Rounded;

// Drops the fraction toward zero and limits the result to the range of int32_t, because converting
// a double outside that range is undefined. So 12.9 gives 12, -12.9 gives -12 and 1e12 gives
// 2147483647.
int32_t Truncated(double value) {
    // Tested first because a NaN passes through std::clamp unchanged and has no defined conversion
    // to an integer.
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// The element and attribute names of the pages, shared with every tree that uses them (a page
// is thousands of nodes, and a name looked up for each would cost more than the node).
struct Names {
    RV3XMLName a = RV3XMLName::Lasting(L"a");
    RV3XMLName br = RV3XMLName::Lasting(L"br");
    RV3XMLName b = RV3XMLName::Lasting(L"b");
    RV3XMLName p = RV3XMLName::Lasting(L"p");
    RV3XMLName id = RV3XMLName::Lasting(L"id");
    RV3XMLName select = RV3XMLName::Lasting(L"select");
    RV3XMLName up = RV3XMLName::Lasting(L"up");
    RV3XMLName over = RV3XMLName::Lasting(L"over");
    RV3XMLName underline = RV3XMLName::Lasting(L"underline");
    RV3XMLName gotoid = RV3XMLName::Lasting(L"gotoid");
    RV3XMLName changehome = RV3XMLName::Lasting(L"changehome");
    RV3XMLName upgraderoute = RV3XMLName::Lasting(L"upgraderoute");
    RV3XMLName downgraderoute = RV3XMLName::Lasting(L"downgraderoute");
    RV3XMLName upgradeinit = RV3XMLName::Lasting(L"upgradeinit");
    RV3XMLName upgradelogistics = RV3XMLName::Lasting(L"upgradelogistics");
    RV3XMLName upgradeheroics = RV3XMLName::Lasting(L"upgradeheroics");
    RV3XMLName upgradeeng = RV3XMLName::Lasting(L"upgradeeng");
};
// The names are made at the first call rather than at program start, and the one instance then
// lasts until exit, so references and pointers to its members may be kept, as the skill attribute
// table in BuildRows does.
const Names& N() {
    static const Names names;
    return names;
}

// The markup builders.
using kvmarkup::Image;
using kvmarkup::Move;
using kvmarkup::Text;

RV3XMLTree* Element(const RV3XMLName& name) { return kvmarkup::New(name); }

// The attribute says what a click does and its value says to what: an object id for select, gotoid
// or the upgrade links, a column number for the header's id links. The new node belongs to whoever
// hangs it into a tree.
RV3XMLTree* Link(const RV3XMLName& attribute, int32_t value) {
    RV3XMLTree* link = Element(N().a);
    link->SetAttribute(attribute, new RV3XMLInt(value));
    return link;
}

// A link of that attribute drawn as a picture, without an underline.
RV3XMLTree* IconLink(const RV3XMLName& attribute, int32_t value, const wchar_t* src, const wchar_t* over) {
    RV3XMLTree* link = Link(attribute, value);
    link->SetAttribute(N().underline, new RV3XMLBool(false));
    link->AddChild(Image(src, over));
    return link;
}

// The anchor a click on which selects the object.
RV3XMLTree* SelectLink(int32_t id) {
    RV3XMLTree* link = Link(N().select, id);
    link->SetAttribute(N().up, new RV3XMLCData(L"#fff"));
    link->SetAttribute(N().over, new RV3XMLCData(L"#ff0"));
    return link;
}

// The row's first anchor: the id the highlight bars look for, and a select.
RV3XMLTree* RowLink(int32_t id) {
    // Used once per row, so the id occurs a single time in the table for that row. The later
    // pieces of the same row use SelectLink, which sets no id.
    RV3XMLTree* link = SelectLink(id);
    link->SetAttribute(N().id, new RV3XMLInt(id));
    return link;
}

void Int(RV3XMLTree& element, int32_t value) { element.AddChild(new RV3XMLInt(value)); }
// The game texts a page shows as rich text, each parsed once per page and copied into every row.
class RichTexts {
public:
    // Appends copies of the text's nodes to the element. The key is compared by its characters,
    // not by its address, so equal literals from different places share one parsed entry.
    void operator()(RV3XMLTree& element, const char* key) {
        auto found = m_parsed.find(key);
        if (found == m_parsed.end()) {
            // The empty tree is put into the map first and parsed in place. Map entries do not
            // move when others are added, so the tree never has to be copied or moved afterwards.
            found = m_parsed.emplace(key, RV3XMLTree()).first;
            RV3XMLElement::Parse(found->second, KVGameText(key));
        }
        // Cloned, because the element takes over the nodes it is given while the parsed original
        // has to remain for the next row.
        for (const RV3XMLElement* child : found->second.GetChildren()) element.AddChild(child->Clone());
    }

private:
    // Lives as long as the RichTexts object, which BuildRows makes anew for each build, so a later
    // build reads the game texts again.
    std::map<std::string, RV3XMLTree> m_parsed;
};

// The shield sprite of the faction of that index; empty for none.
std::wstring ShieldSprite(const KVGame& game, int32_t faction) {
    // The sign is tested before the cast, since a negative index would turn into a huge size_t. An
    // empty slot or a faction without a type also gives the empty name.
    if (faction < 0 || static_cast<size_t>(faction) >= game.GetFactions().size()) return {};
    const KVEntityFaction* object = game.GetFactions()[static_cast<size_t>(faction)];
    const KVEntityFactionType* type = object ? object->GetType() : nullptr;
    return type ? type->GetShieldSpriteName() : std::wstring();
}

// Asks whether the slot holds a faction, not whether that faction has a shield. A faction without
// a sprite therefore gives an empty cell in the building table, while an invalid index gives the
// N/A text.
bool IsValidFaction(const KVGame& game, int32_t faction) {
    return faction >= 0 && static_cast<size_t>(faction) < game.GetFactions().size() &&
           game.GetFactions()[static_cast<size_t>(faction)] != nullptr;
}

void AddShield(RV3XMLTree& element, const KVGame& game, int32_t faction) {
    const std::wstring sprite = ShieldSprite(game, faction);
    if (!sprite.empty()) element.AddChild(Image(sprite.c_str()));
}

// The brigade must have a type, since it is dereferenced at once; CollectRows filters out those
// without one. Fields that do not apply to the brigade keep the row's initial values, and
// BuildRows shows negative skill points, skill levels and experience as N/A.
TroopRow CollectTroop(const KVGame& game, const KVBrigade& brigade) {
    const KVBrigadeType& type = *brigade.GetBrigadeType();
    const bool general = type.GetSubclass() == KVBrigadeType::Subclass::General;
    const bool mercenary = brigade.ServesCaptor();
    TroopRow row;
    // Exactly one bit is set, and BuildRows tests it against the filter mask. The order of the
    // tests decides: a general counts as General whatever else he is, a water unit is taken before
    // the combat test, and whatever remains falls under Slave.
    row.kindMask = 1u << (general                  ? KVAssetList::General
                          : brigade.IsWaterUnit()  ? KVAssetList::Trireme
                          : brigade.IsCombatant()  ? KVAssetList::Hoplite
                                                   : KVAssetList::Slave);
    row.objectId = static_cast<int32_t>(brigade.GetID());

    const RV3Language& texts = Texts();
    const uint32_t article = type.GetBuildValues().article;
    std::wstring classText;
    // Without such a text the class stays empty, and the placeholder is then replaced by nothing
    // rather than left visible.
    if (texts.HasPairString(article, kClassTextField))
        classText = LanguageEntryText(texts.GetString(texts.GetPairIndex(article, kClassTextField)));
    const KVCmdObject* home = brigade.GetHome().Get();
    std::wstring name;
    // A name of the brigade's own wins over the ordinal one, and index 0 means it has none. Only
    // then does the home city number choose from kRankNames: number 0 gives the first name, number
    // 5 the sixth.
    if (brigade.GetNameIndex() != 0) {
        name = LanguageEntryText(texts.GetString(static_cast<uint32_t>(brigade.GetNameIndex())));
    } else if (home) {
        // The cast to unsigned lets one comparison reject both ends: a negative number becomes
        // very large and fails the bound. With 15 names, numbers from 15 up leave the name empty,
        // and the format with the class alone is used.
        const auto number = static_cast<uint32_t>(brigade.GetHomeCityNumber());
        if (number < std::size(kRankNames)) name = KVGameText(kRankNames[number]);
    }
    if (!name.empty()) {
        row.classAndName = KVGameText("AssetList::FormatClassAndName");
        ReplaceAll(row.classAndName, L"%CLASS%", classText);
        ReplaceAll(row.classAndName, L"%NAME%", name);
    } else {
        row.classAndName = KVGameText("AssetList::FormatClass");
        ReplaceAll(row.classAndName, L"%CLASS%", classText);
    }

    if (home) {
        row.homeName = home->GetDisplayName();
        row.homeId = static_cast<int32_t>(home->GetID());
    } else {
        row.homeName = KVGameText("AssetList::HomeNone");
    }

    // Walks outward through the containers until one is a habitation, so a brigade inside another
    // object that is itself in a city is still reported as stationed in that city. The depth limit
    // ends the walk even if the chain were to loop.
    const KVHabitation* station = nullptr;
    const KVCmdObject* at = brigade.GetContainer().Get();
    for (int depth = 0; at && !station && depth < KVCmdObject::kMaxContainerDepth; ++depth, at = at->GetContainer().Get())
        station = dynamic_cast<const KVHabitation*>(at);
    // A brigade outside any habitation shows the title of the map region it stands in. If there is
    // no region, or the region has no title, the station text stays as the row began.
    if (station) {
        row.garrisoned = true;
        row.stationText = KVGameText("AssetList::FormatStationGarrisoned");
        ReplaceAll(row.stationText, L"%TYPE%", station->GetKindName());
        ReplaceAll(row.stationText, L"%NAME%", station->GetDisplayName());
    } else if (const KVMapRegion* region = game.FindMapRegionAt(brigade.GetPosition());
               region && region->m_titleText) {
        row.stationText = region->m_titleText->text;
    }

    // Mercenary is tested first, so a brigade that is both a mercenary and held by an ally is
    // listed as a mercenary.
    row.troopType = mercenary ? 1 : brigade.IsHeldByAlly() ? 2 : 0;
    // In troop rows a positive cost is money spent, and BuildRows negates it for display: 12 is
    // shown as -12. Building rows use the opposite sense, where a positive cost is income.
    row.cost = type.GetDailyCost(mercenary);
    row.faction = brigade.GetFactionIndex();
    // Mercenaries and types that earn no experience keep the initial values here, so the real
    // points and experience are copied just for brigades that can gain them.
    if (type.GetBuildValues().earnsExperience && !mercenary) {
        row.skillPoints = brigade.GetSkillPoints();
        row.xp = Truncated(brigade.GetXP());
    }
    if (brigade.IsCombatant() || general) {
        const auto levels = brigade.GetSkillLevels();
        for (size_t skill = 0; skill < KVAssetList::kSkillColumns; ++skill) {
            // Levels count from 0 inside the game and from 1 on the page, so level 2 is shown as
            // 3.
            row.skillLevel[skill] = levels[skill] + 1;
            // The price is looked up by the current level: at level 2 the points are compared with
            // skillCosts[skill][2]. The range test stands before the lookup because it guards the
            // index; level 4, shown as 5, can go no further.
            row.canUpgrade[skill] =
                levels[skill] <= 3 && levels[skill] >= 0 &&
                brigade.GetSkillPoints() >= game.GetTuning().skillCosts[skill][static_cast<size_t>(levels[skill])];
        }
    }
    // The consumption of the whole brigade, not of one unit. BuildRows multiplies it by 5 for the
    // weekly figure: 0.2 per unit for 30 units is 6 here and 30.0 on the page.
    row.consumption = brigade.GetUnitSupplyConsumption(255) * static_cast<float>(brigade.GetUnitCount());
    row.unitCount = brigade.GetUnitCount();
    row.maxUnits = brigade.GetMaxUnits();
    // For these the page shows the bare number of units, without the maximum and without a
    // recruiting icon.
    row.countOnly = type.GetSubclass() == KVBrigadeType::Subclass::Sheep ||
                    brigade.GetCaptiveState() == KVBrigade::BrigadeCaptiveState::Slave;
    // When several buffs are present the first match wins: recruiting (1), then pending (3), then
    // blocked (2). The numbers are codes that BuildRows turns into icons, not a ranking.
    row.buffState = brigade.HasBuff(KVEntityBuff::kRecruiting)        ? 1
                    : brigade.HasBuff(KVEntityBuff::kRecruitsPending) ? 3
                    : brigade.HasBuff(KVEntityBuff::kRecruitsBlocked) ? 2
                                                                      : 0;
    row.canChangeHome = type.GetDefinition().canchangehome;
    return row;
}

BuildingRow CollectCity(const KVCity& city) {
    BuildingRow row;
    row.kindMask = 1u << KVAssetList::City;
    row.objectId = static_cast<int32_t>(city.GetID());
    row.typeName = city.GetKindName();
    row.name = city.GetDisplayName();
    // Only a city with walls of at least 1 gets an occupancy cell. BuildRows draws the fraction
    // for kind 3 and the N/A text for any other value.
    if (city.GetWalls() >= 1.0f) {
        row.occupancyKind = 3;
        row.occupants = city.GetGarrison();
        row.capacity = city.GetMaxGarrison();
    }
    row.food = Truncated(city.GetCargo(KVCmdObject::kCargoSupplies));
    // A negative weekly figure tells BuildRows to print the stock alone, without a rate in
    // brackets.
    row.foodPerWeek = -1;
    row.cost = city.GetDailyIncome();
    row.faction = city.GetFactionIndex();
    row.recruits = city.GetAvailableRecruits();
    // The ceiling for recruits is ten per unit of native population, so a population of 12 gives
    // 120.
    row.recruitsMax = city.GetNativePopulation() * 10.0f;
    // Cities flagged as not rebelling leave the unrest at its initial value. For the others the
    // figure drops to 0 once the garrison exceeds the required size; a garrison exactly equal to
    // it does not suffice.
    if ((city.GetFlags() & KVCity::kFlagDontRebel) == 0) {
        row.unrest = city.GetRequiredGarrison() < city.GetGarrison() ? 0.0f : city.GetUnrest();
        city.GetUnrestStatus(row.unrestText, row.unrestColour);
    }
    return row;
}

// A building of none of the listed kinds (a villa) has no row.
bool CollectBuilding(const KVGame& game, const KVEntityBuilding& building, BuildingRow& row) {
    // Pairs a world object kind with the filter bit its row belongs to. The table is searched in
    // order and the first kind that matches is taken.
    struct Kind {
        int                 code;
        KVAssetList::Filter filter;
    };
    constexpr Kind kKinds[] = {{KVWorldObject::kTypeFort, KVAssetList::Fort},
                               {KVWorldObject::kTypeFarm, KVAssetList::Farm},
                               {KVWorldObject::kTypeOutpost, KVAssetList::Watchtower},
                               {KVWorldObject::kTypeShrine, KVAssetList::Shrine},
                               {KVWorldObject::kTypeMine, KVAssetList::Mine}};
    const Kind* kind = nullptr;
    for (const Kind& candidate : kKinds)
        if (building.IsKindOf(candidate.code)) {
            kind = &candidate;
            break;
        }
    // The row is still untouched at this point, and CollectRows discards it on false.
    if (!kind) return false;
    row.kindMask = 1u << kind->filter;
    row.objectId = static_cast<int32_t>(building.GetID());
    row.typeName = building.GetKindName();
    row.name = building.GetTitle().Expand();
    // Negative values mark cells that do not apply. The switch below replaces them where the kind
    // has such a figure: forts get a food stock, farms a stock and a weekly yield, and no building
    // gets recruits.
    row.food = -1;
    row.foodPerWeek = -1;
    row.recruits = -1.0f;
    row.recruitsMax = -1.0f;
    const KVTuning& tuning = game.GetTuning();
    const int32_t supplies = Truncated(building.GetCargo(KVCmdObject::kCargoSupplies));
    switch (kind->code) {
    case KVWorldObject::kTypeFort:
        row.occupancyKind = 3;
        row.occupants = building.GetGarrison();
        row.capacity = building.GetMaxGarrison();
        row.food = supplies;
        break;
    case KVWorldObject::kTypeMine:
        if (const auto* mine = dynamic_cast<const KVEntityMine*>(&building)) {
            row.occupancyKind = 3;
            row.occupants = mine->GetMiners();
            const auto* type = dynamic_cast<const KVEntityMineType*>(mine->GetBuildingType());
            // The limit at 0 comes before the cast, since a negative capacity would otherwise
            // become a huge unsigned number.
            row.capacity = type ? static_cast<uint32_t>(std::max(type->GetUnitCapacity(), 0)) : 0u;
            row.cost = mine->GetIncome();
        }
        break;
    case KVWorldObject::kTypeShrine: row.cost = -Rounded(tuning.shrineIncomePerDay); break;
    // Building rows carry income in the cost field, so upkeep is stored negative: a daily cost of
    // 3 becomes -3 and is drawn as a minus sign followed by 3.
    case KVWorldObject::kTypeOutpost: row.cost = -Rounded(tuning.outpostCostPerDay); break;
    case KVWorldObject::kTypeFarm:
        row.food = supplies;
        // The same factor of five turns a rate into a weekly figure here as for troop consumption
        // and route capacity in BuildRows. A rate of 7.3 gives 36.5, which is then rounded.
        if (const auto* farm = dynamic_cast<const KVEntityFarm*>(&building)) row.foodPerWeek = Rounded(farm->GetFoodRate() * 5.0);
        break;
    default: break;
    }
    return true;
}

SupplyLineRow CollectRoute(KVTradeRoute& route, const KVEntityFaction* player) {
    SupplyLineRow row;
    row.isSea = route.IsWaterRoute();
    row.kindMask = 1u << (row.isSea ? KVAssetList::MerchantShip : KVAssetList::Oxcart);
    row.objectId = static_cast<int32_t>(route.GetID());
    KVCmdObject* start = route.GetStartObject().Get();
    // The far end is found relative to the start, so a route whose start is gone has neither end,
    // and its names and ids keep the row's initial values.
    KVCmdObject* end = start ? route.GetOtherEnd(start->GetID()) : nullptr;
    if (start) {
        row.startName = start->GetDisplayName();
        row.startId = static_cast<int32_t>(start->GetID());
    }
    if (end) {
        row.endName = end->GetDisplayName();
        row.endId = static_cast<int32_t>(end->GetID());
    }
    // The order is a priority: a route still being built shows as such even in winter, and a
    // recent interruption hides the winter state.
    row.status = route.GetState() == KVTradeRoute::RouteState::Building ? 1
                 : route.IsRecentlyInterrupted()                        ? 2
                 : route.IsWinterBlocked()                              ? 3
                                                                        : 0;
    row.capacity = route.GetTradeRate();
    row.canDowngrade = route.CanDowngrade();
    // An upgrade is offered only while income still covers expenses plus the route's unit cost:
    // with expenses of 900 and a unit cost of 100, an income of 1000 is enough and 999 is not. The
    // sum is made in 64 bits so that it cannot overflow.
    row.canUpgrade = route.CanUpgrade() && player &&
                     static_cast<int64_t>(player->GetExpenses()) + route.GetUnitCost() <= player->GetIncome();
    row.cost = route.GetCurrentCost();
    return row;
}

}  // namespace assetlistrows

// Replaces all three row lists, whichever tab is shown, with copies of names, ids and numbers.
// BuildRows draws from these lists, so changes in the game do not appear in the rows until this
// has run again.
void KVAssetList::CollectRows() {
    using namespace assetlistrows;
    // Cleared before the session is checked, so that without a session the lists end up empty
    // instead of keeping rows of an earlier one.
    troopRows.clear();
    buildingRows.clear();
    supplyLineRows.clear();
    // The list only reads the session.
    const KVGame* game = Session();
    if (!game) return;
    const int32_t player = game->GetPlayerFactionIndex();
    const KVEntityFaction* playerFaction = game->GetFaction(player);

    for (const KVBrigade& brigade : game->GetBrigades()) {
        // The test for a type comes first because the subclass test below and CollectTroop both
        // dereference it.
        if (!brigade.GetBrigadeType() || brigade.GetFactionIndex() != player || brigade.IsDummy()) continue;
        const KVBrigade::BrigadeCaptiveState state = brigade.GetCaptiveState();
        // Brigades in the Slave state are not skipped; they get a row that shows the unit count
        // alone.
        if (state == KVBrigade::BrigadeCaptiveState::Routing || state == KVBrigade::BrigadeCaptiveState::Surrendered)
            continue;
        if (brigade.GetBrigadeType()->GetSubclass() == KVBrigadeType::Subclass::Caravan) continue;
        troopRows.push_back(CollectTroop(*game, brigade));
    }

    // Cities and buildings share one list, cities first. That is the order of the rows until
    // something sorts them.
    for (const KVCity& city : game->GetCities().GetList())
        if (city.GetFactionIndex() == player) buildingRows.push_back(CollectCity(city));
    for (const KVEntityBuilding& building : game->GetBuildings().GetList()) {
        BuildingRow row;
        // The faction is compared first, so CollectBuilding runs just for the player's own
        // buildings.
        if (building.GetFactionIndex() == player && CollectBuilding(*game, building, row))
            buildingRows.push_back(std::move(row));
    }

    // A route names its other end through an operation its kinds override as a changing one, so
    // the route rows still walk the game's own list.
    for (KVTradeRoute& route : World()->Lists().GetTradeRoutes()) {
        if (!route.IsPlayerControlled()) continue;
        const KVTradeRoute::RouteState state = route.GetState();
        // Routes in any state other than these two get no row.
        if (state != KVTradeRoute::RouteState::Building && state != KVTradeRoute::RouteState::Active) continue;
        supplyLineRows.push_back(CollectRoute(route, playerFaction));
    }
}

// Draws the current tab from the collected rows, in the order the lists have at that moment; it
// neither collects nor sorts. Without a session it returns before touching the pages, so their
// earlier content stays.
void KVAssetList::BuildRows() {
    using namespace assetlistrows;
    const KVGame* game = Session();
    if (!game) return;
    // Turns a stop into a page position: with a font scale of 2 the stop 70 lies at 70, with a
    // scale of 1 at 35.
    const float h = FontScale() * 0.5f;
    const uint32_t shown = GetFilterMask();
    const int32_t player = game->GetPlayerFactionIndex();
    RichTexts rich;

    RV3XMLTree  scratchAssets, scratchJumps;
    RV3XMLTree& assets = assetsPage ? assetsPage->GetPageTexture().GetXML() : scratchAssets;
    RV3XMLTree& jumps = jumpButtonsPage ? jumpButtonsPage->GetPageTexture().GetXML() : scratchJumps;
    // These are the pages' own trees, edited in place, so the rows of the previous build have to
    // go before new ones are added.
    assets.Clear();
    assets.SetName(N().p);
    jumps.Clear();
    jumps.SetName(N().p);

    // The header.
    const int32_t sortColumn = currentTab == Troops ? troopSortColumn : currentTab == Buildings ? buildingSortColumn
                                                                                                : supplyLineSortColumn;
    const bool reverse = currentTab == Troops      ? troopSortReverse
                         : currentTab == Buildings ? buildingSortReverse
                                                   : supplyLineSortReverse;
    RV3XMLTree header;
    header.SetName(N().p);
    // The link's id is the column number, the same number that is compared with the sort column,
    // not the position on the page. The first heading starts at the left edge and needs no move.
    auto headerLink = [&](int32_t column, float stop, bool first) {
        if (!first) header.AddChild(Move(stop * h));
        RV3XMLTree* link = Link(N().id, column);
        // The faction columns have the player's own shield as their heading instead of a text.
        const bool factionColumn = (currentTab == Troops && column == 3) || (currentTab == Buildings && column == 6);
        if (factionColumn) {
            link->AddChild(Image(ShieldSprite(*game, player).c_str()));
        } else {
            rich(*link, kColumnKeys[currentTab][static_cast<size_t>(column)]);
        }
        if (column == sortColumn)
            link->AddChild(reverse ? Image(L"sortarrowup", L"sortarrowuplit") : Image(L"sortarrowdown", L"sortarrowdownlit"));
        header.AddChild(link);
    };
    if (currentTab == Troops) {
        // The position i picks the stop and, through the order table, the column: i = 1 puts
        // column 13, the size, at stop 70. The loop is bounded by the order table because the
        // stops have one entry more, the right end of the row.
        for (size_t i = 0; i < std::size(kTroopHeaderOrder); ++i) headerLink(kTroopHeaderOrder[i], kTroopStops[i], i == 0);
    } else if (currentTab == Buildings) {
        for (size_t i = 0; i < std::size(kBuildingStops); ++i) headerLink(static_cast<int32_t>(i), kBuildingStops[i], i == 0);
    } else {
        for (size_t i = 0; i < std::size(kSupplyLineStops); ++i)
            headerLink(static_cast<int32_t>(i), kSupplyLineStops[i], i == 0);
    }
    if (columnLabelsPage) columnLabelsPage->TakeXML(header, true);

    // Adds one arrow and one line break. Each tab calls it once for every row it draws, and the
    // table breaks once per row as well, which keeps the arrows level with their rows.
    auto jumpArrow = [&](int32_t id) {
        RV3XMLTree* link = Link(N().gotoid, id);
        link->AddChild(Image(L"pedia_GotoArrow.png"));
        jumps.AddChild(link);
        jumps.AddChild(Element(N().br));
    };
    auto na = [&rich](RV3XMLTree& element) { rich(element, "AssetList::NA"); };
    uint32_t count = 0;
    // Made before the loops but attached after them, so the totals come last on the page. Each tab
    // fills the bold element in its own way.
    auto* totals = Element(N().p);
    RV3XMLTree* bold = Element(N().b);
    totals->AddChild(bold);

    if (currentTab == Troops) {
        // Sums only the rows that pass the filter, so the totals match what is shown, not
        // everything the player owns.
        TroopRow sum;
        for (const TroopRow& row : troopRows) {
            if ((row.kindMask & shown) == 0) continue;
            sum.Accumulate(row);
            ++count;
            jumpArrow(row.objectId);

            RV3XMLTree* name = RowLink(row.objectId);
            Text(*name, row.classAndName);
            name->AddChild(Move(70 * h));
            Int(*name, static_cast<int32_t>(row.unitCount));
            if (!row.countOnly) {
                Text(*name, L"/");
                Int(*name, static_cast<int32_t>(row.maxUnits));
                if (row.buffState == 1) name->AddChild(Image(L"pedia_BuffHealing"));
                if (row.buffState == 2) name->AddChild(Image(L"pedia_BuffRecruitsBlocked"));
                if (row.buffState == 3) name->AddChild(Image(L"pedia_BuffRecruitsPending"));
            }
            name->AddChild(Move(88 * h));
            assets.AddChild(name);

            // Clicking the home selects the home itself; the pieces before and after it select the
            // brigade. That is why the row is cut into several links instead of one.
            RV3XMLTree* home = SelectLink(row.homeId);
            Text(*home, row.homeName);
            assets.AddChild(home);
            if (row.canChangeHome) {
                // Carries the id of the brigade whose home is to change, not that of the present
                // home.
                RV3XMLTree* change = Link(N().changehome, row.objectId);
                RV3XMLTree* button = Image(L"assetexpandbtn", L"assetexpandbtnlit");
                button->SetAttribute(N().underline, new RV3XMLCData(L"false"));
                change->AddChild(button);
                assets.AddChild(change);
            }

            RV3XMLTree* details = SelectLink(row.objectId);
            details->AddChild(Move(128 * h));
            // The clamp keeps an unexpected value inside the three texts.
            rich(*details, kTroopTypeTexts[std::clamp(row.troopType, 0, 2)]);
            details->AddChild(Move(138 * h));
            if (IsValidFaction(*game, row.faction)) AddShield(*details, *game, row.faction);
            details->AddChild(Move(148 * h));
            if (row.garrisoned) details->AddChild(Image(L"pedia_GarrisonIcon"));
            Text(*details, row.stationText);
            details->AddChild(Move(203 * h));
            Int(*details, -row.cost);
            details->AddChild(Move(215 * h));
            // One decimal in the rows, while the total below is rounded to a whole number, so the
            // shown rows need not add up to it exactly.
            Text(*details, FormatWString(L"%.1f", static_cast<double>(row.consumption) * 5.0));
            details->AddChild(Move(230 * h));
            if (row.skillPoints < 0) na(*details);
            else Int(*details, row.skillPoints);
            assets.AddChild(details);

            // The skill cells go straight into the page instead of into a select link, so that
            // each upgrade icon can be a link of its own beside its number.
            for (size_t skill = 0; skill < kSkillColumns; ++skill) {
                // Entries 9 to 12 of the troop stops, that is 240, 250, 260 and 270.
                assets.AddChild(Move(kTroopStops[9 + skill] * h));
                if (row.skillLevel[skill] < 0) {
                    na(assets);
                    continue;
                }
                Int(assets, row.skillLevel[skill]);
                if (row.canUpgrade[skill]) {
                    // The order must match the skill index used for the levels and prices in
                    // CollectTroop; a swapped pair would make an icon upgrade a different skill
                    // from the one it stands beside.
                    const RV3XMLName* const skillAttributes[] = {&N().upgradeinit, &N().upgradelogistics, &N().upgradeheroics,
                                                             &N().upgradeeng};
                    assets.AddChild(IconLink(*skillAttributes[skill], row.objectId, L"upgradeskill", L"upgradeskilllit"));
                }
            }

            RV3XMLTree* xp = SelectLink(row.objectId);
            xp->AddChild(Move(280 * h));
            if (row.xp < 0) na(*xp);
            else Int(*xp, row.xp);
            // This last move carries the link on to the right end of the row, past the experience
            // figure.
            xp->AddChild(Move(295 * h));
            assets.AddChild(xp);
            assets.AddChild(Element(N().br));
        }
        // The totals take two lines: the second puts the maximum under the unit count, so brigades
        // of 40/60 and 50/50 give 90 with /110 below it.
        Int(*bold, static_cast<int32_t>(count));
        bold->AddChild(Move(70 * h));
        Int(*bold, static_cast<int32_t>(sum.unitCount));
        bold->AddChild(Move(203 * h));
        Int(*bold, -sum.cost);
        bold->AddChild(Move(215 * h));
        Int(*bold, Rounded(static_cast<double>(sum.consumption) * 5.0));
        rich(*bold, "AssetList::PerWeek");
        bold->AddChild(Element(N().br));
        bold->AddChild(Move(70 * h));
        Text(*bold, L"/");
        Int(*bold, static_cast<int32_t>(sum.maxUnits));
    } else if (currentTab == Buildings) {
        BuildingRow sum;
        // Food figures use negative values as the mark for no value, so the sums are set to start
        // from 0.
        sum.food = 0;
        sum.foodPerWeek = 0;
        for (const BuildingRow& row : buildingRows) {
            if ((row.kindMask & shown) == 0) continue;
            sum.Accumulate(row);
            ++count;
            jumpArrow(row.objectId);

            RV3XMLTree* link = RowLink(row.objectId);
            Text(*link, row.typeName);
            link->AddChild(Move(30 * h));
            Text(*link, row.name);
            link->AddChild(Move(95 * h));
            if (row.occupancyKind == 3) {
                // Parsed again for each row, because the numbers are written into its nodes and
                // the nodes themselves then move into the row.
                RV3XMLTree fraction;
                RV3XMLElement::Parse(fraction, KVGameText("AssetList::FormatOccupancyFraction"));
                // Capped at 100 and cut to a whole number: 2 of 3 gives 66, and 45 of 40 gives
                // 100, although the occupancy beside it still reads 45. A capacity of 0 gives 0
                // without dividing.
                const uint32_t percent =
                    row.capacity == 0 ? 0u
                                      : static_cast<uint32_t>(static_cast<double>(std::min(row.occupants, row.capacity)) /
                                                              static_cast<double>(row.capacity) * 100.0);
                const std::pair<const wchar_t*, uint32_t> numbers[] = {
                    {L"percentage", percent}, {L"occupancy", row.occupants}, {L"max", row.capacity}};
                // The text decides which numbers appear: a slot it does not contain is passed
                // over.
                for (const auto& [id, value] : numbers)
                    if (RV3XMLTree* slot = fraction.FindChildById(id, true)) Int(*slot, static_cast<int32_t>(value));
                // The parsed nodes move over to the row.
                RV3XMLTree::ChildList& parsed = fraction.GetChildren();
                while (!parsed.empty()) {
                    RV3XMLElement* node = *parsed.begin();
                    // Taken out of the temporary tree before the link receives it, so the node
                    // never hangs in two trees and does not go down with the temporary one. The
                    // loop fetches the first child afresh each time because the list has shrunk.
                    fraction.EraseChild(parsed.begin());
                    link->AddChild(node);
                }
            } else {
                na(*link);
            }
            link->AddChild(Move(133 * h));
            // Three forms: a shrine with -1 for both shows N/A, a city with 80 in stock and no
            // weekly figure shows 80, and a farm with 120 and 35 shows the stock followed by the
            // weekly yield in brackets.
            if (row.foodPerWeek < 0) {
                if (row.food < 0) na(*link);
                else Int(*link, row.food);
            } else {
                Int(*link, row.food);
                Text(*link, L" (");
                Int(*link, row.foodPerWeek);
                rich(*link, "AssetList::PerWeek");
                Text(*link, L")");
            }
            link->AddChild(Move(157 * h));
            // The sign is written as text and the number without it, so income gets a visible
            // plus; a cost of 0 reads +0.
            Text(*link, row.cost < 0 ? L"-" : L"+");
            Int(*link, row.cost < 0 ? -row.cost : row.cost);
            link->AddChild(Move(169 * h));
            // Written as a negated comparison so that a NaN also ends up as N/A, which a plain
            // test for less than zero would let through.
            if (!(row.unrest >= 0.0f)) na(*link);
            else Text(*link, row.unrestText);
            link->AddChild(Move(189 * h));
            if (IsValidFaction(*game, row.faction)) AddShield(*link, *game, row.faction);
            else na(*link);
            link->AddChild(Move(199 * h));
            if (row.recruits < 0.0f) {
                na(*link);
            } else {
                Text(*link, std::to_wstring(Rounded(row.recruits)));
                Text(*link, L"/");
                Text(*link, std::to_wstring(Rounded(row.recruitsMax)));
            }
            // The extra 15 is added after scaling, so it is the same at any font size, and it
            // stretches the row's link beyond the start of the recruits column.
            link->AddChild(Move(199 * h + 15.0f));
            assets.AddChild(link);
            assets.AddChild(Element(N().br));
        }
        // Again two lines: occupants, food and recruits above, with capacity, weekly food and the
        // recruit ceiling at the same stops below.
        Int(*bold, static_cast<int32_t>(count));
        bold->AddChild(Move(95 * h));
        Int(*bold, static_cast<int32_t>(sum.occupants));
        bold->AddChild(Move(133 * h));
        Int(*bold, sum.food);
        bold->AddChild(Move(157 * h));
        Int(*bold, sum.cost);
        bold->AddChild(Move(199 * h));
        Int(*bold, Truncated(sum.recruits));
        bold->AddChild(Element(N().br));
        bold->AddChild(Move(95 * h));
        Text(*bold, L"/");
        Int(*bold, static_cast<int32_t>(sum.capacity));
        bold->AddChild(Move(133 * h));
        Text(*bold, L"(+");
        Int(*bold, sum.foodPerWeek);
        rich(*bold, "AssetList::PerWeek");
        Text(*bold, L")");
        bold->AddChild(Move(199 * h));
        Text(*bold, L"/");
        Int(*bold, Truncated(sum.recruitsMax));
    } else {
        SupplyLineRow sum;
        for (const SupplyLineRow& row : supplyLineRows) {
            if ((row.kindMask & shown) == 0) continue;
            sum.Accumulate(row);
            ++count;
            jumpArrow(row.objectId);

            RV3XMLTree* start = RowLink(row.objectId);
            // Replaces the target RowLink set: the row keeps the route's id for the highlight, but
            // a click on the name selects the object where the route starts.
            start->SetAttribute(N().select, new RV3XMLInt(row.startId));
            Text(*start, row.startName);
            assets.AddChild(start);
            RV3XMLTree* startJump = Link(N().gotoid, row.startId);
            startJump->AddChild(Image(L"pedia_GotoArrow.png"));
            assets.AddChild(startJump);
            // The space between the two ends selects the route itself, as do the state and cost
            // cells further on.
            RV3XMLTree* gap = SelectLink(row.objectId);
            gap->AddChild(Move(65 * h));
            assets.AddChild(gap);
            RV3XMLTree* end = SelectLink(row.endId);
            Text(*end, row.endName);
            assets.AddChild(end);
            RV3XMLTree* endJump = Link(N().gotoid, row.endId);
            endJump->AddChild(Image(L"pedia_GotoArrow.png"));
            assets.AddChild(endJump);

            RV3XMLTree* state = SelectLink(row.objectId);
            state->AddChild(Move(115 * h));
            state->AddChild(Image(row.isSea ? L"traderoutesea" : L"traderouteland"));
            state->AddChild(Move(131 * h));
            state->AddChild(Image(kStatusSprites[std::clamp(row.status, 0, 3)]));
            state->AddChild(Move(151 * h));
            // The rate is shown per week, so a trade rate of 8 appears as 40. The total is
            // multiplied after summing and rounded once.
            Int(*state, Rounded(static_cast<double>(row.capacity) * 5.0));
            assets.AddChild(state);
            // Sea routes have no arrows. On land routes an arrow that cannot be used is a plain
            // picture without a link.
            if (!row.isSea) {
                assets.AddChild(Move(159 * h));
                assets.AddChild(row.canUpgrade ? IconLink(N().upgraderoute, row.objectId, L"sortarrowup", L"sortarrowuplit")
                                               : Image(L"sortarrowupdisabled"));
                assets.AddChild(row.canDowngrade
                                    ? IconLink(N().downgraderoute, row.objectId, L"sortarrowdown", L"sortarrowdownlit")
                                    : Image(L"sortarrowdowndisabled"));
            }
            RV3XMLTree* cost = SelectLink(row.objectId);
            cost->AddChild(Move(171 * h));
            Int(*cost, row.cost < 0 ? -row.cost : row.cost);
            cost->AddChild(Move(191 * h));
            assets.AddChild(cost);
            assets.AddChild(Element(N().br));
        }
        Int(*bold, static_cast<int32_t>(count));
        bold->AddChild(Move(151 * h));
        Int(*bold, Rounded(static_cast<double>(sum.capacity) * 5.0));
        bold->AddChild(Move(171 * h));
        Int(*bold, -sum.cost);
    }
    assets.AddChild(totals);

    // The two trees were changed in place, so the pages have to be told to lay themselves out
    // again.
    if (assetsPage) assetsPage->InvalidateLayout();
    if (jumpButtonsPage) jumpButtonsPage->InvalidateLayout();
}
