#include "game/commands/KVEntityCommand.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManagerServices.h"

KVEntityCommand::KVEntityCommand(KVEntityCommandType* type) : RV3EntityBase(type) {}

KVEntityCommand::~KVEntityCommand() = default;

std::unique_ptr<KVEntityCommand> KVEntityCommand::Create(RV3EntityManagerServices& entities,
                                                         const std::string& definitionName) {
    std::unique_ptr<RV3EntityBase> entity = entities.CreateEntity("command", definitionName, kClassId);
    auto* command = dynamic_cast<KVEntityCommand*>(entity.get());
    if (!command)
        RV3_THROW(RV3Exception, FormatString("Command entity not found: %s", definitionName.c_str()),
                  "KVEntityCommand");
    entity.release();
    return std::unique_ptr<KVEntityCommand>(command);
}

KVEntityCommandType* KVEntityCommand::GetCommandType() const {
    return static_cast<KVEntityCommandType*>(GetType());
}

int32_t KVEntityCommand::GetCommandKind() const { return GetCommandType()->GetCommandType(); }

std::unique_ptr<RV3EntityBase> KVEntityCommand::Clone() {
    KVEntityCommandType* type = GetCommandType();
    type->AddInstance();
    std::unique_ptr<RV3EntityBase> entity = type->CreateInstance();
    if (auto* clone = dynamic_cast<KVEntityCommand*>(entity.get())) clone->m_variables = m_variables;
    return entity;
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

void KVEntityCommand::AddToVariable(VariableType type, const float& amount, const VariableData* fallback) {
    const auto found = m_variables.find(type);
    if (found != m_variables.end()) {
        found->second.f += amount;
        return;
    }
    if (!fallback)
        RV3_THROW(RV3Exception, "Command variable not found and no default value was given.", "KVEntityCommand");
    SetFloatVariable(type, fallback->f + amount);
}

bool KVEntityCommand::IsRecentlyProgressed(float gameDay) const {
    return static_cast<double>(gameDay) - static_cast<double>(m_lastProgressDay) < static_cast<double>(0.05f);
}
