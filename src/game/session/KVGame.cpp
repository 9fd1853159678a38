#include "game/ai/KVAISavedKinds.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionView.h"

#include "game/cities/KVCity.h"

#include "game/session/KVGameText.h"
#include "game/session/KVSessionHost.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/ai/KVAISession.h"
#include "game/nav/KVCollisionManager.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/session/KVGameCamera.h"
#include "game/session/KVGameMapSource.h"
#include "game/quests/KVQuestManager.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldPatchType.h"
#include "platform/DebugOutput.h"
#include "platform/SystemInfo.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3PropertySerializer.h"
#include "rv3/types/RV3XMLChildIndex.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVGame::GamePhase>;
template class RV3BoundSerializerEnum<KVGame::GamePhase>;
template class RV3BoundSerializer<KVGame::GamePhase>;
template class RV3BoundSerializerBase<KVGame::Difficulty>;
template class RV3BoundSerializerEnum<KVGame::Difficulty>;
template class RV3BoundSerializer<KVGame::Difficulty>;
template class RV3BoundSerializerBase<KVGame::RecruitmentRate>;
template class RV3BoundSerializerEnum<KVGame::RecruitmentRate>;
template class RV3BoundSerializer<KVGame::RecruitmentRate>;
template class RV3BoundSerializerBase<KVGame::FoodProduction>;
template class RV3BoundSerializerEnum<KVGame::FoodProduction>;
template class RV3BoundSerializer<KVGame::FoodProduction>;
template class RV3BoundSerializerBase<KVGame::SelectGroup>;

namespace {

// The running script and the sound tag of a cutscene.
const std::wstring kCutsceneName = L"cutscene";
// How long a skipped cutscene's sound takes to fade out.
constexpr uint32_t kCutsceneFadeMs = 500;
// The pause icon's words, which name the key that lets time run again.
constexpr uint32_t kTextPauseIcon = 1566;

// A message slot as a text property whose default is the empty key: an
// unset slot writes nothing, and an absent element clears the slot.
RV3BoundSerializer<std::string> BindMessageKey(KVGame& game, uint32_t slot) {
    auto getter = [slot](const KVGame& owner) { return owner.GetCommandErrorText(slot); };
    auto setter = [slot](KVGame& owner, const std::string& keyName) { owner.SetCommandErrorText(slot, keyName); };
    return RV3Serializer<std::string>()
        .SetDefault(std::make_unique<std::string>())
        .BindProperty(MakePropertySerializer<std::string>(&game, getter, setter));
}

}  // namespace

KVGame* KVGame::OfType(const RV3EntityBaseType* type) {
    return OfApp(type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr);
}

KVGame* KVGame::OfApp(const RV3App* app) { return app ? dynamic_cast<KVGame*>(app->GetGame()) : nullptr; }

KVGame::KVGame(RV3App* app)
    : RV3Game(app), KVWorldContext({this, this, this, this, this, this, this, this, this}), m_sessionStart(plat::UtcSecondsNow()), m_gameTime(app), m_tipManager(app, this),
      m_brigadeScheduler(app, this, &KVBrigade::DeleteFromGame), m_collisionManager(std::make_unique<KVCollisionManager>(app)) {
    m_collisionManager->SetHost(this);
    m_vectorMapSource = std::make_unique<KVGameMapSource>(*this);
    KVWorldContext::Register(app, this);
    m_cityMaker = [](RV3App* owner) { return std::make_unique<KVCity>(owner); };
    // The goal kinds a saved game may hold and the AI has built, which the saved games it reads
    // make by name.
    m_aiSession = std::make_unique<KVAISession>(this);
    KVRegisterSavedGoalKinds(*m_aiSession);
    // The game's quests live as long as it does; tests may give it others.
    SetQuestManager(std::make_unique<KVQuestManager>(app, this));
}

// The quests go first, then the world's objects and the map, while the ID map and the lists
// that refer to them still stand; then the factions, the entities the world
// scene made from the globals' names, then the message log; the members
// follow in reverse order. Only what the game owns is touched: the window
// tree (and the scene in it) and the scripts belong to the application.
KVGame::~KVGame() {
    // The application lets go of its game before destroying it: the world
    // objects released below find no context, as they found no game.
    KVWorldContext::Withdraw(m_app, this);
    // The quests' subtasks withdraw from the objects and plates they watch while those stand.
    if (m_questManager) m_questManager->Clear();
    if (m_anchorHandlerInstalled) RV3EntityGUIPageLayout::SetDefaultAnchorCallback(nullptr);
    ReleaseWorldObjects();
    ClearMap();
    m_factionTable.Clear();
    for (auto& chip : m_resourceChipEntities) chip.reset();
    m_miniatureBaseEntity.reset();
    for (auto& pillar : m_questPillarEntities) pillar.reset();
    m_messageLog.reset();
}

KVPlayEventWatcher* KVGame::GetPlayEventWatcher() const { return m_questManager.get(); }

void KVGame::SetQuestManager(std::unique_ptr<KVQuestManager> manager) {
    m_questManager = std::move(manager);
    m_factionTable.SetRelationWatcher(m_questManager.get());
}

void KVGame::SetMessageLog(std::unique_ptr<RV3XMLTree> log) { m_messageLog = std::move(log); }

void KVGame::SetBoundary(std::unique_ptr<RV3StaticPoly> boundary) { m_boundary = std::move(boundary); }

void KVGame::ForgetSelected(uint32_t id) { m_selection.Forget(id); }

void KVGame::SelectOnly(const CmdObjectRef& object) { m_selection.SetSelection({object}, false, false); }

KVCmdObject* KVGame::GetFirstSelected() {
    const std::list<CmdObjectRef>& entries = m_selection.GetEntries();
    return !entries.empty() && entries.front().IsValid() ? entries.front().Get() : nullptr;
}

KVSessionHost* KVGame::GetHost() const { return dynamic_cast<KVSessionHost*>(m_app); }

KVSessionSound* KVGame::GetSoundDesigner() const {
    const KVSessionHost* host = GetHost();
    KVSessionSound* hosts = host ? host->GetSoundDesigner() : nullptr;
    return hosts ? hosts : m_soundDesigner;
}

void KVGame::SetWorldEvents(std::unique_ptr<KVWorldEvents> events) { m_worldEvents = std::move(events); }

void KVGame::SetPaused(bool paused) {
    m_gameTime.SetPaused(paused);
    if (!m_gameScene) return;
    RV3EntityGUIWindow* items = m_gameScene->FindChild("Items", kRV3ClassUNKN, false);
    if (!items) return;
    auto* icon = dynamic_cast<RV3EntityGUIPageLayout*>(items->FindChild("PauseIcon", kRV3ClassUNKN, false));
    if (!icon) return;
    // A pause must not fail for want of a text: without it the icon keeps the words it has.
    if (const RV3LanguageEntry* entry = nullptr; GetLanguage(kLanguageKV).TryGetString(kTextPauseIcon, entry) && entry) {
        RV3XMLTree text;
        RV3XMLElement::Parse(text, LanguageEntryText(entry));
        if (m_app) m_app->GetInputManager().FillKeyPlaceholders(text);
        icon->SetXML(text, true);
    }
    icon->SetVisible(paused);
    icon->SetDisabled(true);
}

KVWorldObject& KVGame::GetObjectById(uint32_t id) const {
    const auto found = m_objectIds.find(id);
    if (found == m_objectIds.end()) RV3_THROW(RV3Exception, "Could not find object!", "KVGame");
    return *found->second;
}

std::wstring KVGame::GetDifficultyText(Difficulty difficulty) {
    switch (difficulty) {
    case Difficulty::Casual: return KVGameText(1257);
    case Difficulty::Normal: return KVGameText(1259);
    default: return KVGameText(1258);
    }
}

std::wstring KVGame::GetRecruitmentRateText(RecruitmentRate rate) {
    switch (rate) {
    case RecruitmentRate::Off: return KVGameText("MenuOptionsRecruitmentOff");
    case RecruitmentRate::Normal: return KVGameText("MenuOptionsRecruitmentNormal");
    default: return KVGameText("MenuOptionsRecruitmentHigh");
    }
}

std::wstring KVGame::GetFoodProductionText(FoodProduction production) {
    return production == FoodProduction::Normal ? KVGameText("MenuOptionsFoodProductionNormal")
                                                : KVGameText("MenuOptionsFoodProductionHigh");
}

void KVGame::SkipCutscene() {
    if (!m_app) return;
    RV3PtrList<RV3Script>& scripts = m_app->GetScriptManager().GetScripts();
    const auto cutscene = m_app->GetScriptManager().FindScript(kCutsceneName, scripts.Begin());
    if (cutscene == scripts.End()) {
        if (KVSessionView* view = KVSessionView::Of(m_gameScene)) view->CancelOrOpenMenu();
        return;
    }
    m_app->GetScriptManager().EraseScript(cutscene);
    if (RV3SoundManager* sounds = m_app->GetSoundManager()) sounds->StopSoundByName(kCutsceneName, kCutsceneFadeMs);
}

void KVGame::SetCollisionManager(std::unique_ptr<KVCollisionManager> manager) {
    m_collisionManager = std::move(manager);
}

void KVGame::RegisterCmdObject(const CmdObjectRef& object) {
    if (object.IsValid()) m_cmdObjects.emplace(object->GetID(), object);
}


std::string KVGame::GetCommandErrorText(uint32_t code) const {
    const auto found = m_commandErrorTexts.find(code);
    if (found == m_commandErrorTexts.end() || found->second == 0) return std::string();
    return GetLanguage(kLanguageKV).GetName(found->second);
}

bool KVGame::FindCommandErrorOverride(uint32_t code, uint32_t& textIndex) const {
    const auto found = m_commandErrorTexts.find(code);
    if (found == m_commandErrorTexts.end() || found->second == 0) return false;
    textIndex = found->second;
    return true;
}

void KVGame::SetCommandErrorText(uint32_t code, const std::string& key) {
    if (key.empty()) {
        m_commandErrorTexts.erase(code);
        return;
    }
    m_commandErrorTexts[code] = GetLanguage(kLanguageKV).GetIndex(key);
}

void KVGame::VisitMessageKey(KVSavedFields& fields, const wchar_t* element, uint32_t code) {
    fields.Through(element, BindMessageKey(*this, code));
}

void KVGame::WriteQuickSelectGroups(RV3XMLTree& scenario) {
    for (uint32_t slot = 0; slot < kSelectGroupCount; ++slot) {
        SelectGroup& group = m_selectGroups[slot];
        bool live = false;
        for (const CmdObjectRef& member : group.members) live = live || member.IsValid();
        if (!live) continue;
        RV3Serializer<SelectGroup>(this, slot).Bind(&group).WriteElementNotify(L"quickselect", scenario);
    }
}

// The slot comes from the file, so it is checked before it picks a group.
void KVGame::ReadQuickSelectGroups(const RV3XMLChildIndex& scenario) {
    for (const RV3XMLTree* found : scenario.Named(L"quickselect")) {
        const RV3XMLTree& element = *found;
        uint32_t slot = 0;
        MakeBoundSerializer(&slot).ReadAttributeNotify(L"slot", element);
        if (slot >= kSelectGroupCount) {
            plat::DebugOutput("Quick select group in slot " + std::to_string(slot) + " skipped: slots run from 0 to 9.\n");
            continue;
        }
        RV3Serializer<SelectGroup>(this, slot).Bind(&m_selectGroups[slot]).ReadXMLNotify(element);
    }
}

// Members whose object is gone are left out: they have no ID to write.
void KVGame::WriteRegions(RV3XMLTree& scenario) {
    for (const auto& region : m_regions.GetMapRegions())
        if (region->m_discovered) MakeBoundSerializer(region.get()).WriteElementNotify(L"region", scenario);
}

// A saved ID is looked up exactly: the nearest region by ID would uncover
// the fog of a region the player never saw.
std::vector<KVMapRegion*> KVGame::ReadRegions(const RV3XMLChildIndex& scenario) {
    std::vector<std::pair<KVMapRegion*, bool>> named;
    for (const RV3XMLTree* found : scenario.Named(L"region")) {
        const RV3XMLTree& element = *found;
        if (RV3XMLChildIterator(L"id", element).AtEnd())
            RV3_THROW(RV3Exception, "Error loading region. The region element has no id.", "KVGame");
        KVMapRegion read;
        MakeBoundSerializer(&read).ReadXMLNotify(element);
        KVMapRegion* region = m_regions.FindMapRegionById(read.m_id);
        if (!region)
            RV3_THROW(RV3Exception,
                      "Error loading region. Region not found: " + std::to_string(static_cast<uint32_t>(read.m_id)),
                      "KVGame");
        named.emplace_back(region, read.m_discovered);
    }
    std::vector<KVMapRegion*> discovered;
    for (const auto& [region, flag] : named) {
        if (!flag) continue;
        region->m_discovered = true;
        discovered.push_back(region);
    }
    return discovered;
}

// Named, not anonymous: the unity build joins this file with others.
namespace kvselectgroup {

// The slot is written with the group and read by the game, which checks it before it picks the
// group; each live member by its ID.
void VisitFields(KVSavedFields& fields, KVGame::SelectGroup& group, uint32_t slot, KVGame* game) {
    if (fields.Writing()) fields.Attribute(L"slot", slot);
    std::vector<uint32_t> ids;
    if (fields.Writing())
        for (const KVGame::CmdObjectRef& member : group.members)
            if (member.IsValid()) ids.push_back(member->GetID());
    fields.Each(L"obj", ids);
    if (fields.Writing()) return;
    for (uint32_t id : ids) {
        KVGame::CmdObjectRef object = game->FindCmdObject(id);
        if (!object.IsValid())
            RV3_THROW(RV3Exception, FormatWString(L"Error loading quick select object (%u).", id), "KVGame");
        group.members.push_back(object);
    }
}

}  // namespace kvselectgroup

void RV3BoundSerializer<KVGame::SelectGroup>::WriteXML(RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    kvselectgroup::VisitFields(fields, *m_value, GetSerializer().GetSlot(), GetSerializer().GetGame());
}

void RV3BoundSerializer<KVGame::SelectGroup>::ReadXML(const RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    kvselectgroup::VisitFields(fields, *m_value, GetSerializer().GetSlot(), GetSerializer().GetGame());
}

void KVComputeLightDirection(gfx9::D3DXVECTOR3& out, const gfx9::D3DXVECTOR3& light) {
    constexpr float kToDegrees = 57.2957763671875f;
    constexpr float kToRadians = 0.01745329238474369f;
    out = gfx9::D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float azimuth = std::atan2(light.z, light.x) * kToDegrees;
    const float horizontal = std::sqrt(light.z * light.z + light.x * light.x);
    // A light with no horizontal part, or climbing more steeply than its
    // horizontal length allows, would leave asin's range: hold the ratio in it.
    float ratio = 0.0f;
    if (horizontal > 0.0f)
        ratio = std::clamp(light.y / horizontal, -1.0f, 1.0f);
    else
        ratio = light.y > 0.0f ? 1.0f : (light.y < 0.0f ? -1.0f : 0.0f);
    float elevation = std::asin(ratio) * kToDegrees * 3.0f;
    elevation = std::max(elevation, 35.0f);
    elevation = std::min(elevation, 85.0f);
    azimuth *= kToRadians;
    elevation *= kToRadians;
    gfx9::D3DXVECTOR3 direction(std::cos(azimuth), std::sin(elevation), std::sin(azimuth));
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    out = gfx9::D3DXVECTOR3(direction.x / length, direction.y / length, direction.z / length);
}

RV3EntityMesh* KVGame::GetMiniatureBaseMesh() const { return dynamic_cast<RV3EntityMesh*>(m_miniatureBaseEntity.get()); }

RV3EntityMesh* KVGame::GetQuestPillarMesh(uint32_t part) const {
    return part < kQuestPillarPartCount ? dynamic_cast<RV3EntityMesh*>(m_questPillarEntities[part].get()) : nullptr;
}

void KVGame::SetQuestPillarEntity(uint32_t part, std::unique_ptr<RV3EntityBase> entity) {
    if (part < kQuestPillarPartCount) m_questPillarEntities[part] = std::move(entity);
}
