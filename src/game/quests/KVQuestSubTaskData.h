#pragma once
// The saved progress of one quest subtask: what changes while a game is
// played, kept apart from the subtask's definition (which the objective files
// give again at every load). The quest manager owns every record and saves
// it; a subtask points at its own, matched by full name and exact kind.
//
// Saved form, one element per record named by its kind's key, children in
// class order:
//   "name"            the subtask's full name (objective.task.subtask); required
//   "complete"        bool, left out while false
//   "completiondate"  float game day a running hold ends; left out while exactly 0
//   then the kind's own: "accomplished" (simple, capture), "damage" (capture,
//   after "accomplished"), "numcompleted" (counted, counted-unique),
//   "progress" (incremental), each always written; and for counted-unique one
//   "idscounted" element per counted object, its "id" attribute the object
//   ID and its content true, in ascending ID order.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "rv3/types/RV3BoundSerializerBase.h"

// The base record; a record kind of its own that no subtask accepts.
class KVQuestSubTaskData {
public:
    KVQuestSubTaskData() = default;
    virtual ~KVQuestSubTaskData();
    // Back to not done, the name kept.
    virtual void Reset();

    std::wstring name;
    bool         complete = false;
    float        completiondate = 0.0f;  // 0: no hold runs
};

// A yes/no condition.
class KVQuestSubTaskSimpleData : public KVQuestSubTaskData {
public:
    void Reset() override;

    bool accomplished = false;
};

// A yes/no condition and the damage dealt to the place to capture.
class KVQuestSubTaskCaptureData : public KVQuestSubTaskSimpleData {
public:
    void Reset() override;

    float damage = 0.0f;
};

// A count.
class KVQuestSubTaskCountedData : public KVQuestSubTaskData {
public:
    void Reset() override;

    uint32_t numcompleted = 0;
};

// A count of distinct objects. Reset keeps the IDs, so objects counted before
// a repeatable subtask completed are not counted again.
class KVQuestSubTaskCountedUniqueData : public KVQuestSubTaskCountedData {
public:
    std::unordered_map<uint32_t, bool> idscounted;  // object ID -> true
};

// A fraction done, 1 or more being finished.
class KVQuestSubTaskIncrementalData : public KVQuestSubTaskData {
public:
    void Reset() override;

    float progress = 0.0f;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskData> : public RV3BoundSerializerBase<KVQuestSubTaskData> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskData>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskSimpleData> : public RV3BoundSerializerBase<KVQuestSubTaskSimpleData> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskSimpleData>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskCaptureData> : public RV3BoundSerializerBase<KVQuestSubTaskCaptureData> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskCaptureData>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskCountedData> : public RV3BoundSerializerBase<KVQuestSubTaskCountedData> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskCountedData>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskCountedUniqueData>
    : public RV3BoundSerializerBase<KVQuestSubTaskCountedUniqueData> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskCountedUniqueData>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskIncrementalData>
    : public RV3BoundSerializerBase<KVQuestSubTaskIncrementalData> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskIncrementalData>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in KVQuestSubTaskData.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVQuestSubTaskData>;
extern template class RV3BoundSerializerBase<KVQuestSubTaskSimpleData>;
extern template class RV3BoundSerializerBase<KVQuestSubTaskCaptureData>;
extern template class RV3BoundSerializerBase<KVQuestSubTaskCountedData>;
extern template class RV3BoundSerializerBase<KVQuestSubTaskCountedUniqueData>;
extern template class RV3BoundSerializerBase<KVQuestSubTaskIncrementalData>;
