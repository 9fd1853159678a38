/*
 * Raises from the world objects become records here, and the records drive the lights, sounds,
 * captions, pauses, camera jumps and the page. The three Alert methods end in RaiseAlert, which
 * refreshes the object's record or creates one, rates it and reacts to it. Update then drops
 * records whose cause has lapsed, colours the lights and opens, rebuilds or closes the page. A
 * record lives in m_alerts, while m_regionIndex holds iterators to it and the record holds an
 * iterator into m_groups, so these containers have to change together. The tracker of a light is a
 * pair of iterators into the region index and marks where its hot key goes next.
 */
#include "game/hud/KVAlertManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVCaptionManager.h"
#include "game/map/KVMapRegion.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVSessionSound.h"
#include "game/session/KVTipManager.h"
#include "game/present/KVWindowParams.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputCallbackSpec.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Command = KVEntityCommandType::KVCommand;

// The per-light arrays below are indexed by AlertLights, so their order has to follow the enum:
// entry 1 belongs to UnitAttackLight in every one of them.
constexpr const char* kAlertLightNames[KVAlertManager::kLightCount] = {"BuildingLight", "UnitAttackLight",
                                                                  "UnitVisibleLight"};
constexpr const wchar_t* kAlertBindingNames[KVAlertManager::kLightCount] = {L"NextSupplyNews", L"NextCombatNews",
                                                                      L"NextEnemyNews"};
// Interface sounds "alertlowfood", "alertunderattack", "alertenemysighted".
constexpr int32_t kAlertSounds[KVAlertManager::kLightCount] = {8, 9, 10};
// The caption of an alert that paused the game.
constexpr uint32_t kPauseTexts[KVAlertManager::kLightCount] = {82, 83, 81};
constexpr float    kPauseCaptionSeconds = 3.0f;
constexpr float    kTipCaptionSeconds = 10.0f;
constexpr std::size_t kRaidingTopic = 23;

// Full brightness, as byte channels scaled to 0 to 1. ColourLight multiplies them by a factor of
// at most 1: a seen supply alert shows its red channel at 210 / 255 * 0.75, about 0.62.
constexpr float kBaseColours[KVAlertManager::kLightCount][3] = {
    {210.0f / 255.0f, 194.0f / 255.0f, 17.0f / 255.0f},
    {197.0f / 255.0f, 2.0f / 255.0f, 1.0f / 255.0f},
    {226.0f / 255.0f, 107.0f / 255.0f, 0.0f},
};
constexpr float kIdleGrey = 0.25f;
// A light whose alerts have all been looked at rests at this share of its colour, which keeps it
// apart from the grey of a light without alerts.
constexpr float kSeenShare = 0.75f;

// Days without a raise after which an alert is dropped.
constexpr float kExpiryDays = 6.0f;
// How recently an object must have been attacked to keep its alert.
constexpr float kAttackedWithinDays = 0.5f;
// A brigade standing this near the mouse point is the player's own doing.
constexpr float kAttackerNearMouse = 0.3f;
// The hot key passes over alerts this near the mouse point.
constexpr float kHotKeyNearMouse = 0.25f;
// The tracker's key for an object that stands in no named region: after every region.
constexpr uint32_t kNoRegion = 0xFFFFFFFFu;

constexpr uint32_t kCityRevoltFlag = 4;

// The brigade's script tags of the enemy whose sighting pauses the game once.
constexpr const char* kSpottedTags[] = {"Dolmarch", "DolmarchHoplite1", "DolmarchHoplite2"};

// The noreturn mark tells the compiler that control ends here, so the attack case of IsStillValid
// can close with this call and no return value.
[[noreturn]] void RaiseAlertError(const std::string& message) { RV3_THROW(RV3Exception, message, "KVAlertManager"); }

// The key is unsigned, so the index walks the regions by ascending key and reaches kNoRegion, the
// largest value, last.
uint32_t AlertRegionKey(const KVMapRegion* region) {
    return region ? static_cast<uint32_t>(region->m_id) : kNoRegion;
}

// -1 stands for no command, so callers can pass an object's command on without testing it for
// null.
int32_t AlertCommandKind(const KVEntityCommand* command) { return command ? command->GetCommandKind() : -1; }

bool IsCommandOfKind(const KVEntityCommand* command, std::initializer_list<int32_t> kinds) {
    const int32_t kind = AlertCommandKind(command);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The game's text as one plain text node.
RV3XMLTree AlertPlainText(const std::wstring& text) { return RV3XMLTree(nullptr, new RV3XMLCData(text)); }


}  // namespace

KVAlertManager::KVAlertManager() : KVAlertManager(nullptr) {}

// A default-constructed map iterator may not be compared with end(), so the region half of the
// tracker starts at the end of its own map. The entry half has no usable value until a region is
// set, which is why the code tests the region before the entry.
KVAlertManager::KVAlertManager(KVEntityGameScene* scene) : scene(scene) {
    for (uint32_t light = 0; light < kLightCount; ++light) m_trackerRegion[light] = m_regionIndex[light].end();
}

// The key handlers capture this, so they have to be unregistered while the manager still exists.
KVAlertManager::~KVAlertManager() {
    for (RV3InputCallbackHandle& handle : m_keyHandles) handle.Unregister();
}

const KVGame* KVAlertManager::GetSession() const { return scene ? scene->GetSession() : nullptr; }

KVWorldContext* KVAlertManager::World() const { return scene ? scene->Roles() : nullptr; }

// RaiseAlert and ShowFirstTimeTip dereference the result once they know that there is a game, so a
// scene with a session has to have its controls as well.
KVPlayerControls* KVAlertManager::Controls() const { return scene ? scene->Controls() : nullptr; }

// ---- Init ---------------------------------------------------------------------------------------

void KVAlertManager::Init() {
    if (!scene) return;
    RV3EntityGUIWindow* items = scene->FindChild("Items", kRV3ClassUNKN, false);
    if (!items) RaiseAlertError("Error initializing alert manager. Items window not found.");
    // Raises instead of returning null, so the pointers stored from it need no test afterwards.
    const auto find = [items](const char* name) {
        RV3EntityGUIWindow* window = items->FindChild(name, kRV3ClassUNKN, false);
        if (!window) RaiseAlertError(FormatString("Error initializing Alert Manager. GUI Element %s not found.", name));
        return window;
    };
    for (uint32_t light = 0; light < kLightCount; ++light) m_lights[light] = find(kAlertLightNames[light]);
    m_background = find("AlertBackground");
    // The page is laid out and clicked as a page; any other window cannot show it.
    m_text = dynamic_cast<RV3EntityGUIPageLayout*>(find("AlertText"));
    if (!m_text) RaiseAlertError("Error initializing Alert Manager. GUI Element AlertText not found.");

    // The page and its background start hidden, which matches m_shownPage starting at -1.
    m_background->SetVisible(false);
    SetWindowVector(m_background, "WindowColour", 0.0f, 0.0f, 0.0f, 0.6f);
    m_text->SetVisible(false);
    m_text->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
        OnPageLink(anchor);
    };

    RV3App* app = scene->GetApp();
    // Without an app the lights and the page are set up all the same, and the hot keys stay
    // unbound.
    if (!app) return;
    // The handler captures light by value, so it keeps its own index after the loop has moved on.
    // The handle is stored because the destructor unregisters through it.
    for (uint32_t light = 0; light < kLightCount; ++light) {
        RV3InputCallbackSpec spec(scene);
        spec.cursorDriven = false;
        spec.SetHandler2(
            [this, light](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { OnNextAlertKey(light); });
        m_keyHandles[light].Register(&app->GetInputManager(), kAlertBindingNames[light], spec);
    }
}

// ---- Raising ------------------------------------------------------------------------------------

void KVAlertManager::AlertBuilding(KVCmdObject& object) {
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    RaiseAlert(BuildingLight, ref);
}

void KVAlertManager::AlertUnitAttacked(KVCmdObject& object) {
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    RaiseAlert(UnitAttackLight, ref);
}

void KVAlertManager::AlertUnitVisible(KVCmdObject& object) {
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    RaiseAlert(UnitVisibleLight, ref);
}

// World objects come here every tick, so the usual call finds an existing record and refreshes its
// day and region. The level, the tip, the sound and the pause belong to the first raise. Once
// Update has dropped the record, the next raise counts as a first one again.
void KVAlertManager::RaiseAlert(uint32_t light, const KVCmdObject::Ref& ref) {
    if (light >= kLightCount) RaiseAlertError("Invalid alert light index.");
    const KVGame* game = GetSession();
    KVCmdObject*  object = ref.Get();
    if (!game || !object) return;

    const RV3Vector at = object->GetPosition();
    const auto*     brigade = dynamic_cast<const KVBrigade*>(object);
    // A brigade knows its own patch. Other objects, and a brigade without one, are placed by
    // looking up the patch under their position.
    const KVWorldPatch* patch = brigade ? brigade->GetWorldPatch() : nullptr;
    if (!patch) {
        uint32_t column = 0, row = 0;
        int32_t  cell = 0;
        game->GetPatchCell(at.x, at.y, column, row, cell, 16);
        patch = game->GetWorldPatch(column, row);
    }
    // The patches end at the map's far edge: an object standing on it, or past it, lies in none.
    // Its news is kept under no region, as on a patch of no named region; raising here would end
    // the game from the object's own tick.
    KVMapRegion* region = patch ? patch->mapRegion : nullptr;
    const float  day = game->GetGameDay();
    const uint32_t id = object->GetID();

    AlertMap& alerts = m_alerts[light];
    if (auto found = alerts.find(id); found != alerts.end()) {
        AlertRecord& record = found->second;
        record.lastRaisedDay = day;
        // Leaving here while the region is unchanged keeps the page from being marked stale, and
        // an open page from being rebuilt, on every tick.
        if (record.region == region) return;
        // The entry is filed under the old region's key, so record.region may change only after
        // this call. If the tracker stood on the entry, the removal parks it at the end of the old
        // list or of the index, and the false below keeps the moving object from pulling the
        // tracker along.
        RemoveFromRegionIndex(light, AlertRegionKey(record.region), id);
        AddToRegionIndex(light, AlertRegionKey(region), found, false);
        record.region = region;
        m_pageStale[light] = true;
        return;
    }

    // Rated before the new record joins the map, so that the alert is measured against the others
    // and not against itself.
    int32_t level = ComputeAlertLevel(light, at);
    AlertRecord fresh;
    fresh.object = ref;
    fresh.lastRaisedDay = day;
    fresh.region = region;
    // List iterators stay valid while other entries come and go, so the record can keep this one
    // and Drop can erase the entry without a search.
    fresh.listed = m_groups[light].insert(m_groups[light].end(), Alert{KVWorldObjects::WorldObjectRef(ref), 0});
    const AlertMap::iterator inserted = alerts.emplace(id, std::move(fresh)).first;
    // Points the tracker at the region of the newest alert, but at the first entry of that region.
    // If region 7 already holds A and B is raised there, the hot key goes to A first.
    AddToRegionIndex(light, AlertRegionKey(region), inserted, true);
    m_pageStale[light] = true;

    const bool tipShown = ShowFirstTimeTip(*object);

    // A brigade that is itself about to attack is less of a surprise. Away from the mouse its
    // level is cut to 2, which sounds but cannot pause; near the mouse it becomes 4, which stays
    // quiet altogether. A computed 3 can therefore end as either.
    if (light == UnitAttackLight && level >= 2 &&
        IsCommandOfKind(object->GetPendingCommand(), {Command::kAttack, Command::kAttackRange, Command::kSiege}))
        level = IsNearMouse(at, kAttackerNearMouse) ? 4 : 2;

    // These values are set once and not refreshed by later raises; ComputeAlertLevel measures new
    // alerts against this day and place.
    AlertRecord& record = inserted->second;
    record.raisedDay = day;
    record.level = level;
    record.raisedPos = at;

    // Levels 0 and 4 are recorded without any notice, 1 makes the light blink, 2 adds the sound,
    // and 3 may also pause the game.
    if (level == 0 || level == 4) return;
    m_unseen[light] = true;
    if (level == 2 || level == 3) PlaySound(kAlertSounds[light]);
    // A tip has already queued its own caption, and paused if it needed to, so the automatic pause
    // is passed over. Level 4 has returned above, so just level 3 gets past this line.
    if (tipShown || !game->GetAutoPause(light) || level < 3) return;
    Controls()->SetPaused(true);
    QueueCaption(ParsedText(kPauseTexts[light]), kPauseCaptionSeconds);
}

RV3XMLTree KVAlertManager::ParsedText(uint32_t index) {
    const std::wstring text = KVGameText(index);
    RV3XMLTree         tree;
    try {
        tree.LoadTextFromMemory(ToUTF8(text));
    } catch (const RV3Exception&) {
        // Replaces whatever the failed parse left in the tree, so the caption shows the raw text
        // instead of a fragment.
        tree = AlertPlainText(text);
    }
    return tree;
}

// Shows at most one tip per call and marks it as shown, so that it does not come again. A tip that
// loses to an earlier one in this order stays unmarked and can still appear with a later alert.
// The caller has to have checked that there is a game.
bool KVAlertManager::ShowFirstTimeTip(KVCmdObject& object) {
    const KVGame*     game = GetSession();
    KVPlayerControls& controls = *Controls();
    auto*             brigade = dynamic_cast<KVBrigade*>(&object);
    const int32_t phase = static_cast<int32_t>(game->GetGamePhase());
    if (phase < 1 || !brigade || !object.IsKindOf(KVWorldObject::kTypeBrigade)) return false;

    // Limited to phases 1 and 2, and the one tip here that leaves the game running.
    if (!game->IsAlertTipShown(KVGame::kTipFirstEnemy) && phase < 3) {
        QueueCaption(AlertPlainText(KVGameText("AlertTip_FirstEnemy")), kTipCaptionSeconds);
        controls.SetAlertTipShown(KVGame::kTipFirstEnemy, true);
        return true;
    }
    // The tag has to equal a listed name in full; a tag that merely begins with one does not
    // match.
    const std::string& tag = brigade->GetScriptTag();
    if (!game->IsAlertTipShown(KVGame::kTipVelkorSpotted) &&
        std::any_of(std::begin(kSpottedTags), std::end(kSpottedTags), [&](const char* t) { return tag == t; })) {
        QueueCaption(AlertPlainText(KVGameText("AlertTip_DolmarchSpotted")), kTipCaptionSeconds);
        controls.SetPaused(true);
        controls.SetAlertTipShown(KVGame::kTipVelkorSpotted, true);
        return true;
    }
    if (!game->IsAlertTipShown(KVGame::kTipFirstRaiders) && phase > 3) {
        // A brigade may have no goal, and then the raid tip waits for a later alert.
        const KVAIGoal* goal = brigade->GetTaskForceGoal();
        if (goal && goal->IsGoalType(KVAIGoal::kGoalRaid)) {
            QueueCaption(AlertPlainText(KVGameText("AlertTip_FirstRaiders")), kTipCaptionSeconds);
            controls.SetPaused(true);
            controls.SetAlertTipShown(KVGame::kTipFirstRaiders, true);
            controls.ShowTipIn(kRaidingTopic, scene);
            return true;
        }
    }
    return false;
}

// Rates a new alert by how far it is, in place and time, from earlier ones, so that a cluster of
// alerts does not sound or pause again and again. Take one earlier alert of level 3, raised 2 days
// ago at distance 6. Its score is 3 + 1 = 4, which lowers the minima to 2, 4 and 4. Against the
// thresholds 2, 5 and 10 levels 3 and 2 fail, and the result is 1.
int32_t KVAlertManager::ComputeAlertLevel(uint32_t light, const RV3Vector& position) const {
    constexpr float kThresholds[3] = {2.0f, 5.0f, 10.0f};
    // Starting at the thresholds makes the first alert of a light level 3, and makes any score at
    // or above a threshold count as far enough for that level.
    float           minima[3] = {2.0f, 5.0f, 10.0f};
    const KVGame*   game = GetSession();
    const float     day = game ? game->GetGameDay() : 0.0f;
    for (const auto& [id, record] : m_alerts.at(light)) {
        // Quiet level 0 alerts do not hold back later ones. Otherwise a chain of close raises
        // could keep a light silent without end.
        if (record.level <= 0) continue;
        const float distance = std::hypot(record.raisedPos.x - position.x, record.raisedPos.y - position.y);
        const float score = 0.5f * distance + 0.5f * (day - record.raisedDay);
        // An earlier alert counts against its own level and those below it, with 4 treated as 3.
        // In the example above, an earlier alert of level 1 would leave the minima for levels 2
        // and 3 untouched, and the new one would get 3.
        for (int32_t k = 0; k < std::min(record.level, 3); ++k) minima[k] = std::min(minima[k], score);
    }
    for (int32_t k = 3; k >= 1; --k)
        if (minima[k - 1] >= kThresholds[k - 1]) return k;
    return 0;
}

// ---- The region index and the tracker -------------------------------------------------------

void KVAlertManager::AddToRegionIndex(uint32_t light, uint32_t regionId, AlertMap::iterator alert, bool setTracker) {
    RegionIndex&               index = m_regionIndex[light];
    const RegionIndex::iterator region = index.try_emplace(regionId).first;
    region->second.push_back(alert);
    if (!setTracker) return;
    m_trackerRegion[light] = region;
    m_trackerEntry[light] = region->second.begin();
}

// Removes the object's entry and also sweeps out entries of the same region whose objects are
// gone. The records have to be still in m_alerts, because the entries are iterators into it.
void KVAlertManager::RemoveFromRegionIndex(uint32_t light, uint32_t regionId, uint32_t objectId) {
    RegionIndex&          index = m_regionIndex[light];
    const RegionIndex::iterator region = index.find(regionId);
    // An earlier sweep may already have taken the entry of a gone object, and its emptied region
    // too, so a missing region is an ordinary case when Update drops the record later.
    if (region == index.end()) return;
    RegionList& list = region->second;
    const bool  tracked = m_trackerRegion[light] == region;
    for (RegionList::iterator entry = list.begin(); entry != list.end();) {
        if ((*entry)->second.object.IsValid() && (*entry)->first != objectId) {
            ++entry;
            continue;
        }
        // Compared before the erase, which makes the iterator unusable. The tracker is then parked
        // at the list's end, from where AdvanceTracker goes on to the next region.
        const bool here = tracked && m_trackerEntry[light] == entry;
        entry = list.erase(entry);
        if (here) m_trackerEntry[light] = list.end();
    }
    // Emptied regions leave the index, and the tracker has to let go of the region before its node
    // is erased.
    if (!list.empty()) return;
    if (tracked) m_trackerRegion[light] = index.end();
    index.erase(region);
}

// Take region 2 with A and region 5 with B, whose object is gone, and C. From A the step reaches
// the end of region 2, the next pass lands on B, skips it and stops on C. A further call runs off
// region 5, wraps to region 2 and stops on A. A single live alert leads back to itself.
void KVAlertManager::AdvanceTracker(uint32_t light) {
    RegionIndex&           index = m_regionIndex[light];
    // References, so every step below moves the light's own tracker.
    RegionIndex::iterator& region = m_trackerRegion[light];
    RegionList::iterator&  entry = m_trackerEntry[light];
    if (index.empty()) return;
    std::size_t entries = 0;
    for (const auto& [id, list] : index) entries += list.size();

    // Each landing on an entry counts; once every entry has been landed on
    // without finding a live object there is none to stop on.
    std::size_t landings = 0;
    for (;;) {
        if (index.empty() || landings >= entries) {
            region = index.end();
            return;
        }
        // Marks a fresh start at the first entry, which must be looked at as it is and not stepped
        // over by the increment below.
        bool wrapped = false;
        if (region == index.end()) {
            region = index.begin();
            entry = region->second.begin();
            wrapped = true;
        }
        if (entry == region->second.end()) {
            // Taken before the region may be erased, since erasing it would leave nothing to step
            // on from.
            const RegionIndex::iterator next = std::next(region);
            if (region->second.empty()) index.erase(region);
            region = next;
            if (region == index.end()) continue;
            entry = region->second.begin();
            if (entry == region->second.end()) continue;
        } else if (!wrapped) {
            ++entry;
            if (entry == region->second.end()) continue;
        }
        ++landings;
        while (!(*entry)->second.object.IsValid()) {
            ++entry;
            if (entry == region->second.end()) break;
            ++landings;
        }
        // The rest of this region held no live object; the next pass moves on to the following
        // region.
        if (entry == region->second.end()) continue;
        return;
    }
}

// The region is tested first, because the entry means nothing while the region stands at the
// index's end. The checked at() also covers the plain indexing after it.
KVCmdObject::Ref KVAlertManager::GetTrackedObject(uint32_t light) const {
    const RegionIndex::iterator region = m_trackerRegion.at(light);
    if (region == m_regionIndex[light].end() || m_trackerEntry[light] == region->second.end()) return {};
    return (*m_trackerEntry[light])->second.object;
}

void KVAlertManager::OnNextAlertKey(uint32_t light) {
    if (light > 2) RaiseAlertError("Light index exceeds number of alert lights.");
    // Pressing the key counts as looking at the alerts, so the light stops blinking even when
    // there is nothing to go to.
    m_unseen[light] = false;
    RegionIndex& index = m_regionIndex[light];
    const auto   onEntry = [&] {
        return m_trackerRegion[light] != index.end() && m_trackerEntry[light] != m_trackerRegion[light]->second.end();
    };
    // A removal may have left the tracker parked at an end although other alerts remain, so it is
    // moved on before giving up.
    if (!index.empty() && !onEntry()) AdvanceTracker(light);
    if (!onEntry()) return;
    // An object gone since the last press is passed over like any other.
    if (!(*m_trackerEntry[light])->second.object.IsValid()) AdvanceTracker(light);
    if (!onEntry()) return;

    // An object has one record per light and that record one entry, so meeting this ID again means
    // that the tracker has gone full circle. When every alert is near the mouse, the loop stops
    // there and the camera goes to the starting one after all.
    const uint32_t start = (*m_trackerEntry[light])->first;
    while (IsNearMouse((*m_trackerEntry[light])->second.object->GetPosition(), kHotKeyNearMouse)) {
        AdvanceTracker(light);
        if (!onEntry()) return;
        if ((*m_trackerEntry[light])->first == start) break;
    }
    if (!onEntry()) RaiseAlertError("Error incrementing current tracker. Tracker should not be NULL.");
    (*m_trackerEntry[light])->second.object->FocusCamera();
    // Steps on at once, so that the next press goes to the following alert.
    AdvanceTracker(light);
}

KVCmdObject::Ref KVAlertManager::GetFirstAlertObject() const {
    const AlertMap& alerts = m_alerts[UnitVisibleLight];
    return alerts.empty() ? KVCmdObject::Ref() : alerts.begin()->second.object;
}

void KVAlertManager::ClearAlerts() {
    for (uint32_t light = 0; light < kLightCount; ++light) {
        m_blinkPhase[light] = 0.0f;
        m_unseen[light] = false;
        // The index goes before the records, since its entries are iterators into them, and the
        // tracker is reset because clearing invalidates the region it stood on. An object whose
        // cause persists is a new alert at its next raise.
        m_regionIndex[light].clear();
        m_trackerRegion[light] = m_regionIndex[light].end();
        m_alerts[light].clear();
        m_groups[light].clear();
        m_pageStale[light] = true;
    }
}

// ---- The frame's pass ---------------------------------------------------------------------------

void KVAlertManager::Update() {
    const KVGame* game = GetSession();
    if (!game) return;
    const RV3Vector clip = GetCursorClipPosition();
    int32_t         hovered = -1;
    const float     day = game->GetGameDay();
    for (uint32_t light = 0; light < kLightCount; ++light) {
        // Resting the mouse on a light counts as having looked at its alerts.
        if (m_lights[light] && m_lights[light]->ContainsScreenPoint(clip)) {
            m_unseen[light] = false;
            hovered = static_cast<int32_t>(light);
        }
        AlertMap& alerts = m_alerts[light];
        for (AlertMap::iterator record = alerts.begin(); record != alerts.end();) {
            const KVCmdObject* object = record->second.object.Get();
            // The null test has to come first, as IsStillValid takes the object by reference. A
            // record last raised on day 10 outlives day 16 itself and goes as soon as the day is
            // past it.
            const bool drop = !object || day - record->second.lastRaisedDay > kExpiryDays ||
                              !IsStillValid(light, record->first, *object);
            // Drop returns the record after the erased one, so the loop never steps from an
            // invalid iterator.
            record = drop ? Drop(light, record) : std::next(record);
        }
        // Coloured after the dropping, so a light that has just lost its last alert turns grey in
        // the same frame.
        ColourLight(light);
    }
    // Keeps the page open while the mouse is on its background, so that the player can move from
    // the light to the links.
    if (hovered == -1 && m_shownPage != -1 && m_background && m_background->ContainsScreenPoint(clip))
        hovered = m_shownPage;
    // An open page follows its alerts: one raised or dropped while the mouse
    // rests on the light shows at once, not at the next opening.
    if (hovered != m_shownPage || (hovered != -1 && m_pageStale[static_cast<uint32_t>(hovered)]))
        ShowAlertPage(hovered);
}

KVAlertManager::AlertMap::iterator KVAlertManager::Drop(uint32_t light, AlertMap::iterator record) {
    // The record's own ID, also when its object is gone: no live object of another ID goes with it.
    RemoveFromRegionIndex(light, AlertRegionKey(record->second.region), record->first);
    // The iterator to the group entry is stored in the record, so this entry has to go before the
    // record does.
    m_groups[light].erase(record->second.listed);
    m_pageStale[light] = true;
    return m_alerts[light].erase(record);
}

// Decides from the object's present state alone, so an alert ends when its cause does, without
// waiting out kExpiryDays. It needs a game and is called on live objects.
bool KVAlertManager::IsStillValid(uint32_t light, uint32_t objectId, const KVCmdObject& object) const {
    const KVGame* game = GetSession();
    const bool own = object.GetFactionIndex() == game->GetPlayerFactionIndex();
    const KVCmdObject* container = object.GetContainer().Get();
    switch (light) {
    case BuildingLight:
        // An object inside a container keeps its alert while either of the two is short of
        // supplies.
        return own && (object.GetSupplies() <= 1.0f || (container && container->GetSupplies() <= 1.0f));
    case UnitAttackLight: {
        // An object that has passed to another faction is no longer the player's concern and loses
        // its alert.
        if (!own) return false;
        const KVEntityCommand* running = object.GetRunningCommand();
        if (object.IsKindOf(KVWorldObject::kTypeBrigade)) {
            const auto* brigade = dynamic_cast<const KVBrigade*>(&object);
            if (!brigade) return object.IsInCombat(kAttackedWithinDays);
            // Timers 1 and 2: the days since a hit by a brigade and since any other hit.
            if (brigade->IsInCombat(kAttackedWithinDays) || brigade->GetCombatTimer(1) < 1.0f ||
                brigade->GetCombatTimer(2) < 1.0f)
                return true;
            if (brigade->IsWaterUnit() && brigade->GetRegionPenalty() > 0.0f) return true;
            // A brigade that has not been hit still keeps its alert once it has arrived, as long
            // as its group leader has a siege pending.
            const KVBrigade* leader = brigade->GetGroupLeader(0);
            return leader && AlertCommandKind(leader->GetPendingCommand()) == Command::kSiege && brigade->HasArrived();
        }
        if (object.IsKindOf(KVWorldObject::kTypeCity)) {
            if (object.GetFlags() & kCityRevoltFlag) return true;
            if (IsCommandOfKind(running, {Command::kCapture, Command::kSiege})) return true;
            // A recent attack counts here while no command is running; any command other than the
            // two above ends the alert. Farms and other buildings follow the same pattern below.
            return !running && object.IsInCombat(kAttackedWithinDays);
        }
        if (object.IsKindOf(KVWorldObject::kTypeFarm)) {
            if (IsCommandOfKind(running, {Command::kCapture, Command::kBurnCrops})) return true;
            const auto* farm = dynamic_cast<const KVEntityBuilding*>(&object);
            return !running && farm && farm->GetActiveBurnLevel() > 0.0f;
        }
        if (object.IsKindOf(KVWorldObject::kTypeBuilding)) {
            if (IsCommandOfKind(running, {Command::kCapture, Command::kSiege, Command::kDestruct})) return true;
            return !running && object.IsInCombat(kAttackedWithinDays);
        }
        // Reached by one of the player's own objects that is of none of the four kinds above.
        RaiseAlertError(FormatString("Error updating alert tracker. Object is unrecognized type. (%d, %d)",
                           static_cast<int>(objectId), object.GetObjectType()));
    }
    case UnitVisibleLight: {
        const auto* brigade = dynamic_cast<const KVBrigade*>(&object);
        // A sighting lasts while the object is a visible fighting brigade of another faction that
        // stands in the open and not inside a container.
        if (object.IsHidden() || own || container || !brigade || !brigade->IsCombatant()) return false;
        const KVBrigade::BrigadeCaptiveState state = brigade->GetCaptiveState();
        return state != KVBrigade::BrigadeCaptiveState::Routing &&
               state != KVBrigade::BrigadeCaptiveState::Surrendered;
    }
    default:
        return false;
    }
}

// Grey without alerts, a steady share of the base colour once seen, blinking while unseen. The
// phase returns to 0 whenever the blinking stops, so the next blink starts from the beginning.
void KVAlertManager::ColourLight(uint32_t light) {
    RV3EntityGUIWindow* window = m_lights[light];
    float               colour[3] = {kIdleGrey, kIdleGrey, kIdleGrey};
    if (m_alerts[light].empty()) {
        m_blinkPhase[light] = 0.0f;
    } else {
        float factor = kSeenShare;
        if (!m_unseen[light]) {
            m_blinkPhase[light] = 0.0f;
        } else {
            // Real time: the light blinks on while the game is paused.
            const KVGame* game = GetSession();
            const float   dt = game ? game->GetFrameTime().realMs / 1000.0f : 0.0f;
            float&        phase = m_blinkPhase[light];
            if (light == UnitAttackLight) {
                // Switches between full and three quarters every eighth of a second: phase 0.30
                // leaves 0.05 and gives full, phase 0.40 leaves 0.15 and gives 0.75.
                phase += dt;
                factor = std::fmod(phase, 0.25f) < 0.125f ? 1.0f : 0.75f;
            } else {
                // A triangle wave over a phase from 0 to 2, passed through in half a second.
                // Phases 0.5 and 1.5 both give half brightness, and phase 1 gives full.
                phase = std::fmod(phase + 4.0f * dt, 2.0f);
                factor = phase <= 1.0f ? phase : 2.0f - phase;
            }
        }
        for (int c = 0; c < 3; ++c) colour[c] = kBaseColours[light][c] * factor;
    }
    // Tested this late so that the blink phase is kept up even for a light that has no window yet.
    if (!window) return;
    window->SetColour(colour[0], colour[1], colour[2]);
    window->SetAlpha(1.0f);
}

// ---- Services ----------------------------------------------------------------------------------

bool KVAlertManager::IsNearMouse(const RV3Vector& point, float fraction) const {
    if (!scene) return false;
    const float uv[2] = {point.x, point.y};
    return scene->IsNearMouseMapPos(uv, fraction);
}

RV3Vector KVAlertManager::GetCursorClipPosition() const {
    RV3App* app = scene ? scene->GetApp() : nullptr;
    // Without an app the cursor reads as the origin of clip space.
    return app ? app->GetCursorManager().GetClipPosition() : RV3Vector(0.0f, 0.0f);
}

void KVAlertManager::QueueCaption(const RV3XMLTree& text, float seconds) const {
    if (scene) scene->GetCaptionManager().QueueCaption(text, seconds);
}

void KVAlertManager::PlaySound(int32_t sound) const {
    const KVGame* game = GetSession();
    // Stays silent when there is no game or the game has no sound designer.
    if (KVSessionSound* sounds = game ? game->GetSoundDesigner() : nullptr) sounds->PlayGUISound(sound);
}
