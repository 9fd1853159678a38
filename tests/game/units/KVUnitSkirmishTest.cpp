// A skirmish of two brigades of 30: spearmen march on a brigade of archers, which shoot and then
// fight back, for 2,000 frames of the game's world step (a 60th of a second each) from a fixed seed.
// Every 100 frames the state of every unit (its health, place and action) is hashed; the list must
// match the one committed in tests/data/units/skirmish-hashes.txt, and a second run in the same
// process must give it again.
//
// A change that alters how units move or fight changes the list: the failure names the first
// frame that differs and prints the whole list the run gave, to be committed once the change is
// meant.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "UnitBattlefield.h"
#include "game/units/KVEntityMissile.h"
#include "platform/CrtRand.h"

using namespace kvbattletest;
using A = KVUnitAction;

namespace kvskirmishtest {

constexpr int      kFrames = 2000;
constexpr int      kEvery = 100;
constexpr float    kFrameMs = 1000.0f / 60.0f;
constexpr uint32_t kSeed = 20260519;

struct Checkpoint {
    int      frame;
    uint64_t hash;
};

// FNV-1a over the bytes of each value in turn.
struct Fnv {
    uint64_t value = 0xcbf29ce484222325ull;
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 0x100000001b3ull;
    }
    template <class T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
};

uint64_t HashUnits(const SoldierField& field) {
    Fnv hash;
    for (const auto& side : field.sides)
        for (const KVEntityUnit* unit : side->units) {
            hash.Add(unit->GetID());
            hash.Add(unit->health);
            hash.Add(unit->position.x);
            hash.Add(unit->position.y);
            const std::string action = A::GetDescription(unit->currentAction);
            hash.Bytes(action.data(), action.size());
        }
    return hash.value;
}

struct Outcome {
    std::vector<Checkpoint> checkpoints;
    int                     dead[2] = {0, 0};
    int                     wounded[2] = {0, 0};
    float                   advance = 0.0f;  // how far the spearmen's front rank came on, on average
    // The archers' missiles by ID: those the units' pass launched, and those the step flew to
    // their end, in the ground or in a unit. A shot's damage is dealt as it is loosed; its missile
    // is what the player sees.
    std::set<uint32_t>      launched;
    std::set<uint32_t>      landed;
};

Outcome RunSkirmish() {
    plat::crt::srand(kSeed);
    SoldierField field(3, 3);
    SoldierType spearmen(60.0f, 0.0f, 0.0f), archers(20.0f, 1.0f, 8.0f);
    const float middle = 1.5f * kPatchSide;
    SoldierField::Side& attack = field.AddBrigade(1, spearmen, "spearman", 30, 6, {middle, 14.0f}, {0, 1});
    SoldierField::Side& defence = field.AddBrigade(2, archers, "archer", 30, 6, {middle, 20.0f}, {0, -1});
    SoldierField::Engage(attack, defence);
    SoldierField::MarchTo(attack, {middle, 18.0f});     // 2 short of the archers
    // Both in the combat stance and, as the brigade update marks brigades that meet, in melee and
    // closing in; the spearmen swarm, the archers hold their line.
    for (SoldierField::Side* side : {&attack, &defence}) {
        side->brigade->combatStance = true;
        side->brigade->SetFlags(KVBrigade::kFlagInMelee | KVBrigade::kFlagUnitsCharging);
    }
    attack.brigade->lineFight = false;
    attack.brigade->attackCommand = true;
    attack.brigade->SetArrived(true);  // under orders to attack: they keep at it
    // The field is in view: the shots fly as missiles, which the game's step thinks.
    for (SoldierField::Side* side : {&attack, &defence})
        for (KVEntityUnit* unit : side->units) unit->stateEffectsOn = true;

    Outcome outcome;
    float   front = 0.0f;
    for (int i = 0; i < 6; ++i) front += attack.units[static_cast<size_t>(i)]->position.y;
    for (int frame = 1; frame <= kFrames; ++frame) {
        field.Tick(kFrameMs);
        for (auto it = field.grid.game.GetMissiles().Begin(); it.IsValid(); ++it) {
            if (it->state == KVEntityMissile::kStuck || it->state == KVEntityMissile::kStruck)
                outcome.landed.insert(it->GetID());
        }
        if (frame % kEvery == 0) outcome.checkpoints.push_back({frame, HashUnits(field)});
    }
    outcome.launched = field.launched;
    for (int i = 0; i < 6; ++i) front -= attack.units[static_cast<size_t>(i)]->position.y;
    outcome.advance = -front / 6.0f;
    for (int s = 0; s < 2; ++s)
        for (const KVEntityUnit* unit : field.sides[static_cast<size_t>(s)]->units) {
            if (unit->health <= 0.0f) ++outcome.dead[s];
            else if (unit->health < 100.0f) ++outcome.wounded[s];
        }
    return outcome;
}

std::vector<Checkpoint> ReadGolden() {
    std::vector<Checkpoint> golden;
    std::ifstream           in(KESTRION_TEST_DATA_DIR "/units/skirmish-hashes.txt");
    std::string             line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Checkpoint         checkpoint{};
        fields >> checkpoint.frame >> std::hex >> checkpoint.hash;
        if (fields) golden.push_back(checkpoint);
    }
    return golden;
}

std::string Listing(const std::vector<Checkpoint>& checkpoints) {
    std::string text;
    for (const Checkpoint& c : checkpoints) {
        char line[40];
        std::snprintf(line, sizeof line, "%d %016llx\n", c.frame, static_cast<unsigned long long>(c.hash));
        text += line;
    }
    return text;
}

}  // namespace kvskirmishtest

using namespace kvskirmishtest;

TEST(unit_skirmish, TwoThousandFramesMatchTheCommittedHashes) {
    const Outcome first = RunSkirmish();
    ASSERT_EQ(first.checkpoints.size(), static_cast<size_t>(kFrames / kEvery));

    // The run is a fight, not a standing still: the spearmen close in, both sides bleed, some fall.
    EXPECT_GT(first.advance, 2.0f);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s == 0 ? "spearmen" : "archers");
        EXPECT_GT(first.dead[s] + first.wounded[s], 0);
    }
    EXPECT_GT(first.dead[0] + first.dead[1], 0);
    // The field is in view, so the archers' shots are missiles, and the game's step flies them down.
    EXPECT_GT(first.launched.size(), 0u);
    EXPECT_GT(first.landed.size(), 0u);

    const std::vector<Checkpoint> golden = ReadGolden();
    ASSERT_EQ(golden.size(), first.checkpoints.size()) << "the committed list; this run gave:\n"
                                                       << Listing(first.checkpoints);
    for (size_t i = 0; i < golden.size(); ++i) {
        ASSERT_EQ(golden[i].frame, first.checkpoints[i].frame);
        if (golden[i].hash != first.checkpoints[i].hash) {
            FAIL() << "first differing frame: " << golden[i].frame << "; this run gave:\n" << Listing(first.checkpoints);
        }
    }

    const Outcome second = RunSkirmish();
    ASSERT_EQ(second.checkpoints.size(), first.checkpoints.size());
    for (size_t i = 0; i < first.checkpoints.size(); ++i)
        ASSERT_EQ(second.checkpoints[i].hash, first.checkpoints[i].hash)
            << "the second run first differs at frame " << first.checkpoints[i].frame;
}
