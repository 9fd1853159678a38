#pragma once
// Unit types loaded as the entity files load them: an entity manager with the engine's and the
// game's classes, the skeletons "soldierbones" and "riderbones" built here from a table of named
// states, a mesh for the level-of-detail entry, a few sound-layer names, and the soldier file of the
// test data with any one-line change a test asks for.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EntityMarkup.h"
#include "game/app/KVEntityClasses.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace kvunittest {

// One run of states of the test skeletons: the first state carries the name.
struct StateRun {
    const char* action;
    const char* variant;
    float       weight;
    int         states;
};

// 29 states, each 0.1 s long except every third, which lasts 0.2 s; one bone at rest.
inline const std::vector<StateRun>& SkeletonRuns() {
    static const std::vector<StateRun> runs = {
        {"Idle", "a", 1, 2},        {"Idle", "b", 1, 2},        {"Idle", "c", 2, 2},      {"IdleCombat", "", 0, 2},
        {"Walk", "", 0, 4},         {"Run", "", 0, 3},          {"Shuffle", "", 0, 1},    {"ShuffleCombat", "", 0, 1},
        {"AttackMelee", "", 0, 3},  {"DefendMelee", "", 0, 2},  {"Dying", "", 0, 3},      {"Dead", "", 0, 1},
        {"AttackRange", "", 0, 2},  {"SurrenderIdle", "", 0, 1},
    };
    return runs;
}

inline float StateDuration(int index) { return index % 3 == 2 ? 0.2f : 0.1f; }

// The skeleton definition of the table: one "skeletonstate" per state, named at each run's start.
// Without the last run (SurrenderIdle) when short.
inline std::string SkeletonMarkup(const std::string& name, bool shortened = false) {
    std::ostringstream out;
    out << "<entity><class>skeleton</class><type>" << name << "</type><numbones type=\"int\">1</numbones>"
        << "<restoffsets type=\"float\" numvals=\"16\">1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1</restoffsets>";
    int index = 0;
    for (const StateRun& run : SkeletonRuns()) {
        if (shortened && &run == &SkeletonRuns().back()) break;
        for (int s = 0; s < run.states; ++s, ++index) {
            out << "<skeletonstate><duration type=\"float\">" << StateDuration(index) << "</duration>";
            if (s == 0) {
                out << "<name>" << run.action << "</name>";
                if (*run.variant) out << "<variant>" << run.variant << "</variant>";
                out << "<probabilityweight type=\"float\">" << run.weight << "</probabilityweight>";
            }
            out << "</skeletonstate>";
        }
    }
    out << "</entity>";
    return out.str();
}

inline std::string SoldierFile() {
    std::ifstream     in(KESTRION_TEST_DATA_DIR "/units/soldier.xnt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file with the first line holding `from` replaced by `to`.
inline std::string Edited(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Layer names: "mounted" 1, "armoured" 2, "mud" 64, "sand" 128; groups "steps", "clank" and
// "trireme_impact". Queued and played sounds are recorded.
class TestSoundNames : public KVUnitSoundNames {
public:
    TestSoundNames() { Install(this); }
    ~TestSoundNames() override { Install(nullptr); }
    uint16_t LayerBit(const std::string& name) const override {
        if (name == "mounted") return 1;
        if (name == "armoured") return 2;
        if (name == "mud") return 64;
        if (name == "sand") return 128;
        throw RV3Exception("Unrecognized object sound layer: " + name, "test", 0);
    }
    KVSoundGroup* LookupSoundGroup(const std::string& name) const override {
        if (name == "steps") return reinterpret_cast<KVSoundGroup*>(const_cast<char*>(&m_steps));
        if (name == "clank") return reinterpret_cast<KVSoundGroup*>(const_cast<char*>(&m_clank));
        if (name == "trireme_impact") return reinterpret_cast<KVSoundGroup*>(const_cast<char*>(&m_impact));
        return nullptr;
    }

    // "clank" plays only on sand.
    void GetGroupTests(const KVSoundGroup& group, float& probability, uint16_t& flags, uint16_t& notFlags) const override {
        probability = 1.0f;
        flags = reinterpret_cast<const char*>(&group) == &m_clank ? 128 : 0;
        notFlags = 0;
    }
    void QueueObjectSoundEvent(KVEntityUnit& unit, int32_t soundEvent, double timeMs,
                               KVSoundGroup* group) const override {
        queued.push_back({unit.GetID(), soundEvent, timeMs, group});
    }
    void PlayGroupSound(KVSoundGroup& group, int32_t soundEvent, const RV3Vector3D& position) const override {
        played.push_back({0, soundEvent, position, &group, 0.0f});
    }
    void PlayObjectSound(int32_t soundClass, KVWorldObject& object, float volume) const override {
        played.push_back({object.GetID(), soundClass, RV3Vector3D(), nullptr, volume});
    }
    void PlayFlaggedObjectSound(int32_t soundClass, KVWorldObject& object, float volume, uint32_t) const override {
        PlayObjectSound(soundClass, object, volume);
    }
    struct Played {
        uint32_t      object;  // 0 for a sound at a point
        int32_t       sound;
        RV3Vector3D   position;
        KVSoundGroup* group;
        float         volume;
    };
    mutable std::vector<Played> played;
    void QueueGroupSoundEvent(KVWorldObject& object, int32_t soundEvent, double timeMs,
                              KVSoundGroup* group) const override {
        groupQueued.push_back({object.GetID(), soundEvent, timeMs, group});
    }
    double GetSoundTimeMs() const override { return soundTimeMs; }
    // The group of that name as LookupSoundGroup gives it.
    KVSoundGroup* Group(const std::string& name) const { return LookupSoundGroup(name); }
    struct Queued {
        uint32_t      unit;
        int32_t       soundEvent;
        double        timeMs;
        KVSoundGroup* group;
    };
    mutable std::vector<Queued> queued;
    struct GroupQueued {
        uint32_t      object;
        int32_t       soundEvent;
        double        timeMs;
        KVSoundGroup* group;
    };
    mutable std::vector<GroupQueued> groupQueued;
    double                      soundTimeMs = 0.0;

private:
    char m_steps = 0, m_clank = 0, m_impact = 0;
};

class UnitTypes {
public:
    UnitTypes() {
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
        RegisterGameEntityClasses(entities);
        EXPECT_EQ(Load(SkeletonMarkup("soldierbones") + SkeletonMarkup("riderbones", true) +
                       "<entity><class>objectmesh</class><type>soldierlod</type></entity>"),
                  "");
    }
    // Loads every "<entity>" of the markup; the first error's text, or "".
    std::string Load(const std::string& entityElements) { return testsupport::LoadEntityMarkup(entities, entityElements, &app); }
    KVEntityUnitType* Find(const std::string& name) const {
        return static_cast<KVEntityUnitType*>(entities.FindEntityType("unit", name, KVEntityUnitType::kClassId));
    }

    // A unit of the type entered in the test's list of units under the next ID, as the game enters
    // units, and among the performers of its action.
    // Made in another application's game when one is given.
    KVEntityUnit& Make(const std::string& typeName, RV3App* in = nullptr) {
        KVEntityUnitType* type = Find(typeName);
        type->AddInstance();
        auto* unit = new KVEntityUnit(in ? in : &app, type);
        unit->SetID(nextId++);
        unit->gameListEntry = KVEntityUnit::UnitRef(units.PushBack(unit));
        if (unit->currentAction) unit->currentAction->AddPerformer(*unit);
        return *unit;
    }

    TestSoundNames       sounds;
    RV3App               app;
    RV3ExpressionManager expressions;
    RV3EntityManager     entities;
    // After the types, so that units go first.
    RV3PtrList<KVEntityUnit> units;
    uint32_t             nextId = 0x10001;
};

}  // namespace kvunittest
