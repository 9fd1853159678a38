/*
 * Checks how a pass block is read into flags, states and bindings, and which device calls applying
 * the pass then makes. Most tests write a small block, let the fixture wrap it in a one-pass
 * shader, and read the log of the null device after Apply. What Apply sends depends on the pass
 * applied before it and on the manager's caches, so marks are taken just before the call of
 * interest. Shader builds are followed through a second log, the one of the D3DX compiler calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "platform/DebugOutput.h"
#include "platform/gfx9/D3DXShader.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/shader/RV3ShaderTextureStage.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// Adds to the shared fixture a way to test a single pass without writing a whole shader file for
// it.
class ShaderPassTest : public ShaderTest {
protected:
    // The first pass of a one-pass shader made from a pass block.
    RV3ShaderPass& PassOf(const std::string& block) {
        // Every block gets a file name of its own. Shaders are found by name and keep their first
        // reading, so a name used twice would give back the earlier pass.
        const std::string name = "pass" + std::to_string(++m_made) + ".shd";
        AddShader(name, "<shader><method><pass>" + block + "</pass></method></shader>");
        return FirstPass(Loaded(name));
    }

private:
    // Number of files made by PassOf so far. It is raised before use, so the first file is
    // pass1.shd, and it starts over with each test's fixture object.
    int m_made = 0;
};

TEST_F(ShaderPassTest, APassWithoutKeysSetsTheFixedFunctionDefaults) {
    RV3Shader* shader = shaders.GetShader("empty_pass.shd");
    ASSERT_EQ(shader->SelectMethod(), 1);
    RV3ShaderPass& pass = FirstPass(*shader);
    EXPECT_EQ(pass.GetFlags(), 0u);
    // The mark comes after the shader is loaded, so the text below is the work of Apply alone.
    const uint64_t mark = Log().Mark();
    ASSERT_EQ(pass.Apply(), 1);
    // The textures of stages 0 to 7 are cleared too, but the caches already
    // hold no texture after Init, so those calls stay away from the device.
    const std::string zero = "(0, 0, 0, 0) (0, 0, 0, 0) (0, 0, 0, 0) (0, 0, 0, 0)";
    // The exact text pins the order of the calls as well as their values. The three matrices are
    // all zero because no test code has set the global ones yet. With no stage in the pass, the
    // closing stage is stage 0, which accounts for the last two lines.
    EXPECT_EQ(Log().TextSince(mark),
              "SetRenderState(FILLMODE, 3) = 0\n"
              "SetRenderState(CULLMODE, 3) = 0\n"
              "SetRenderState(ZENABLE, 0) = 0\n"
              "SetRenderState(ZWRITEENABLE, 0) = 0\n"
              "SetRenderState(LIGHTING, 0) = 0\n"
              "SetRenderState(ALPHABLENDENABLE, 0) = 0\n"
              "SetRenderState(ALPHATESTENABLE, 0) = 0\n"
              "SetRenderState(STENCILENABLE, 0) = 0\n"
              "SetTransform(WORLD, " + zero + ") = 0\n"
              "SetTransform(VIEW, " + zero + ") = 0\n"
              "SetTransform(PROJECTION, " + zero + ") = 0\n"
              "SetTextureStageState(0, COLOROP, 1) = 0\n"
              "SetTextureStageState(0, ALPHAOP, 1) = 0\n");
}

TEST_F(ShaderPassTest, ApplyingTheCurrentPassAgainSetsNoRenderOrSamplerState) {
    RV3Shader* glsl = shaders.GetShader("glsl.shd");
    RV3Shader* plain = shaders.GetShader("empty_pass.shd");
    ASSERT_EQ(glsl->SelectMethod(), 1);
    ASSERT_EQ(plain->SelectMethod(), 1);
    ASSERT_EQ(FirstPass(*glsl).Apply(), 1);
    // Counted over the whole log, so loading and selecting the two shaders has set no sampler
    // state by itself.
    EXPECT_EQ(Log().Count("SetSamplerState"), 3u);  // "texturefilter 0 point": mag, min and mip

    // The pass is still the current one, so a second Apply skips its state block altogether.
    uint64_t mark = Log().Mark();
    ASSERT_EQ(FirstPass(*glsl).Apply(), 1);
    EXPECT_EQ(Log().TextSince(mark), "");  // shaders current, constants unchanged

    // Another pass in between makes the block run again; only changed values reach the device.
    ASSERT_EQ(FirstPass(*plain).Apply(), 1);
    // Taken after the other pass, whose own calls would otherwise show up in the text.
    mark = Log().Mark();
    ASSERT_EQ(FirstPass(*glsl).Apply(), 1);
    const std::string again = Log().TextSince(mark);
    // The plain pass turned the depth test off, so it has to be sent again. It set no sampler
    // state and the same fill mode, so for those the cached values still match and the device
    // hears nothing.
    EXPECT_NE(again.find("SetRenderState(ZENABLE, 1)"), std::string::npos);
    EXPECT_EQ(again.find("SetSamplerState"), std::string::npos);
    EXPECT_EQ(again.find("SetRenderState(FILLMODE"), std::string::npos);
}

TEST_F(ShaderPassTest, ACompiledConstantGoesUpAgainOnlyAfterAWriteOrAShaderChange) {
    RV3Shader* glsl = shaders.GetShader("glsl.shd");
    ASSERT_EQ(glsl->SelectMethod(), 1);
    RV3ShaderPass& pass = FirstPass(*glsl);
    ASSERT_EQ(pass.Apply(), 1);
    // The matrix upload stands for any constant of this shader: its count tells whether Apply sent
    // the constants again.
    ASSERT_EQ(Log().Count("SetMatrixTranspose"), 1u);

    // Neither the parameter nor the shader has changed, so the count stays at 1.
    ASSERT_EQ(pass.Apply(), 1);
    EXPECT_EQ(Log().Count("SetMatrixTranspose"), 1u);

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A write raises the parameter's change counter, which is what the next Apply notices.
    ASSERT_EQ(shaders.SetMatrixParam(4, identity), 1);  // "WorldViewProjMat"
    ASSERT_EQ(pass.Apply(), 1);
    EXPECT_EQ(Log().Count("SetMatrixTranspose"), 2u);

    // Takes the vertex shader off the device behind the pass's back. Apply has to set it again and
    // then upload its constants, although no parameter was written.
    EXPECT_TRUE(shaders.SetVertexShader(nullptr));  // nothing written since
    ASSERT_EQ(pass.Apply(), 1);
    EXPECT_EQ(Log().Count("SetMatrixTranspose"), 3u);
    // Setting the shader again uses the object built by the first Apply.
    EXPECT_EQ(Log().Count("CreateVertexShader"), 1u);  // built once
}

TEST_F(ShaderPassTest, PassKeysReadIntoFlagsStatesAndBindings) {
    using S = RV3ShaderSamplerState;
    // The sampler states are compared in order, so a key that writes several must add them in the
    // order listed here.
    struct Case {
        const char*    block;
        uint32_t       cull;
        std::vector<S> samplers;
    };
    const uint32_t clamp = gfx9::D3DTADDRESS_CLAMP;
    const uint32_t point = gfx9::D3DTEXF_POINT;
    // An unknown culling word turns culling off, while a missing key leaves the default CCW. A
    // wrapping key without an address name covers both U and V, and naming one limits it to that
    // axis. One filter key writes three states: mag, min and mip.
    const Case cases[] = {
        {"", gfx9::D3DCULL_CCW, {}},
        {"<culling>CW</culling>", gfx9::D3DCULL_CW, {}},
        {"<culling>off</culling>", gfx9::D3DCULL_NONE, {}},
        {"<culling>sideways</culling>", gfx9::D3DCULL_NONE, {}},
        {"<texturewrapping type=\"stringlist\">1,clamp</texturewrapping>", gfx9::D3DCULL_CCW,
         {{1, gfx9::D3DSAMP_ADDRESSU, clamp}, {1, gfx9::D3DSAMP_ADDRESSV, clamp}}},
        {"<texturewrapping type=\"stringlist\">1,clamp,addressw</texturewrapping>", gfx9::D3DCULL_CCW,
         {{1, gfx9::D3DSAMP_ADDRESSW, clamp}}},
        {"<texturefilter type=\"stringlist\">0,point</texturefilter>", gfx9::D3DCULL_CCW,
         {{0, gfx9::D3DSAMP_MAGFILTER, point}, {0, gfx9::D3DSAMP_MINFILTER, point},
          {0, gfx9::D3DSAMP_MIPFILTER, point}}},
        {"<samplerstate type=\"int\" numvals=\"3\">2,5,1</samplerstate>", gfx9::D3DCULL_CCW, {{2, 5, 1}}},
        // Two numbers are not a sampler state; numbers beyond the device's samplers and states are refused.
        {"<samplerstate type=\"int\" numvals=\"2\">2,5</samplerstate>", gfx9::D3DCULL_CCW, {}},
        {"<samplerstate type=\"int\" numvals=\"3\">99,5,2</samplerstate>", gfx9::D3DCULL_CCW, {}},
        {"<samplerstate type=\"int\" numvals=\"3\">0,20,2</samplerstate>", gfx9::D3DCULL_CCW, {}},
        {"<texturefilter type=\"stringlist\">16,point</texturefilter>", gfx9::D3DCULL_CCW, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        RV3ShaderPass& pass = PassOf(c.block);
        EXPECT_EQ(pass.GetCullMode(), c.cull);
        // Fatal on a wrong count, because the loop below indexes the pass's list by the expected
        // size.
        ASSERT_EQ(pass.SamplerStates().size(), c.samplers.size());
        for (std::size_t i = 0; i < c.samplers.size(); ++i) {
            EXPECT_EQ(pass.SamplerStates()[i].sampler, c.samplers[i].sampler);
            EXPECT_EQ(pass.SamplerStates()[i].type, c.samplers[i].type);
            EXPECT_EQ(pass.SamplerStates()[i].value, c.samplers[i].value);
        }
    }
}

TEST_F(ShaderPassTest, FlagKeysCountOnceAndDependOnTheShaderSides) {
    // The flags are compared as a whole, so a case also fails when a key sets a bit that it should
    // not.
    struct Case {
        const char* block;
        uint32_t    flags;
    };
    // Gives the pass a vertex side of its own. With it the lighting key after it is dropped and
    // only the vertex shader's bit remains.
    const char* vs = "<vertexshader language=\"glsl\">#version 330</vertexshader>";
    // In the first case the same key comes twice with opposite values. The first one counts, so
    // the later false does not clear the bit.
    const Case cases[] = {
        {"<zbuffertest>true</zbuffertest><zbuffertest>false</zbuffertest>", RV3ShaderPass::kZTest},
        {"<lighting>true</lighting>", RV3ShaderPass::kLighting},
        {"<wireframe>true</wireframe><enablestencil>true</enablestencil>",
         RV3ShaderPass::kWireframe | RV3ShaderPass::kStencil},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(PassOf(c.block).GetFlags(), c.flags);
    }
    // Lighting belongs to the fixed-function vertex side only.
    EXPECT_EQ(PassOf(std::string(vs) + "<lighting>true</lighting>").GetFlags(), RV3ShaderPass::kVertexShader);
}

TEST_F(ShaderPassTest, AConstantWithoutCountIsBoundWithCountZero) {
    // The string list holds a name and a register but no third value, which is read as a count of
    // zero rather than as an error.
    RV3ShaderPass& pass = PassOf(
        "<vertexshader language=\"asm\">vs_1_1</vertexshader>"
        "<vertexconstant type=\"stringlist\">Tint,3</vertexconstant>");
    // Fatal, since the lines below use the first binding.
    ASSERT_EQ(pass.VertexConstants().size(), 1u);
    EXPECT_EQ(pass.VertexConstants()[0].name, "Tint");
    EXPECT_EQ(pass.VertexConstants()[0].registerIndex, 3);
    EXPECT_EQ(pass.VertexConstants()[0].count, 0);
    // By register a vector needs exactly one register, so this binding uploads nothing.
    EXPECT_EQ(pass.UploadVertexConstant(&pass.VertexConstants()[0]), 0);
    // Looked up by the index of the global parameter, not by the name. The binding is found even
    // though it cannot upload, and index 11 has none in this pass.
    EXPECT_EQ(pass.FindParamBinding(10), &pass.VertexConstants()[0]);  // "Tint"
    EXPECT_EQ(pass.FindParamBinding(11), nullptr);
}

TEST_F(ShaderPassTest, AFailedShaderBuildFailsTheApplyAndIsTriedAgain) {
    RV3ShaderPass& pass = PassOf("<vertexshader language=\"hlsl\">float4 main() : POSITION { return 0; }</vertexshader>");
    // Taken as a starting value, so only compiles made by the two calls below are counted.
    const std::size_t compiles = gfx9::D3DXShaderLog().Count("D3DXCompileShader");
    EXPECT_EQ(pass.Apply(), 0);
    // A failure is not remembered: the second Apply compiles again, which makes the two extra
    // records expected below.
    EXPECT_EQ(pass.Apply(), 0);
    // The device is not asked to create a shader when there is no compiled code to give it.
    EXPECT_EQ(Log().Count("CreateVertexShader"), 0u);
    EXPECT_EQ(gfx9::D3DXShaderLog().Count("D3DXCompileShader"), compiles + 2);
}

TEST_F(ShaderPassTest, TheOldestVertexProfileFollowsTheConfiguredShaderModel) {
    // The pass below names only the bare file, which is looked up in the shader folder.
    memoryFiles->Add(L"resources\\shaders\\move.vert.glsl",
                     "#version 330 core\nin vec3 rv3_position0;\n"
                     "void main() { rv3_SetPosition(vec4(rv3_position0, 1.0)); }\n");
    // The last two fields are what the compiler should receive: the profile word it is called with
    // and a piece of its flags argument.
    struct Case {
        const char* profile;
        uint32_t    major, minor;
        const char* compiledAs;
        const char* flags;
    };
    // At shader model 1.1 the profile stays and asks for the legacy compiler. At 3.0 the same word
    // becomes vs_2_0 and needs no such flag. In capitals it is passed on untouched, even at 1.1.
    const Case cases[] = {
        {"vs_1_1", 1, 1, "vs_1_1", "USE_LEGACY_D3DX9_31_DLL"},
        {"vs_1_1", 3, 0, "vs_2_0", "0"},
        {"VS_1_1", 1, 1, "VS_1_1", "0"},  // only the exact word is upgraded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " at " + std::to_string(c.major) + "." + std::to_string(c.minor));
        // Has to come before the shader is built, as the choice of profile reads the configured
        // model.
        Configure(c.major, c.minor);
        RV3ShaderPass& pass = PassOf(std::string("<vertexshaderfile type=\"stringlist\">move.vert.glsl,") +
                                     c.profile + ",main</vertexshaderfile>");
        const uint64_t mark = gfx9::D3DXShaderLog().Mark();
        // The answer is not looked at, because the test is about how the compiler is called and
        // not about whether the build succeeds.
        pass.SetupVertexShader();
        const std::vector<gfx9::CallRecord> calls = gfx9::D3DXShaderLog().Since(mark);
        // Fatal, since the first record is read next.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].method, "D3DXCompileShader");
        // The log writes string arguments in quotes, so the expected word is wrapped in them too.
        EXPECT_EQ(calls[0].args[1], "\"" + std::string(c.compiledAs) + "\"");
        EXPECT_NE(calls[0].args[2].find(c.flags), std::string::npos) << calls[0].args[2];
    }
}

TEST_F(ShaderPassTest, AShaderFileNeitherCompilerTakesReportsTheCompilerText) {
    // This source is HLSL behind a file name that does not say so, and the pass names no language
    // either.
    memoryFiles->Add(L"resources\\shaders\\old.psh", "float4 main() : COLOR { return 1; }");
    RV3ShaderPass& pass = PassOf("<pixelshaderfile type=\"stringlist\">old.psh,ps_2_0</pixelshaderfile>");
    plat::CaptureDebugOutput(true);
    // Drops text captured earlier, so that the count of two messages below belongs to this Apply.
    plat::ClearCapturedDebugOutput();
    EXPECT_EQ(pass.Apply(), 0);
    // Copied out before capturing is switched off again, which is done ahead of the checks so that
    // a fatal one cannot leave it on.
    const std::vector<std::string> written = plat::CapturedDebugOutput();
    plat::CaptureDebugOutput(false);
    ASSERT_EQ(written.size(), 2u);
    // The assembler, tried last, wrote the error buffer; then the pass says which of it did not build.
    EXPECT_NE(written[0].find("not shader assembly"), std::string::npos) << written[0];
    EXPECT_NE(written[1].find("', pass 1: the pixel shader does not build"), std::string::npos) << written[1];
    // Neither attempt gave code, so the device was never asked for a pixel shader.
    EXPECT_EQ(Log().Count("CreatePixelShader"), 0u);
}

TEST_F(ShaderPassTest, TheClosingStageFollowsTheLastStageEvenWhenATextureIsMissing) {
    // The first stage names a texture that no parameter has, and the second uses none, so both
    // kinds of stage without an image are covered.
    RV3ShaderPass& pass = PassOf(
        "<stage><texture>NoSuchTexture</texture><colourop>modulate</colourop></stage>"
        "<stage><colourop>selectarg2</colourop><coordindex>1</coordindex></stage>");
    ASSERT_EQ(pass.TextureStages().size(), 2u);
    // Naming an unknown texture registers a global parameter for it. The stage points at that
    // parameter, so a texture set there later would be seen by the stage.
    EXPECT_EQ(pass.TextureStages()[0]->texture, FindShaderParam("NoSuchTexture", shaders.Params()));
    const uint64_t mark = Log().Mark();
    ASSERT_EQ(pass.Apply(), 1);
    std::vector<std::string> stages;
    // Keeps just the stage number and the state name. A stage that sets nothing still uses up its
    // number, so the second stage remains stage 1 and the closing one is stage 2.
    for (const gfx9::CallRecord& call : Log().Since(mark))
        if (call.method == "SetTextureStageState") stages.push_back(call.args[0] + " " + call.args[1]);
    // Stage 0 has no texture and sets nothing; stage 1 sets its seven states; stage 2 closes.
    const std::vector<std::string> expected = {
        "1 TEXCOORDINDEX", "1 COLOROP", "1 COLORARG1", "1 COLORARG2", "1 ALPHAOP", "1 ALPHAARG1",
        "1 ALPHAARG2",     "2 COLOROP", "2 ALPHAOP"};
    EXPECT_EQ(stages, expected);
}

// A texture binding whose parameter holds no texture leaves its sampler empty
// rather than showing what the draw before it bound there.
TEST_F(ShaderPassTest, ATextureBindingWithoutATextureUnbindsItsSampler) {
    // A 2 by 2 image of 32 bits per pixel: an 18 byte header followed by sixteen bytes of pixels.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = tga[14] = 2;
    tga[16] = 32;
    tga[17] = 0x28;
    tga.append(2 * 2 * 4, '\x7F');
    memoryFiles->Add(L"paper.tga", tga);
    RV3TextureResource* paper = resources->GetTexture("paper.tga", 0);
    // The resource needs its device texture before it can be bound.
    ASSERT_EQ(paper->Cache(), 1);
    RV3ShaderPass& pass = FirstPass(Loaded("glsl.shd"));  // samples "TexClr" on sampler 0
    // Index of the built-in texture parameter TexClr, the one this shader samples.
    constexpr int32_t kTexClr = 19;
    auto* param = static_cast<RV3ShaderTextureParam*>(shaders.GetParam(kTexClr));
    // The texture calls on sampler 0 of one apply, "null" for an empty sampler.
    const auto bound = [&] {
        // The mark is renewed at every call, so each answer covers one Apply and leaves out the
        // calls before it.
        const uint64_t mark = Log().Mark();
        EXPECT_EQ(pass.Apply(), 1);
        // An empty list means that sampler 0 was not touched at all, which is different from a
        // list holding null, where the device was told to clear it.
        std::vector<std::string> calls;
        for (const gfx9::CallRecord& call : Log().Since(mark))
            if (call.method == "SetTexture" && call.args.front() == "0")
                calls.push_back(call.args.at(1) == "0" || call.args.at(1) == "null" || call.args.at(1) == "NULL"
                                    ? "null"
                                    : "texture");
        return calls;
    };

    ASSERT_EQ(shaders.SetTextureParam(kTexClr, paper), 1);
    EXPECT_EQ(bound(), std::vector<std::string>{"texture"});
    // Emptying the parameter must reach the device as a call that clears the sampler, or the draw
    // would go on showing the previous image.
    ASSERT_EQ(shaders.SetTextureParam(kTexClr, nullptr), 1);
    EXPECT_EQ(bound(), std::vector<std::string>{"null"});
    // The cache already holds no texture for this sampler, so the second clearing stays away from
    // the device.
    EXPECT_EQ(bound(), std::vector<std::string>{});  // already empty
    // The texture back, then a draw whose parameter was emptied by hand (no file either).
    ASSERT_EQ(shaders.SetTextureParam(kTexClr, paper), 1);
    EXPECT_EQ(bound(), std::vector<std::string>{"texture"});
    // Goes straight to the parameter instead of through SetTextureParam. The file name is cleared
    // as well, because a parameter with a name but no texture would load that file at its next
    // use.
    param->Hold(nullptr);
    param->fileName.clear();
    EXPECT_EQ(bound(), std::vector<std::string>{"null"});
    // Gives back the reference that GetTexture handed to the test.
    paper->DecRef();
}

TEST_F(ShaderPassTest, StagesBeyondTheDevicesAreNotLoaded) {
    std::string block;
    // Twenty is well past the limit, so the surplus has to be dropped while the block is read and
    // not while it is applied.
    for (int i = 0; i < 20; ++i) block += "<stage><colourop>modulate</colourop></stage>";
    RV3ShaderPass& pass = PassOf(block);
    // Seven stages, so that the closing stage is the eighth and last a device blends with.
    EXPECT_EQ(pass.TextureStages().size(), 7u);
    const uint64_t mark = Log().Mark();
    ASSERT_EQ(pass.Apply(), 1);
    // Only the last record matters: closing the stages is the final thing Apply does here. The
    // seven loaded stages are 0 to 6, so the closing one is 7 and still a stage the device has.
    const std::vector<gfx9::CallRecord> calls = Log().Since(mark);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(gfx9::CallLog::Line(calls.back()), "SetTextureStageState(7, ALPHAOP, 1) = 0");
}

TEST_F(ShaderPassTest, ShaderLanguageWords) {
    // Case is ignored but the whole word has to match, so glsl330 is not taken for glsl. An
    // unknown or empty word answers 0, which is none of the languages.
    const std::pair<const char*, int32_t> cases[] = {
        {"asm", 1}, {"ASM", 1}, {"hlsl", 2}, {"GLSL", 2}, {"glsl330", 0}, {"", 0}};
    // The word is added to the failure text, since the numbers alone would not tell which entry
    // went wrong.
    for (const auto& [word, language] : cases) EXPECT_EQ(RV3ShaderPass::ParseShaderLanguage(word), language) << word;
}

}  // namespace
