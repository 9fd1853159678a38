/*
 * Runs shader files through the manager's lookup, the choice of a method and the binding of vertex
 * streams. A test gets a shader by file name from the fixture's shaders, calls SelectMethod, and
 * only then looks at the passes, streams and parameters which that call filled in. Files come from
 * the in-memory file system, so a test can add or replace one while it runs. Device work is
 * checked through the null device's call log, either by counting a method or by reading the
 * records made since a mark.
 */
#include <gtest/gtest.h>

#include "ShaderTestSupport.h"
#include "platform/gfx9/null/NullVertexDeclaration.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

using ShaderFileTest = ShaderTest;

TEST_F(ShaderFileTest, TheFirstMethodWhoseVersionHoldsIsChosen) {
    // The cull mode is the fingerprint of the chosen method: SelectMethod answers 1 whichever
    // method wins, so only the pass shows which one it was.
    struct Case {
        const char* file;
        uint32_t    major;
        uint32_t    cull;  // each method's pass culls differently
    };
    // The two files differ in the order of their methods. For choose.shd, version 2 gives NONE and
    // version 3 gives CW. For choose_b_first.shd the NONE method holds at both versions, so
    // version 3 never gets as far as the CW one.
    const Case cases[] = {
        {"choose.shd", 2, gfx9::D3DCULL_NONE},         {"choose.shd", 3, gfx9::D3DCULL_CW},
        {"choose_b_first.shd", 2, gfx9::D3DCULL_NONE}, {"choose_b_first.shd", 3, gfx9::D3DCULL_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at pixel version " + std::to_string(c.major));
        // The version has to be in place before SelectMethod, which picks by it.
        Configure(c.major, 0);
        shaders.ReleaseShaders();  // every case reads its file anew
        RV3Shader* shader = shaders.GetShader(c.file);
        ASSERT_NE(shader, nullptr);
        ASSERT_EQ(shader->SelectMethod(), 1);
        // Fatal, because FirstPass on the next line needs a pass to exist.
        ASSERT_EQ(shader->Passes().size(), 1u);
        EXPECT_EQ(FirstPass(*shader).GetCullMode(), c.cull);
    }
}

TEST_F(ShaderFileTest, AFileWithoutAValidMethodRaisesOnceWithItsCounts) {
    RV3Shader* shader = shaders.GetShader("no_valid_method.shd");
    try {
        // Reaching the line after this call means nothing was raised, and FAIL then ends the test.
        shader->SelectMethod();
        FAIL() << "no exception";
    } catch (const RV3Exception& e) {
        // The whole text is compared, so the three counts are pinned: two methods found, none
        // loaded and therefore none validated.
        EXPECT_EQ(e.NarrowMessage(), "No methods defined in shader '" + shader->GetFileName() +
                                         "' are valid.\n2 methods found.\n0 successfully loaded.\n"
                                         "0 successfully validated.");
    }
    // The failed method's parameters stay, and the answer is now a plain 0.
    EXPECT_NE(FindShaderParam("Leftover", shader->Params()), nullptr);
    // Outside the try block on purpose: a second exception would escape and fail the test.
    EXPECT_EQ(shader->SelectMethod(), 0);
}

// Callers that draw every frame ask without raising: a file found nowhere answers null, and is
// not searched for again (each search walks every mounted folder) until the shaders are
// released, after which a file put there since is found.
TEST_F(ShaderFileTest, FindShaderAnswersNullForAFileFoundNowhereAndSearchesItOnce) {
    EXPECT_EQ(shaders.FindShader("some\\folder\\nothere.shd"), nullptr);
    // Taken after the first miss. The check that it is above zero matters, since otherwise the
    // equality below would also hold if no folder had ever been listed.
    const int searched = memoryFiles->lists;
    EXPECT_GT(searched, 0);
    // Another folder and another case of the same name. No further listing happens, so the miss is
    // remembered under the bare name, ignoring case.
    EXPECT_EQ(shaders.FindShader("NotHere.shd"), nullptr);
    EXPECT_EQ(memoryFiles->lists, searched);
    // The file now exists, but the remembered miss still wins until ReleaseShaders drops it.
    AddShader("nothere.shd", "<shader><method><pass></pass></method></shader>");
    EXPECT_EQ(shaders.FindShader("nothere.shd"), nullptr);
    shaders.ReleaseShaders();
    RV3Shader* found = shaders.FindShader("nothere.shd");
    ASSERT_NE(found, nullptr);
    // Both lookups share one set of shaders: GetShader hands back the object FindShader made.
    EXPECT_EQ(shaders.GetShader("nothere.shd"), found);
    EXPECT_EQ(shaders.FindShader("resources\\shaders\\Choose.SHD"), shaders.GetShader("choose.shd"));
    EXPECT_EQ(shaders.FindShader(""), nullptr);
}

TEST_F(ShaderFileTest, ShadersAreFoundByBareNameIgnoringFolderAndCase) {
    RV3Shader* first = shaders.GetShader("resources\\shaders\\Choose.SHD");
    // Neither the folder nor the kind of slash counts, so both paths lead to the same object and
    // not to a second reading.
    EXPECT_EQ(shaders.GetShader("elsewhere/choose.shd"), first);
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(shaders.GetShader(""), nullptr);
    try {
        // GetShader raises where FindShader would answer null. The message carries the bare name,
        // without the folder that was asked for.
        shaders.GetShader("some\\folder\\nothere.shd");
        FAIL() << "no exception";
    } catch (const RV3Exception& e) {
        EXPECT_EQ(e.NarrowMessage(), "Shader file not found: nothere.shd");
    }
}

TEST_F(ShaderFileTest, AMorphStreamIsDeclaredTwiceWithTheUsageIndexRaised) {
    RV3Shader* shader = shaders.GetShader("streams.shd");
    ASSERT_EQ(shader->SelectMethod(), 1);
    ASSERT_EQ(shader->Streams().size(), 2u);
    // The second stream is the plain one. Its index is 2 because the morph stream before it
    // already takes indices 0 and 1 of its own usages.
    const RV3ShaderVertexElement& texcoord = shader->Streams()[1]->Elements()[0];
    EXPECT_EQ(texcoord.usage, gfx9::D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(texcoord.usageIndex, 2);
    EXPECT_EQ(texcoord.size, 2);

    ASSERT_EQ(shader->SetVertexDeclaration(), 1);
    // The second call succeeds by using the declaration kept from the first, as the count of one
    // device call shows.
    EXPECT_EQ(shader->SetVertexDeclaration(), 1);
    EXPECT_EQ(Log().Count("CreateVertexDeclaration"), 1u);  // made once

    auto* declaration = static_cast<gfx9::null::NullVertexDeclaration*>(shader->GetVertexDeclaration());
    struct Entry {
        uint16_t stream, offset;
        uint8_t  usage, usageIndex;
    };
    // Stream 1 repeats stream 0 with the usage index raised by one. Offsets restart in each
    // stream: the position takes three floats, 12 bytes, so the normal starts at 12 and a morph
    // vertex is 24 bytes long.
    const Entry expected[] = {
        {0, 0, gfx9::D3DDECLUSAGE_POSITION, 0}, {0, 12, gfx9::D3DDECLUSAGE_NORMAL, 0},
        {1, 0, gfx9::D3DDECLUSAGE_POSITION, 1}, {1, 12, gfx9::D3DDECLUSAGE_NORMAL, 1},
        {2, 0, gfx9::D3DDECLUSAGE_TEXCOORD, 2},
    };
    const std::vector<gfx9::D3DVERTEXELEMENT9>& elements = declaration->Elements();
    // One more than the table, for the end marker. It is fatal because the loop indexes by the
    // table's size.
    ASSERT_EQ(elements.size(), std::size(expected) + 1);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(elements[i].Stream, expected[i].stream);
        EXPECT_EQ(elements[i].Offset, expected[i].offset);
        EXPECT_EQ(elements[i].Usage, expected[i].usage);
        EXPECT_EQ(elements[i].UsageIndex, expected[i].usageIndex);
    }
    EXPECT_EQ(elements.back().Stream, 0xFF);  // the end marker
}

TEST_F(ShaderFileTest, ADeclarationTooLargeForItsArrayIsRefused) {
    // Eight elements in a morph stream are declared once for each of the two streams, 8 * 2 = 16
    // entries.
    std::string text = "<shader><method><vertexstream morphstream=\"true\">";
    for (int i = 0; i < 8; ++i) text += "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>";
    text += "</vertexstream><pass></pass></method></shader>";
    AddShader("huge.shd", text);
    RV3Shader* shader = shaders.GetShader("huge.shd");
    // The method itself is valid. The refusal comes only when the declaration is made, and before
    // the device is asked.
    ASSERT_EQ(shader->SelectMethod(), 1);
    EXPECT_EQ(shader->CreateVertexDeclaration(), 0);  // 16 entries: one more than there is room for
    EXPECT_EQ(Log().Count("CreateVertexDeclaration"), 0u);
}

TEST_F(ShaderFileTest, ReleasedShadersReadTheirEditedFileAgain) {
    AddShader("edit.shd", "<shader><method><pass><culling>cw</culling></pass></method></shader>");
    RV3Shader* shader = shaders.GetShader("edit.shd");
    ASSERT_EQ(shader->SelectMethod(), 1);
    // Adding a file under a name already in use replaces its text, but the shader keeps what it
    // has parsed.
    AddShader("edit.shd", "<shader><method><pass><culling>off</culling></pass></method></shader>");
    EXPECT_EQ(FirstPass(*shader).GetCullMode(), gfx9::D3DCULL_CW);  // still the first reading
    shaders.ReleaseShaders();
    // The pointer from before the release is still used: ReleaseShaders drops what was read, not
    // the shader object, and the next SelectMethod reads the file again.
    ASSERT_EQ(shader->SelectMethod(), 1);
    EXPECT_EQ(FirstPass(*shader).GetCullMode(), gfx9::D3DCULL_NONE);
}

TEST_F(ShaderFileTest, EachModeBindsItsStreamsToTheirNumbers) {
    RV3Shader* shader = shaders.GetShader("streams.shd");
    ASSERT_EQ(shader->SelectMethod(), 1);
    resources->CreateSharedVB(1000);
    // Sized for ten vertices in each layout: 240 / 24 for the morph stream and 80 / 8 for the
    // plain one.
    RV3SharedVBChunk* frame = resources->CreateSharedVBChunkBySize(240, "frame");
    RV3SharedVBChunk* fixed = resources->CreateSharedVBChunkBySize(80, "fixed");
    // Cache places the chunk in the shared buffer, and a chunk outside it cannot be bound.
    ASSERT_EQ(frame->Cache(), 1);
    ASSERT_EQ(fixed->Cache(), 1);
    // The mesh lists its streams in its own order; signatures pick them.
    const std::vector<RV3ShaderMeshStream> mesh = {
        {shader->Streams()[1]->Signature(), fixed},
        {shader->Streams()[0]->Signature(), frame},
    };
    struct Case {
        int32_t     mode;
        const char* stream;
        const char* stride;
    };
    // The morph stream serves two modes. As the start shape it goes to number 0 and as the target
    // to number 1, with the same 24 byte stride, while the plain stream keeps number 2.
    const Case cases[] = {{RV3Shader::kPlainStreams, "2", "8"},
                          {RV3Shader::kMorphFrom, "0", "24"},
                          {RV3Shader::kMorphTo, "1", "24"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const uint64_t mark = Log().Mark();
        ASSERT_EQ(shader->SetStreamSources(mesh, c.mode), 1);
        const std::vector<gfx9::CallRecord> calls = Log().Since(mark);
        // Exactly one call, so a mode leaves the streams of the other modes alone.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, "SetStreamSource");
        EXPECT_EQ(calls[0].args.front(), c.stream);
        EXPECT_EQ(calls[0].args.back(), c.stride);
    }
    // A layout the mesh does not have, or a chunk not in its buffer, binds nothing.
    EXPECT_EQ(shader->SetStreamSources({mesh[1]}, RV3Shader::kPlainStreams), 0);
    // The mesh still lists the chunk and the test still holds its reference, but it has left the
    // buffer, so a matching signature is no longer enough.
    frame->Release();
    EXPECT_EQ(shader->SetStreamSources(mesh, RV3Shader::kMorphFrom), 0);
    frame->DecRef();
    fixed->DecRef();
}

}  // namespace
