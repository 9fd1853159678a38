#pragma once
// The quest state a scenario or saved game carries in its one "quest"
// element, after "scriptmanager": the critical-complete script file, one
// "ObjectiveFile" per objective (its file is read again on every load: only
// state is saved, never definitions), then the objective records
// ("ObjectiveData": "name", "discovered" as "false", "true" or "onload"), the
// task records ("TaskData": "name", and "tracked" and "discovered" written only
// when true) and the subtasks' progress records, each named after its kind.
// Reading takes every section wherever it stands among the children, then
// links the records to the objectives just read; a record that nothing claims
// stays and is written again. A scenario marks with "onload" the objectives
// that start as soon as it is read.

#include "game/quests/KVQuestObjectiveData.h"
#include "game/quests/KVQuestTaskData.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3Serializer.h"

class KVQuestManager;
class RV3XMLTree;

RV3_ENUM_NAMES(KVQuestObjectiveData::DiscoverState, {"false", KVQuestObjectiveData::Undiscovered},
               {"true", KVQuestObjectiveData::Discovered}, {"onload", KVQuestObjectiveData::OnLoad});

template <>
class RV3BoundSerializer<KVQuestObjectiveData> : public RV3BoundSerializerBase<KVQuestObjectiveData> {
public:
    using RV3BoundSerializerBase<KVQuestObjectiveData>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    // A "discovered" that is none of the three names raises engine text 13 naming it.
    void ReadXML(const RV3XMLTree& tree) override;
};

template <>
class RV3BoundSerializer<KVQuestTaskData> : public RV3BoundSerializerBase<KVQuestTaskData> {
public:
    using RV3BoundSerializerBase<KVQuestTaskData>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    // "tracked" and "discovered" are false unless the element says otherwise.
    void ReadXML(const RV3XMLTree& tree) override;
};

template <>
class RV3BoundSerializer<KVQuestManager> : public RV3BoundSerializerBase<KVQuestManager> {
public:
    using RV3BoundSerializerBase<KVQuestManager>::RV3BoundSerializerBase;
    // Appends the sections, in the order above, to the "quest" element.
    void WriteXML(RV3XMLTree& tree) override;
    // Reads the sections of the "quest" element over the state the world reset left (the lists
    // each start empty), then links them. The first error ends it: the sections read before it
    // keep what they read and nothing is linked.
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in game/quests/KVQuestState.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVQuestObjectiveData>;
extern template class RV3BoundSerializerBase<KVQuestTaskData>;
extern template class RV3BoundSerializerBase<KVQuestManager>;
