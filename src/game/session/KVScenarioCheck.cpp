#include "game/session/KVScenarioCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIGoalRaid.h"
#include "game/ai/KVAISpawnPoints.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/map/KVMapRegion.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlate.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameScenario.h"
#include "game/session/KVScenarioIncludes.h"
#include "game/world/KVEntityCargoPile.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3PathSegmentSerializer.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/types/RV3XMLChildIndex.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// A child element's value as the loader reads it; an absent element leaves the value as it was,
// which is each check's fallback.
template <class T>
bool ReadChild(const RV3XMLTree& element, const wchar_t* name, T& value) {
    return MakeBoundSerializer(&value, value).ReadElementNotify(name, element);
}

// Elements whose reading creates command objects; their "id" is the object's.
const wchar_t* const kCreatingElements[] = {L"brigade", L"traderoute"};

// A city numbers its home brigades 0 to 14; a brigade's skills run from level 0 to 4.
constexpr uint32_t kHomeBrigadeNumbers = 15;
constexpr int32_t kMaxSkillLevel = 4;
// The longest path a trade route may be saved with: many times across the largest map.
constexpr float kMaxRoutePathLength = 1.0e6f;

// What a path segment's geometry allows its saved length to be: a truncated segment is shorter
// than its ends say, never longer.
float GeometricLength(const RV3PathSegment& segment) {
    if (segment.GetSegmentType() == RV3PathSegment::Arc) {
        const auto& arc = static_cast<const RV3ArcSegment&>(segment);
        return std::fabs(arc.GetEndAngle() - arc.GetStartAngle()) * std::fabs(arc.GetRadius());
    }
    return segment.GetStart().Distance(segment.GetEnd());
}

[[noreturn]] void Refuse(const std::wstring& message) { RV3_THROW(RV3Exception, message, "KVGame"); }

std::string AsciiLowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool IsMapId(uint32_t id) { return (id & 0xFFFF0000u) == 0; }

bool HasAttribute(const RV3XMLTree& element, const wchar_t* name) {
    return element.GetAttributes().find(std::wstring(name)) != element.GetAttributes().end();
}

// Items whose values are text a player or an author wrote, where "nan" is a word.
const wchar_t* const kTextElements[] = {L"messages", L"scriptmanager"};

bool IsClassicSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// The non-finite value a text of numbers holds, as written ("inf" in
// "inf 85"); empty when a word is no number or every number is finite. The
// readers take only decimal numbers; "nan" and "inf" are read by none, and
// are told here so that the document is refused before the session changes.
std::wstring NonFiniteWord(std::wstring_view text) {
    std::wstring found;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsClassicSpace(text[at])) ++at;
        const size_t start = at;
        while (at < text.size() && !IsClassicSpace(text[at])) ++at;
        if (start == at) break;
        std::string word;
        for (size_t i = start; i < at; ++i) {
            if (text[i] > 0x7F) return std::wstring();
            word.push_back(static_cast<char>(text[i]));
        }
        const char* first = word.data() + (word[0] == '+' ? 1 : 0);
        double value = 0.0;
        const auto [end, error] = std::from_chars(first, word.data() + word.size(), value);
        if (end != word.data() + word.size() || first == end) return std::wstring();
        if (error == std::errc() && !std::isfinite(value) && found.empty()) found = text.substr(start, at - start);
    }
    return found;
}

// The value as written when it is no finite number; empty otherwise.
std::wstring NonFiniteValue(const RV3XMLDataAny& data) {
    if (data.AsCData()) return NonFiniteWord(data.GetString().Get());
    if (!data.AsFloat() && !data.AsDouble() && !data.AsFloatList() && !data.AsDoubleList()) return std::wstring();
    for (uint32_t i = 0; i < data.Count(); ++i)
        if (!std::isfinite(data.GetDouble(i))) return std::wstring(data.GetString().Get());
    return std::wstring();
}

}  // namespace

KVScenarioCheck::KVScenarioCheck(KVGame& game, KVScenarioIncludes& includes) : m_game(game), m_includes(includes) {}

void KVScenarioCheck::Check(const RV3XMLTree& scenario) {
    CheckDocument(scenario);
    CheckReferences();
}

void KVScenarioCheck::CheckNesting(const RV3XMLTree& document) {
    std::vector<std::pair<const RV3XMLTree*, uint32_t>> pending{{&document, 1}};
    while (!pending.empty()) {
        const auto [element, level] = pending.back();
        pending.pop_back();
        if (level > kMaxNesting)
            Refuse(FormatWString(L"The document nests elements more than %u levels deep.", kMaxNesting));
        for (const RV3XMLElement* child : element->GetChildren())
            if (const RV3XMLTree* inner = child->AsTree()) pending.emplace_back(inner, level + 1);
    }
}

void KVScenarioCheck::CheckNumbers(const RV3XMLTree& document) {
    std::vector<const RV3XMLTree*> pending;
    for (const RV3XMLElement* child : document.GetChildren()) {
        const RV3XMLTree* item = child->AsTree();
        if (item && std::find(std::begin(kTextElements), std::end(kTextElements), item->GetName()) ==
                        std::end(kTextElements))
            pending.push_back(item);
    }
    while (!pending.empty()) {
        const RV3XMLTree& element = *pending.back();
        pending.pop_back();
        for (const auto& [name, value] : element.GetAttributes())
            if (const std::wstring bad = NonFiniteValue(*value); !bad.empty())
                Refuse(L"\"" + element.GetName() + L"\" has " + name.Get() + L"='" + bad + L"', which is no finite number.");
        for (const RV3XMLElement* child : element.GetChildren()) {
            if (const RV3XMLTree* inner = child->AsTree()) {
                pending.push_back(inner);
            } else if (const RV3XMLDataAny* data = child->AsDataAny()) {
                if (const std::wstring bad = NonFiniteValue(*data); !bad.empty())
                    Refuse(L"\"" + element.GetName() + L"\" holds '" + bad + L"', which is no finite number.");
            }
        }
    }
}

// In the reader's order: the version, the includes, then the document's own
// items; first of all its shape, which the other steps walk.
void KVScenarioCheck::CheckDocument(const RV3XMLTree& document) {
    CheckNesting(document);
    CheckNumbers(document);
    const RV3XMLChildIndex items(document);
    // The reader's own version step, so that both refuse alike; it changes nothing.
    KVScenarioContext context{m_game, m_includes.GetDepth() > 0, nullptr};
    FindScenarioItem(L"vermajor")->read(context, items);
    CheckIncludes(items);
    // A document's factions are all made before its player faction and relations are read.
    for (const RV3XMLTree* faction : items.Named(L"faction")) CheckFaction(*faction);
    for (const RV3XMLElement* child : document.GetChildren())
        if (const RV3XMLTree* element = child->AsTree()) CheckElement(*element);
}

// A refusal inside an included document names the file it is in.
void KVScenarioCheck::CheckIncludes(const RV3XMLChildIndex& document) {
    for (const RV3XMLTree* include : document.Named(L"include")) {
        std::wstring file;
        MakeBoundSerializer(&file).ReadAttributeNotify(L"file", *include);
        KVScenarioIncludes::Scope included(m_includes, file);
        try {
            CheckDocument(included.Tree());
        } catch (const KVScenarioLoadRecoverableException&) {
            throw;
        } catch (const RV3Exception& error) {
            std::wstring text = KVScenarioIncludes::RefusalText(file, error.WideMessage());
            RV3_THROW(KVScenarioLoadRecoverableException, text, "KVGame");
        }
    }
}

void KVScenarioCheck::CheckElement(const RV3XMLTree& element) {
    const std::wstring& name = element.GetName();
    if (name == L"region") CheckRegion(element);
    else if (name == L"city") CheckCity(element);
    else if (name == L"building") CheckBuilding(element);
    else if (name == L"brigade") CheckBrigade(element);
    else if (name == L"xref-brigade-container" || name == L"xref-brigade-brigade" || name == L"brigade-command")
        CheckBrigadeTie(element);
    else if (name == L"quickselect") CheckQuickSelect(element);
    else if (name == L"aitaskforce") CheckTaskForce(element);
    else if (name == L"aigoal") CheckGoal(element);
    else if (name == L"traderoute") CheckTradeRoute(element);
    else if (name == L"raidnode") {
        uint32_t id = 0;
        MakeBoundSerializer(&id, 0u).ReadAttributeNotify(L"id", element);
        if (!m_game.TrackRaidNodeById(id).IsValid())
            Refuse(FormatWString(L"\"raidnode\" names raid node %u, which is not a raid node of the map.", id));
    }
    else if (name == L"pressureplates") {
        m_platesRead = true;
        // Each plate's kind element holds its name.
        for (const RV3XMLElement* child : element.GetChildren())
            if (const RV3XMLTree* plate = child->AsTree()) {
                std::string plateName;
                ReadChild(*plate, L"name", plateName);
                m_plates.insert(plateName);
            }
    }
    else if (name == L"scriptmanager") CheckScripts(element);
    else if (name == L"quest") CheckQuest(element);
    else if (IsMessageKeyElement(name)) CheckMessageKey(element);
    else if (name == L"playerfaction") CheckPlayerFaction(element);
    else if (name == L"factionrelation") CheckFactionRelation(element);
    // Ids are looked at first: their message says more than that of a row
    // that cannot be read yet.
    if (const KVScenarioItem* item = FindScenarioItem(name); item && !item->built)
        Refuse(L"\"" + name + L"\" cannot be loaded by this version: the game has no objects of its kind yet.");
    if (std::find(std::begin(kCreatingElements), std::end(kCreatingElements), name) != std::end(kCreatingElements) &&
        HasAttribute(element, L"id")) {
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
        m_createdIds.insert(id);
    }
    // A brigade's element keeps its ID among the commandable object's fields.
    if (name == L"brigade") {
        uint32_t id = 0;
        if (ReadChild(element, L"id", id)) {
            m_createdIds.insert(id);
            m_createdBrigades.insert(id);
        }
        for (RV3XMLChildIterator it(L"pressureplate", element); !it.AtEnd(); it.Next()) {
            std::string plate;
            MakeBoundSerializer(&plate).ReadXMLNotify(*it.Current().AsTree());
            m_standingPlates.emplace_back(id, plate);
        }
    }
}

// Reading a second quest element would read the state again over the first
// while the manager's lookups still point at what that read deletes. The
// files it names come from another player: the objective files are read and
// the script file is run, so each must name a file of the game's data folders.
void KVScenarioCheck::CheckQuest(const RV3XMLTree& element) {
    if (++m_questElements > 1)
        Refuse(L"The documents hold more than one \"quest\" element; a game has one quest state.");
    for (const RV3XMLElement* child : element.GetChildren()) {
        const RV3XMLTree* section = child->AsTree();
        if (!section) continue;
        const bool objective = section->GetName() == L"ObjectiveFile";
        if (!objective && section->GetName() != L"CriticalCompleteScriptFile") continue;
        std::wstring file;
        if (objective) file = RV3BoundSerializer<KVQuestObjective>::FileName(*section);
        else MakeBoundSerializer(&file).ReadXMLNotify(*section);
        // No script file is a quest state without one; every objective names its file.
        if (!objective && file.empty()) continue;
        // The rule the objective files' reader and the script file's loader apply.
        if (!RV3FileManager::IsConfinedPath(file))
            Refuse(L"\"" + section->GetName() + L"\" names '" + file +
                   L"', which is no relative path inside the game's data folders (no \"..\", \"~\", drive or \"name:\").");
    }
}

bool KVScenarioCheck::IsMessageKeyElement(const std::wstring& name) {
    for (const KVGame::MessageKeyField& field : KVGame::kMessageKeyFields)
        if (name == field.element) return true;
    return false;
}

// The reader looks the key up in the game's texts as it applies it; an unknown one is refused
// here, before anything changes.
void KVScenarioCheck::CheckMessageKey(const RV3XMLTree& element) const {
    std::string key;
    MakeBoundSerializer(&key, std::string()).ReadXMLNotify(element);
    uint32_t index = 0;
    if (!key.empty() && !GetLanguage(kLanguageKV).TryGetIndex(key, index))
        Refuse(L"\"" + element.GetName() + L"\" names the text '" + ToWide(key) + L"', which the game's texts do not hold.");
}

// Region ids are taken exactly, as the reader takes them: the nearest
// region would uncover the fog of one the player never saw.
void KVScenarioCheck::CheckRegion(const RV3XMLTree& element) const {
    if (RV3XMLChildIterator(L"id", element).AtEnd()) Refuse(L"\"region\" has no id.");
    KVMapRegion read;
    MakeBoundSerializer(&read).ReadXMLNotify(element);
    if (!m_game.GetRegionIndex().FindMapRegionById(read.m_id))
        Refuse(FormatWString(L"\"region\" names region %d, which is not a region of the map.", read.m_id));
}

// Cities come only from the map; a document updates them.
namespace {

constexpr int kIndexedCities = 0;
constexpr int kIndexedBuildings = 1;
constexpr int kIndexedPiles = 2;

// Sorted by ID, the first of an ID as the list has it: one array where a hash node per object
// cost an allocation and a free apiece on a map of thousands of cities.
template <class T>
KVScenarioCheck::ObjectsById FirstById(KVObjectIndex<T>& index) {
    KVScenarioCheck::ObjectsById byId;
    byId.reserve(index.GetList().Size());
    for (const T& object : std::as_const(index.GetList()))
        byId.emplace_back(object.GetID(), static_cast<const KVCmdObject*>(&object));
    const auto ordered = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(byId.begin(), byId.end(), ordered)) std::stable_sort(byId.begin(), byId.end(), ordered);
    byId.erase(std::unique(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               byId.end());
    return byId;
}

}  // namespace

const void* KVScenarioCheck::FindIndexed(int kind, uint32_t id) const {
    std::optional<ObjectsById>& byId = m_indexed[kind];
    if (!byId) {
        if (kind == kIndexedCities) byId = FirstById(m_game.GetCities());
        else if (kind == kIndexedBuildings) byId = FirstById(m_game.GetBuildings());
        else byId = FirstById(m_game.GetCargoPileIndex());
    }
    const auto found = std::lower_bound(byId->begin(), byId->end(), id,
                                        [](const auto& entry, uint32_t key) { return entry.first < key; });
    return found != byId->end() && found->first == id ? found->second : nullptr;
}

void KVScenarioCheck::CheckCity(const RV3XMLTree& element) const {
    if (!HasAttribute(element, L"id")) Refuse(L"\"city\" has no id.");
    uint32_t id = 0;
    MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
    if (!IsMapId(id) || !FindIndexed(kIndexedCities, id))
        Refuse(FormatWString(L"\"city\" names city %u, which is not a city of the map.", id));
    // A stockpile goes to level 3; setting a higher one raises while the session is being filled.
    uint32_t level = 0;
    if (ReadChild(element, L"supplylevel", level) && level > 3)
        Refuse(FormatWString(L"\"city\" %u has supplylevel %u; a stockpile goes to level 3.", id, level));
}

// A negative stage is no stage a building can stand at: the building's tick
// would refuse it every frame.
void KVScenarioCheck::CheckBuilding(const RV3XMLTree& element) const {
    if (!HasAttribute(element, L"id")) Refuse(L"\"building\" has no id.");
    uint32_t id = 0;
    MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
    if (!IsMapId(id) || !FindIndexed(kIndexedBuildings, id))
        Refuse(FormatWString(L"\"building\" names building %u, which is not a building of the map.", id));
    float stage = 0.0f;
    if (ReadChild(element, L"stage", stage) && stage < 0.0f)
        Refuse(FormatWString(L"\"building\" %u has stage %g; a building's stage is 0 (ruins) or more.", id,
                             static_cast<double>(stage)));
}

// What a brigade's reader would take on trust and fail with later: a home city's number past the
// fifteen it hands out (the next numbering would raise in the game's tick), more units than the
// type can ever field (each spawned, so a huge count exhausts memory), a level the experience table
// has no row for and a skill level beyond 4, which the skill values raise on.
void KVScenarioCheck::CheckBrigade(const RV3XMLTree& element) const {
    uint32_t id = 0;
    if (HasAttribute(element, L"id"))
        MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
    else
        ReadChild(element, L"id", id);
    uint32_t number = 0;
    if (ReadChild(element, L"homecitynumber", number) && number >= kHomeBrigadeNumbers)
        Refuse(FormatWString(L"\"brigade\" %u has homecitynumber %u; a city numbers its brigades 0 to %u.", id,
                             number, kHomeBrigadeNumbers - 1));
    uint32_t level = 0;
    const uint32_t levels = static_cast<uint32_t>(m_game.GetTuning().xpLevels.size());
    if (ReadChild(element, L"level", level) && level > levels)
        Refuse(FormatWString(L"\"brigade\" %u has level %u; the experience table goes to level %u.", id, level,
                             levels));
    for (const wchar_t* skill : {L"logistics", L"initiative", L"heroics", L"engineering"}) {
        int32_t value = 0;
        if (ReadChild(element, skill, value) && value > kMaxSkillLevel)
            Refuse(FormatWString(L"\"brigade\" %u has %ls %d; a skill goes to level %d.", id, skill, value,
                                 kMaxSkillLevel));
    }
    // The reader looks its texts up by key as it applies them, and an unknown key would end the
    // load half-way.
    for (const wchar_t* text : {L"name", L"tooltip", L"pedia"}) {
        std::string key;
        uint32_t index = 0;
        if (ReadChild(element, text, key) && !key.empty() &&
            !GetLanguage(kLanguageKV).TryGetIndex(key, index))
            Refuse(FormatWString(L"\"brigade\" %u names the text '%ls' as its %ls, which the game's texts do not hold.",
                                 id, ToWide(key).c_str(), text));
    }
    std::string typeName;
    MakeBoundSerializer(&typeName).ReadAttributeNotify(L"enttype", element);
    RV3App* app = m_game.GetApp();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    const auto* type = entities ? dynamic_cast<const KVBrigadeType*>(
                                      entities->FindEntityType("brigade", typeName, KVBrigadeType::kClassId))
                                : nullptr;
    uint32_t units = 0;
    ReadChild(element, L"numunits", units);
    const KVBrigadeType::Definition* definition = type ? &type->GetDefinition() : nullptr;
    const int64_t full = type ? type->GetFullUnitCount() : 0;
    if (static_cast<int64_t>(units) > full)
        Refuse(FormatWString(L"\"brigade\" %u has numunits %u; its type '%ls' fields at most %lld.", id, units,
                             ToWide(typeName).c_str(), static_cast<long long>(full)));
    // Without "numunits" the reader spawns as many as the reinforcements give, as unbounded.
    uint32_t reinforcements = 0;
    ReadChild(element, L"numreinforcements", reinforcements);
    if (type && !element.FindChild(L"numunits", false)) {
        const int64_t spawned = static_cast<int64_t>(reinforcements) * std::max(0, definition->reinforcesize) +
                                static_cast<int64_t>(type->GetBuildValues().unitCount);
        if (spawned > full)
            Refuse(FormatWString(L"\"brigade\" %u has numreinforcements %u, which gives %lld units; its type '%ls' "
                                 L"fields at most %lld.",
                                 id, reinforcements, static_cast<long long>(spawned), ToWide(typeName).c_str(),
                                 static_cast<long long>(full)));
    }
    // The reader makes the brigade of its type before anything else.
    if (!type)
        Refuse(FormatWString(L"\"brigade\" %u names type '%ls', which is no brigade type.", id,
                             ToWide(typeName).c_str()));
}

void KVScenarioCheck::CheckBrigadeTie(const RV3XMLTree& element) {
    const auto brigade = [&](const wchar_t* attribute) {
        uint32_t id = 0;
        MakeBoundSerializer(&id, 0u).ReadAttributeNotify(attribute, element);
        m_cmdObjects.push_back({element.GetName(), 0, id, true});
    };
    if (element.GetName() == L"brigade-command") {
        brigade(L"brigadeid");
    } else if (element.GetName() == L"xref-brigade-brigade") {
        brigade(L"brigade1-id");
        brigade(L"brigade2-id");
        m_groupLinks.emplace_back(m_cmdObjects[m_cmdObjects.size() - 2].id, m_cmdObjects.back().id);
    } else {
        brigade(L"brigade-id");
        uint32_t container = 0;
        MakeBoundSerializer(&container, 0u).ReadAttributeNotify(L"container-id", element);
        m_cmdObjects.push_back({element.GetName(), 0, container, false});
        m_containerTies.emplace_back(m_cmdObjects[m_cmdObjects.size() - 2].id, container);
    }
}

void KVScenarioCheck::CheckTradeRoute(const RV3XMLTree& element) {
    uint32_t id = 0;
    MakeBoundSerializer(&id, 0u).ReadAttributeNotify(L"id", element);
    const auto stateName = [&](const RV3XMLTree& holder, const std::vector<std::wstring>& names) {
        for (RV3XMLChildIterator it(L"state", holder); !it.AtEnd(); it.Next()) {
            std::wstring state;
            MakeBoundSerializer(&state).ReadXMLNotify(*it.Current().AsTree());
            if (std::find(names.begin(), names.end(), state) == names.end())
                Refuse(FormatWString(L"\"traderoute\" %u has state '%ls', which is no state of its kind.", id,
                                     state.c_str()));
        }
    };
    stateName(element, {L"initializing", L"building", L"active", L"detaching", L"delete"});
    for (const wchar_t* key : {L"startnodeid", L"endnodeid", L"startobjid", L"endobjid"}) {
        uint32_t object = 0;
        if (!ReadChild(element, key, object) || object == 0) continue;
        m_cmdObjects.push_back({L"traderoute", 0, object, false});
        const bool node = key == std::wstring(L"startnodeid") || key == std::wstring(L"endnodeid");
        if (node && !m_routeNodes.insert(object).second)
            Refuse(FormatWString(L"\"traderoute\" %u names node %u, which is the node of another route.", id, object));
    }
    float length = 0.0f;
    ReadChild(element, L"pathlength", length);
    // The route walks its stretches to the saved length, and each segment to its own saved length:
    // each must be what the segments' ends make of it, within the rounding of the saved numbers.
    std::unique_ptr<RV3PathSegment> path;
    MakeBoundSerializer(&path).ReadElementNotify(L"path", element);
    double segments = 0.0;
    for (const RV3PathSegment* segment = path.get(); segment; segment = segment->GetNext()) {
        const float own = segment->GetLength(), made = GeometricLength(*segment);
        if (!(own >= 0.0f && own <= made + std::max(0.01f, 1e-4f * made)))
            Refuse(FormatWString(L"\"traderoute\" %u has a path segment of len %g whose ends are %g apart.", id,
                                 static_cast<double>(own), static_cast<double>(made)));
        segments += own;
    }
    if (!(length >= 0.0f && length <= kMaxRoutePathLength))
        Refuse(FormatWString(L"\"traderoute\" %u has pathlength %g; a route's path is from 0 to %g long.", id,
                             static_cast<double>(length), static_cast<double>(kMaxRoutePathLength)));
    if (path && !(std::fabs(segments - length) <= std::max(0.01, 1e-4 * segments)))
        Refuse(FormatWString(L"\"traderoute\" %u has pathlength %g; its path's segments are %g long.", id,
                             static_cast<double>(length), segments));
    // The upgrade level is at most the top of the route's length classes; more would overflow
    // the trade rate's arithmetic.
    uint32_t upgrade = 0;
    if (ReadChild(element, L"upgrade", upgrade) &&
        upgrade > KVTradeRoute::kMaxUpgradeLevel)
        Refuse(FormatWString(L"\"traderoute\" %u has upgrade %u; a route is upgraded 0 to %u times.", id, upgrade,
                             KVTradeRoute::kMaxUpgradeLevel));
    for (RV3XMLChildIterator it(L"caravan", element); !it.AtEnd(); it.Next()) {
        const RV3XMLTree& caravan = *it.Current().AsTree();
        stateName(caravan, {L"normal", L"paused", L"retreating", L"exiting", L"entering"});
        float at = 0.0f;
        if (ReadChild(caravan, L"pathpos", at) &&
            (at < -0.1f || at > length + 0.1f))
            Refuse(FormatWString(L"\"traderoute\" %u has a caravan at pathpos %g, off its path of length %g.", id,
                                 static_cast<double>(at), static_cast<double>(length)));
        uint32_t brigade = 0;
        if (ReadChild(caravan, L"brigadeid", brigade) && brigade != 0)
            m_cmdObjects.push_back({L"traderoute", 0, brigade, true});
    }
}

void KVScenarioCheck::CheckTaskForce(const RV3XMLTree& element) {
    uint32_t id = 0;
    std::string faction;
    MakeBoundSerializer(&id, 0u).ReadAttributeNotify(L"id", element);
    MakeBoundSerializer(&faction, std::string()).ReadAttributeNotify(L"faction", element);
    if (!m_taskForceIds.emplace(faction, id).second)
        Refuse(FormatWString(L"\"aitaskforce\" %u of faction '%ls' is not the only task force with that id.", id,
                             ToWide(faction).c_str()));
    for (RV3XMLChildIterator it(L"brigadeid", element); !it.AtEnd(); it.Next()) {
        uint32_t brigade = 0;
        MakeBoundSerializer(&brigade).ReadXMLNotify(*it.Current().AsTree());
        if (!m_taskForceBrigades.insert(brigade).second)
            Refuse(FormatWString(L"\"aitaskforce\" %u names brigade %u, which another task force holds.", id, brigade));
        m_cmdObjects.push_back({element.GetName(), id, brigade, true});
    }
}

// The spawning goals' points must stand where their readers will find open land, and the flocks
// and migrants they name must be brigades: each reader raises half way through the goal otherwise.
void KVScenarioCheck::CheckGoal(const RV3XMLTree& element) {
    std::string type;
    MakeBoundSerializer(&type, std::string()).ReadAttributeNotify(L"goaltype", element);
    std::string faction;
    MakeBoundSerializer(&faction, std::string()).ReadAttributeNotify(L"faction", element);
    if (type == "defensemanager") {
        // The reader raises for a faction's second manager, after the world has been cleared.
        if (!m_managedFactions.insert(AsciiLowered(faction)).second)
            Refuse(L"\"aigoal\" (defensemanager) is the second defense manager of faction '" + ToWide(faction) +
                   L"'; a faction has one.");
        // The goals read after it link to its points' target records.
        for (RV3XMLChildIterator it(L"poi", element); !it.AtEnd(); it.Next()) {
            const RV3XMLTree* poi = it.Current().AsTree();
            if (!poi) continue;
            uint32_t objectId = 0;
            ReadChild(*poi, L"objid", objectId);
            if (objectId == 0) continue;
            m_managerObjects.emplace(AsciiLowered(faction), objectId);
            for (RV3XMLChildIterator data(L"userdata", *poi); !data.AtEnd(); data.Next()) {
                const RV3XMLTree* record = data.Current().AsTree();
                std::string kind;
                if (record) MakeBoundSerializer(&kind, std::string()).ReadAttributeNotify(L"datatype", *record);
                if (kind == "target") m_targetRecords.emplace(AsciiLowered(faction), objectId);
            }
        }
        return;
    }
    if (type == "offense") {
        // A loaded offense goal joins its faction's defense manager, read before it; a faction the
        // documents do not make is skipped by the reader.
        if (m_factionNames.contains(AsciiLowered(faction)) && !m_managedFactions.contains(AsciiLowered(faction)))
            Refuse(L"\"aigoal\" (offense) of faction '" + ToWide(faction) +
                   L"' comes before any defense manager of that faction.");
        CheckOffenseGoal(element);
        return;
    }
    if (type == "raid") {
        if (m_factionNames.contains(AsciiLowered(faction)) && !m_managedFactions.contains(AsciiLowered(faction)))
            Refuse(L"\"aigoal\" (raid) of faction '" + ToWide(faction) +
                   L"' comes before any defense manager of that faction.");
        CheckRaidGoal(element);
        return;
    }
    if (type == "defend") {
        // A loaded defend goal links to its faction's defense manager as it is read, and raises
        // without one.
        if (m_factionNames.contains(AsciiLowered(faction)) && !m_managedFactions.contains(AsciiLowered(faction)))
            Refuse(L"\"aigoal\" (defend) of faction '" + ToWide(faction) +
                   L"' comes before any defense manager of that faction.");
        CheckDefendGoal(element, faction);
        return;
    }
    const bool migrants = type == "managemigrants";
    if (!migrants && type != "managesheep") return;
    const std::wstring kind = ToWide(type);
    for (RV3XMLChildIterator it(L"spawnpoint", element); !it.AtEnd(); it.Next()) {
        const RV3XMLTree* point = it.Current().AsTree();
        if (!point) continue;
        RV3Vector pos;
        uint32_t regionId = 0;
        MakeBoundSerializer(&pos).ReadElementNotify(L"pos", *point);
        ReadChild(*point, L"region", regionId);
        if (regionId != 0 && !m_game.GetRegionById(static_cast<int32_t>(regionId)))
            Refuse(FormatWString(L"\"aigoal\" (%ls) has a spawn point in region %u, which is not a region of the map.",
                                 kind.c_str(), regionId));
        const KVPathRegion* region = m_game.FindPathRegionAt(pos);
        if (!region || !kvspawn::IsOpenLand(region->GetFlags()))
            Refuse(FormatWString(L"\"aigoal\" (%ls) has a spawn point at (%.2f, %.2f), which is not open land of the map.",
                                 kind.c_str(), static_cast<double>(pos.x), static_cast<double>(pos.y)));
        if (migrants) AddBrigadeReferences(element, *point, L"migrant");
    }
    if (!migrants) AddBrigadeReferences(element, element, L"sheep");
}

std::map<uint32_t, uint32_t> KVScenarioCheck::CheckGoalPOIs(const RV3XMLTree& element, const RV3XMLTree& holder) {
    std::map<uint32_t, uint32_t> objects;
    for (RV3XMLChildIterator it(L"poi", holder); !it.AtEnd(); it.Next()) {
        const RV3XMLTree* poi = it.Current().AsTree();
        if (!poi) continue;
        uint32_t id = 0, regionId = 0, objectId = 0;
        MakeBoundSerializer(&id, 0u).ReadAttributeNotify(L"id", *poi);
        ReadChild(*poi, L"region", regionId);
        ReadChild(*poi, L"objid", objectId);
        if (!m_game.GetRegionById(static_cast<int32_t>(regionId)))
            Refuse(FormatWString(L"\"aigoal\" has a point of interest in region %u, which is not a region of the map.",
                                 regionId));
        if (objectId != 0) m_cmdObjects.push_back({element.GetName(), 0, objectId, false});
        objects[id] = objectId;
    }
    return objects;
}

void KVScenarioCheck::CheckOffenseGoal(const RV3XMLTree& element) {
    const std::map<uint32_t, uint32_t> points = CheckGoalPOIs(element, element);
    // The reader takes the key as an object's ID first, then as a point's id.
    uint32_t base = 0;
    ReadChild(element, L"forcebase", base);
    if (base != 0) {
        bool onObject = false, named = false;
        for (const auto& [id, object] : points) {
            if (object == base) onObject = named = true;
            else if (id == base) named = true;
        }
        if (named && !onObject)
            Refuse(FormatWString(L"\"aigoal\" (offense) has force base %u, a point of interest without an object.", base));
    }
    KVAIGoalOffense::TaskStatus status = KVAIGoalOffense::kActive;
    try {
        KVEntityCommandType::KVCommand command = KVEntityCommandType::kSiege;
        MakeBoundSerializer(&command).ReadElementNotify(L"command", element);
        ReadChild(element, L"taskstatus", status);
    } catch (const RV3Exception&) {
        Refuse(L"\"aigoal\" (offense) names a command or a task state the game does not know.");
    }
    // An active goal of its own links to the record of its target object.
    bool dontLink = false, reinforcement = false;
    ReadChild(element, L"dontlink", dontLink);
    ReadChild(element, L"reinforcement", reinforcement);
    uint32_t target = 0;
    ReadChild(element, L"targetid", target);
    const bool onObject = std::any_of(points.begin(), points.end(), [&](const auto& entry) { return entry.second == target; });
    std::string faction;
    MakeBoundSerializer(&faction, std::string()).ReadAttributeNotify(L"faction", element);
    if (target != 0 && onObject && !dontLink && !reinforcement && status == KVAIGoalOffense::kActive)
        ClaimTargetRecord(faction, target, L"offense");
    CheckCombatGoal(element, L"combatgoal", L"offense");
}

void KVScenarioCheck::CheckRaidGoal(const RV3XMLTree& element) {
    CheckGoalPOIs(element, element);
    uint32_t node = 0;
    ReadChild(element, L"nodeid", node);
    if (!m_game.TrackRaidNodeById(node).IsValid())
        Refuse(FormatWString(L"\"aigoal\" (raid) names raid node %u, which is not a raid node of the map.", node));
    else if (!m_raidedNodes.insert(node).second)
        Refuse(FormatWString(L"\"aigoal\" (raid) names raid node %u, which another raid goal already raids.", node));
    try {
        KVAIGoalRaid::AIMode mode = KVAIGoalRaid::kMoveNode;
        ReadChild(element, L"mode", mode);
    } catch (const RV3Exception&) {
        Refuse(L"\"aigoal\" (raid) names a mode the game does not know.");
    }
    CheckCombatGoal(element, L"combatgoal", L"raid");
}

void KVScenarioCheck::CheckCombatGoal(const RV3XMLTree& element, const wchar_t* key, const wchar_t* kind) {
    for (RV3XMLChildIterator it(key, element); !it.AtEnd(); it.Next()) {
        const RV3XMLTree* combat = it.Current().AsTree();
        if (!combat) continue;
        const std::map<uint32_t, uint32_t> own = CheckGoalPOIs(element, *combat);
        for (RV3XMLChildIterator enemy(L"enemy", *combat); !enemy.AtEnd(); enemy.Next()) {
            const RV3XMLTree* saved = enemy.Current().AsTree();
            if (!saved) continue;
            uint32_t id = 0;
            MakeBoundSerializer(&id, 0u).ReadXMLNotify(*saved);
            const bool listed = std::any_of(own.begin(), own.end(), [&](const auto& entry) { return entry.second == id; });
            if (id == 0 || !listed)
                Refuse(FormatWString(L"\"aigoal\" (%ls) has a combat goal whose enemy %u is none of its points.", kind,
                                     id));
            m_cmdObjects.push_back({element.GetName(), 0, id, true});
        }
        break;
    }
}

void KVScenarioCheck::ClaimTargetRecord(const std::string& faction, uint32_t objectId, const wchar_t* kind) {
    const std::pair<std::string, uint32_t> key{AsciiLowered(faction), objectId};
    if (!m_targetRecords.contains(key)) return;
    if (!m_linkedTargets.insert(key).second)
        Refuse(FormatWString(L"\"aigoal\" (%ls) of faction '%ls' links target %u, which another goal of the faction "
                             L"holds.",
                             kind, ToWide(faction).c_str(), objectId));
}

// The defend goal's reader finds its base and its targets among its points by their objects, and
// its task forces among its faction's; each it misses raises.
void KVScenarioCheck::CheckDefendGoal(const RV3XMLTree& element, const std::string& faction) {
    const std::map<uint32_t, uint32_t> points = CheckGoalPOIs(element, element);
    const auto onObject = [&](uint32_t key) {
        return key != 0 && std::any_of(points.begin(), points.end(), [&](const auto& entry) { return entry.second == key; });
    };
    uint32_t base = 0;
    ReadChild(element, L"forcebase", base);
    if (!onObject(base))
        Refuse(FormatWString(L"\"aigoal\" (defend) has force base %u, which is the object of none of its points.",
                             base));
    // Linking stops at the first target the manager keeps no point for.
    bool linking = true;
    for (RV3XMLChildIterator it(L"defendtarget", element); !it.AtEnd(); it.Next()) {
        const RV3XMLTree* saved = it.Current().AsTree();
        if (!saved) continue;
        uint32_t target = 0;
        MakeBoundSerializer(&target, 0u).ReadXMLNotify(*saved);
        if (!onObject(target))
            Refuse(FormatWString(L"\"aigoal\" (defend) has target %u, which is the object of none of its points.",
                                 target));
        linking = linking && m_managerObjects.contains({AsciiLowered(faction), target});
        if (linking) ClaimTargetRecord(faction, target, L"defend");
    }
    for (const wchar_t* key : {L"taskforceid", L"watertaskforceid"}) {
        uint32_t id = 0;
        ReadChild(element, key, id);
        if (id != 0) m_defendTaskForces.emplace_back(AsciiLowered(faction), id);
    }
    CheckCombatGoal(element, L"combatgoal", L"defend");
    CheckCombatGoal(element, L"watercombatgoal", L"defend");
}

void KVScenarioCheck::AddBrigadeReferences(const RV3XMLTree& element, const RV3XMLTree& holder, const wchar_t* key) {
    for (RV3XMLChildIterator it(key, holder); !it.AtEnd(); it.Next()) {
        const RV3XMLTree* saved = it.Current().AsTree();
        if (!saved) continue;
        uint32_t id = 0;
        MakeBoundSerializer(&id, 0u).ReadXMLNotify(*saved);
        m_cmdObjects.push_back({element.GetName(), 0, id, true});
    }
}

void KVScenarioCheck::CheckQuickSelect(const RV3XMLTree& element) {
    uint32_t slot = 0;
    MakeBoundSerializer(&slot).ReadAttributeNotify(L"slot", element);
    if (slot >= KVGame::kSelectGroupCount)
        Refuse(FormatWString(L"\"quickselect\" names slot %u; the slots run from 0 to %u.", slot,
                             KVGame::kSelectGroupCount - 1));
    for (RV3XMLChildIterator it(L"obj", element); !it.AtEnd(); it.Next()) {
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadXMLNotify(*it.Current().AsTree());
        m_cmdObjects.push_back({element.GetName(), slot, id});
    }
}

// Reading the scripts erases the running ones first: a list that could not
// all run is refused before anything is changed.
void KVScenarioCheck::CheckScripts(const RV3XMLTree& element) const {
    std::size_t scripts = 0;
    for (RV3XMLChildIterator it(L"script", element); !it.AtEnd(); it.Next()) ++scripts;
    RV3ScriptManager::RequireRoomForSavedScripts(scripts);
}

void KVScenarioCheck::CheckReferences() const {
    // The task forces are read before the goals, whatever their place in the document.
    std::set<std::pair<std::string, uint32_t>> forces;
    for (const auto& [faction, id] : m_taskForceIds) forces.emplace(AsciiLowered(faction), id);
    for (const auto& [faction, id] : m_defendTaskForces)
        if (!forces.contains({faction, id}))
            Refuse(FormatWString(L"\"aigoal\" (defend) names task force %u, which faction '%ls' does not have.", id,
                                 ToWide(faction).c_str()));
    for (const Reference& reference : m_cmdObjects) {
        if (!reference.brigade) continue;
        if (!IsMapBrigade(reference.id) && !m_createdBrigades.contains(reference.id))
            Refuse(FormatWString(L"\"%ls\" names object %u, which is not a brigade of the map or of the document.",
                                 reference.element.c_str(), reference.id));
    }
    for (const Reference& reference : m_cmdObjects)
        if (!reference.brigade && !IsMapCmdObject(reference.id) && !m_createdIds.contains(reference.id))
            Refuse(reference.element != L"quickselect"
                       ? FormatWString(L"\"%ls\" names object %u, which is not a command object of the map or of the document.",
                                       reference.element.c_str(), reference.id)
                       : FormatWString(
                L"\"%ls\" (slot %u) names object %u, which is not a command object of the map or of the document.",
                reference.element.c_str(), reference.slot, reference.id));
    // A brigade stands only on the plates the documents make, or on the game's own when no
    // document replaces them.
    std::set<std::string> plates = m_plates;
    if (!m_platesRead)
        for (const KVPressurePlate& plate : m_game.GetPressurePlateManager().Plates()) plates.insert(plate.GetName());
    for (const auto& [brigade, plate] : m_standingPlates)
        if (!plates.contains(plate))
            Refuse(FormatWString(L"\"brigade\" %u stands on pressure plate '%ls', which no document makes.", brigade,
                                 ToWide(plate).c_str()));
    CheckContainerCycles();
    CheckLinkRings();
}

namespace {

// The highest last id a faction's id pool may be saved with.
constexpr uint32_t kMaxLastFactionId = 0x7fffffffu;

}  // namespace

void KVScenarioCheck::CheckFaction(const RV3XMLTree& element) {
    std::string type;
    MakeBoundSerializer(&type, std::string()).ReadAttributeNotify(L"enttype", element);
    RV3App* app = m_game.GetApp();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    if (!entities || !entities->FindEntityType("faction", type, KVEntityFactionType::kClassId))
        Refuse(L"\"faction\" names faction type '" + ToWide(type) + L"', which is not a faction type of the game.");
    bool discovered = false;
    int32_t baseIncome = 0;
    uint32_t lastId = 0;
    ReadChild(element, L"discovered", discovered);
    ReadChild(element, L"baseincome", baseIncome);
    ReadChild(element, L"maxfactionid", lastId);
    // The number reader takes the text in the signed 32-bit range, so "-12" comes back as
    // 4294967284: the faction's id pool would start there and its next ids wrap round to 0. The
    // pool hands out ids one at a time from the saved last one; a real game stays far below 2^31.
    if (lastId > kMaxLastFactionId)
        Refuse(FormatWString(L"\"faction\" '%ls' has maxfactionid %u; it is from 0 to %u.", ToWide(type).c_str(),
                             lastId, kMaxLastFactionId));
    m_factionNames.insert(AsciiLowered(type));
}

void KVScenarioCheck::CheckFactionRelation(const RV3XMLTree& element) const {
    std::string names[2];
    MakeBoundSerializer(&names[0], std::string()).ReadAttributeNotify(L"faction1", element);
    MakeBoundSerializer(&names[1], std::string()).ReadAttributeNotify(L"faction2", element);
    for (const std::string& name : names)
        if (!m_factionNames.contains(AsciiLowered(name)))
            Refuse(L"\"factionrelation\" names faction '" + ToWide(name) + L"', which is not a faction of the document.");
    KVEntityFactionRelation read;
    read.Load(element);
    const std::wstring pair = L"'" + ToWide(names[0]) + L"' and '" + ToWide(names[1]) + L"'";
    if (read.primaryFaction > 1)
        Refuse(FormatWString(L"\"factionrelation\" of %ls has primary faction %u; it is 0 or 1.", pair.c_str(),
                             read.primaryFaction));
    if (read.status == KVEntityFactionRelation::Status::Friendly && AsciiLowered(names[0]) != AsciiLowered(names[1]))
        Refuse(L"\"factionrelation\" of " + pair + L" is friendly; only a faction is friendly with itself.");
}

void KVScenarioCheck::CheckPlayerFaction(const RV3XMLTree& element) const {
    std::string faction;
    MakeBoundSerializer(&faction).ReadXMLNotify(element);
    // Clearing the session takes every faction away, so the player's must be one the documents
    // have created by then.
    if (!m_factionNames.contains(AsciiLowered(faction)))
        Refuse(L"\"playerfaction\" names faction '" + ToWide(faction) + L"', which is not a faction of the document.");
}

namespace {

// "65537, 65538 and 65539".
std::wstring BrigadeIdList(const std::vector<uint32_t>& ids) {
    std::wstring text;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (k > 0) text += k + 1 == ids.size() ? L" and " : L", ";
        text += std::to_wstring(ids[k]);
    }
    return text;
}

}  // namespace

// Every tie is taken, also a later one for the same brigade: a brigade that
// passes through a cycle on its way to its last container makes the cycle
// while the ties are applied.
void KVScenarioCheck::CheckContainerCycles() const {
    std::map<uint32_t, std::vector<uint32_t>> containers;
    for (const auto& [brigade, container] : m_containerTies) {
        if (brigade == container)
            Refuse(FormatWString(L"\"xref-brigade-container\" puts brigade %u inside itself.", brigade));
        containers[brigade].push_back(container);
    }
    // A walk up from each brigade, with a stack of its own: a brigade met
    // again while it is on the stack closes a cycle.
    enum class Mark { Open, Done };
    std::map<uint32_t, Mark> marks;
    // Walks start in reading order, so that the cycle is named from the first brigade of it read.
    for (const auto& [start, unused] : m_containerTies) {
        if (marks.contains(start)) continue;
        std::vector<std::pair<uint32_t, std::size_t>> stack{{start, 0}};
        marks[start] = Mark::Open;
        while (!stack.empty()) {
            auto& [at, next] = stack.back();
            const auto found = containers.find(at);
            if (found == containers.end() || next == found->second.size()) {
                marks[at] = Mark::Done;
                stack.pop_back();
                continue;
            }
            const uint32_t up = found->second[next++];
            const auto mark = marks.find(up);
            if (mark == marks.end()) {
                marks[up] = Mark::Open;
                stack.emplace_back(up, 0);
            } else if (mark->second == Mark::Open) {
                std::wstring cycle;
                bool         inside = false;
                for (const auto& [id, walked] : stack) {
                    inside = inside || id == up;
                    if (inside) cycle += std::to_wstring(id) + L" in ";
                }
                Refuse(L"\"xref-brigade-container\" makes a cycle of containers: brigade " + cycle +
                       std::to_wstring(up) + L".");
            }
        }
    }
}

// The links joined into trees as they come; a link whose two brigades are
// already joined closes a ring, which the path between them names.
void KVScenarioCheck::CheckLinkRings() const {
    std::map<uint32_t, uint32_t>              parent;  // the joined sets, each brigade towards its set's root
    std::map<uint32_t, std::vector<uint32_t>> linked;
    const auto root = [&parent](uint32_t id) {
        parent.emplace(id, id);
        while (parent[id] != id) id = parent[id] = parent[parent[id]];
        return id;
    };
    for (const auto& [a, b] : m_groupLinks) {
        if (a == b) Refuse(FormatWString(L"\"xref-brigade-brigade\" links brigade %u to itself.", a));
        const uint32_t rootA = root(a), rootB = root(b);
        if (rootA == rootB) {
            // The path from b back to a, found breadth first.
            std::map<uint32_t, uint32_t> cameFrom{{a, a}};
            std::vector<uint32_t>        frontier{a};
            for (std::size_t k = 0; k < frontier.size() && !cameFrom.contains(b); ++k)
                for (uint32_t next : linked[frontier[k]])
                    if (cameFrom.emplace(next, frontier[k]).second) frontier.push_back(next);
            std::vector<uint32_t> ring;
            for (uint32_t at = b; at != a; at = cameFrom.at(at)) ring.push_back(at);
            ring.push_back(a);
            std::reverse(ring.begin(), ring.end());
            Refuse(L"\"xref-brigade-brigade\" links brigades " + BrigadeIdList(ring) + L" in a ring.");
        }
        parent[rootA] = rootB;
        linked[a].push_back(b);
        linked[b].push_back(a);
    }
}

bool KVScenarioCheck::IsMapBrigade(uint32_t id) const {
    const KVGame::CmdObjectRef found = m_game.FindCmdObject(id);
    const auto* brigade = found.IsValid() ? dynamic_cast<const KVBrigade*>(found.Get()) : nullptr;
    return brigade && brigade->LeadsSiege();
}

// What clearing the session to its map keeps (the plates aside, which only a document replaces): a siege's stand-in brigade
// but no other, no trade route, and of the indexed kinds only what the map
// placed (an ID below 0x10000). The object found tells its kind, so a
// document naming many objects does not walk the lists for each.
bool KVScenarioCheck::IsMapCmdObject(uint32_t id) const {
    const KVGame::CmdObjectRef found = m_game.FindCmdObject(id);
    if (!found.IsValid()) return false;
    if (found->IsKindOf(KVWorldObject::kTypeBrigade)) {
        const auto* brigade = dynamic_cast<const KVBrigade*>(found.Get());
        return brigade && brigade->LeadsSiege();
    }
    if (found->IsKindOf(KVWorldObject::kTypeTradeRoute)) return false;
    bool indexed = found->IsKindOf(KVWorldObject::kTypeCity) || found->IsKindOf(KVWorldObject::kTypeBuilding);
    // A pile may be indexed or dropped: its kind does not say which.
    if (found->IsKindOf(KVWorldObject::kTypeCargoPile))
        indexed = FindIndexed(kIndexedPiles, id) == static_cast<const void*>(found.Get());
    return !indexed || IsMapId(id);
}
