/*
 * Builds particle types from short markup without an application, gives them particles through an
 * emitter's Think or through direct adders, advances them with UpdateParticles and checks the
 * result in the type's particle list. The list belongs to the type, so the checks read the type
 * even where an emitter made the particles. Random values come from the shared generator
 * plat::crt, which is seeded before exact drawn values are compared; those numbers hold while the
 * order of draws stays the same. The last test checks the lookup of sound event names and shares
 * nothing with the particles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "game/world/KVSoundEvents.h"
#include "game/world/KVEntityBloodParticles.h"
#include "game/world/KVEntityDustParticles.h"
#include "game/world/KVEntityFireParticles.h"
#include "game/world/KVEntityHarvestParticles.h"
#include "game/world/KVEntitySmokeParticles.h"
#include "game/world/KVEntitySplashParticles.h"
#include "game/world/KVEntitySplinterParticles.h"
#include "game/world/KVEntityStoneImpactParticles.h"
#include "game/world/KVEntityWaveParticles.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"

namespace {

// A particle type of one kind read from the keys given as markup, without an application.
template <class Type>
std::unique_ptr<Type> Define(const std::string& keys = std::string()) {
    // The keys go inside an entity element with a fixed class and type, so an empty string gives a
    // type made of its defaults.
    const std::string text = "<entity><class>k</class><type>t</type>" + keys + "</entity>";
    RV3ConfigNode     root(nullptr, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    // The node tree is destroyed on return, so the type's constructor has to take over what it
    // needs from the keys.
    return std::make_unique<Type>(nullptr, root.Children().front().get());
}

// An emitter of the type standing at (2, 0.5, 3).
template <class Emitter>
std::unique_ptr<Emitter> PlaceEmitter(RV3EntityParticleSystemType& type) {
    std::unique_ptr<RV3EntityBase> entity = type.CreateInstance();
    auto* emitter = dynamic_cast<Emitter*>(entity.get());
    EXPECT_NE(emitter, nullptr);
    // The returned pointer takes over the same object; without this release the entity would be
    // deleted here and again by the caller.
    entity.release();
    // Row 3 of the world matrix holds the translation, x to z in columns 0 to 2.
    emitter->worldMatrix(3, 0) = 2.0f;
    emitter->worldMatrix(3, 1) = 0.5f;
    emitter->worldMatrix(3, 2) = 3.0f;
    return std::unique_ptr<Emitter>(emitter);
}

// Hands out the live particle, not a copy: a caller that keeps the reference sees later updates,
// but must drop it once the particle dies.
const RV3Particle& Only(RV3EntityParticleSystemType& type) {
    EXPECT_EQ(type.Particles().size(), 1u);
    return *type.Particles().front();
}

void ExpectVector(const float* actual, float x, float y, float z) {
    EXPECT_NEAR(actual[0], x, 1e-5f);
    EXPECT_NEAR(actual[1], y, 1e-5f);
    EXPECT_NEAR(actual[2], z, 1e-5f);
}

// Seconds of updates in steps of stepMs until the particle dies; -1 when it outlives limitMs.
float Lifetime(RV3EntityParticleSystemType& type, float stepMs, float limitMs = 10000) {
    // The list is looked at after a whole step, so the answer is a multiple of stepMs and can lie
    // up to one step after the true moment of death.
    for (float elapsed = stepMs; elapsed <= limitMs; elapsed += stepMs) {
        type.UpdateParticles(stepMs);
        if (type.Particles().empty()) return elapsed / 1000.0f;
    }
    return -1;
}

// The height of 2 matters to several checks: a splash ignores it, and a stone chip needs two
// seconds at unit speed to fall through it.
const float kPoint[3] = {1, 2, 3};
const float kUp[3] = {0, 1, 0};

}  // namespace

// The emitter kinds follow one sequence of plat::crt draws from a fixed seed; the expected values
// were worked out apart from this code from the same draws.
TEST(particle_trace, EmittersFollowTheSeededDrawsThroughEmissionAndUpdates) {
    {
        // Equal ends pin the rate to one particle a second, so Think(1000) emits the single
        // particle that Only expects.
        auto type = Define<KVEntitySmokeParticlesType>("<particlespersec type=\"stringlist\">1, 1</particlespersec>");
        // Seeding again in each block keeps its numbers independent of how many draws the block
        // before it made.
        plat::crt::srand(7);
        auto emitter = PlaceEmitter<KVEntitySmokeParticles>(*type);
        emitter->Think(1000);
        type->UpdateParticles(500);
        type->UpdateParticles(500);
        const RV3Particle& p = Only(*type);
        // One second of updates adds the velocity once: the height is 0.5 + 0.11075 = 0.61075.
        ExpectVector(p.position, 2.0058f, 0.61075f, 3.01042f);
        ExpectVector(p.velocity, 0.0208f, 0.11075f, 0.01042f);
        EXPECT_NEAR(p.colour[3], 0.95f, 1e-5f);
        EXPECT_NEAR(p.size, 0.2f, 1e-5f);
    }
    {
        auto type = Define<KVEntityFireParticlesType>("<particlespersec type=\"stringlist\">1, 1</particlespersec>");
        plat::crt::srand(7);
        auto emitter = PlaceEmitter<KVEntityFireParticles>(*type);
        emitter->Think(1000);
        ExpectVector(emitter->wind, 0.00633f, -0.0034f, 0.003225f);
        EXPECT_FLOAT_EQ(emitter->windTimer, 2563.0f);
        ExpectVector(Only(*type).position, 1.89824f, 0.5f, 3.09528f);
        ExpectVector(Only(*type).velocity, 0.028229f, 0.07301f, -0.0172795f);
        EXPECT_NEAR(Only(*type).size, 0.07624f, 1e-5f);
        type->UpdateParticles(250);
        type->UpdateParticles(250);
        // Half a second of travel at the velocity checked above: x is 1.89824 + 0.5 * 0.028229 =
        // 1.9123545.
        ExpectVector(Only(*type).position, 1.9123545f, 0.536505f, 3.0866403f);
        EXPECT_NEAR(Only(*type).frame, 0.75f, 1e-5f);
        // The gust holds until its timer runs out.
        emitter->Think(1000);
        // The think takes its 1000 ms off the timer: 2563 - 1000 = 1563. A newly drawn gust would
        // have set another value.
        EXPECT_FLOAT_EQ(emitter->windTimer, 1563.0f);
    }
    {
        auto type = Define<KVEntityDustParticlesType>("<particlespersec type=\"stringlist\">1, 1</particlespersec>");
        plat::crt::srand(7);
        auto emitter = PlaceEmitter<KVEntityDustParticles>(*type);
        emitter->Think(1000);
        ExpectVector(Only(*type).position, 2.1042f, 0.5f, 3.04835f);
        ExpectVector(Only(*type).velocity, 0.1563f, 0.4548f, -0.2544f);
        // Each step moves the dust at its present velocity and then slows it, by 0.2 upwards and
        // 0.1 sideways per half second. The height becomes 0.5 + 0.5 * 0.4548 + 0.5 * 0.2548 =
        // 0.8548. Sideways, x goes 0.1563, 0.0563, then stops at 0 instead of turning back, while
        // z still has -0.0544 left. Slowing before moving would change the positions.
        type->UpdateParticles(500);
        type->UpdateParticles(500);
        // Still rising: the horizontal drift has died away but the dust has not begun to fade.
        ExpectVector(Only(*type).position, 2.2105f, 0.8548f, 2.84395f);
        ExpectVector(Only(*type).velocity, 0.0f, 0.0548f, -0.0544f);
        EXPECT_FLOAT_EQ(Only(*type).colour[3], 0.6f);
        EXPECT_NEAR(Only(*type).size, 0.3f, 1e-5f);
    }
}

TEST(particle_emission, EmittersKeepToTheRateAndStopAtTheTypesMaximum) {
    auto type = Define<KVEntityHarvestParticlesType>("<particlespersec type=\"stringlist\">10, 20</particlespersec>");
    plat::crt::srand(3);
    auto emitter = PlaceEmitter<KVEntityHarvestParticles>(*type);
    // 500 frames of 20 ms make 10 s, hence 100 to 200 particles. A single frame is due only 0.2 to
    // 0.4 of one, so the emitter has to build up what is due across frames.
    for (int frame = 0; frame < 500; ++frame) emitter->Think(20);
    const auto emitted = type->Particles().size();
    EXPECT_GE(emitted, 100u);
    EXPECT_LE(emitted, 200u);
    for (const auto& particle : type->Particles()) {
        // Chaff leaves the ground upwards within the emitter's square, at under unit speed.
        EXPECT_LE(std::abs(particle->position[0] - 2.0f), 0.3f);
        EXPECT_LE(std::abs(particle->position[2] - 3.0f), 0.3f);
        EXPECT_GT(particle->velocity[1], 0);
        EXPECT_LE(std::hypot(particle->velocity[0], particle->velocity[1], particle->velocity[2]), 1.0f);
    }

    auto dust = Define<KVEntityDustParticlesType>("<maxparticles>3</maxparticles><particlespersec type=\"stringlist\">100, 100</particlespersec>");
    auto dustEmitter = PlaceEmitter<KVEntityDustParticles>(*dust);
    dustEmitter->Think(1000);
    EXPECT_EQ(dust->Particles().size(), 100u);  // one think emits what is due, then the list is full
    dustEmitter->Think(1000);
    // The maximum of 3 is compared before a think emits, not for each particle: the first think
    // started from an empty list and overshot, this one finds 100 and adds nothing.
    EXPECT_EQ(dust->Particles().size(), 100u);
    // A direct add does not look at the maximum.
    dust->AddParticle(kPoint, kUp);
    EXPECT_EQ(dust->Particles().size(), 101u);
}

TEST(particle_adders, DirectAddersAppendWhereTheyAreThrown) {
    // The adders draw random values too, but the checks below use ranges or fixed values and so do
    // not depend on this seed.
    plat::crt::srand(11);
    // A maximum of 0 still lets a direct add through.
    auto blood = Define<KVEntityBloodParticlesType>("<maxparticles>0</maxparticles>");
    blood->AddParticle(kPoint, kUp);
    ExpectVector(Only(*blood).position, 1, 2, 3);
    EXPECT_FLOAT_EQ(Only(*blood).size, 0.02f);

    auto splash = Define<KVEntitySplashParticlesType>("<size>0.5</size>");
    splash->AddParticle(kPoint, kUp);
    ExpectVector(Only(*splash).position, 1, 0.12f, 3);  // on the water, whatever the height given
    EXPECT_FLOAT_EQ(Only(*splash).size, 0.5f);
    // A splash starts invisible, because its alpha rises during the updates.
    EXPECT_FLOAT_EQ(Only(*splash).colour[3], 0);
    EXPECT_GE(Only(*splash).velocity[1], 0.1f);
    EXPECT_LT(Only(*splash).velocity[1], 0.2f);

    // Equal ends fix the colour, which would otherwise be drawn from a range.
    auto stone = Define<KVEntityStoneImpactParticlesType>("<clrrange type=\"stringlist\">0.5, 0.5</clrrange>");
    stone->AddParticle(kPoint, kUp);
    EXPECT_FLOAT_EQ(Only(*stone).colour[0], 0.5f);
    EXPECT_FLOAT_EQ(Only(*stone).velocity[0], 0);

    auto splinters = Define<KVEntitySplinterParticlesType>();
    const float across[3] = {1, 0, 0};
    splinters->Burst(kPoint, across);
    ASSERT_EQ(splinters->Particles().size(), 100u);
    for (const auto& p : splinters->Particles()) {
        // The burst starts 0.1875 along the direction from the given point: 1 + 0.1875 on x, with
        // y and z unchanged.
        ExpectVector(p->position, 1.1875f, 2, 3);
        // Thrown back against the direction, between 0.15 and 0.45 along it.
        EXPECT_LE(p->velocity[0], -0.15f + 1e-6f);
        // The small margins on both bounds absorb float rounding at the ends of the range.
        EXPECT_GE(p->velocity[0], -0.45f - 1e-6f);
    }

    auto waves = Define<KVEntityWaveParticlesType>();
    // A wave takes x and z only, so {4, 5} becomes (4, 0.12, 5), at the same height as a splash.
    const float at[2] = {4, 5};
    const float drift[3] = {1, 0.5f, 0};
    waves->AddWave(at, drift);
    ExpectVector(Only(*waves).position, 4, 0.12f, 5);
    EXPECT_GE(Only(*waves).size, 0.1f);
    EXPECT_LT(Only(*waves).size, 0.12f);
}

TEST(particle_lifetimes, EachKindDiesWhenItsRuleSays) {
    struct Case {
        const char* kind;
        // Returns a type that already holds its one particle, since Lifetime waits for the list to
        // become empty.
        std::function<std::unique_ptr<KVEntityParticleBaseType>()> make;
        float stepMs;
        float seconds;
    };
    const Case cases[] = {
        {"blood fades in a third of a second", [] {
             // In steps of 10 ms, a third of a second is first passed at step 34, hence 0.34.
             auto t = Define<KVEntityBloodParticlesType>();
             t->AddParticle(kPoint, kUp);
             return t;
         }, 10, 0.34f},
        {"splash lives fadetime + 0.11", [] {
             auto t = Define<KVEntitySplashParticlesType>();
             t->AddParticle(kPoint, kUp);
             return t;
         }, 10, 1.12f},
        {"wave lives 1 / faderate", [] {
             auto t = Define<KVEntityWaveParticlesType>();
             const float at[2] = {0, 0};
             const float still[3] = {0, 0, 0};
             t->AddWave(at, still);
             return t;
         }, 10, 2.0f},
        {"a stone chip dies below the ground", [] {
             // Without gravity and with the speed pinned to 1, the chip falls from height 2 to 0
             // in 2 s and is below the ground one 10 ms step later, at 2.01.
             auto t = Define<KVEntityStoneImpactParticlesType>("<gravity>0</gravity><speedrange type=\"stringlist\">1, 1</speedrange>");
             const float down[3] = {0, -1, 0};
             t->AddParticle(kPoint, down);
             return t;
         }, 10, 2.01f},
        {"fire burns out at phase 0.9", [] {
             // A fade rate of 0 keeps fading from ending the particle first, so the phase alone
             // decides.
             auto t = Define<KVEntityFireParticlesType>("<faderate>0</faderate>");
             t->AppendParticle();
             return t;
         }, 100, 18.05f},
    };
    plat::crt::srand(5);
    for (const Case& c : cases) {
        auto type = c.make();
        // The limit is raised to 30 s because fire lasts about 18 s and the default 10 s would
        // give -1. The tolerance is one step: for fire, 18.0 and 18.1 both pass, whichever step
        // rounding makes the last.
        EXPECT_NEAR(Lifetime(*type, c.stepMs, 30000), c.seconds, c.stepMs / 1000.0f) << c.kind;
    }
}

TEST(particle_lifetimes, WaveAndSplashFadeInHoldAndFadeOut) {
    auto waves = Define<KVEntityWaveParticlesType>();
    const float at[2] = {0, 0};
    const float still[3] = {0, 0, 0};
    waves->AddWave(at, still);
    const RV3Particle& wave = Only(*waves);
    // Phase is age times the fade rate, 0.5 by default: 0.1 s gives 0.05, and the later steps
    // bring the age to 0.8 s and 1.4 s.
    waves->UpdateParticles(100);  // phase 0.05
    EXPECT_NEAR(wave.colour[3], 0.5f, 1e-5f);
    waves->UpdateParticles(700);  // phase 0.4
    EXPECT_FLOAT_EQ(wave.colour[3], 1);
    waves->UpdateParticles(600);  // phase 0.7
    EXPECT_NEAR(wave.colour[3], 0.6f, 1e-5f);

    auto splash = Define<KVEntitySplashParticlesType>("<fadetime>0.5</fadetime>");
    splash->AddParticle(kPoint, kUp);
    const RV3Particle& drop = Only(*splash);
    // Alpha climbs from 0 to 1 over the first 0.1 s, so an age of 0.05 is half way in.
    splash->UpdateParticles(50);
    EXPECT_NEAR(drop.colour[3], 0.5f, 1e-5f);
    splash->UpdateParticles(400);
    EXPECT_FLOAT_EQ(drop.colour[3], 1);
    // The fade out begins at fadetime and also takes 0.1 s: 1 - (0.55 - 0.5) / 0.1 = 0.5.
    splash->UpdateParticles(100);  // age 0.55: half way out
    EXPECT_NEAR(drop.colour[3], 0.5f, 1e-4f);
}

TEST(particle_kinds, OnlyEmitterKindsInstantiateAndSplintersAreNotGatheredWithTheOthers) {
    struct Case {
        std::unique_ptr<KVEntityParticleBaseType> type;
        const char* message;
        const char* source;
    };
    Case cases[] = {
        {Define<KVEntityBloodParticlesType>(), "Cannot instantiate blood particle emitter.", "KVEntityBloodParticles"},
        {Define<KVEntitySplashParticlesType>(), "Cannot instantiate splash particle emitter.", "KVEntitySplashParticles"},
        {Define<KVEntitySplinterParticlesType>(), "Splinter particle entity not defined.", "KVEntitySplinterParticles"},
        {Define<KVEntityStoneImpactParticlesType>(), "Error instantiating stone impact particles.",
         "KVEntityStoneImpactParticles"},
        {Define<KVEntityWaveParticlesType>(), "Error instantiating wave particle emitter.", "KVEntityWaveParticles"},
    };
    for (Case& c : cases) {
        try {
            c.type->CreateInstance();
            // Reached only when CreateInstance returns instead of throwing, which would otherwise
            // pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const RV3Exception& error) {
            EXPECT_STREQ(error.what(), c.message);
            // The exception names the emitter class, without the Type ending of the class that
            // threw it.
            EXPECT_STREQ(error.SourceFile(), c.source);
        }
    }
    auto splinters = Define<KVEntitySplinterParticlesType>();
    EXPECT_TRUE(splinters->IsA(KVEntitySplinterParticlesType::kClassId));
    EXPECT_TRUE(splinters->IsA(kRV3ClassPSYS));
    // In C++ the splinter type does convert to this base, as the table above relies on, yet IsA
    // denies it, so code that selects by class ID passes splinters over.
    EXPECT_FALSE(splinters->IsA(KVEntityParticleBaseType::kClassId));
    auto smoke = Define<KVEntitySmokeParticlesType>("<showstrategymap>true</showstrategymap>");
    EXPECT_TRUE(smoke->IsA(KVEntityParticleBaseType::kClassId));
    EXPECT_TRUE(smoke->ShowsOnStrategyMap());
    EXPECT_FALSE(Define<KVEntityFireParticlesType>()->ShowsOnStrategyMap());
}

TEST(particle_kinds, KeysOverrideDefaultsAndPairsKeepTheirWrittenOrder) {
    // The larger value stands first: a reader that sorted pairs into minimum and maximum would
    // swap them and fail here.
    auto fire = Define<KVEntityFireParticlesType>("<vertspeed type=\"stringlist\">0.5, 0.1</vertspeed><radius>2</radius>");
    EXPECT_FLOAT_EQ(fire->vertSpeed[0], 0.5f);
    EXPECT_FLOAT_EQ(fire->vertSpeed[1], 0.1f);
    EXPECT_FLOAT_EQ(fire->radius, 2.0f);
    EXPECT_FLOAT_EQ(fire->sizeRange[0], 0.05f);  // absent: default
    auto smoke = Define<KVEntitySmokeParticlesType>("<vertspeedrange>0.3</vertspeedrange>");
    // A pair given one value is not a pair: the default stays whole.
    EXPECT_FLOAT_EQ(smoke->vertSpeedRange[0], 0.1f);
    // Filling in just the first value would have left 0.3 and 0.15, a range running backwards.
    EXPECT_FLOAT_EQ(smoke->vertSpeedRange[1], 0.15f);
    auto waves = Define<KVEntityWaveParticlesType>("<initalpha>0.2</initalpha><faderate>1</faderate>");
    EXPECT_FLOAT_EQ(waves->initAlpha, 0.2f);
    EXPECT_FLOAT_EQ(waves->fadeRate, 1.0f);
}

TEST(sound_events, NamesTurnIntoTheirIndexAndUnknownOnesIntoFiftySix) {
    // 56 is the answer for an unknown name. "Idle" shows that case counts, and "rivermouths" that
    // the whole name must match, not just its beginning.
    const std::pair<const char*, int32_t> cases[] = {
        {"idle", 0}, {"turretpivot", 7}, {"battlebackground", 23}, {"campfire", 44}, {"rivermouth", 54},
        {"Idle", 56}, {"", 56}, {"rivermouths", 56},
    };
    for (const auto& [name, index] : cases) EXPECT_EQ(FindSoundEventIndex(name), index) << name;
}
