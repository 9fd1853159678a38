/*
 * Holds a faction's cities, buildings and brigades, answers for its name, colour and banner from
 * its type and the language table, and announces the first contact with it. AddObject and
 * RemoveObject sort a world object into the matching collection by kind and then refresh its
 * sight. Cities and buildings are lists checked for duplicates by id, while brigades sit in a map
 * keyed by id. Task forces take their numbers from an id pool in which a number is used once.
 */
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionAI.h"

#include <algorithm>
#include <memory>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The game texts of the first contact: the caption, shown this many seconds, and the log line
// with its "faction" slot.
constexpr uint32_t kMeetCaptionText = 414;
constexpr float kMeetCaptionSeconds = 4.0f;
constexpr uint32_t kMeetLogText = 1331;
constexpr int32_t kMeetLogCategory = 4;
// The second index of the article pairs that hold a faction's adjective.
constexpr uint32_t kAdjectiveField = 425;

// Parses the text's markup into a new tree that the caller owns and may extend before showing it.
std::unique_ptr<RV3XMLTree> GameTextTree(uint32_t text) {
    auto tree = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*tree, LanguageEntryText(GetLanguage(kLanguageKV).GetString(text)));
    return tree;
}

}  // namespace

// Room for the hundreds of brigades a faction fields, so the map is not rehashed as they come.
KVEntityFaction::KVEntityFaction(KVEntityFactionType* type)
    : RV3EntityBase(type), m_world(&KVWorldContext::LinkOf(type ? dynamic_cast<const RV3App*>(type->GetApp()) : nullptr)) {
    m_brigades.reserve(1024);
    // A faction without a type is allowed but gets no brigade types. Colour, banner and offset
    // then fall back to defaults, while the name, adjective and article key need a type.
    if (!type) return;
    if (KVWorldContext* world = World()) m_lastIntimidationDay = world->Clock().GetGameDay();
    auto* entities = type->GetApp() ? dynamic_cast<RV3EntityManager*>(type->GetApp()->GetEntityManager()) : nullptr;
    for (const auto& [className, typeName] : type->GetBrigadeEntities()) {
        // A name that is not found, or is found as something other than a brigade type, stops
        // construction. Without an entity manager the first listed name already raises.
        auto* found = dynamic_cast<KVBrigadeType*>(
            entities ? entities->FindEntityType(className, typeName, kRV3ClassUNKN) : nullptr);
        if (!found)
            RV3_THROW(RV3Exception, "Faction brigade type not found: " + className + " " + typeName, "KVFaction");
        m_brigadeTypes.push_back(found);
    }
}

// A manager that is gone has deleted its resources with it.
KVEntityFaction::~KVEntityFaction() {
    // Gives back the reference held since GetBannerTexture fetched the texture.
    if (m_bannerTexture && RV3ResourceManager::Instance()) m_bannerTexture->DecRef();
}

const std::string& KVEntityFaction::GetTypeName() const { return GetType()->GetTypeName(); }

RV3Color KVEntityFaction::GetInterfaceColour() const {
    return GetType() ? GetType()->GetGuiColour() : RV3Color(1.0f, 1.0f, 1.0f, 0.0f);
}

std::wstring KVEntityFaction::GetName() const {
    const RV3Language& texts = GetLanguage(kLanguageKV);
    const uint32_t article = GetType()->GetArticleIndex();
    uint32_t titleField = 0;
    const RV3LanguageEntry* name = nullptr;
    if (article != 0 && texts.TryGetIndex("TITLE", titleField) && texts.HasPairString(article, titleField))
        texts.TryGetString(texts.GetPairIndex(article, titleField), name);
    if (!name) RV3_THROW(RV3Exception, "Faction name not found: " + GetTypeName(), "KVFaction");
    return name->text;
}

std::wstring KVEntityFaction::GetAdjective() const {
    const RV3Language& texts = GetLanguage(kLanguageKV);
    const uint32_t article = GetType()->GetArticleIndex();
    const RV3LanguageEntry* adjective = nullptr;
    if (article != 0 && texts.HasPairString(article, kAdjectiveField))
        texts.TryGetString(texts.GetPairIndex(article, kAdjectiveField), adjective);
    if (!adjective) RV3_THROW(RV3Exception, "Faction adjective not found: " + GetTypeName(), "KVFaction");
    return adjective->text;
}

const std::string& KVEntityFaction::GetArticleKey() const {
    // Static, because the function returns a reference and needs a string that outlives the call
    // when there is no article.
    static const std::string kNone;
    const uint32_t article = GetType()->GetArticleIndex();
    return article != 0 ? GetLanguage(kLanguageKV).GetName(article) : kNone;
}

RV3TextureResource* KVEntityFaction::GetBannerTexture() {
    if (!m_bannerRequested) {
        // Set before the attempt, so the texture is looked up once only. A null result is
        // remembered too, whether the name was empty, the manager absent or the texture not found.
        m_bannerRequested = true;
        // The conditional yields a temporary string, and binding it to a const reference keeps it
        // alive to the end of the block.
        const std::string& name = GetType() ? GetType()->GetBannerTextureName() : std::string();
        if (RV3ResourceManager* manager = RV3ResourceManager::Instance(); manager && !name.empty())
            m_bannerTexture = manager->GetTexture(name, 0);
    }
    return m_bannerTexture;
}

std::array<float, 2> KVEntityFaction::GetBannerOffset() const {
    return GetType() ? GetType()->GetBannerOffset() : std::array<float, 2>{0.0f, 0.0f};
}

void KVEntityFaction::Meet() {
    // Faction 0 is never met, and the flag makes every later call do nothing.
    if (m_index == 0 || m_discovered) return;
    // Set before the check for a game scene, so a faction met without one counts as discovered and
    // is not announced later.
    m_discovered = true;
    KVWorldContext* world = World();
    KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr;
    if (!events || !events->HasGameScene()) return;
    const std::wstring name = GetName();
    const std::unique_ptr<RV3XMLTree> caption = GameTextTree(kMeetCaptionText);
    caption->AddChild(new RV3XMLCData(name));
    events->QueueCaption(*caption, kMeetCaptionSeconds);
    std::unique_ptr<RV3XMLTree> line = GameTextTree(kMeetLogText);
    // A log text without a "faction" slot is still logged, only without the linked name.
    if (RV3XMLTree* slot = line->FindChildById(L"faction", true)) {
        auto* link = new RV3XMLTree(L"a");
        // The link target is the article's key from the language table, while the visible text is
        // the faction's name.
        link->SetAttribute(L"href", new RV3XMLCData(ToWide(GetArticleKey())));
        link->AddChild(new RV3XMLCData(name));
        slot->AddChild(link);
    }
    events->AddLogMessage(std::move(line), kMeetLogCategory);
}

// False for a faction without an AI.
bool KVEntityFaction::IsDefenseTarget(uint32_t objectId) const { return m_ai && m_ai->IsDefenseTarget(*this, objectId); }

// ---- Membership ---------------------------------------------------------------------------------

void KVEntityFaction::AddObject(const KVCmdObject::Ref& object) {
    if (!object.IsValid()) return;
    // The kinds are tested in order and the first match decides. An object of another kind joins
    // no collection, but its sight is still updated.
    if (object->IsKindOf(KVWorldObject::kTypeCity)) AddCity(CityRef(object));
    else if (object->IsKindOf(KVWorldObject::kTypeBrigade)) AddBrigade(BrigadeRef(object));
    else if (object->IsKindOf(KVWorldObject::kTypeBuilding)) AddBuilding(BuildingRef(object));
    // Comes after the membership change, so the sight update runs with the collections already
    // current.
    const RV3Vector at = object->GetPosition();
    object->UpdateSightPatches(at.x, at.y, true);
}

void KVEntityFaction::RemoveObject(const KVCmdObject::Ref& object) {
    if (!object.IsValid()) return;
    if (object->IsKindOf(KVWorldObject::kTypeCity)) RemoveCity(object->GetID());
    else if (object->IsKindOf(KVWorldObject::kTypeBrigade)) RemoveBrigade(object->GetID());
    else if (object->IsKindOf(KVWorldObject::kTypeBuilding)) RemoveBuilding(object->GetID());
    const RV3Vector at = object->GetPosition();
    object->UpdateSightPatches(at.x, at.y, true);
}

void KVEntityFaction::AddCity(const CityRef& city) {
    if (!city.IsValid()) return;
    // Compares ids rather than refs, so a second ref to a listed city is not added. Validity is
    // tested first because listed refs can have lost their object.
    for (const CityRef& listed : m_cities)
        if (listed.IsValid() && listed->GetID() == city->GetID()) return;
    m_cities.push_back(city);
}

void KVEntityFaction::AddBuilding(const BuildingRef& building) {
    if (!building.IsValid()) return;
    for (const BuildingRef& listed : m_buildings)
        if (listed.IsValid() && listed->GetID() == building->GetID()) return;
    m_buildings.push_back(building);
}

void KVEntityFaction::RemoveCity(uint32_t id) {
    // Refs that are no longer valid are skipped, not removed, and an unknown id changes nothing.
    const auto found = std::find_if(m_cities.begin(), m_cities.end(),
                                    [&](const CityRef& city) { return city.IsValid() && city->GetID() == id; });
    if (found != m_cities.end()) m_cities.erase(found);
}

void KVEntityFaction::RemoveBuilding(uint32_t id) {
    const auto found = std::find_if(m_buildings.begin(), m_buildings.end(), [&](const BuildingRef& building) {
        return building.IsValid() && building->GetID() == id;
    });
    if (found != m_buildings.end()) m_buildings.erase(found);
}

void KVEntityFaction::AddBrigade(const BrigadeRef& brigade) {
    // The map holds one entry per id, so adding a brigade again just replaces its ref and needs no
    // search.
    if (brigade.IsValid()) m_brigades[brigade->GetID()] = brigade;
}

void KVEntityFaction::RemoveBrigade(uint32_t id) {
    const auto found = m_brigades.find(id);
    if (found == m_brigades.end()) return;
    // The cursor is kept as an id and must not name a removed brigade. If the map iterates 12, 5,
    // 9 and the cursor is 5, removing 5 moves it to 9, and removing 9 then unsets it and stores 0.
    // This must happen before the erase, which invalidates the iterator.
    if (m_brigadeCursorSet && m_brigadeCursor == id) {
        const auto next = std::next(found);
        m_brigadeCursorSet = next != m_brigades.end();
        m_brigadeCursor = m_brigadeCursorSet ? next->first : 0;
    }
    m_brigades.erase(found);
}

// Both sums start again from zero, so the result depends only on the cities now listed and
// repeated calls do not add up.
void KVEntityFaction::RecountTotals() {
    m_ownCityPopulation = 0;
    m_heldCityPopulation = 0;
    for (const CityRef& city : m_cities) {
        if (!city.IsValid()) continue;
        // Negative values are raised to 0 first, since converting a negative float to unsigned is
        // undefined. The fraction is cut per city: 1200.9 and 800.5 add 1200 + 800 = 2000.
        const auto population = static_cast<uint32_t>(std::max(0.0f, city->GetNativePopulation()));
        // A listed city whose own faction is another one counts as held, so each valid city goes
        // into exactly one sum.
        if (city->GetOwnFactionIndex() == m_index) m_ownCityPopulation += population;
        else m_heldCityPopulation += population;
    }
}

void KVEntityFaction::SetCapital(const CityRef& city) {
    KVCity* previous = m_capital.Get();
    // Only the old capital's flag is cleared, and not when the same city is set again. The new
    // city's flags are left as they are.
    if (previous && previous != city.Get()) previous->SetFlags(previous->GetFlags() & ~KVCity::kFlagCapital);
    m_capital = city;
}

// ---- Id pool and task forces --------------------------------------------------------------------

uint32_t KVEntityFaction::NewId() {
    // The search starts after the last id, so gaps are not refilled: with last id 4, ReserveId(9)
    // makes the next id 10, and 5 to 8 stay unused.
    uint32_t id = m_lastId + 1;
    while (m_usedIds.count(id)) ++id;
    m_usedIds.insert(id);
    m_lastId = id;
    return id;
}

void KVEntityFaction::ReserveId(uint32_t id) {
    // For ids that are already fixed. A taken id raises before anything changes.
    if (!m_usedIds.insert(id).second) RV3_THROW(RV3Exception, "Faction id collision", "KVFaction");
    // The maximum keeps the last id from moving back: reserving 3 when it is 9 leaves it at 9.
    m_lastId = std::max(m_lastId, id);
}

KVEntityFaction::TaskForceRef KVEntityFaction::MakeTaskForce(const std::wstring& tag, float x, float y) {
    // Tags must be unique within the faction, but any number of task forces may have an empty one.
    // The check comes first, so a refused tag uses up no id.
    if (!tag.empty() && FindTaskForce(tag).IsValid())
        RV3_THROW(RV3Exception, "Error making task force. Tag already used: " + ToUTF8(tag), "KVFaction");
    auto* taskForce = new KVFactionTaskForce(this);
    taskForce->SetId(NewId());
    taskForce->SetScriptTag(tag);
    // Land and water positions both start at the same point.
    taskForce->SetPosition(KVFactionTaskForce::kLand, RV3Vector(x, y));
    taskForce->SetPosition(KVFactionTaskForce::kWater, RV3Vector(x, y));
    return taskForce->GetSelf();
}

// A linear search that returns the first match, or an empty ref that callers test with IsValid. An
// empty tag finds the first untagged task force, which is why MakeTaskForce skips the search for
// one.
KVEntityFaction::TaskForceRef KVEntityFaction::FindTaskForce(const std::wstring& tag) {
    for (auto it = m_taskForces.Begin(); it != m_taskForces.End(); ++it)
        if (it->GetScriptTag() == tag) return it;
    return {};
}

KVEntityFaction::TaskForceRef KVEntityFaction::FindTaskForceById(uint32_t id) {
    for (auto it = m_taskForces.Begin(); it != m_taskForces.End(); ++it)
        if (it->GetId() == id) return it;
    return {};
}
