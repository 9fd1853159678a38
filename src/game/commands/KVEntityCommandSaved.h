#pragma once
// The saved form of a command: its definition's name, its target as an
// object ID and an offset, the target-chosen flag, the day of its last
// progress and one "variable" element per variable, named by its kind's key.
// Bound through a pointer: reading makes a new command of the named
// definition and, only once it is fully read, puts it in the pointer in
// place of (and deleting) the command that was there. A failed read leaves
// the pointer as it was.

#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerCommandVariable.h"

class KVWorldContext;
class RV3EntityManagerServices;

template <>
class RV3BoundSerializer<KVEntityCommandType::KVCommandVariableData>
    : public RV3BoundSerializerCommandVariable<KVEntityCommandType::KVCommandVariableData> {
public:
    using RV3BoundSerializerCommandVariable::RV3BoundSerializerCommandVariable;
};

// Kinds 9-12 and 27 carry keys of their own, so that every kind a command
// holds can be written.
RV3_COMMAND_VARIABLE_NAMES(KVEntityCommandType::KVCommandVariableType,
                           {"workrate", KVEntityCommandType::kWorkRate},
                           {"workbonus", KVEntityCommandType::kWorkBonus},
                           {"formationtype", KVEntityCommandType::kFormationType},
                           {"formationwidth", KVEntityCommandType::kFormationWidth},
                           {"brigadeindex", KVEntityCommandType::kBrigadeIndex});

// Carries what reading needs: the entity manager that makes the command and
// the game in which a target ID is looked up (none: every ID reads as gone).
template <>
class RV3Serializer<KVEntityCommand*> : public RV3SerializerBase<KVEntityCommand*> {
public:
    explicit RV3Serializer(RV3EntityManagerServices* entities = nullptr, KVWorldContext* world = nullptr)
        : m_entities(entities), m_world(world) {}

    RV3EntityManagerServices* GetEntities() const { return m_entities; }
    KVWorldContext* GetWorld() const { return m_world; }

private:
    RV3EntityManagerServices* m_entities;  // not owned
    KVWorldContext*           m_world;     // not owned
};

template <>
class RV3BoundSerializer<KVEntityCommand*> : public RV3BoundSerializerBase<KVEntityCommand*> {
public:
    using RV3BoundSerializerBase<KVEntityCommand*>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};
