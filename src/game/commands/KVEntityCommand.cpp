/*
 * Carries an order from its making by name, through its aiming and the filling of its variables,
 * to the text that explains why it can't be given. The path searches, kept in lists by walker ID,
 * hold counted references, so each method here that moves a list must hand those references on
 * exactly once or release them. Variables sit in a map in which absence is meaningful: readers
 * either report it, use a fallback or raise. The world is asked for through a link at the time of
 * each call, so methods that need it must cope with getting none.
 */
#include "game/commands/KVEntityCommand.h"

#include "game/commands/KVTooltipText.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldRules.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/types/RV3MacroString.h"

namespace {

const wchar_t kErrorArgument[] = L"%ERROR%";

// Both tests are needed: the kind bit says that the target names an object, the reference says
// whether that object still exists. The getters below go through this test before they dereference
// the object.
bool LiveObject(const KVTarget& target) {
    return (target.GetKind() & KVTarget::kKindObject) != 0 && target.GetObject().IsValid();
}

}  // namespace

// A null type is tolerated here and leads to a null application for LinkOf. What is kept is the
// address of the link and not the world itself, so GetWorld sees whatever the link holds when it
// is called.
KVEntityCommand::KVEntityCommand(KVEntityCommandType* type)
    : RV3EntityBase(type), m_world(&KVWorldContext::LinkOf(type ? dynamic_cast<const RV3App*>(type->GetApp()) : nullptr)) {}

KVEntityCommand::~KVEntityCommand() { ReleaseAllPathSearches(); }

std::unique_ptr<KVEntityCommand> KVEntityCommand::Create(RV3EntityManagerServices& entities,
                                                         const std::string& definitionName) {
    // The result stays in the base pointer until the cast has succeeded, so an entity of the wrong
    // class is still destroyed when the throw leaves this function.
    std::unique_ptr<RV3EntityBase> entity = entities.CreateEntity("command", definitionName, kClassId);
    auto* command = dynamic_cast<KVEntityCommand*>(entity.get());
    if (!command)
        RV3_THROW(RV3Exception, FormatString("Command entity not found: %s", definitionName.c_str()),
                  "KVEntityCommand");
    // Ownership changes from the base pointer to the derived one; without this release both would
    // delete the same command.
    entity.release();
    return std::unique_ptr<KVEntityCommand>(command);
}

std::unique_ptr<KVEntityCommand> KVEntityCommand::Create(RV3EntityManagerServices& entities,
                                                         const std::string& definitionName, const KVTarget& target) {
    std::unique_ptr<KVEntityCommand> command = Create(entities, definitionName);
    command->m_target = target;
    const bool objectBit = (target.GetKind() & KVTarget::kKindObject) != 0;
    // The comparison covers targets with and without an object. A bare point has no object bit and
    // no valid object, false == false, so it counts as chosen. A target whose object has died
    // gives true == false and doesn't, and kind none is ruled out by the first test.
    command->m_targetChosen = target.GetKind() != KVTarget::kKindNone && objectBit == target.GetObject().IsValid();
    return command;
}

KVEntityCommandType* KVEntityCommand::GetCommandType() const {
    // The unchecked cast rests on the constructor, which accepts no other kind of type.
    return static_cast<KVEntityCommandType*>(GetType());
}

int32_t KVEntityCommand::GetCommandKind() const { return GetCommandType()->GetCommandType(); }

// Cloning changes the source: it keeps its target and variables but ends up without path searches.
// Error code, forced preview and last progress day are not carried over, so the clone starts with
// their initial values of 0, false and -5.
std::unique_ptr<RV3EntityBase> KVEntityCommand::Clone() {
    KVEntityCommandType* type = GetCommandType();
    type->AddInstance();
    std::unique_ptr<RV3EntityBase> entity = type->CreateInstance();
    auto* clone = dynamic_cast<KVEntityCommand*>(entity.get());
    if (!clone) return entity;
    clone->m_target = m_target;
    clone->ReleaseAllPathSearches();
    // Moving the map hands over the raw pointers together with the references they stand for, so
    // no count changes. The clone's own lists are released just before, because the assignment
    // would drop their pointers without giving the references back.
    clone->m_pathSearches = std::move(m_pathSearches);
    // A moved-from map has unspecified contents. Clearing it makes sure that this command's
    // destructor can't release searches which now belong to the clone.
    m_pathSearches.clear();
    clone->m_variables = m_variables;
    clone->m_targetChosen = m_targetChosen;
    return entity;
}

bool KVEntityCommand::IsTargetMoving() const { return LiveObject(m_target) && m_target.GetObject()->IsMoving(); }

uint32_t KVEntityCommand::GetTargetId() const { return LiveObject(m_target) ? m_target.GetObject()->GetID() : 0; }

void KVEntityCommand::FormatError(RV3MacroString& text, int mode) const {
    FormatCommandErrorText(GetWorld(), m_errorCode, text, mode);
}

void KVEntityCommand::AddPathSearch(uint32_t objectId, KVPathSearch* search) {
    // No reference is added here: the caller's becomes the command's, and the caller must not
    // release it afterwards. The index operator makes the list for an ID seen for the first time.
    m_pathSearches[objectId].push_back(search);
}

KVEntityCommand::PathSearchList& KVEntityCommand::GetPathSearches(uint32_t objectId) {
    return m_pathSearches[objectId];
}

KVEntityCommand::PathSearchList KVEntityCommand::TakePathSearches(uint32_t objectId) {
    const auto found = m_pathSearches.find(objectId);
    if (found == m_pathSearches.end()) return {};
    // The list is moved out before the erase destroys its node. From here on the caller owes one
    // release for each search in it.
    PathSearchList taken = std::move(found->second);
    m_pathSearches.erase(found);
    return taken;
}

// Null entries are allowed in a list and skipped. Clearing afterwards keeps a second call from
// releasing the same references again.
void KVEntityCommand::ReleaseList(PathSearchList& list) {
    for (KVPathSearch* search : list)
        if (search) search->ReleaseReference();
    list.clear();
}

void KVEntityCommand::ReleasePathSearches(uint32_t objectId) {
    const auto found = m_pathSearches.find(objectId);
    if (found == m_pathSearches.end()) return;
    ReleaseList(found->second);
    m_pathSearches.erase(found);
}

void KVEntityCommand::ReleaseAllPathSearches() {
    for (auto& [id, list] : m_pathSearches) ReleaseList(list);
    m_pathSearches.clear();
}

bool KVEntityCommand::HasPathSearches(uint32_t objectId) const {
    const auto found = m_pathSearches.find(objectId);
    return found != m_pathSearches.end() && !found->second.empty();
}

RV3Vector KVEntityCommand::GetLastPathSearchGoal(uint32_t objectId) const {
    const auto found = m_pathSearches.find(objectId);
    // An absent ID, an empty list and a null last entry all give (0, 0), which a caller can't tell
    // from a real goal at that point.
    if (found == m_pathSearches.end() || found->second.empty() || !found->second.back()) return RV3Vector();
    return found->second.back()->goal;
}

bool KVEntityCommand::GetFirstPathSearchDirection(uint32_t objectId, RV3Vector& direction) const {
    const auto found = m_pathSearches.find(objectId);
    if (found == m_pathSearches.end() || found->second.empty()) return false;
    const KVPathSearch* first = found->second.front();
    if (!first || !first->segments) return false;
    // The direction is worked out in a local value so that the caller's variable stays unchanged
    // if the path can give none.
    RV3Vector value;
    if (!first->segments->DirectionAtDistance(0.0f, value)) return false;
    direction = value;
    return true;
}

bool KVEntityCommand::AnyPathSearchFailed() const {
    for (const auto& [id, list] : m_pathSearches)
        for (const KVPathSearch* search : list)
            if (search && search->failed) return true;
    return false;
}

bool KVEntityCommand::GetVariable(VariableType type, VariableData& value) const {
    const auto found = m_variables.find(type);
    if (found == m_variables.end()) return false;
    value = found->second;
    return true;
}

KVEntityCommand::VariableData KVEntityCommand::GetVariableOrThrow(VariableType type,
                                                                  const VariableData* fallback) const {
    VariableData value{};
    if (GetVariable(type, value)) return value;
    if (fallback) return *fallback;
    RV3_THROW(RV3Exception,
              FormatString("Command variable (%d) not found in %s and no default value was given.",
                           static_cast<int>(type), GetCommandType()->GetCommandName().c_str()),
              "KVEntityCommand");
}

KVEntityCommand::VariableData& KVEntityCommand::GetVariableRef(VariableType type, const VariableData* fallback) {
    const auto found = m_variables.find(type);
    if (found != m_variables.end()) return found->second;
    if (!fallback)
        RV3_THROW(RV3Exception, "Command variable not found and no default value was given.", "KVEntityCommand");
    // The map's references stay valid while other variables are added, so the caller may hold on
    // to this one until the entry is erased or the map is replaced.
    return m_variables[type] = *fallback;
}

float KVEntityCommand::GetFloatVariable(VariableType type) const {
    VariableData value{};
    return GetVariable(type, value) ? value.f : 0.0f;
}

void KVEntityCommand::SetVariable(VariableType type, const VariableData& value) { m_variables[type] = value; }

void KVEntityCommand::SetFloatVariable(VariableType type, float value) {
    VariableData data{};
    data.f = value;
    SetVariable(type, data);
}

void KVEntityCommand::SetIntVariable(VariableType type, int32_t value) {
    VariableData data{};
    data.i = value;
    SetVariable(type, data);
}

// The stored word is treated as a float without any check of its kind. An absent variable with a
// fallback of 2.0 and an amount of 0.5 is stored as 2.5; the fallback itself isn't changed.
void KVEntityCommand::AddToVariable(VariableType type, const float& amount, const VariableData* fallback) {
    const auto found = m_variables.find(type);
    if (found != m_variables.end()) {
        found->second.f += amount;
        return;
    }
    if (!fallback)
        RV3_THROW(RV3Exception, "Command variable not found and no default value was given.", "KVEntityCommand");
    VariableData data = *fallback;
    data.f = fallback->f + amount;
    SetVariable(type, data);
}

bool KVEntityCommand::CopyVariableFrom(const KVEntityCommand& source, VariableType type) {
    VariableData value{};
    if (!source.GetVariable(type, value)) return false;
    SetVariable(type, value);
    return true;
}

bool KVEntityCommand::IsRecentlyProgressed(float gameDay) const {
    // The limit itself is excluded, and a day before the recorded progress gives a negative
    // difference and so counts as recent. With progress at day 10.0, day 10.04 is recent and day
    // 10.06 is not. The initial -5 makes a new command at day 0 five days old, hence not recent.
    return static_cast<double>(gameDay) - static_cast<double>(m_lastProgressDay) < static_cast<double>(0.05f);
}

bool KVEntityCommand::IsRecentlyProgressed() const {
    KVWorldContext* world = GetWorld();
    return world && IsRecentlyProgressed(world->Clock().GetGameDay());
}

KVWorldContext* KVEntityCommand::GetWorld() const { return m_world->Get(); }

void FormatCommandErrorText(const KVWorldContext* game, int code, RV3MacroString& text, int mode) {
    if (code == 0) {
        text.SetTextArgument(kErrorArgument, -1, -1);
        return;
    }
    uint32_t name = KVEntityCommandType::GetErrorTextIndex(code);
    uint32_t override = 0;
    // The override is looked up even when the loaded table has no text for the code, so a game can
    // give text to a code that otherwise shows none.
    if (game && game->Rules().FindCommandErrorOverride(static_cast<uint32_t>(code), override)) name = override;
    if (name == 0) {
        text.SetTextArgument(kErrorArgument, -1, -1);
        return;
    }
    const RV3Language& table = GetLanguage(kLanguageKV);
    // A field name that the language table lacks yields 0, which the choice below takes as not
    // available for the tooltip and the message.
    auto field = [&table](const char* fieldName) {
        uint32_t index = 0;
        table.TryGetIndex(fieldName, index);
        return index;
    };
    const uint32_t tooltip = field("TOOLTIP");
    const uint32_t message = field("ERRMSG");
    // TITLE is the starting choice and is kept unless the mode's own field exists and this error
    // has a string for it. Any mode other than 1 or 2 therefore shows the title.
    uint32_t chosen = field("TITLE");
    if (mode == 1 && tooltip && table.HasPairString(name, tooltip))
        chosen = tooltip;
    else if (mode == 2 && message && table.HasPairString(name, message))
        chosen = message;
    const uint32_t index = table.GetPairIndex(name, chosen);
    text.SetTextArgument(kErrorArgument, static_cast<int32_t>(index), static_cast<int32_t>(kLanguageKV));
}
