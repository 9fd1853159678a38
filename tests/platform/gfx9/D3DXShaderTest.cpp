/*
 * Runs short GLSL, HLSL and assembly texts through D3DXCompileShader and D3DXAssembleShader and
 * decodes the returned buffers to see which language, stage, version, flags and source they carry.
 * The refusal tests look for a failure code, a readable error text and a null code pointer. Two
 * pieces of shared state matter: the backend, which decides whether assembly is accepted, and the
 * call log, which is read from a mark taken before the calls under test. The last test hands
 * finished buffers to a null device and reads one back.
 */
#include "platform/gfx9/D3DXShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx9/D3DXShaderCode.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/null/NullBackend.h"

namespace gfx9 {
namespace {

// The text has to show its stage by itself, since one case compiles it under an empty profile. The
// constant table test looks up both uniforms by name, so renaming one here breaks that test.
const std::string kVertexGlsl =
    "#version 330 core\n"
    "uniform mat4 WorldViewProjMat;\n"
    "uniform vec4 TexOffset;\n"
    "in vec3 rv3_position0;\n"
    "void main() { rv3_SetPosition(vec4(rv3_position0, 1.0) * WorldViewProjMat + TexOffset); }\n";

// Compiled only under profiles that name no stage, so the pixel stage has to come from the text.
const std::string kPixelGlsl =
    "#version 330 core\n"
    "layout(binding = 0) uniform sampler2D TexClr;\n"
    "uniform vec4 Tint;\n"
    "in vec2 uv;\n"
    "void main() { rv3_SetColor(texture(TexClr, uv) * Tint); }\n";

// Both entry points must refuse this text with D3DXERR_INVALIDDATA, each with a message of its
// own.
const std::string kHlsl =
    "float4x4 WorldViewProj;\n"
    "float4 RV3VertexShader(float4 p : POSITION) : POSITION { return mul(p, WorldViewProj); }\n";

// Uses EXPECT because the ASSERT macros of gtest need a function that returns void. A failed
// decode is therefore recorded, and the caller goes on with whatever code holds by then. The
// buffer is dereferenced at once, so callers assert the result of the compile or assemble call
// first.
D3DXShaderCode Decoded(D3DXBuffer* buffer) {
    D3DXShaderCode code;
    EXPECT_TRUE(D3DXShaderCode::Decode(buffer->GetBufferPointer(), buffer->GetBufferSize(), code));
    return code;
}

// Comparing strlen with the size catches a zero byte in the middle of the text as well as stray
// bytes behind it: a text of 14 characters must report 15 bytes.
std::string ErrorText(D3DXBuffer* buffer) {
    const char* text = static_cast<const char*>(buffer->GetBufferPointer());
    // The text ends in a zero byte that the size counts.
    EXPECT_EQ(std::strlen(text) + 1, buffer->GetBufferSize());
    return text;
}

// Restores the backend the test program started with.
class D3DXShaderTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT leaves a test early, so the Real backend that one assembly
    // case selects cannot leak into the next test.
    void TearDown() override { SetBackend(Backend::Null); }
};

TEST_F(D3DXShaderTest, CompilesGlslIntoCodeAndAConstantTable) {
    Ref<D3DXBuffer> code;
    Ref<D3DXBuffer> errors;
    Ref<ConstantTable> table;
    // The mark comes before the compile call, so that TextSince returns this call's line and
    // nothing logged by earlier tests.
    const uint64_t mark = D3DXShaderLog().Mark();
    ASSERT_EQ(D3DXCompileShader(kVertexGlsl.data(), static_cast<uint32_t>(kVertexGlsl.size()), nullptr, nullptr,
                                "RV3VertexShader", "vs_2_0", D3DXSHADER_USE_LEGACY_D3DX9_31_DLL, code.Receive(),
                                errors.Receive(), table.Receive()),
              D3D_OK);
    EXPECT_FALSE(errors);

    const D3DXShaderCode got = Decoded(code.Get());
    EXPECT_EQ(got.language, ShaderLanguage::Glsl);
    EXPECT_EQ(got.stage, ShaderStage::Vertex);
    // A vertex shader of version 2.0 has the token 0xFFFE0200, so this shows that the profile
    // string was parsed into stage, major and minor number.
    EXPECT_EQ(got.VersionToken(), D3DVS_VERSION(2, 0));
    EXPECT_EQ(got.flags, D3DXSHADER_USE_LEGACY_D3DX9_31_DLL);
    EXPECT_EQ(got.source, kVertexGlsl);

    ASSERT_TRUE(table);
    EXPECT_EQ(table->Stage(), ShaderStage::Vertex);
    const ShaderConstant* matrix = table->Describe(table->GetConstantByName(nullptr, "WorldViewProjMat"));
    ASSERT_NE(matrix, nullptr);
    // A constant register holds four floats, so a mat4 takes 16 / 4 = 4 of them.
    EXPECT_EQ(matrix->registerCount, 4u);
    EXPECT_NE(table->GetConstantByName(nullptr, "TexOffset"), nullptr);
    // The lookup is case-sensitive: the same name in lower case finds nothing.
    EXPECT_EQ(table->GetConstantByName(nullptr, "worldviewprojmat"), nullptr);

    // The profile and flags as given are what shows an upgraded profile and
    // the legacy flag.
    const std::string log = D3DXShaderLog().TextSince(mark);
    // The flag is logged without its D3DXSHADER_ prefix, the number before the bracket is the
    // source length in bytes, and D3D_OK is logged as 0.
    EXPECT_EQ(log, "D3DXCompileShader(\"RV3VertexShader\", \"vs_2_0\", USE_LEGACY_D3DX9_31_DLL, " +
                       std::to_string(kVertexGlsl.size()) + ") = 0\n");
}

TEST_F(D3DXShaderTest, TakesTheStageFromTheTextWhenTheProfileNamesNone) {
    struct Case {
        const std::string* source;
        const char* profile;
        ShaderStage stage;
    };
    // The first three profiles (one without a stage, null and empty) leave the choice to the text.
    // The cases point at the shared strings, so data and length come from the same object.
    const Case cases[] = {
        {&kPixelGlsl, "glsl330", ShaderStage::Pixel},
        {&kPixelGlsl, nullptr, ShaderStage::Pixel},
        {&kVertexGlsl, "", ShaderStage::Vertex},
        // A stage profile wins over what the text shows.
        {&kVertexGlsl, "ps_3_0", ShaderStage::Pixel},
    };
    for (const Case& c : cases) {
        Ref<D3DXBuffer> code;
        Ref<ConstantTable> table;
        ASSERT_EQ(D3DXCompileShader(c.source->data(), static_cast<uint32_t>(c.source->size()), nullptr, nullptr,
                                    "main", c.profile, 0, code.Receive(), nullptr, table.Receive()),
                  D3D_OK)
            << (c.profile ? c.profile : "NULL");
        EXPECT_EQ(Decoded(code.Get()).stage, c.stage);
        // The constant table must agree with the code buffer, since both report the stage chosen
        // in the same call.
        EXPECT_EQ(table->Stage(), c.stage);
    }
}

TEST_F(D3DXShaderTest, RefusesWhatItCannotCompileWithAnErrorText) {
    // Each mat4 takes four registers, so 56 of them fill 56 * 4 = 224, the whole pixel limit, and
    // the single vec4 makes it 225.
    std::string tooManyPixelRegisters = "#version 330\nuniform mat4 Bones[56];\nuniform vec4 OneTooMany;\n";
    tooManyPixelRegisters += "void main() { rv3_SetColor(OneTooMany); }\n";
    // A macro list has no count; the pair of null pointers ends it.
    const D3DXMACRO defines[] = {{"SKINNED", "1"}, {nullptr, nullptr}};
    struct Case {
        std::string source;
        const D3DXMACRO* defines;
        HRESULT hr;
        const char* error;
    };
    const Case cases[] = {
        {kHlsl, nullptr, D3DXERR_INVALIDDATA, "HLSL is not supported by this build"},
        {"", nullptr, D3DERR_INVALIDCALL, "no source text"},
        {kVertexGlsl, defines, E_NOTIMPL, "macro definitions are not supported"},
        {"#version 330\nvoid main() {}\n", nullptr, D3DXERR_INVALIDDATA, "vertex or a pixel shader"},
        {"#version 330\nuniform vec4 Lights[N];\nvoid main() { rv3_SetColor(Lights[0]); }\n", nullptr,
         D3DXERR_INVALIDDATA, "line 2: error: a uniform array needs a number"},
        {tooManyPixelRegisters, nullptr, D3DXERR_INVALIDDATA, "need 225 constant registers; a pixel shader has 224"},
    };
    for (const Case& c : cases) {
        // Both outputs start as a non-null value that is never dereferenced. Finding null
        // afterwards proves that the failing call cleared them, which a null start could not show.
        D3DXBuffer* code = reinterpret_cast<D3DXBuffer*>(1);
        ConstantTable* table = reinterpret_cast<ConstantTable*>(1);
        Ref<D3DXBuffer> errors;
        // The profile names no stage here, and the entry name does not settle it either: the text
        // with an empty main is refused although the entry is called RV3PixelShader.
        EXPECT_EQ(D3DXCompileShader(c.source.data(), static_cast<uint32_t>(c.source.size()), c.defines, nullptr,
                                    "RV3PixelShader", "glsl330", 0, &code, errors.Receive(), &table),
                  c.hr)
            << c.source;
        EXPECT_EQ(code, nullptr);
        EXPECT_EQ(table, nullptr);
        // An ASSERT, because the next line dereferences the error buffer.
        ASSERT_TRUE(errors) << c.source;
        EXPECT_NE(ErrorText(errors.Get()).find(c.error), std::string::npos) << ErrorText(errors.Get());
    }
}

// The limit itself must still be accepted: 64 matrices of four registers make exactly 256, more
// than the 224 a pixel shader may use. The stage comes from vs_3_0.
TEST_F(D3DXShaderTest, FitsAFullVertexRegisterFile) {
    const std::string source =
        "#version 330\nuniform mat4 Bones[64];\nvoid main() { rv3_SetPosition(vec4(0.0) * Bones[0]); }\n";
    Ref<D3DXBuffer> code;
    EXPECT_EQ(D3DXCompileShader(source.data(), static_cast<uint32_t>(source.size()), nullptr, nullptr, "main",
                                "vs_3_0", 0, code.Receive(), nullptr, nullptr),
              D3D_OK);
}

TEST_F(D3DXShaderTest, KeepsVersionedAssemblyTextOnTheNullBackend) {
    struct Case {
        const char* source;
        ShaderStage stage;
        uint32_t token;
    };
    // The version line may be written with dots or with underscores, and a comment line may stand
    // before it. The expected tokens are 0xFFFE0101 for vs.1.1 and 0xFFFF0200 for ps_2_0.
    const Case cases[] = {
        {"vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c0\n", ShaderStage::Vertex, D3DVS_VERSION(1, 1)},
        {"; lighting\nps_2_0\ndcl t0\nmov oC0, c0\n", ShaderStage::Pixel, D3DPS_VERSION(2, 0)},
    };
    for (const Case& c : cases) {
        Ref<D3DXBuffer> code;
        // The engine passes no error buffer when it assembles inline code.
        ASSERT_EQ(D3DXAssembleShader(c.source, static_cast<uint32_t>(std::strlen(c.source)), nullptr, nullptr, 0,
                                     code.Receive(), nullptr),
                  D3D_OK)
            << c.source;
        const D3DXShaderCode got = Decoded(code.Get());
        EXPECT_EQ(got.language, ShaderLanguage::Assembly);
        EXPECT_EQ(got.stage, c.stage);
        EXPECT_EQ(got.VersionToken(), c.token);
        // The text is carried unchanged, including the comment line in front of the version.
        EXPECT_EQ(got.source, c.source);
    }
}

TEST_F(D3DXShaderTest, RefusesToAssembleWhatIsNotAssemblyOrCannotRun) {
    struct Case {
        Backend backend;
        std::string source;
        const char* error;
    };
    // The first two texts are refused for their language on the Null backend. The third is
    // assembly that the Null backend accepts in another test, so its refusal comes from the Real
    // backend alone.
    const Case cases[] = {
        {Backend::Null, kHlsl, "not shader assembly"},
        {Backend::Null, kVertexGlsl, "GLSL is compiled with D3DXCompileShader"},
        {Backend::Real, "vs_1_1\nmov oPos, v0\n", "shader assembly is not supported by this build"},
    };
    for (const Case& c : cases) {
        // The backend has to be set before the call, since it decides the outcome.
        SetBackend(c.backend);
        D3DXBuffer* code = reinterpret_cast<D3DXBuffer*>(1);
        Ref<D3DXBuffer> errors;
        EXPECT_EQ(D3DXAssembleShader(c.source.data(), static_cast<uint32_t>(c.source.size()), nullptr, nullptr, 0,
                                     &code, errors.Receive()),
                  D3DXERR_INVALIDDATA);
        EXPECT_EQ(code, nullptr);
        ASSERT_TRUE(errors);
        EXPECT_NE(ErrorText(errors.Get()).find(c.error), std::string::npos) << ErrorText(errors.Get());
    }
}

TEST_F(D3DXShaderTest, RecordsTheFlagsOfEveryAssembleCall) {
    const char* source = "vs_1_1\nmov oPos, v0\n";
    const uint64_t mark = D3DXShaderLog().Mark();
    Ref<D3DXBuffer> code;
    // The length logged is 20: seven bytes for the version line and thirteen for the instruction,
    // line ends included.
    D3DXAssembleShader(source, static_cast<uint32_t>(std::strlen(source)), nullptr, nullptr,
                       D3DXSHADER_USE_LEGACY_D3DX9_31_DLL, code.Receive(), nullptr);
    // A length of zero fails although the pointer is valid, and the call is still logged. Failures
    // appear by name, where success appears as 0.
    D3DXAssembleShader(source, 0, nullptr, nullptr, 0, code.Receive(), nullptr);
    EXPECT_EQ(D3DXShaderLog().TextSince(mark),
              "D3DXAssembleShader(USE_LEGACY_D3DX9_31_DLL, 20) = 0\n"
              "D3DXAssembleShader(0, 0) = D3DERR_INVALIDCALL\n");
}

TEST_F(D3DXShaderTest, CodeBuffersAreAcceptedByTheNullDevice) {
    Ref<Device> device(null::CreateTestDevice());
    Ref<D3DXBuffer> vertexCode;
    Ref<D3DXBuffer> pixelCode;
    // The error buffer and the constant table are optional outputs; null is passed for both.
    ASSERT_EQ(D3DXCompileShader(kVertexGlsl.data(), static_cast<uint32_t>(kVertexGlsl.size()), nullptr, nullptr,
                                "main", "vs_3_0", 0, vertexCode.Receive(), nullptr, nullptr),
              D3D_OK);
    const char* assembly = "ps_1_1\ntex t0\nmov r0, t0\n";
    ASSERT_EQ(D3DXAssembleShader(assembly, static_cast<uint32_t>(std::strlen(assembly)), nullptr, nullptr, 0,
                                 pixelCode.Receive(), nullptr),
              D3D_OK);

    Ref<VertexShader> vertexShader;
    Ref<PixelShader> pixelShader;
    EXPECT_EQ(device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                         vertexShader.Receive()),
              D3D_OK);
    EXPECT_EQ(device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(),
                                        pixelShader.Receive()),
              D3D_OK);

    // The shader gives back exactly the code it was made from.
    uint32_t size = 0;
    // GetFunction is called twice: with a null pointer it reports only the size, which the vector
    // needs before the second call can fill it.
    ASSERT_EQ(pixelShader->GetFunction(nullptr, &size), D3D_OK);
    std::vector<uint8_t> function(size);
    ASSERT_EQ(pixelShader->GetFunction(function.data(), &size), D3D_OK);
    D3DXShaderCode got;
    ASSERT_TRUE(D3DXShaderCode::Decode(function.data(), function.size(), got));
    EXPECT_EQ(got.source, assembly);
}

}  // namespace
}  // namespace gfx9
