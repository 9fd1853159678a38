/*
 * Creates a brigade from a script line and fits it out, and changes the skill levels of brigades
 * that exist already. For a new brigade, Execute checks the type and unit count, hands the entity
 * to the game's list and calls SetUp, which assigns faction, home, units, skills and captive state
 * before it puts the brigade on the map or into a container. If SetUp raises, Execute marks the
 * brigade for removal and passes the error on. ApplyToBrigade does the work of setskills for one
 * brigade at a time and counts those it accepted. The serializers below pair each option with the
 * default that stands for "not given", and Execute and SetUp rely on those same values.
 */
#include "game/scripts/KVBrigadeSetupScriptCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVScripts.h"
#include "game/world/KVRegionIndex.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldLists.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3ParamList.h"

template class RV3BoundSerializerBase<KVScriptCommandAddBrigade>;
template class RV3BoundSerializerBase<KVScriptCommandSetSkills>;

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;

// The top level for a skill given in a script; higher numbers are cut down to it, not refused.
constexpr int32_t kMaxSkill = 4;
[[noreturn]] void Raise(const std::string& message) { RV3_THROW(RV3ScriptException, message, "KVBrigadeSetupScriptCommands"); }

// The index of the faction of that name, letter case ignored; raises for none.
int32_t FactionIndexNamed(KVScriptContext& context, const std::string& name) {
    uint32_t index = 0;
    if (!context.Factions().GetFactionTable().FindFactionIndex(name, index))
        Raise("Unrecognized faction name: " + name);
    return static_cast<int32_t>(index);
}

const RV3Language& GameTexts() { return GetLanguage(kLanguageKV); }

// A string-table option: the key name on the line, its index in the field.
void ReadTextOption(const wchar_t* option, int32_t& field, RV3ParamList& params) {
    // The field holds an index, not the key, so the key is read into a local first and looked up
    // in the game's table afterwards.
    std::string key;
    MakeBoundSerializer(&key, std::string()).ReadNamedParamNotify(option, params);
    field = static_cast<int32_t>(GameTexts().GetIndex(key));
}

// The reverse of ReadTextOption: the index is turned back into its key. Index 0 counts as no text
// and becomes the empty string, which is also the default given to the serializer.
void WriteTextOption(const wchar_t* option, int32_t field, std::wstring& line) {
    std::string key = field == 0 ? std::string() : GameTexts().GetName(static_cast<uint32_t>(field));
    MakeBoundSerializer(&key, std::string()).WriteNamedParamNotify(option, line);
}

// The skills in the order both commands take them.
std::array<int32_t*, KVBrigade::kSkillCount> SkillFields(KVScriptCommandAddBrigade& command) {
    return {&command.initiative, &command.logistics, &command.heroics, &command.engineering};
}
// Read-only pointers, since ApplyToBrigade only looks at the command. The order has to match
// kSkillOptions and the brigade's skill numbers, because all three are used with the same index.
std::array<const int32_t*, KVBrigade::kSkillCount> SkillFields(const KVScriptCommandSetSkills& command) {
    return {&command.initiative, &command.logistics, &command.heroics, &command.engineering};
}
constexpr std::array<const wchar_t*, KVBrigade::kSkillCount> kSkillOptions = {L"-initiative", L"-logistics",
                                                                               L"-heroics", L"-engineering"};

}  // namespace

int KVScriptCommandAddBrigade::Execute(float, float, RV3Script* script) {
    KVScriptHost*    host = KVScriptHost::Of(script);
    KVScriptContext* context = host ? host->GetScriptContext() : nullptr;
    auto*            entities = host ? dynamic_cast<RV3EntityManager*>(host->GetEntityManager()) : nullptr;
    if (!context || !entities) return kFailed;
    // A position counts as given only if neither coordinate is infinite; one infinite coordinate
    // is enough to make the view centre take its place.
    const bool placed = !std::isinf(pos.x) && !std::isinf(pos.y);
    auto*      scene = dynamic_cast<KVEntityWorldScene*>(context->GetGameScene());
    // Without a position the centre of the view is needed, and only a world scene can supply it,
    // so the command fails here before an entity is made.
    if (!placed && !scene) return kFailed;

    // A count the type can never field would spawn until memory runs out: refused before anything is made.
    if (const auto* known = dynamic_cast<const KVBrigadeType*>(
            entities->FindEntityType(entityClass, type, KVBrigadeType::kClassId));
        known && static_cast<int64_t>(units) > known->GetFullUnitCount())
        Raise(FormatString("Brigade type %s fields at most %lld units, not %u.", type.c_str(),
                           static_cast<long long>(known->GetFullUnitCount()), units));

    // The unique_ptr keeps the entity until it is known to be a brigade. If the cast below fails,
    // the return destroys it; release comes only after that test, just before the list takes over.
    std::unique_ptr<RV3EntityBase> made = entities->CreateEntityFromRef({entityClass, type}, KVBrigadeType::kClassId);
    auto* brigade = dynamic_cast<KVBrigade*>(made.get());
    if (!brigade) return kFailed;
    made.release();
    const KVBrigade::BrigadeRef self = context->Lists().AddBrigade(brigade);  // the game's list owns it from here
    if (!placed) {
        float centre[2];
        scene->GetViewCentreMapPos(centre);
        // Stored in the command's own field because SetUp reads the position from there.
        pos = RV3Vector(centre[0], centre[1]);
    }
    try {
        SetUp(*context, *brigade, self);
    } catch (...) {
        // The list already owns the brigade, so it cannot be deleted here. It is flagged for
        // removal and its scheduler priority updated, and the rethrow lets the script still see
        // the reason.
        brigade->SetPendingRemoval();
        brigade->UpdateSchedulerPriority();
        throw;
    }
    brigade->UpdateSchedulerPriority();
    brigade->UpdateBuffs(0.0f);
    // The owner is recounted only now, since SetUp adds the brigade to the faction as its last
    // step.
    if (KVEntityFaction* owner = brigade->GetFaction()) {
        owner->RecalculateHoldings();
        owner->RecountTotals();
    }
    return kDone;
}

// The order matters. The faction comes first, because the rebel check and the container step both
// read the brigade's faction index. Captive state is settled before the container, and the
// faction's lists come last. Any step may raise; cleaning up is left to Execute.
void KVScriptCommandAddBrigade::SetUp(KVScriptContext& context, KVBrigade& brigade, const KVBrigade::BrigadeRef& self) {
    const KVBrigadeType& kind = *brigade.GetBrigadeType();
    brigade.AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    brigade.SetScriptTag(tag);
    brigade.SetOwnFaction(faction.empty() ? context.Factions().GetPlayerFactionIndex()
                                          : FactionIndexNamed(context, faction));
    // An unknown captor is refused like an unknown faction, never filed under no faction.
    if (!captorFaction.empty()) brigade.SetCaptorFaction(FactionIndexNamed(context, captorFaction));
    // Only a brigade that stands on the map needs free ground. One bound for a container skips the
    // test, since its position is later replaced by the container's exit.
    if (container.empty() && context.GetRegionIndex().LookupPathRegion(pos, nullptr, brigade.GetMoverFlags()).blocked)
        Raise("Location of new brigade is blocked.");
    brigade.SetPlacement(pos);

    if (!home.empty()) {
        const KVCmdObject::Ref homeRef = ResolveObjectDesignator(context, home);
        brigade.SetHome(homeRef);
        // Any object can be set as home, but only a city also lists the brigade, recounts its
        // contents and, for a disbandable type, hands out a number.
        if (auto* city = homeRef->IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<KVCity*>(homeRef.Get()) : nullptr) {
            if (kind.GetDefinition().disbandable) brigade.SetHomeCityNumber(city->AssignBrigadeNumber(brigade));
            city->AddBrigade(self);
            city->CountContents();
        }
    }

    brigade.SetNameIndex(name);
    // Zero means the option was left out, so the tooltip and pedia texts the brigade already has
    // are kept; the name index is set in either case.
    if (tooltip != 0) brigade.SetTooltipIndex(tooltip);
    if (pedia != 0) brigade.SetPediaIndex(pedia);

    brigade.ReleaseUnits();
    // A count of 0 stands for an option left out and gives the type's base count.
    brigade.SpawnUnits(units != 0 ? static_cast<int32_t>(units) : kind.GetBaseUnitCount());
    brigade.SetUnitsFade(0, 0.0f);
    SetSkills(brigade);
    SetCaptiveState(brigade);
    brigade.UpdateSpeeds();
    // Food below zero, such as the default -1, fills the brigade to its supply capacity, while an
    // explicit 0 leaves it with no added supplies.
    brigade.AddCargo(KVCmdObject::kCargoSupplies, food >= 0.0f ? food : brigade.GetSupplyCapacity());

    if (!container.empty()) {
        PlaceInContainer(context, brigade, self);
    } else {
        brigade.UpdateRegion();
        brigade.UpdateRegionNeighbours();
        // A brigade that cannot camp is not refused: it takes the type's default formation, as if
        // the camp option had been absent.
        if (camp && brigade.CanCamp()) brigade.Camp();
        else brigade.SetFormationType(kind.GetDefaultFormation());
        brigade.SetCached();
    }
    // Comes after the last check that can raise, so a refused brigade is never passed to the
    // faction.
    context.Factions().AddObjectToFaction(brigade.GetFactionIndex(), brigade);
}

void KVScriptCommandAddBrigade::PlaceInContainer(KVScriptContext& context, KVBrigade& brigade,
                                                 const KVBrigade::BrigadeRef& self) {
    const KVCmdObject::Ref holder = ResolveObjectDesignator(context, container);
    // The captor is settled before the container takes the brigade in, so that a refusal leaves the
    // container as it was.
    if (holder->GetFactionIndex() != brigade.GetFactionIndex()) {
        // Here -1 means no captor. A brigade of faction 1 put into a container of faction 2 gets
        // captor 2, but if a captor was already named the line is refused, even when it names
        // faction 2.
        if (brigade.GetCaptorFaction() != -1)
            Raise("Overriding captor faction because brigade is being put in uncontrolled container.");
        brigade.SetCaptorFaction(holder->GetFactionIndex());
    }
    holder->AddContained(KVCmdObject::Ref(self));
    RV3Vector exit;
    // The brigade's placement is the container's exit, which replaces the position SetUp stored
    // earlier. The camp option plays no part on this path.
    holder->GetExit(exit);
    brigade.SetPlacement(exit);
    brigade.UpdateRegion();
    brigade.SetFormationType(brigade.GetBrigadeType()->GetDefaultFormation());
}

// A negative field means the type's build value, rounded to a whole level; other values are capped
// at kMaxSkill. With a build value of 1.5, a field of -1 gives level 2, a field of 0 gives 0 and a
// field of 7 gives 4. UpdateGeneralSkills runs once, after all levels are in place.
void KVScriptCommandAddBrigade::SetSkills(KVBrigade& brigade) const {
    const KVBrigadeType::BuildValues& values = brigade.GetBrigadeType()->GetBuildValues();
    const std::array<float, KVBrigade::kSkillCount> defaults = {values.initiative, values.logistics, values.heroics,
                                                                values.engineering};
    const std::array<int32_t, KVBrigade::kSkillCount> given = {initiative, logistics, heroics, engineering};
    for (int32_t skill = 0; skill < KVBrigade::kSkillCount; ++skill) {
        const auto at = static_cast<std::size_t>(skill);
        // std::lround takes halves away from zero.
        const int32_t level = given[at] < 0 ? static_cast<int32_t>(std::lround(defaults[at])) : std::min(given[at], kMaxSkill);
        brigade.SetSkillLevel(skill, level);
    }
    brigade.UpdateGeneralSkills();
}

// The captor tests look at the text on the script line, not at the brigade's captor. A slave or
// rebel may therefore still receive a captor from PlaceInContainer, which runs later. The state is
// set before the tests, and a raise leads to the removal of the brigade in Execute.
void KVScriptCommandAddBrigade::SetCaptiveState(KVBrigade& brigade) const {
    if (captiveState == Captive::Slave) {
        brigade.SetCaptiveState(Captive::Slave);
        if (!captorFaction.empty()) Raise("Captor faction should be blank for slave brigades.");
    } else if (captiveState == Captive::Rebel) {
        brigade.SetCaptiveState(Captive::Rebel);
        if (!captorFaction.empty()) Raise("Captor faction should be blank for rebel brigades.");
        // Rebels fight for the independent faction 0: a rebel of any other faction is refused.
        if (brigade.GetFactionIndex() != 0) Raise("Faction should be Independent for rebel brigades.");
    }
}

// Each default has to agree with the test that reads it later: -1 for food and skills, 0 for
// units, and kNotGiven for both coordinates. Whatever fails while reading, the script gets the
// usage text in place of the first error.
void RV3BoundSerializer<KVScriptCommandAddBrigade>::ReadParam(RV3ParamList& params) {
    KVScriptCommandAddBrigade& command = *m_value;
    try {
        MakeBoundSerializer(&command.faction, std::string()).ReadNamedParamNotify(L"-faction", params);
        MakeBoundSerializer(&command.captorFaction, std::string()).ReadNamedParamNotify(L"-captorfaction", params);
        const RV3Vector notGiven(KVScriptCommandAddBrigade::kNotGiven, KVScriptCommandAddBrigade::kNotGiven);
        MakeBoundSerializer(&command.pos, notGiven).ReadNamedParamNotify(L"-pos", params);
        MakeBoundSerializer(&command.home, std::string()).ReadNamedParamNotify(L"-home", params);
        MakeBoundSerializer(&command.container, std::string()).ReadNamedParamNotify(L"-container", params);
        MakeBoundSerializer(&command.tag, std::string()).ReadNamedParamNotify(L"-tag", params);
        MakeBoundSerializer(&command.camp, false).ReadNamedParamNotify(L"-camp", params);
        MakeBoundSerializer(&command.food, -1.0f).ReadNamedParamNotify(L"-food", params);
        MakeBoundSerializer(&command.units, 0u).ReadNamedParamNotify(L"-units", params);
        MakeBoundSerializer(&command.captiveState, Captive::Normal).ReadNamedParamNotify(L"-captivestate", params);
        const auto skills = SkillFields(command);
        for (std::size_t at = 0; at < skills.size(); ++at)
            MakeBoundSerializer(skills[at], -1).ReadNamedParamNotify(kSkillOptions[at], params);
        ReadTextOption(L"-name", command.name, params);
        ReadTextOption(L"-tooltip", command.tooltip, params);
        ReadTextOption(L"-pedia", command.pedia, params);
        // Not read from the line: Execute looks the type up and creates it under this class, so
        // WriteParam leaves it out as well.
        command.entityClass = "brigade";
        MakeBoundSerializer(&command.type).ReadParamNotify(params);
    } catch (const std::exception&) {
        ThrowUsage(KVScriptCommandAddBrigade::kUsage);
    }
}

// Names and defaults have to stay the same as in ReadParam, or a written line would not read back
// to the same command.
void RV3BoundSerializer<KVScriptCommandAddBrigade>::WriteParam(std::wstring& line) {
    KVScriptCommandAddBrigade& command = *m_value;
    try {
        MakeBoundSerializer(&command.faction, std::string()).WriteNamedParamNotify(L"-faction", line);
        MakeBoundSerializer(&command.captorFaction, std::string()).WriteNamedParamNotify(L"-captorfaction", line);
        const RV3Vector notGiven(KVScriptCommandAddBrigade::kNotGiven, KVScriptCommandAddBrigade::kNotGiven);
        MakeBoundSerializer(&command.pos, notGiven).WriteNamedParamNotify(L"-pos", line);
        MakeBoundSerializer(&command.home, std::string()).WriteNamedParamNotify(L"-home", line);
        MakeBoundSerializer(&command.container, std::string()).WriteNamedParamNotify(L"-container", line);
        MakeBoundSerializer(&command.tag, std::string()).WriteNamedParamNotify(L"-tag", line);
        MakeBoundSerializer(&command.camp, false).WriteNamedParamNotify(L"-camp", line);
        MakeBoundSerializer(&command.food, -1.0f).WriteNamedParamNotify(L"-food", line);
        MakeBoundSerializer(&command.units, 0u).WriteNamedParamNotify(L"-units", line);
        MakeBoundSerializer(&command.captiveState, Captive::Normal).WriteNamedParamNotify(L"-captivestate", line);
        const auto skills = SkillFields(command);
        for (std::size_t at = 0; at < skills.size(); ++at)
            MakeBoundSerializer(skills[at], -1).WriteNamedParamNotify(kSkillOptions[at], line);
        WriteTextOption(L"-name", command.name, line);
        WriteTextOption(L"-tooltip", command.tooltip, line);
        WriteTextOption(L"-pedia", command.pedia, line);
        MakeBoundSerializer(&command.type).WriteParamNotify(line);
    } catch (const std::exception&) {
        ThrowUsage(KVScriptCommandAddBrigade::kUsage);
    }
}

// Works through the filters first and returns without counting when one fails, so the caller can
// tell that nothing matched. A blank faction or the subclass None switches that filter off.
void KVScriptCommandSetSkills::ApplyToBrigade::operator()(KVBrigade& brigade) const {
    const KVBrigadeType* kind = brigade.GetBrigadeType();
    const KVBrigadeType::Subclass own = kind ? kind->GetSubclass() : KVBrigadeType::Subclass::None;
    if (!command.faction.empty() && brigade.GetFactionIndex() != factionIndex) return;
    if (command.subclass != KVBrigadeType::Subclass::None && own != command.subclass) return;
    // Only a type that earns experience, or a general, can have its skills set. A brigade without
    // a type has subclass None and ends here.
    const bool earns = kind && kind->GetBuildValues().earnsExperience;
    if (!earns && own != KVBrigadeType::Subclass::General) return;
    const auto fields = SkillFields(command);
    const std::array<int32_t, KVBrigade::kSkillCount> levels = brigade.GetSkillLevels();
    for (int32_t skill = 0; skill < KVBrigade::kSkillCount; ++skill) {
        const auto    at = static_cast<std::size_t>(skill);
        const int32_t field = *fields[at];
        if (field == kNotGiven) continue;
        // A relative field is added to the present level and held between 0 and kMaxSkill: level 3
        // with +2 gives 4, and level 1 with -3 gives 0.
        if (command.relative) {
            // Summed in 64 bits: a field near the 32-bit limits must not wrap before it is held in range.
            const int64_t sum = static_cast<int64_t>(levels[at]) + field;
            brigade.SetSkillLevel(skill, static_cast<int32_t>(std::clamp<int64_t>(sum, 0, kMaxSkill)));
        } else if (field >= 0) {
            // An absolute field replaces the level, so 6 becomes 4. A negative one has no meaning
            // here and leaves the skill as it was.
            brigade.SetSkillLevel(skill, std::min(field, kMaxSkill));
        }
    }
    brigade.UpdateGeneralSkills();
    // Counts brigades that passed the filters, even if none of their levels changed.
    ++counter;
}

void RV3BoundSerializer<KVScriptCommandSetSkills>::ReadParam(RV3ParamList& params) {
    KVScriptCommandSetSkills& command = *m_value;
    try {
        MakeBoundSerializer(&command.brigade, std::string()).ReadNamedParamNotify(L"-brigade", params);
        MakeBoundSerializer(&command.faction, std::string()).ReadNamedParamNotify(L"-faction", params);
        MakeBoundSerializer(&command.subclass, KVBrigadeType::Subclass::None).ReadNamedParamNotify(L"-subclass", params);
        MakeBoundSerializer(&command.relative, false).ReadNamedParamNotify(L"-relative", params);
        int32_t* const skills[] = {&command.initiative, &command.logistics, &command.heroics, &command.engineering};
        // A skill left out gets kNotGiven, not a plain "below zero" rule as in the brigade
        // command, because with the relative option a negative number is a real change.
        for (std::size_t at = 0; at < kSkillOptions.size(); ++at)
            MakeBoundSerializer(skills[at], KVScriptCommandSetSkills::kNotGiven).ReadNamedParamNotify(kSkillOptions[at], params);
    } catch (const std::exception&) {
        ThrowUsage(KVScriptCommandSetSkills::kUsage);
    }
}

// Writes the options with the defaults ReadParam uses, kNotGiven included, so a skill that was
// left out is still recognised as left out when the line is read again.
void RV3BoundSerializer<KVScriptCommandSetSkills>::WriteParam(std::wstring& line) {
    KVScriptCommandSetSkills& command = *m_value;
    try {
        MakeBoundSerializer(&command.brigade, std::string()).WriteNamedParamNotify(L"-brigade", line);
        MakeBoundSerializer(&command.faction, std::string()).WriteNamedParamNotify(L"-faction", line);
        MakeBoundSerializer(&command.subclass, KVBrigadeType::Subclass::None).WriteNamedParamNotify(L"-subclass", line);
        MakeBoundSerializer(&command.relative, false).WriteNamedParamNotify(L"-relative", line);
        int32_t* const skills[] = {&command.initiative, &command.logistics, &command.heroics, &command.engineering};
        for (std::size_t at = 0; at < kSkillOptions.size(); ++at)
            MakeBoundSerializer(skills[at], KVScriptCommandSetSkills::kNotGiven).WriteNamedParamNotify(kSkillOptions[at], line);
    } catch (const std::exception&) {
        ThrowUsage(KVScriptCommandSetSkills::kUsage);
    }
}
