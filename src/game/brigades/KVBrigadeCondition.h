#pragma once
// What a brigade has been through and what it has learned: its morale and how
// near it stands to rebelling, its experience and level, the skill points it
// has to spend and its four skills (with the best of its group's). The brigade
// works on these through its morale, rebellion, experience and skill files;
// this part holds them and lists the ones its saved form keeps.

#include <array>
#include <cstdint>

class KVSavedFields;

struct KVBrigadeCondition {
    static constexpr int32_t kSkillCount = 4;

    // The saved fields, in the element's order: morale, skill points, experience, level and the
    // four skills, each left out at its default. A skill's default is its type constant rounded
    // (halves up), and a skill never reads below it.
    struct SkillConstants {
        float logistics = 0.0f, initiative = 0.0f, heroics = 0.0f, engineering = 0.0f;
    };
    void VisitSavedFields(KVSavedFields& fields, const SkillConstants& constants);

    // The skills in the order the panel and the group's best use: initiative, logistics,
    // heroics, engineering.
    std::array<int32_t, kSkillCount> Skills() const { return {initiative, logistics, heroics, engineering}; }

    float                            morale         = 1.0f;
    float                            rebelThreshold = 0.1f;
    float                            rebellionTimer = 0.0f;
    int32_t                          initiative     = 0;
    int32_t                          logistics      = 0;
    int32_t                          heroics        = 0;
    int32_t                          engineering    = 0;
    std::array<int32_t, kSkillCount> groupSkills{};
    int32_t                          skillpoints = 0;
    float                            xp          = 0.0f;
    int32_t                          level       = 0;
};
