/*
 * Checks particle system types, which read their settings from text, hold the live particles and
 * turn them into vertices, and the emitters that add particles to them. An emitter turns elapsed
 * time and a rate into a number of new particles. Updating the type moves particles, removes dead
 * ones, rebuilds six vertices for each survivor and fills the vertex buffer, after which drawing
 * can issue its calls. The tests use a small particle, type and emitter of their own and read the
 * vertices, the buffer and the device's call log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../shader/ShaderTestSupport.h"
#include "rv3/3d/mesh/RV3EntityParticleSystem.h"
#include "rv3/3d/mesh/RV3EntityParticleSystemType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/resources/RV3DynamicVBResource.h"

namespace {

// A particle kind as the game writes one: particles live a set number of updates.
struct TestParticle : RV3Particle {
    int updatesLeft = 1000;
};

class TestParticleType : public RV3EntityParticleSystemType {
public:
    using RV3EntityParticleSystemType::RV3EntityParticleSystemType;
    // The base class does the moving; its result is not used, and the countdown alone decides.
    // False has the particle removed, so one with 1 left goes in its first update. The cast holds
    // because Add creates only TestParticle objects.
    bool UpdateParticle(RV3Particle& particle, float dtMs) override {
        RV3EntityParticleSystemType::UpdateParticle(particle, dtMs);
        return --static_cast<TestParticle&>(particle).updatesLeft > 0;
    }
    // Appends one particle and answers it.
    TestParticle& Add(float x, float y, float z, float size) {
        auto particle = std::make_unique<TestParticle>();
        particle->position[0] = x;
        particle->position[1] = y;
        particle->position[2] = z;
        particle->size = size;
        // Taken before the list becomes the owner. It refers to the particle itself and not to a
        // list slot, so it survives growth of the list but not removal of the particle.
        TestParticle& added = *particle;
        Particles().push_back(std::move(particle));
        return added;
    }
};

class TestEmitter : public RV3EntityParticleSystem {
public:
    using RV3EntityParticleSystem::RV3EntityParticleSystem;
    // New particles go into the type's list, so emitters of one type share it and its maximum. The
    // cast needs a TestParticleType behind the emitter.
    void EmitParticle() override { static_cast<TestParticleType*>(ParticleType())->Add(0, 0, 0, 1); }
};

// The floats of one vertex at index of the type's array.
std::vector<float> VertexFloats(const RV3EntityParticleSystemType& type, uint32_t index) {
    const uint32_t     stride = type.GetStride();
    std::vector<float> out(stride / 4);
    std::memcpy(out.data(), type.GetVertices() + static_cast<std::size_t>(index) * stride, stride);
    return out;
}

class ParticlesTest : public ShaderTest {
protected:
    // A type read from the "<entity>" children given as text.
    std::unique_ptr<TestParticleType> Define(const std::string& keys) {
        const std::string text = "<entity><class>test</class><type>sparks</type>" + keys + "</entity>";
        // The parsed tree ends with this function, so the type must take what it needs from the
        // node during construction. The key set afterwards shows up in the vertex buffer's name.
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        auto type = std::make_unique<TestParticleType>(&app, root.Children().front().get());
        type->SetKey("test", "sparks");
        return type;
    }
    RV3Shader* LoadedShader(const std::string& name, int passes) {
        std::string text = "<shader><method>";
        for (int i = 0; i < passes; ++i) text += "<pass><culling>off</culling></pass>";
        AddShader(name, text + "</method></shader>");
        return &Loaded(name);
    }
};

using particles_definition = ParticlesTest;
using particles_emission = ParticlesTest;
using particles_vertices = ParticlesTest;
using particles_draw = ParticlesTest;

TEST_F(particles_definition, DefinitionKeysChooseFormatOrientationAndRates) {
    struct Case {
        const char* keys;
        uint32_t    fvf;
        uint32_t    stride;
        int32_t     orientation;
        float       rateMin, rateMax;
    };
    // The plain vertex has three position floats and two texture coordinates, 20 bytes. usecolour
    // adds 0x40 and 4 bytes, useframes 0x10000 and 4 bytes. Orientation words match in either
    // case, and camera, 2, is also the default. A rate maximum below the minimum is raised to it,
    // so 8, 2 gives 8 to 8.
    const Case cases[] = {
        {"", 0x102, 20, 2, 5, 5},
        {"<usecolour>true</usecolour>", 0x142, 24, 2, 5, 5},
        {"<useframes>1</useframes>", 0x10102, 24, 2, 5, 5},
        {"<usecolour>1</usecolour><useframes>1</useframes>", 0x10142, 28, 2, 5, 5},
        {"<particleorientation>World</particleorientation>", 0x102, 20, 1, 5, 5},
        {"<particleorientation>Camera</particleorientation>", 0x102, 20, 2, 5, 5},
        {"<particleorientation>DIR</particleorientation>", 0x102, 20, 3, 5, 5},
        {"<particlespersec type=\"stringlist\">8, 2</particlespersec>", 0x102, 20, 2, 8, 8},
        {"<particlespersec type=\"stringlist\">2, 8</particlespersec>", 0x102, 20, 2, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto type = Define(c.keys);
        EXPECT_EQ(type->GetVertexFormat(), c.fvf);
        EXPECT_EQ(type->GetStride(), c.stride);
        EXPECT_EQ(type->GetOrientation(), c.orientation);
        EXPECT_EQ(type->GetRateMin(), c.rateMin);
        EXPECT_EQ(type->GetRateMax(), c.rateMax);
        EXPECT_EQ(type->GetMaxParticles(), 2500);
        EXPECT_TRUE(type->IsA(kRV3ClassPSYS) && type->IsA(kRV3ClassMESH) && type->IsA(kRV3ClassUNKN));
        EXPECT_EQ(type->CreateInstance(), nullptr);
    }
}

TEST_F(particles_definition, UnknownOrientationWordIsRefusedByName) {
    try {
        Define("<particleorientation>up</particleorientation>");
        FAIL() << "no exception";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown particle orientation: up");
    }
}

TEST_F(particles_emission, RateIsDrawnFromTheRangeByTheGeneratorModuloAThousand) {
    const auto type = Define("<particlespersec type=\"stringlist\">2, 4</particlespersec>");
    // 1250 modulo 1000 is 250, taken as a quarter of the way from 2 to 4, which gives 2.5.
    type->SetRandom([] { return 1250; });
    TestEmitter emitter(type.get());
    EXPECT_FLOAT_EQ(emitter.GetRate(), 2.5f);
}

TEST_F(particles_emission, FractionalParticlesCarryOverBetweenFrames) {
    const auto type = Define("<particlespersec type=\"stringlist\">10, 10</particlespersec>");
    TestEmitter emitter(type.get());
    int firstFrame = 0;
    // Ten particles a second means one every 100 ms. Six frames of 16 ms bring 96 ms and the
    // seventh 112, so one particle comes out and 12 ms stay on the clock.
    for (int frame = 1; frame <= 7 && firstFrame == 0; ++frame) {
        emitter.Think(16);
        if (!type->Particles().empty()) firstFrame = frame;
    }
    EXPECT_EQ(firstFrame, 7);
    EXPECT_EQ(type->Particles().size(), 1u);
    EXPECT_NEAR(emitter.GetEmitTime(), 12.0f, 1e-3f);
}

TEST_F(particles_emission, EmittersStopAtTheMaximumButABurstMayPassIt) {
    const auto type = Define("<maxparticles>3</maxparticles><particlespersec type=\"stringlist\">1000, 1000</particlespersec>");
    TestEmitter emitter(type.get());
    // EmitCount only answers how many are due, so the test fills the list by hand. At 1000 a
    // second, each millisecond is worth one particle.
    EXPECT_EQ(emitter.EmitCount(2), 2);
    type->Add(0, 0, 0, 1);
    type->Add(0, 0, 0, 1);
    EXPECT_EQ(emitter.EmitCount(5), 5);  // the list holds 2 of 3: the whole burst comes
    type->Add(0, 0, 0, 1);
    // With 3 of 3 in the list the 1000 ms are not added to the clock, so no backlog bursts out
    // once there is room.
    EXPECT_EQ(emitter.EmitCount(1000), 0);
    EXPECT_FLOAT_EQ(emitter.GetEmitTime(), 0.0f);  // untouched while full
}

TEST_F(particles_emission, AnAbsurdRateEmitsOneBoundedBurst) {
    const auto type = Define("<particlespersec type=\"stringlist\">1e30, 1e30</particlespersec>");
    TestEmitter emitter(type.get());
    // One second at this rate asks for 1e30 particles, more than an integer count can hold, so the
    // number must be limited before conversion. An infinite or NaN clock would carry over into
    // later frames.
    EXPECT_EQ(emitter.EmitCount(1000), RV3EntityParticleSystem::kMaxBurst);
    EXPECT_TRUE(std::isfinite(emitter.GetEmitTime()));
}

TEST_F(particles_emission, AnAbsurdMaximumIsTakenAsTheLimit) {
    const auto type = Define("<maxparticles>2147483647</maxparticles>");
    EXPECT_EQ(type->GetMaxParticles(), RV3EntityParticleSystemType::kMaxParticleLimit);
}

TEST_F(particles_emission, ARateOfZeroEmitsNothingAndKeepsTheClockFinite) {
    const auto type = Define("<particlespersec type=\"stringlist\">0, 0</particlespersec>");
    TestEmitter emitter(type.get());
    // The time per particle would be 1000 / 0 here. Ten frames of 100 ms make a full second, in
    // which even a rate of 1 would have emitted.
    for (int frame = 0; frame < 10; ++frame) emitter.Think(100);
    EXPECT_TRUE(type->Particles().empty());
    EXPECT_TRUE(std::isfinite(emitter.GetEmitTime()));
}

TEST_F(particles_vertices, EveryLiveParticleIsWrittenEvenAtOrPastTheMaximum) {
    const auto type = Define("<maxparticles>1</maxparticles><particleorientation>world</particleorientation>");
    type->Add(0, 0, 0, 1);
    EXPECT_TRUE(type->UpdateParticles(16));
    EXPECT_EQ(type->GetVertexCount(), 6u);
    type->Add(5, 0, 0, 1);  // a burst went one past the maximum
    EXPECT_TRUE(type->UpdateParticles(16));
    EXPECT_EQ(type->GetVertexCount(), 12u);
    // The second particle starts at vertex 6. Its first corner lies one size to the left along the
    // world right axis, x, so 5 - 1 gives 4.
    EXPECT_FLOAT_EQ(VertexFloats(*type, 6)[0], 4.0f);
    ASSERT_EQ(type->CacheGeometry(false, nullptr), 1);  // building again replaces, never appends
    EXPECT_EQ(type->GetVertexCount(), 12u);
}

TEST_F(particles_vertices, QuadsFollowTheOrientationAxes) {
    // Camera axes come from shader vector parameters 29 and 30, which must be set before geometry
    // is built. The right axis of length 2 is used without normalising.
    const float camUp[4] = {0, 1, 0, 0};
    const float camRight[4] = {0, 0, 2, 0};
    shaders.SetVectorParam(29, camUp);
    shaders.SetVectorParam(30, camRight);
    struct Case {
        const char* word;
        float       up[3];
        float       right[3];
    };
    // The particle moves with velocity (3, 7, 4): dir uses its horizontal part, unnormalised.
    const Case cases[] = {
        {"world", {0, 0, 1}, {1, 0, 0}},
        {"camera", {0, 1, 0}, {0, 0, 2}},
        {"dir", {3, 0, 4}, {-4, 0, 3}},
    };
    // Corner signs along U and R, and u, v, of the six vertices.
    const float corners[6][4] = {{-1, -1, 0, 1}, {-1, 1, 1, 1}, {1, -1, 0, 0},
                                 {-1, 1, 1, 1},  {1, 1, 1, 0},  {1, -1, 0, 0}};
    // The corner table repeats vertex 1 as 3 and vertex 2 as 5, the diagonal shared by the quad's
    // two triangles. u grows along the right axis and v falls along the up axis.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto type = Define(std::string("<particleorientation>") + c.word + "</particleorientation>");
        TestParticle& particle = type->Add(10, 20, 30, 0.5f);
        particle.velocity[0] = 3;
        particle.velocity[1] = 7;
        particle.velocity[2] = 4;
        ASSERT_EQ(type->CacheGeometry(false, nullptr), 1);
        ASSERT_EQ(type->GetVertexCount(), 6u);
        // The size reaches from the centre to an edge, so a quad is two sizes across. For dir,
        // vertex 0 has x = 10 - 0.5 * 3 + 0.5 * 4 = 10.5 and z = 30 - 0.5 * 4 - 0.5 * 3 = 26.5.
        for (uint32_t v = 0; v < 6; ++v) {
            const std::vector<float> vertex = VertexFloats(*type, v);
            const float              p[3] = {10, 20, 30};
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_FLOAT_EQ(vertex[axis], p[axis] + corners[v][0] * 0.5f * c.up[axis] +
                                                  corners[v][1] * 0.5f * c.right[axis])
                    << "vertex " << v << " axis " << axis;
            EXPECT_EQ(vertex[3], corners[v][2]);
            EXPECT_EQ(vertex[4], corners[v][3]);
        }
    }
}

TEST_F(particles_vertices, ColourIsPackedArgbAndFrameIsTheThirdCoordinate) {
    const auto type = Define("<usecolour>1</usecolour><useframes>1</useframes>");
    TestParticle& particle = type->Add(1, 2, 3, 1);
    particle.frame = 3;
    // 0.5 gives 127.5 and so 0x7F, 0.25 gives 63.75 and 0x3F, and 0.999 gives 254.7 and 0xFE.
    // Rounding to nearest would give 0x80, 0x40 and 0xFF instead.
    const float colour[4] = {1.0f, 0.5f, 0.25f, 0.999f};
    std::copy(colour, colour + 4, particle.colour);
    ASSERT_EQ(type->CacheGeometry(false, nullptr), 1);
    const uint8_t* first = type->GetVertices();
    uint32_t       packed = 0;
    // The colour follows the 12 bytes of position and pushes the texture coordinates back to byte
    // 16.
    std::memcpy(&packed, first + 12, 4);
    EXPECT_EQ(packed, 0xFEFF7F3Fu);  // a, r, g, b each times 255, truncated
    float uvw[3];
    std::memcpy(uvw, first + 16, 12);
    EXPECT_EQ(uvw[0], 0.0f);
    EXPECT_EQ(uvw[1], 1.0f);
    EXPECT_EQ(uvw[2], 3.0f);
}

// A colour's rates carry it past its ends over a particle's life: each channel
// is held at 0 or 255 instead of wrapping round (-0.1 must not draw bright).
TEST_F(particles_vertices, ColoursPastTheirEndsAreHeldAtTheEnds) {
    const auto type = Define("<usecolour>1</usecolour>");
    TestParticle& particle = type->Add(1, 2, 3, 1);
    // The order is red, green, blue, alpha. The negative values become 0 and 1.2 becomes 255. NaN
    // compares false with everything, so it can slip through a plain range check; it must end as 0
    // too.
    const float colour[4] = {-0.1f, 1.2f, -100.0f, std::numeric_limits<float>::quiet_NaN()};
    std::copy(colour, colour + 4, particle.colour);
    ASSERT_EQ(type->CacheGeometry(false, nullptr), 1);
    uint32_t packed = 0;
    std::memcpy(&packed, type->GetVertices() + 12, 4);
    EXPECT_EQ(packed, 0x0000FF00u);
}

TEST_F(particles_vertices, UpdateMovesCullsAndRebuildsEvenWithoutTime) {
    const auto type = Define("");
    TestParticle& moving = type->Add(0, 0, 0, 1);
    moving.velocity[0] = 10;
    type->Add(0, 0, 0, 1).updatesLeft = 1;
    // Velocity is per second, so 10 over 500 ms moves the particle by 5. The second particle uses
    // up its last update here and is removed before the vertices are built.
    EXPECT_TRUE(type->UpdateParticles(500));
    ASSERT_EQ(type->Particles().size(), 1u);
    EXPECT_FLOAT_EQ(type->Particles().front()->position[0], 5.0f);
    EXPECT_EQ(type->GetVertexCount(), 6u);

    // Flushing drops the vertices but keeps the particles. An update of 0 ms moves nothing, yet it
    // must rebuild, or the particles would vanish while time stands still.
    type->FlushGeometry();
    EXPECT_EQ(type->GetVertexCount(), 0u);
    EXPECT_TRUE(type->UpdateParticles(0));
    EXPECT_EQ(type->Particles().size(), 1u);
    EXPECT_EQ(type->GetVertexCount(), 6u);
    EXPECT_FLOAT_EQ(type->Particles().front()->position[0], 5.0f);
}

TEST_F(particles_draw, DrawsOneTriangleListPerPassFromThePreparedBuffer) {
    RV3Shader* shader = LoadedShader("sparks.shd", 2);
    const auto type = Define("<particleshader>sparks.shd</particleshader>");
    ASSERT_EQ(type->GetShader(), shader);
    type->Add(0, 0, 0, 1);
    type->Add(1, 0, 0, 1);
    // True also covers having nothing to draw; false means that vertices exist but cannot be
    // drawn. Building them is not enough, as UpdateParticles also has to prepare the buffer for
    // the shader.
    EXPECT_TRUE(type->DrawParticles(nullptr, -1));  // nothing built: nothing to draw
    ASSERT_EQ(type->CacheGeometry(false, nullptr), 1);
    EXPECT_FALSE(type->DrawParticles(nullptr, -1));  // built, but not for this shader
    EXPECT_TRUE(type->UpdateParticles(16));
    EXPECT_TRUE(type->IsShaderPrepared(shader->GetId()));
    ASSERT_NE(type->GetVertexBuffer(), nullptr);
    EXPECT_EQ(type->GetVertexBuffer()->GetSize(), 600u * 20u);
    EXPECT_EQ(type->GetVertexBuffer()->GetName(), "test|sparks");

    const uint64_t mark = Log().Mark();
    // A null shader stands for the type's own and pass -1 for all passes. Two particles make 12
    // vertices, four triangles, drawn once per pass, with the format set once.
    EXPECT_TRUE(type->DrawParticles(nullptr, -1));
    std::vector<std::string> draws;
    for (const gfx9::CallRecord& record : Log().Since(mark))
        if (record.method == "DrawPrimitive" || record.method == "SetFVF") draws.push_back(gfx9::CallLog::Line(record));
    const std::vector<std::string> expected = {"SetFVF(0x102) = 0", "DrawPrimitive(TRIANGLELIST, 0, 4) = 0",
                                               "DrawPrimitive(TRIANGLELIST, 0, 4) = 0"};
    EXPECT_EQ(draws, expected) << Log().TextSince(mark);

    const uint64_t one = Log().Mark();
    EXPECT_TRUE(type->DrawParticles(shader, 1));
    std::size_t drawsOfOnePass = 0;
    for (const gfx9::CallRecord& record : Log().Since(one)) drawsOfOnePass += record.method == "DrawPrimitive";
    EXPECT_EQ(drawsOfOnePass, 1u);
    // Passes count from 0, so 2 is past the end of this two-pass shader.
    EXPECT_FALSE(type->DrawParticles(shader, 2));

    type->FlushGeometry();
    EXPECT_FALSE(type->IsShaderPrepared(shader->GetId()));
    EXPECT_TRUE(type->DrawParticles(shader, -1));  // nothing built: nothing to draw
}

TEST_F(particles_draw, VertexBufferIsReplacedWhenTheParticlesOutgrowIt) {
    const auto type = Define("");
    type->Add(0, 0, 0, 1);
    ASSERT_TRUE(type->UpdateParticles(16));
    ASSERT_NE(type->GetVertexBuffer(), nullptr);
    EXPECT_EQ(type->GetVertexBuffer()->GetSize(), 600u * 20u);
    RV3DynamicVBResource* small = type->GetVertexBuffer();
    // Together with the first, 101 particles need 606 vertices where the buffer holds 600. The new
    // buffer gets twice the need, 24240 bytes, which leaves room for further growth.
    for (int i = 1; i < 101; ++i) type->Add(static_cast<float>(i), 0, 0, 1);
    ASSERT_TRUE(type->UpdateParticles(16));  // 606 vertices no longer fit
    ASSERT_NE(type->GetVertexBuffer(), nullptr);
    ASSERT_NE(type->GetVertexBuffer(), small);
    // The old buffer is released but not yet deleted, which is why its pointer can still be read
    // here.
    EXPECT_EQ(small->GetRefCount(), 0);  // the manager's clean-up may now delete it
    EXPECT_FALSE(small->IsCached());
    EXPECT_EQ(type->GetVertexBuffer()->GetSize(), 2u * 606u * 20u);
    EXPECT_TRUE(type->GetVertexBuffer()->IsCached());
}

}  // namespace
