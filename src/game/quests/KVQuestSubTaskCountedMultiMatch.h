#pragma once
// The family of subtasks that count brigades matched by their script tag, or
// by the faction that controls them or made them together with their type.
// Element: the counted part, then "allowincontainer" (left out while false)
// and one element per item of "targettag", "targetfaction", "nativefaction"
// and "targettype", list after list. An element names at least a tag or a
// faction; every failure while the element is read or written comes back
// inside game text 5421 with the subtask's name.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/quests/KVQuestSubTaskCounted.h"

class KVBrigade;
class KVCmdObject;
class KVEntityFaction;

// The faction indices that the subtasks hearing one event look up by name: each name is looked
// up among the world's factions once for all of them, not once a subtask. A name that names no
// faction is not kept, so that every subtask asking for it raises as it would alone; Forget
// drops what was found, for when a completion may have changed the factions.
class KVQuestFactionLookup {
public:
    // The index of the first faction of that name, ASCII case ignored; raises naming it.
    int32_t Find(const std::vector<KVEntityFaction*>& factions, const std::string& name);
    void Forget() { m_found.clear(); }

private:
    const std::vector<KVEntityFaction*>*         m_factions = nullptr;  // those m_found was found in
    std::vector<std::pair<std::string, int32_t>> m_found;
};

class KVQuestSubTaskCountedMultiMatch : public KVQuestSubTaskCounted {
public:
    // Rechecks a running hold while the task and its objective have started.
    void Evaluate() override;
    // Puts the last counted brigade's position for "%LASTMATCHX%" and "%LASTMATCHY%".
    std::wstring ExpandMacros(const std::wstring& text) const override;

    // Counts the object when it is a brigade the targets match and it may be
    // counted where it is, then considers each object it contains, while the
    // subtask is live and its prerequisites are finished. A faction name that
    // names no faction raises once a brigade reaches its lookup.
    void ConsiderObject(KVCmdObject& object);
    // The same for a brigade an event hands every subtask of a kind, with the event's lookup of
    // faction names.
    void ConsiderBrigade(KVBrigade& brigade, KVQuestFactionLookup& factions);

    bool                     allowincontainer = false;  // count brigades inside cities and buildings too
    std::vector<std::string> targettag;      // script tags, ASCII case ignored
    std::vector<std::string> targetfaction;  // controlling factions (the captor's while captured)
    std::vector<std::string> nativefaction;  // the factions the brigades were made for
    std::vector<std::string> targettype;     // brigade type names, ASCII case ignored
    // Where the last counted brigade stood; not saved.
    float lastMatchX = 0.0f;
    float lastMatchY = 0.0f;

private:
    // The object, and the same object as a brigade (null when it is none).
    void Consider(KVCmdObject& object, KVBrigade* brigade, int depth, KVQuestFactionLookup& factions);
    bool Matches(const KVBrigade& brigade, KVQuestFactionLookup& factions) const;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskCountedMultiMatch>
    : public RV3BoundSerializerBase<KVQuestSubTaskCountedMultiMatch> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskCountedMultiMatch>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<KVQuestSubTaskCountedMultiMatch>;
