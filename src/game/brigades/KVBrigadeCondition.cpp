/*
 * Reads or writes a brigade's morale, experience, level and skills through one field list, so both
 * directions share the same names and defaults.
 */
#include "game/brigades/KVBrigadeCondition.h"

#include <algorithm>
#include <cmath>

#include "game/world/KVSavedFields.h"

namespace {

// A skill constant of the type as a level: halves round up.
int32_t RoundedSkill(float value) { return static_cast<int32_t>(std::floor(value + 0.5f)); }

}  // namespace

void KVBrigadeCondition::VisitSavedFields(KVSavedFields& fields, const SkillConstants& constants) {
    fields.Field(L"morale", morale, 1.0f);
    fields.Field(L"skillpoints", skillpoints, 0);
    fields.Field(L"xp", xp, 0.0f);
    // The level is saved unsigned through a copy, so a negative one is written as 0 and saving
    // leaves the member unchanged.
    uint32_t saved = static_cast<uint32_t>(std::max(0, level));
    fields.Field(L"level", saved, 0u);
    if (fields.Reading()) level = static_cast<int32_t>(saved);
    const struct {
        const wchar_t* name;
        int32_t&       skill;
        float          constant;
    } skills[] = {{L"logistics", logistics, constants.logistics},
                  {L"initiative", initiative, constants.initiative},
                  {L"heroics", heroics, constants.heroics},
                  {L"engineering", engineering, constants.engineering}};
    for (const auto& skill : skills) {
        fields.Field(skill.name, skill.skill, RoundedSkill(skill.constant));
        // Raises skills saved below the type's present constant: with 2.5, rounded to 3, a saved 1
        // becomes 3 and a saved 5 stays.
        if (fields.Reading()) skill.skill = std::max(skill.skill, RoundedSkill(skill.constant));
    }
}
