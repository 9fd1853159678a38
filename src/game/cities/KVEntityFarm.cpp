/*
 * Runs a farm: it grows food by season, stores it, and can be set on fire, put out and healed. Two
 * levels from 0 to 1 carry the state: m_activeBurnLevel is how strongly the farm burns now,
 * m_burnLevel how much of it is already burnt. Work on the burn and extinguish orders moves the
 * first through AddCommandProgress, and UpdateBurning turns the first into the second. Think heals
 * the farm and fills its store while no fire burns, then has UpdateCrops spread the burnt share
 * over the plots. The text, panel and trade methods only read this state.
 */
#include "game/cities/KVEntityFarm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/cities/KVShownNumber.h"
#include "game/commands/KVEntityCommand.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"

namespace {

using Cmd = KVEntityCommandType;

// Game texts of the farm.
constexpr int32_t kFarmTooltipFrame = 3583;
constexpr int32_t kDamageStatusText = 3673;
constexpr int32_t kOutputStatusText = 3674;
// Shown in place of the progress text while a burn order stands but nobody has worked on it
// recently.
constexpr int32_t kIdleBurnText = 3690;
constexpr int32_t kFarmProgressText = 3691;
constexpr int32_t kDamageDetailsTitle = 5280;
constexpr int32_t kDamageDetailsText = 5281;
constexpr int32_t kOutputDetailsTitle = 5282;
constexpr int32_t kOutputDetailsText = 5283;
constexpr int32_t kFarmKindText = 5763;
constexpr uint32_t kFarmCommandNameField = 275;
// The farm's fire sound, heard above a third ablaze.
constexpr int32_t kFarmFireSound = 51;
constexpr float   kFarmFireSoundLevel = 0.33f;

// Panel rows of the farm.
constexpr int32_t kFarmOutput = 23;
constexpr int32_t kFarmDamage = 24;
constexpr int32_t kFoodStored = 4;
constexpr int32_t kFoodConsumption = 6;
constexpr int32_t kFoodBalance = 7;

// Every rate the game shows is a day's rate times this.
constexpr float kRateDisplayFactor = 5.0f;
// A farm's ground, for culling and the quad trees.
constexpr float kFarmHalfSize = 7.0f;
// Food a farm keeps beyond its capacity.
constexpr float kStoreMargin = 20.0f;
// Time a full fire needs to take m_burnLevel from 0 to 1; a weaker fire needs ten times as long.
constexpr float kBurnDays = 30.0f;
// Time an untended fire needs to fall from just under full to nothing.
constexpr float kDieDownDays = 6.0f;
// Stored food lost per unit of time at full fire, scaled down by m_activeBurnLevel.
constexpr float kStoreBurnRate = 50.0f;
// The tutorial topic of a burning farm of the player's.
constexpr int32_t kFarmFireTip = 18;

const int32_t kFarmKV = static_cast<int32_t>(kLanguageKV);

// The crop grid the plots lie on, and the last map version whose farms have none.
constexpr float    kCropGrid = 1.44f;
constexpr uint32_t kLastVersionWithoutPlots = 38;

// Rounds to the nearest grid line: 3.5 leaves a remainder of 0.62, under half of 1.44, and becomes
// 2.88, while 3.7 leaves 0.82 and becomes 4.32.
float SnapToCropGrid(float value) {
    const float r = std::fmod(value, kCropGrid);
    return r < 0.5f * kCropGrid ? value - r : value + kCropGrid - r;
}

int32_t FarmCommandKind(const KVEntityCommand* command) { return command ? command->GetCommandKind() : -1; }

// The phase decides how far a fire can go: before it, burning stops at half the farm and spares
// the store. Without a world the phase counts as early.
bool LatePhase(const KVWorldContext* game) {
    return game && game->Rules().GetGamePhase() >= KVWorldRules::GamePhase::Rurevuz;
}

// Day within the current year, counted from 0: with 365 days in a year, day 400 gives 35. A year
// length of 0 returns the day unwrapped, which keeps fmod from dividing by zero.
float DayOfYear(const KVWorldContext* game) {
    const float day = game ? game->Clock().GetGameDay() : 0.0f;
    return KVTuning::Of(game).daysInYear > 0.0f ? std::fmod(day, KVTuning::Of(game).daysInYear) : day;
}

// Rewinds before each search, so the farm's keys may stand in any order in the definition.
bool FindFarmKey(RV3ConfigNode& node, const char* name) {
    node.Rewind();
    return node.FindChild(name) != 0;
}

void ReadFloat(RV3ConfigNode& node, const char* key, float& out) {
    if (FindFarmKey(node, key)) node.Scan("%f", &out);
}

// Reads into a copy, so a colour that fails to read leaves the default whole instead of half
// overwritten.
void ReadColour(RV3ConfigNode& node, const char* key, std::array<float, 4>& out) {
    if (!FindFarmKey(node, key)) return;
    std::array<float, 4> values = out;
    if (node.GetChildFloats(values.data(), 4)) out = values;
}

void ReadFarmReference(RV3ConfigNode& node, const char* key, RV3EntityTypeKey& out) {
    if (FindFarmKey(node, key)) node.GetChildEntityType(out);
}

// Reads progress.fraction, so the caller must set the fraction first. The percentage is rounded
// down and capped, so 0.377 shows 37 and 100 appears only at a full fraction.
void SetProgressText(KVProgressInfo& progress, const KVEntityCommand& command) {
    progress.text.SetStringRef(kFarmProgressText, kFarmKV);
    progress.text.SetArgument(L"%PROGRESS%",
                              std::min(static_cast<int32_t>(std::floor(100.0f * progress.fraction)), 100));
    const uint32_t article = command.GetCommandType()->GetArticle();
    progress.text.SetTextArgument(
        L"%COMMAND%", static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(article, kFarmCommandNameField)), kFarmKV);
}

}  // namespace

// The base constructor has already read the shared building keys from the same node. Without a
// definition the farm's own fields keep their defaults too.
KVEntityFarmType::KVEntityFarmType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityBuildingType(app, definition) {
    if (!definition) return;
    RV3ConfigNode& node = *definition;
    ReadFloat(node, "harvestamount", m_harvestAmount);
    ReadFloat(node, "harvestmandays", m_harvestManDays);
    ReadFloat(node, "reqburnpoints", m_reqBurnPoints);
    ReadFarmReference(node, "cropmesh", m_cropMesh);
    ReadFarmReference(node, "harvestparticleemitter", m_harvestParticleEmitter);
    ReadFarmReference(node, "fireparticleemitter", m_fireParticleEmitter);
    ReadFarmReference(node, "smokeparticleemitter", m_smokeParticleEmitter);
    ReadColour(node, "harvestcolour", m_harvestColour);
    ReadColour(node, "burncolour", m_burnColour);
}

KVEntityFarmType::~KVEntityFarmType() = default;

std::unique_ptr<RV3EntityBase> KVEntityFarmType::CreateInstance() {
    return std::make_unique<KVEntityFarm>(dynamic_cast<RV3App*>(GetApp()), this);
}

// The farm owns a single crop cover, and AddPlot hands every plot a plain pointer to it. It must
// therefore exist before plots are added and stay in place as long as they do.
KVEntityFarm::KVEntityFarm(RV3App* app, KVEntityFarmType* type)
    : KVWorldObject(app), KVEntityBuilding(app, type), m_cropCover(std::make_unique<KVCropCover>()) {}

KVEntityFarm::~KVEntityFarm() = default;

// The order is winter, spring, summer, fall. GetFoodRate indexes it by quarter of the year and
// GetDetailsText pairs it with its placeholders, so all three must change together. Without a
// world the rates are 0.
std::array<float, 4> KVEntityFarm::SeasonRates() const {
    const KVWorldContext* game = GetWorld();
    if (!game) return {};
    const KVTuning& t = game->Rules().GetTuning();
    if (game->Rules().IsFoodProductionHigh())
        return {t.winterFarmRateHigh, t.springFarmRateHigh, t.summerFarmRateHigh, t.fallFarmRateHigh};
    return {t.winterFarmRate, t.springFarmRate, t.summerFarmRate, t.fallFarmRate};
}

// Any fire, however small, stops production. Otherwise the season's rate shrinks by the burnt
// share: a rate of 2 with a quarter burnt gives 1.5.
float KVEntityFarm::GetFoodRate() const {
    if (m_activeBurnLevel > 0.0f) return 0.0f;
    // Splits the year into four equal quarters starting with winter: in a 360-day year, day 200
    // gives 200 / 90 = 2.2, which is summer.
    const float quarter = DayOfYear(GetWorld()) / (0.25f * KVTuning::Of(GetWorld()).daysInYear);
    const std::size_t season = quarter < 1.0f ? 0 : quarter < 2.0f ? 1 : quarter < 3.0f ? 2 : 3;
    return (1.0f - m_burnLevel) * SeasonRates()[season];
}

// A fully burnt farm can still be harvested while food is left in its store, but not when fully
// ablaze or while the fire is being put out.
bool KVEntityFarm::CanHarvest() const {
    return m_activeBurnLevel < 1.0f && FarmCommandKind(GetRunningCommand()) != Cmd::kExtinguishCrops &&
           (m_burnLevel < 1.0f || GetCargo(kCargoSupplies) > 0.0f);
}

// Every lowering of the fire goes through here, so the event watcher hears of it once, on the step
// that reaches 0. Calls on a farm that is already out notify nobody. An infinite amount puts the
// fire out at once.
void KVEntityFarm::Extinguish(float amount) {
    const float before = m_activeBurnLevel;
    m_activeBurnLevel = std::max(0.0f, m_activeBurnLevel - amount);
    if (before > 0.0f && m_activeBurnLevel == 0.0f)
        if (KVWorldContext* game = GetWorld())
            if (KVPlayEventWatcher* events = game->Messages().GetPlayEventWatcher()) events->NotifyExtinguishSubTasks(*this);
}

void KVEntityFarm::Think() {
    KVEntityBuilding::Think();
    const float dt = GetFrameAge();
    const KVWorldContext* game = GetWorld();

    if (IsSelected() && (m_burnLevel > 0.0f || m_activeBurnLevel > 0.0f))
        RefreshSelection(*this, KVSelectionRefresh::kRefreshStatusIcons);
    if (!IsBurning()) {
        const float healDays = game ? game->Rules().GetTuning().farmHealDays : 0.0f;
        // farmHealDays is the time from fully burnt to whole: at 60, a dt of 6 takes 0.1 off the
        // level. A value of 0 or less turns healing off and avoids the division.
        if (m_burnLevel > 0.0f && healDays > 0.0f) m_burnLevel = std::max(0.0f, m_burnLevel - dt / healDays);
        AddCargo(kCargoSupplies, GetFoodRate() * dt);
        if (IsSelected()) RefreshSelection(*this, KVSelectionRefresh::kRefreshStatusIcons);
    } else if (IsPlayer(GetFactionIndex())) {
        ShowTip(kFarmFireTip);
    }
    if (IsBurning() && (GetDrawState() == 1 || GetDrawState() == 2))
        if (const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed()) sounds->PlayObjectSound(kFarmFireSound, *this, 1.0f);
    UpdateFireBuff();
    // Trimming comes after the harvest is added, so the store can pass its capacity by the margin
    // but not stay above that at the end of the step.
    const float cap = GetSupplyCapacity() + kStoreMargin;
    if (GetCargo(kCargoSupplies) > cap) RemoveCargo(kCargoSupplies, GetCargo(kCargoSupplies) - cap);
    // Runs last so that the plots show the burn level as healed in this step.
    UpdateCrops();
}

// The fire sound is either full or silent, with no fading in between. It needs the same draw
// states that Think asks for before it starts the sound.
float KVEntityFarm::GetSoundAmount(int32_t soundClass) {
    if (soundClass != kFarmFireSound) return KVEntityBuilding::GetSoundAmount(soundClass);
    if (GetDrawState() != 1 && GetDrawState() != 2) return 0.0f;
    return m_activeBurnLevel > kFarmFireSoundLevel ? 1.0f : 0.0f;
}

// Keeps the fire buff's strength equal to the burnt share, so it outlasts the flames and goes only
// once the farm has healed. Where the buff type is not defined, nothing happens.
void KVEntityFarm::UpdateFireBuff() {
    if (!KVEntityBuffType::Find(KVEntityBuff::kFire)) return;
    if (m_burnLevel > 0.0f)
        AddBuff(KVEntityBuff::kFire, m_burnLevel, IsBurning() && m_burnLevel < 1.0f ? 0.25f : 0.0f);
    else
        RemoveBuff(KVEntityBuff::kFire);
}

// Advances the fire by dt in a fixed order: die down, spread, burn out, then consume the store.
void KVEntityFarm::UpdateBurning(float dt) {
    const KVWorldContext* game = GetWorld();
    const bool late = LatePhase(game);
    // A fire that has reached full strength no longer dies down by itself; it lasts until it is
    // put out or has burnt everything. While a burn order runs, UpdateCommand handles the
    // neglected fire instead.
    if (FarmCommandKind(GetRunningCommand()) != Cmd::kBurnCrops && m_activeBurnLevel < 1.0f) Extinguish(dt / kDieDownDays);
    if (IsBurning()) {
        // Full fire burns 3 time units' worth as 3 / 30 = 0.1 of the farm, a weaker one only 0.01.
        const float spread = m_activeBurnLevel >= 1.0f ? 1.0f : 0.1f;
        m_burnLevel = std::min(m_burnLevel + spread * dt / kBurnDays, late ? 1.0f : 0.5f);
    }
    if (late && m_burnLevel >= 1.0f && GetCargo(kCargoSupplies) <= 0.0f) {
        // Burnt out: nothing is left to burn.
        if (FarmCommandKind(GetRunningCommand()) == Cmd::kBurnCrops) SetRunningCommand(nullptr);
        Extinguish(std::numeric_limits<float>::infinity());
    }
    // Follows the burn-out test, so the step that empties the store still counts as burning and
    // the fire ends on the next one.
    if (late && IsBurning()) RemoveCargo(kCargoSupplies, m_activeBurnLevel * dt * kStoreBurnRate);
}

// Turns the single burn level into a state per plot, with the burnt front moving from the first
// plot to the last. With 4 plots and a level of 0.6, k is 2 and f is 0.4: two plots are fully
// burnt, the third 0.4 burnt, the fourth untouched.
void KVEntityFarm::UpdateCrops() {
    const std::size_t n = m_plots.size();
    const float b = m_burnLevel;
    // Without plots there is no front to place.
    const std::size_t k = n == 0 ? 0 : static_cast<std::size_t>(std::floor(static_cast<float>(n) * b));
    const float f = n == 0 ? 0.0f : std::fmod(b, 1.0f / static_cast<float>(n)) * static_cast<float>(n);

    const float d = DayOfYear(GetWorld());
    const float ripe = KVTuning::Of(GetWorld()).milkRipeDate;
    const float planted = KVTuning::Of(GetWorld()).plantingDate;
    // Growth rises evenly from 0 at planting to 1 at the ripe date and stays there until the year
    // ends. With planting on day 100 and ripeness on day 200, day 150 gives 0.5.
    const float growth = d >= ripe ? 1.0f : std::max(0.0f, (d - planted) / (ripe - planted));

    for (std::size_t i = 0; i < n; ++i) {
        KVCropPlot& plot = m_plots[i];
        const float p = static_cast<float>(i + 1) / static_cast<float>(n);
        plot.burnt = i < k ? 1.0f : i == k ? f : 0.0f;
        // Flames show only in a band around the front, from 0.3 behind it to 0.1 ahead. At a level
        // of 0.6 with 4 plots the band is 0.3 to 0.7, so only the second plot, at 0.5, burns.
        plot.fire = IsBurning() && b - 0.3f <= p && p <= b + 0.1f ? 1.0f : 0.0f;
        if (plot.fire <= 0.0f) {
            // Dropping the emitters here ends the effects of plots the front has passed, and of
            // all plots once the fire is out.
            plot.smokeEmitters.clear();
            plot.fireEmitters.clear();
        }
        plot.growth = growth;
    }
}

void KVEntityFarm::AddCommandProgress(float amount, KVCmdObject* actor) {
    switch (FarmCommandKind(GetRunningCommand())) {
    case Cmd::kBurnCrops: {
        const KVWorldContext* game = GetWorld();
        const float work = game ? game->Rules().GetTuning().farmSetFireWork : 0.0f;
        // With farmSetFireWork at 20, an amount of 5 adds 0.25. If no work is set, the first
        // progress lights the whole farm.
        m_activeBurnLevel = work > 0.0f ? std::min(1.0f, m_activeBurnLevel + amount / work) : 1.0f;
        break;
    }
    case Cmd::kExtinguishCrops:
        // Ten units of work put out a full fire.
        Extinguish(amount / 10.0f);
        break;
    default:
        KVEntityBuilding::AddCommandProgress(amount, actor);
        break;
    }
}

void KVEntityFarm::UpdateCommand() {
    KVEntityBuilding::UpdateCommand();
    // Fetched after the base update, which may have changed the running order.
    const KVEntityCommand* running = GetRunningCommand();
    if (!running) return;
    switch (running->GetCommandKind()) {
    case Cmd::kBurnCrops:
        if (m_activeBurnLevel >= 1.0f) {
            SetRunningCommand(nullptr);
        } else if (!running->IsRecentlyProgressed()) {
            // Nobody tends the fire: it falls by the frame age and the order ends once it is out.
            if (IsBurning()) Extinguish(GetFrameAge());
            if (!IsBurning()) SetRunningCommand(nullptr);
        }
        break;
    case Cmd::kExtinguishCrops:
        // The order ends once work on it stops, whatever is left of the fire.
        if (!running->IsRecentlyProgressed()) SetRunningCommand(nullptr);
        break;
    default:
        break;
    }
}

// The fire level serves as the bar for both fire orders, and it is hidden at exactly 0 and 1,
// where there is nothing to show.
bool KVEntityFarm::HasCommandProgress() const {
    const KVEntityCommand* running = GetRunningCommand();
    const int32_t kind = FarmCommandKind(running);
    if (running && running->GetCommandType()->ShowsRunningProgress() &&
        (kind == Cmd::kBurnCrops || kind == Cmd::kExtinguishCrops))
        return m_activeBurnLevel > 0.0f && m_activeBurnLevel < 1.0f;
    return KVCmdObject::HasCommandProgress();
}

// Maps a place in the panel to the row shown there; places without a farm row give 0.
int32_t KVEntityFarm::GetPanelEntry(int32_t index) const {
    switch (index) {
    case 0: return kFarmOutput;
    case 1: return kFarmDamage;
    case 6: return kFoodStored;
    case 7: return kFoodConsumption;
    case 8: return kFoodBalance;
    default: return 0;
    }
}

// Handles the farm's two rows and leaves the others to the base. Both turn red while the farm
// burns.
RV3MacroString* KVEntityFarm::GetStatusText(int32_t kind, int32_t slot) {
    if (kind != kFarmOutput && kind != kFarmDamage) return KVEntityBuilding::GetStatusText(kind, slot);
    RV3MacroString& status = StatusMacro(slot);
    if (kind == kFarmOutput) {
        status.SetStringRef(kOutputStatusText, kFarmKV);
        status.SetArgument(L"%FOODRATE%", KVShownNumber(GetFoodRate() * kRateDisplayFactor));
    } else {
        status.SetStringRef(kDamageStatusText, kFarmKV);
        status.SetArgument(L"%DAMAGE%", KVShownNumber(100.0f * m_burnLevel));
    }
    status.SetArgument(L"%CLR%", IsBurning() ? L"#f00" : L"#fff");
    return &status;
}

RV3MacroString* KVEntityFarm::GetDetailsText(int32_t kind) {
    if (kind != kFarmOutput && kind != kFarmDamage) return KVEntityBuilding::GetDetailsText(kind);
    RV3MacroString& details = TooltipMacro();
    details.SetStringRef(kFarmTooltipFrame, kFarmKV);
    if (kind == kFarmDamage) {
        details.SetTextArgument(L"%TITLE%", kDamageDetailsTitle, kFarmKV);
        details.SetTextArgument(L"%TOOLTIP%", kDamageDetailsText, kFarmKV);
        return &details;
    }
    details.SetTextArgument(L"%TITLE%", kOutputDetailsTitle, kFarmKV);
    details.SetTextArgument(L"%TOOLTIP%", kOutputDetailsText, kFarmKV);
    // Must keep the season order of SeasonRates, since the two are matched by index.
    static const wchar_t* const kSeasons[] = {L"%WINTER%", L"%SPRING%", L"%SUMMER%", L"%AUTUMN%"};
    const std::array<float, 4> rates = SeasonRates();
    for (std::size_t i = 0; i < rates.size(); ++i)
        details.SetArgument(kSeasons[i], KVShownNumber(rates[i] * kRateDisplayFactor));
    return &details;
}

// Without a shown order, progress is left untouched. Extinguishing shows the inverse of the fire
// level, so its bar fills as the fire shrinks.
void KVEntityFarm::GetProgressInfo(KVProgressInfo& progress) {
    const KVEntityCommand* command = GetShownCommand();
    if (!command) return;
    switch (command->GetCommandKind()) {
    case Cmd::kBurnCrops:
        progress.SetFraction(m_activeBurnLevel);
        if (command->IsRecentlyProgressed())
            SetProgressText(progress, *command);
        else
            progress.text.SetStringRef(kIdleBurnText, kFarmKV);
        break;
    case Cmd::kExtinguishCrops:
        progress.SetFraction(1.0f - m_activeBurnLevel);
        SetProgressText(progress, *command);
        break;
    default:
        KVEntityBuilding::GetProgressInfo(progress);
        break;
    }
}

std::wstring KVEntityFarm::GetKindName() const {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetString(kFarmKindText));
}

// Balances around a store of 10: 4 gives 0.6, 10 gives 0 and 15 gives -0.5, with limits at 1 and
// -1. A burning farm takes the lowest rate whatever it holds.
float KVEntityFarm::GetTradeRate() const {
    if (IsBurning()) return -1.0f;
    const float stored = GetCargo(kCargoSupplies);
    if (stored < 10.0f) return std::min(1.0f, (10.0f - stored) / 10.0f);
    return std::max(-1.0f, (stored - 10.0f) / -10.0f);
}

float KVEntityFarm::GetSupplyCapacity() const {
    const KVWorldContext* game = GetWorld();
    return game ? game->Rules().GetTuning().farmCapacity : 0.0f;
}

// A fixed square of 14 by 14 centred on the farm, whatever plots it has.
RV3VRect KVEntityFarm::GetBounds() const {
    return {m_position.x - kFarmHalfSize, m_position.y - kFarmHalfSize, m_position.x + kFarmHalfSize,
            m_position.y + kFarmHalfSize};
}

float KVEntityFarm::GetFrustumRadius() const { return kFarmHalfSize; }

int32_t KVEntityFarm::LoadFromMap(const KVMapFile::Building& record, uint32_t version, bool flag) {
    KVEntityBuilding::LoadFromMap(record, version, flag);
    // Has to follow the base load, which works from the record, so that the farm itself lies on
    // the same grid as its crops.
    m_position = RV3Vector(SnapToCropGrid(m_position.x), SnapToCropGrid(m_position.y));
    if (!flag && version > kLastVersionWithoutPlots)
        for (const KVMapFile::FarmPlot& plot : record.plots) AddPlot(plot.x, plot.z, plot.cellX, plot.cellZ, plot.variant);
    return 1;
}

// Burnt and flaming plots need no saving of their own, because UpdateCrops derives them again from
// the burn levels.
void KVEntityFarm::VisitSavedKind(KVSavedFields& fields) { fields.Field(L"burnlevel", m_burnLevel, 0.0f); }

// Keeps the plots and their places but clears their fire state; the next UpdateCrops fills it in
// again.
void KVEntityFarm::Reset() {
    KVEntityBuilding::Reset();
    for (KVCropPlot& plot : m_plots) {
        plot.smokeEmitters.clear();
        plot.fireEmitters.clear();
        plot.burnt = 0.0f;
        plot.fire = 0.0f;
    }
}

// The order of the calls matters: UpdateCrops burns the plots in the order they were added.
void KVEntityFarm::AddPlot(float x, float z, uint32_t cellX, uint32_t cellZ, uint8_t variant) {
    KVCropPlot& plot = m_plots.emplace_back();
    plot.cover = m_cropCover.get();
    plot.x = x;
    plot.z = z;
    plot.cellX = cellX;
    plot.cellZ = cellZ;
    plot.variant = variant;
}
