#pragma once
// One issued order: the pending command an object is given, or the running
// command other objects carry out on it. It keeps typed values by variable
// kind and the game day of its last progress.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/commands/KVEntityCommandType.h"
#include "base/RV3FourCC.h"
#include "rv3/entities/RV3EntityBase.h"

class RV3EntityManagerServices;

class KVEntityCommand : public RV3EntityBase {
public:
    using VariableType = KVEntityCommandType::KVCommandVariableType;
    using VariableData = KVEntityCommandType::KVCommandVariableData;

    static constexpr uint32_t kClassId = RV3MakeId("CMND");

    explicit KVEntityCommand(KVEntityCommandType* type);
    ~KVEntityCommand() override;

    // A new command of the named definition. The entity manager's errors
    // pass through; "Command entity not found: %s" when it makes nothing or
    // something that is no command.
    static std::unique_ptr<KVEntityCommand> Create(RV3EntityManagerServices& entities,
                                                   const std::string& definitionName);

    // The command's definition.
    KVEntityCommandType* GetCommandType() const;
    // The kind of order; shorthand for the definition's.
    int32_t GetCommandKind() const;

    // A new command of the same definition with this one's variables; null
    // when the definition makes none.
    std::unique_ptr<RV3EntityBase> Clone() override;

    // Copies the value when the command holds the variable.
    bool GetVariable(VariableType type, VariableData& value) const;
    bool HasVariable(VariableType type) const { return m_variables.count(type) != 0; }
    // The stored value, else the fallback; with no fallback, raises
    // "Command variable (%d) not found in %s and no default value was given.".
    VariableData GetVariableOrThrow(VariableType type, const VariableData* fallback) const;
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

    float GetLastProgressDay() const { return m_lastProgressDay; }
    void SetLastProgressDay(float day) { m_lastProgressDay = day; }
    // Progress was recorded less than 0.05 days before the given game day.
    bool IsRecentlyProgressed(float gameDay) const;

private:
    float                                m_lastProgressDay = -5.0f;
    std::map<VariableType, VariableData> m_variables;
};
