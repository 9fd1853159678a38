#pragma once
// The family of subtasks that count brigades matched by their script tag, or
// by the faction that controls them or made them together with their type.
// Element: the counted part, then "allowincontainer" (left out while false)
// and one element per item of "targettag", "targetfaction", "nativefaction"
// and "targettype", list after list. An element names at least a tag or a
// faction; every failure while the element is read or written comes back
// inside game text 5421 with the subtask's name.

#include <string>
#include <vector>

#include "game/quests/KVQuestSubTaskCounted.h"

class KVBrigade;
class KVCmdObject;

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

    bool                     allowincontainer = false;  // count brigades inside cities and buildings too
    std::vector<std::string> targettag;      // script tags, ASCII case ignored
    std::vector<std::string> targetfaction;  // controlling factions (the captor's while captured)
    std::vector<std::string> nativefaction;  // the factions the brigades were made for
    std::vector<std::string> targettype;     // brigade type names, ASCII case ignored
    // Where the last counted brigade stood; not saved.
    float lastMatchX = 0.0f;
    float lastMatchY = 0.0f;

private:
    void Consider(KVCmdObject& object, int depth);
    bool Matches(const KVBrigade& brigade) const;
    // The index of the first faction of that name, ASCII case ignored; raises naming it.
    int32_t FindFaction(const std::string& factionName) const;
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
