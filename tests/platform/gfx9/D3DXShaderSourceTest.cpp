/*
 * Checks what D3DXShaderSource can tell from shader text alone, without compiling it. The
 * questions run from coarse to fine: whether the text is GLSL, which version word opens an
 * assembly shader, which stage a GLSL text belongs to, and which registers its uniforms occupy.
 * Each test walks a table of texts and builds a new D3DXShaderSource for each call, so no row
 * depends on another. Answers come back through reference parameters, with the returned bool
 * saying whether they count.
 */
#include "platform/gfx9/D3DXShaderSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gfx9 {
namespace {

TEST(D3DXShaderSourceTest, RecognisesGlslByALeadingVersionLine) {
    struct Case {
        const char* text;
        bool glsl;
    };
    // Blank space, both kinds of comment and a UTF-8 byte order mark may come before the
    // directive, but no other code or directive may. The word must match whole: "#version" at the
    // very end of the text counts, "#versions" does not.
    const Case cases[] = {
        {"#version 330 core\nvoid main() {}\n", true},
        {"\n  \t// a note first\n/* and a\n block */ #version 330\n", true},
        {"#  version 330\n", true},
        {"\xEF\xBB\xBF#version 330\n", true},
        {"#version", true},
        {"#versions 330\n", false},
        {"#define X 1\n#version 330\n", false},
        {"float4 RV3PixelShader() : COLOR { return 0; }\n#version 330\n", false},
        {"vs_1_1\nmov oPos, v0\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(D3DXShaderSource(c.text).IsGlsl(), c.glsl) << c.text;
}

TEST(D3DXShaderSourceTest, ReadsTheVersionWordThatBeginsAssembly) {
    struct Case {
        const char* text;
        bool ok;
        ShaderStage stage;
        uint32_t major;
        uint32_t minor;
    };
    // Both vs_1_1 and ps.1.4 are accepted, but the two separators must agree, so vs_1.1 fails. The
    // word is lower case, must end after the minor digit and must be the first thing after blanks
    // and comments, where ';' also starts a comment. In rows marked false the stage and numbers
    // are only fillers.
    const Case cases[] = {
        {"vs_1_1\ndcl_position v0\nmov oPos, v0\n", true, ShaderStage::Vertex, 1, 1},
        {"ps.1.4\n", true, ShaderStage::Pixel, 1, 4},
        {"; header\n// note\n/* block */\n  ps_2_0 ; trailing\n", true, ShaderStage::Pixel, 2, 0},
        {"vs_3_0", true, ShaderStage::Vertex, 3, 0},
        {"vs_1.1\n", false, ShaderStage::Vertex, 0, 0},
        {"vs_1_1mov oPos, v0\n", false, ShaderStage::Vertex, 0, 0},
        {"VS_1_1\n", false, ShaderStage::Vertex, 0, 0},
        {"gs_4_0\n", false, ShaderStage::Vertex, 0, 0},
        {"vs_2_x\n", false, ShaderStage::Vertex, 0, 0},
        {"#version 330\n", false, ShaderStage::Vertex, 0, 0},
        {"mov oPos, v0\nvs_1_1\n", false, ShaderStage::Vertex, 0, 0},
        {"", false, ShaderStage::Vertex, 0, 0},
    };
    for (const Case& c : cases) {
        ShaderStage stage = ShaderStage::Vertex;
        uint32_t major = 0;
        uint32_t minor = 0;
        ASSERT_EQ(D3DXShaderSource(c.text).ReadAssemblyVersion(stage, major, minor), c.ok) << c.text;
        // After a refusal the outputs are not compared, so callers should not rely on what they
        // hold.
        if (!c.ok) continue;
        EXPECT_EQ(stage, c.stage) << c.text;
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

TEST(D3DXShaderSourceTest, TellsTheGlslStageFromWhatTheTextWrites) {
    struct Case {
        const char* text;
        bool known;
        ShaderStage stage;
    };
    // Writing a position marks a vertex shader; setting a colour or using discard marks a pixel
    // shader. With no such word, or with words from both stages, the answer is unknown rather than
    // a default.
    const Case cases[] = {
        {"#version 330\nvoid main() { rv3_SetPosition(vec4(0.0)); }\n", true, ShaderStage::Vertex},
        {"#version 330\nvoid main() { gl_Position = vec4(0.0); }\n", true, ShaderStage::Vertex},
        {"#version 330\nvoid main() { rv3_SetColor(vec4(1.0)); }\n", true, ShaderStage::Pixel},
        {"#version 330\nvoid main() { if (x) discard; }\n", true, ShaderStage::Pixel},
        // Words in comments and preprocessor lines say nothing.
        {"#version 330\n// gl_Position\n#define P gl_Position\nvoid main() { rv3_SetColor(c); }\n", true,
         ShaderStage::Pixel},
        {"#version 330\nvoid main() {}\n", false, ShaderStage::Vertex},
        {"#version 330\nvoid main() { gl_Position = p; rv3_SetColor(c); }\n", false, ShaderStage::Vertex},
    };
    for (const Case& c : cases) {
        ShaderStage stage = ShaderStage::Vertex;
        ASSERT_EQ(D3DXShaderSource(c.text).GuessGlslStage(stage), c.known) << c.text;
        if (c.known) {
            EXPECT_EQ(stage, c.stage) << c.text;
        }
    }
}

TEST(D3DXShaderSourceTest, LaysOutUniformsInDeclarationOrder) {
    // The decoys must not yield constants: a uniform inside a #define, two inside comments, and
    // the identifier uniformish, which merely starts with the keyword. The commas within Tint's
    // initialiser must not split the declaration, and Late shows that reading goes on past
    // function bodies.
    const char* text =
        "#version 330 core\n"
        "#define uniform_note uniform vec4 NotAUniform;\n"
        "// uniform vec4 Commented;\n"
        "/* uniform vec4 AlsoCommented; */\n"
        "uniform mat4 WorldViewProjMat;\n"
        "uniform highp vec4 TexOffset, Tint = vec4(1.0, 0.5, 0.25, 1.0);\n"
        "layout(binding = 3) uniform sampler2D TexClr;\n"
        "uniform sampler2D TexNrm;\n"
        "uniform vec4 TerrainPatchOffsets[8];\n"
        "uniform mat3x4 Bone;\n"
        "uniform float[2] Weights;\n"
        "in vec3 rv3_position0;\n"
        "out vec2 uv;\n"
        "float Helper(float x) { float uniformish = x; return uniformish; }\n"
        "void main() {\n"
        "    vec4 p = vec4(rv3_position0, 1.0) * WorldViewProjMat;\n"
        "    rv3_SetPosition(p);\n"
        "}\n"
        "uniform bool Late;\n";
    struct Expected {
        const char* name;
        const char* type;
        RegisterSet set;
        uint32_t index;
        uint32_t count;
        uint32_t elements;
    };
    // Float4 registers are handed out in one running count: the mat4 takes 0 to 3, TexOffset 4,
    // Tint 5, the eight offsets 6 to 13, the three columns of the mat3x4 14 to 16, the two floats
    // 17 and 18, and the bool 19. Even a scalar fills a whole register. Samplers count separately:
    // TexClr takes 3 from its binding, while TexNrm still gets 0.
    const Expected expected[] = {
        {"WorldViewProjMat", "mat4", RegisterSet::Float4, 0, 4, 1},
        {"TexOffset", "vec4", RegisterSet::Float4, 4, 1, 1},
        {"Tint", "vec4", RegisterSet::Float4, 5, 1, 1},
        {"TexClr", "sampler2D", RegisterSet::Sampler, 3, 1, 1},
        {"TexNrm", "sampler2D", RegisterSet::Sampler, 0, 1, 1},
        {"TerrainPatchOffsets", "vec4", RegisterSet::Float4, 6, 8, 8},
        {"Bone", "mat3x4", RegisterSet::Float4, 14, 3, 1},
        {"Weights", "float", RegisterSet::Float4, 17, 2, 2},
        {"Late", "bool", RegisterSet::Float4, 19, 1, 1},
    };

    std::vector<ShaderConstant> constants;
    std::string error;
    ASSERT_TRUE(D3DXShaderSource(text).ReadGlslUniforms(constants, error)) << error;
    // The loop indexes expected by position, so a differing count has to stop the test here.
    ASSERT_EQ(constants.size(), std::size(expected));
    for (std::size_t i = 0; i < constants.size(); ++i) {
        const ShaderConstant& got = constants[i];
        const Expected& want = expected[i];
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.type, want.type) << want.name;
        EXPECT_EQ(got.set, want.set) << want.name;
        EXPECT_EQ(got.registerIndex, want.index) << want.name;
        EXPECT_EQ(got.registerCount, want.count) << want.name;
        EXPECT_EQ(got.elements, want.elements) << want.name;
    }
}

TEST(D3DXShaderSourceTest, RefusesUniformsThatHaveNoRegisterLayout) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"#version 330\nstruct L { vec4 c; };\n\nuniform L Light;\n",
         "line 4: error: uniform type 'L' has no register layout here"},
        {"#version 330\nuniform struct { vec4 c; } Light;\n",
         "line 2: error: uniform structures have no register layout here"},
        {"#version 330\nuniform Globals {\n vec4 a;\n} g;\n",
         "line 2: error: uniform blocks have no register layout here"},
        {"#version 330\nuniform dmat4 Precise;\n", "line 2: error: uniform type 'dmat4' has no register layout here"},
        {"#version 330\n#define N 4\nuniform vec4 Lights[N];\n",
         "line 3: error: a uniform array needs a number as its length"},
        {"#version 330\nuniform vec4 Lights[];\n", "line 2: error: a uniform array needs a number as its length"},
        {"#version 330\nuniform vec4 Lights[0];\n", "line 2: error: a uniform array needs a length from 1 to 256"},
        {"#version 330\nuniform vec4 Lights[4294967296];\n",
         "line 2: error: a uniform array needs a length from 1 to 256"},
        {"#version 330\nuniform vec4[2] Lights[2];\n", "line 2: error: arrays of arrays have no register layout here"},
        {"#version 330\nuniform vec4 Tint;\nuniform float Tint;\n", "line 3: error: uniform 'Tint' is declared twice"},
        {"#version 330\nuniform vec4 ;\n", "line 2: error: expected the name of a uniform"},
        {"#version 330\nuniform vec4 A B;\n", "line 2: error: unexpected 'B' in a uniform declaration"},
        {"#version 330\n#define LONG \\\n  continued\nuniform vec4 Lights[N];\n",
         "line 4: error: a uniform array needs a number as its length"},
    };
    for (const Case& c : cases) {
        std::vector<ShaderConstant> constants;
        std::string error;
        EXPECT_FALSE(D3DXShaderSource(c.text).ReadGlslUniforms(constants, error)) << c.text;
        // The whole message is compared, so any change to its wording or line number must be made
        // in the table too.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace gfx9
