#pragma once
// One issued order: the pending command an object is given, or the running
// command other objects carry out on it. It keeps its target, typed values by
// variable kind, an error code, the game day of its last progress and the
// path searches previews started for the objects that will carry it out.
//
// Variables are raw words. An ID, faction or node number kept in one (and
// read back from a saved game) is only data: whoever uses it looks it up
// through the game, which refuses values it does not know.
//
// A command reaches its game through its definition's application's link,
// taken as it is made (KVWorldContext::LinkOf); the game may override an error's text
// (FindCommandErrorOverride). Its tooltip is written into the one shared
// KVTooltipText, which the command grid and the context wheel copy from; it is
// defined in the presentation (present/KVEntityCommandTooltip.cpp), since only
// the interface asks for it.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "base/RV3FourCC.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVTarget.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityBase.h"

class KVWorldLink;

class KVBrigade;
class KVPathSearch;
class KVWorldContext;
class RV3EntityManagerServices;
class RV3InputManager;
class RV3MacroString;
struct KVTooltipText;

class KVEntityCommand : public RV3EntityBase {
public:
    using VariableType = KVEntityCommandType::KVCommandVariableType;
    using VariableData = KVEntityCommandType::KVCommandVariableData;
    // Each search in a list holds one reference for this command.
    using PathSearchList = std::list<KVPathSearch*>;

    static constexpr uint32_t kClassId = RV3MakeId("CMND");

    explicit KVEntityCommand(KVEntityCommandType* type);
    // Releases every path search it still holds.
    ~KVEntityCommand() override;
    KVEntityCommand(const KVEntityCommand&) = delete;
    KVEntityCommand& operator=(const KVEntityCommand&) = delete;

    // A new command of the named definition. The entity manager's errors
    // pass through; "Command entity not found: %s" when it makes nothing or
    // something that is no command.
    static std::unique_ptr<KVEntityCommand> Create(RV3EntityManagerServices& entities,
                                                   const std::string& definitionName);
    // The same, aimed at the target: the target counts as chosen when it aims
    // at something and its object, if it names one, still lives.
    static std::unique_ptr<KVEntityCommand> Create(RV3EntityManagerServices& entities,
                                                   const std::string& definitionName, const KVTarget& target);

    // The command's definition.
    KVEntityCommandType* GetCommandType() const;
    // The kind of order; shorthand for the definition's.
    int32_t GetCommandKind() const;

    // A new command of the same definition with this one's target, variables
    // and target-chosen flag; the path searches move to it with their
    // references. Null when the definition makes none.
    std::unique_ptr<RV3EntityBase> Clone() override;

    // Target.
    const KVTarget& GetTarget() const { return m_target; }
    void SetTarget(const KVTarget& target) { m_target = target; }
    bool IsTargetChosen() const { return m_targetChosen; }
    // A preview forced by the scene skips waiting for the aim to rest.
    bool IsPreviewForced() const { return m_forcePreview; }
    void SetPreviewForced(bool forced) { m_forcePreview = forced; }
    void SetTargetChosen(bool chosen) { m_targetChosen = chosen; }
    // The target object's moving test; false without a live object target.
    bool IsTargetMoving() const;
    // The target object when it is a live brigade; null otherwise. This and
    // UsesSiegeFormation read the brigade, and only the brigades and their
    // units ask them, so they are defined with the brigades
    // (brigades/KVEntityCommandBrigades.cpp), below which the commands stay.
    KVBrigade* GetTargetBrigade() const;
    // The live target object's ID; 0 otherwise.
    uint32_t GetTargetId() const;
    // Whether the order acts as a siege formation against its target. Mode
    // "always" without a live object target raises "Siege command does not
    // have target obj.".
    bool UsesSiegeFormation(bool forInformation) const;

    // Errors.
    int32_t GetErrorCode() const { return m_errorCode; }
    void SetErrorCode(int32_t code) { m_errorCode = code; }
    bool HasError() const { return m_errorCode != 0; }
    // Sets "%ERROR%" of text to this command's error text (see FormatCommandErrorText).
    void FormatError(RV3MacroString& text, int mode) const;

    // The tooltip of the command's button (source 1, slot 0 to 8) or of the
    // context wheel's order (source 2); any other source shows no key hint.
    // Key texts come from input. Returns the command's own record, which the
    // next call refills; a failure raises and leaves it partly filled.
    KVTooltipText& GetTooltip(const RV3InputManager& input, int32_t source, int32_t slot) const;

    // Path searches by the ID of the object that will walk them, oldest first.
    // The search's reference that the caller holds passes to the command.
    void AddPathSearch(uint32_t objectId, KVPathSearch* search);
    // The list for change in place; made empty when absent.
    PathSearchList& GetPathSearches(uint32_t objectId);
    // Takes the list out with its references; empty for an absent ID.
    PathSearchList TakePathSearches(uint32_t objectId);
    // Drops one reference of each search of the list and removes it.
    void ReleasePathSearches(uint32_t objectId);
    void ReleaseAllPathSearches();
    bool HasPathSearches(uint32_t objectId) const;
    // The goal of the last search of the list; (0, 0) when there is none.
    RV3Vector GetLastPathSearchGoal(uint32_t objectId) const;
    // The direction at the start of the first search's path; false, with
    // direction untouched, when there is no path yet.
    bool GetFirstPathSearchDirection(uint32_t objectId, RV3Vector& direction) const;
    bool AnyPathSearchFailed() const;
    const std::map<uint32_t, PathSearchList>& GetAllPathSearches() const { return m_pathSearches; }

    // Copies the value when the command holds the variable.
    bool GetVariable(VariableType type, VariableData& value) const;
    bool HasVariable(VariableType type) const { return m_variables.count(type) != 0; }
    // The stored value, else the fallback (not stored); with no fallback,
    // raises "Command variable (%d) not found in %s and no default value was given.".
    VariableData GetVariableOrThrow(VariableType type, const VariableData* fallback) const;
    // The stored value in place; an absent one stores the fallback first,
    // and with no fallback raises "Command variable not found and no default
    // value was given.".
    VariableData& GetVariableRef(VariableType type, const VariableData* fallback);
    // The float value of a variable, 0 when absent.
    float GetFloatVariable(VariableType type) const;
    // Adds or overwrites a variable.
    void SetVariable(VariableType type, const VariableData& value);
    void SetFloatVariable(VariableType type, float value);
    void SetIntVariable(VariableType type, int32_t value);
    // Adds to a float variable; an absent one starts from the fallback, and
    // with no fallback raises "Command variable not found and no default
    // value was given.".
    void AddToVariable(VariableType type, const float& amount, const VariableData* fallback);
    // Stores the source's value of that variable; false when it has none.
    bool CopyVariableFrom(const KVEntityCommand& source, VariableType type);
    std::map<VariableType, VariableData>& GetVariables() { return m_variables; }
    const std::map<VariableType, VariableData>& GetVariables() const { return m_variables; }

    float GetLastProgressDay() const { return m_lastProgressDay; }
    void SetLastProgressDay(float day) { m_lastProgressDay = day; }
    // Progress was recorded less than 0.05 days before the given game day.
    bool IsRecentlyProgressed(float gameDay) const;
    // The same against the game's current day; false without a game.
    bool IsRecentlyProgressed() const;

    // The game of the definition's application; null without one.
    KVWorldContext* GetWorld() const;

private:
    static void ReleaseList(PathSearchList& list);

    KVTarget                               m_target;
    std::map<uint32_t, PathSearchList>     m_pathSearches;
    int32_t                                m_errorCode = 0;
    bool                                   m_targetChosen = false;
    bool                                   m_forcePreview = false;
    float                                  m_lastProgressDay = -5.0f;
    std::map<VariableType, VariableData>   m_variables;
    const KVWorldLink*                     m_world;  // the application's, never null
    // The record GetTooltip fills, made on its first call.
    mutable std::unique_ptr<KVTooltipText> m_tooltip;
};

// Sets the argument "%ERROR%" of text to the text of an error code: mode 0
// its TITLE, 1 its TOOLTIP (else TITLE), 2 its ERRMSG (else TITLE). The
// game's override for the code wins over the loaded table. Code 0, or a code
// without text, gives no text.
void FormatCommandErrorText(const KVWorldContext* game, int code, RV3MacroString& text, int mode);
