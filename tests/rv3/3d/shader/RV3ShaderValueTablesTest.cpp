/*
 * Tests the lookups that turn words of a shader text into Direct3D 9 device numbers and vertex map
 * kinds. One table lists each lookup with its default and is run against texts that match no word;
 * a second pins the value of each listed word. Further tests cover letter case, words that several
 * lookups share, the element size that comes with a declaration type, and the way back from usage
 * to name.
 */
#include "rv3/3d/shader/RV3ShaderValueTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Lookup = int32_t (*)(std::string_view);

// Pairs a lookup with its default, so that one loop can try the same unknown texts on all of them.
struct Table {
    const char* name;
    Lookup      lookup;
    // In every table but "sampler" the default is also the value of a real word, such as 5 for
    // texcoord in "usage". A caller there cannot tell an unknown word from that one. The sampler
    // default, 0, belongs to none of its words.
    int32_t     fallback;
};

// ParseDeclType can also give a size through a second parameter. This wrapper reduces it to the
// one-argument form that Lookup needs.
int32_t DeclTypeOnly(std::string_view text) { return ParseDeclType(text); }

// Every lookup with the default it must give for a text it does not know.
const Table kTables[] = {
    {"cull", ParseCullMode, 1},       {"blend", ParseBlend, 2},           {"compare", ParseCompareFunc, 8},
    {"stencil", ParseStencilOp, 1},   {"texop", ParseTextureOp, 2},       {"texarg", ParseTextureArg, 1},
    {"address", ParseTextureAddress, 1}, {"filter", ParseTextureFilter, 2}, {"sampler", ParseSamplerState, 0},
    {"mapkind", ParseVertexMapKind, 1}, {"usage", ParseDeclUsage, 5},     {"decltype", DeclTypeOnly, 2},
};

// Device numbers written out here, not taken from the layer's enums, so a
// wrong enum value shows up too.
TEST(value_tables, EveryWordGivesItsPublishedValue) {
    // Several words may share a value, as "true", "on" and "ccw" do for culling. The numbers are
    // not consecutive everywhere: blending jumps from 10 to 14, and texture operations from 8 to
    // 12 and from 14 to 16, so a value cannot be derived from a word's place in the list. Map
    // kinds start at 1 and usages at 0, so "normal" is 4 as a kind but 3 as a usage; the two must
    // not be exchanged. The filter word "guassianquad" is matched in exactly this spelling.
    const struct {
        Lookup      lookup;
        const char* word;
        int32_t     value;
    } rows[] = {
        {ParseCullMode, "false", 1}, {ParseCullMode, "none", 1}, {ParseCullMode, "off", 1},
        {ParseCullMode, "no", 1}, {ParseCullMode, "true", 3}, {ParseCullMode, "on", 3},
        {ParseCullMode, "ccw", 3}, {ParseCullMode, "cw", 2},

        {ParseBlend, "zero", 1}, {ParseBlend, "one", 2}, {ParseBlend, "srccolor", 3},
        {ParseBlend, "invsrccolor", 4}, {ParseBlend, "srcalpha", 5}, {ParseBlend, "invsrcalpha", 6},
        {ParseBlend, "destalpha", 7}, {ParseBlend, "invdestalpha", 8}, {ParseBlend, "destcolor", 9},
        {ParseBlend, "invdestcolor", 10}, {ParseBlend, "blendfactor", 14}, {ParseBlend, "invblendfactor", 15},

        {ParseCompareFunc, "never", 1}, {ParseCompareFunc, "less", 2}, {ParseCompareFunc, "equal", 3},
        {ParseCompareFunc, "lessequal", 4}, {ParseCompareFunc, "greater", 5}, {ParseCompareFunc, "notequal", 6},
        {ParseCompareFunc, "greaterequal", 7}, {ParseCompareFunc, "always", 8},

        {ParseStencilOp, "keep", 1}, {ParseStencilOp, "zero", 2}, {ParseStencilOp, "replace", 3},
        {ParseStencilOp, "incrsat", 4}, {ParseStencilOp, "decrsat", 5}, {ParseStencilOp, "invert", 6},
        {ParseStencilOp, "incr", 7}, {ParseStencilOp, "decr", 8},

        {ParseTextureOp, "disable", 1}, {ParseTextureOp, "selectarg1", 2}, {ParseTextureOp, "selectarg2", 3},
        {ParseTextureOp, "modulate", 4}, {ParseTextureOp, "modulate2x", 5}, {ParseTextureOp, "modulate4x", 6},
        {ParseTextureOp, "add", 7}, {ParseTextureOp, "addsigned", 8}, {ParseTextureOp, "blenddiffusealpha", 12},
        {ParseTextureOp, "blendtexturealpha", 13}, {ParseTextureOp, "blendfactoralpha", 14},
        {ParseTextureOp, "blendcurrentalpha", 16},

        {ParseTextureArg, "diffuse", 0}, {ParseTextureArg, "current", 1}, {ParseTextureArg, "texture", 2},
        {ParseTextureArg, "texfactor", 3}, {ParseTextureArg, "specular", 4}, {ParseTextureArg, "constant", 6},

        {ParseTextureAddress, "wrap", 1}, {ParseTextureAddress, "true", 1}, {ParseTextureAddress, "on", 1},
        {ParseTextureAddress, "mirror", 2}, {ParseTextureAddress, "clamp", 3}, {ParseTextureAddress, "false", 3},
        {ParseTextureAddress, "off", 3}, {ParseTextureAddress, "border", 4}, {ParseTextureAddress, "mirroronce", 5},

        {ParseTextureFilter, "none", 0}, {ParseTextureFilter, "point", 1}, {ParseTextureFilter, "linear", 2},
        {ParseTextureFilter, "anisotropic", 3}, {ParseTextureFilter, "pyramidalquad", 6},
        {ParseTextureFilter, "guassianquad", 7},

        {ParseSamplerState, "addressu", 1}, {ParseSamplerState, "addressv", 2}, {ParseSamplerState, "addressw", 3},
        {ParseSamplerState, "bordercolor", 4}, {ParseSamplerState, "magfilter", 5},
        {ParseSamplerState, "minfilter", 6}, {ParseSamplerState, "mipfilter", 7},
        {ParseSamplerState, "mipmaplodbias", 8}, {ParseSamplerState, "maxmiplevel", 9},
        {ParseSamplerState, "maxanisotropy", 10}, {ParseSamplerState, "srgbtexture", 11},
        {ParseSamplerState, "elementindex", 12}, {ParseSamplerState, "dmapoffset", 13},

        {ParseVertexMapKind, "position", 1}, {ParseVertexMapKind, "blendweight", 2},
        {ParseVertexMapKind, "blendindices", 3}, {ParseVertexMapKind, "normal", 4}, {ParseVertexMapKind, "psize", 5},
        {ParseVertexMapKind, "texcoord", 6}, {ParseVertexMapKind, "tangent", 7}, {ParseVertexMapKind, "binormal", 8},
        {ParseVertexMapKind, "tessfactor", 9}, {ParseVertexMapKind, "positiont", 10},
        {ParseVertexMapKind, "color", 11}, {ParseVertexMapKind, "fog", 12}, {ParseVertexMapKind, "depth", 13},
        {ParseVertexMapKind, "sample", 14}, {ParseVertexMapKind, "shadownormal", 15},
        {ParseVertexMapKind, "texcoord2", 16}, {ParseVertexMapKind, "texcoord3", 17},
        {ParseVertexMapKind, "texcoord4", 18},

        {ParseDeclUsage, "position", 0}, {ParseDeclUsage, "blendweight", 1}, {ParseDeclUsage, "blendindices", 2},
        {ParseDeclUsage, "normal", 3}, {ParseDeclUsage, "psize", 4}, {ParseDeclUsage, "texcoord", 5},
        {ParseDeclUsage, "tangent", 6}, {ParseDeclUsage, "binormal", 7}, {ParseDeclUsage, "tessfactor", 8},
        {ParseDeclUsage, "positiont", 9}, {ParseDeclUsage, "color", 10}, {ParseDeclUsage, "fog", 11},
        {ParseDeclUsage, "depth", 12}, {ParseDeclUsage, "sample", 13},

        {DeclTypeOnly, "float", 0}, {DeclTypeOnly, "float1", 0}, {DeclTypeOnly, "float2", 1},
        {DeclTypeOnly, "float3", 2}, {DeclTypeOnly, "float4", 3}, {DeclTypeOnly, "color", 4},
        {DeclTypeOnly, "colour", 4},
    };
    // The word is printed on a failure because the loop gives every row the same source position.
    for (const auto& row : rows) EXPECT_EQ(row.value, row.lookup(row.word)) << row.word;
}

TEST(value_tables, UnknownEmptyOrPaddedTextGivesEachTablesDefault) {
    // No trimming and no prefix matching; bytes above 0x7F are never lowered.
    const char* unknown[] = {"", "yes", "enabled", " ccw", "ccw ", "cc", "ccwx", "float3\n", "\xC3\x87W"};
    // Runs all nine texts through all twelve lookups. A word that is cut short, such as "cc", or
    // extended, such as "ccwx", has to fall back just like an empty one.
    for (const Table& table : kTables)
        for (const char* text : unknown) EXPECT_EQ(table.fallback, table.lookup(text)) << table.name << " '" << text << "'";
}

TEST(value_tables, WordsMatchInAnyLetterCase) {
    // Upper and mixed case are both tried, since shader texts may write a word either way.
    EXPECT_EQ(3, ParseCullMode("CCW"));
    EXPECT_EQ(3, ParseCullMode("cCw"));
    EXPECT_EQ(5, ParseBlend("SrcAlpha"));
    EXPECT_EQ(7, ParseTextureFilter("GUASSIANQUAD"));
    EXPECT_EQ(18, ParseVertexMapKind("TexCoord4"));
    EXPECT_EQ(4, ParseDeclType("Colour"));
}

TEST(value_tables, SharedWordsMeanWhatTheirTableSays) {
    // "true" and "off" mean opposite things to the two tables: culling reads "true" as 3 and "off"
    // as 1, while addressing reads "true" as 1 and "off" as 3. A shared on/off helper would break
    // one of them.
    EXPECT_EQ(3, ParseCullMode("true"));        // D3DCULL_CCW
    EXPECT_EQ(1, ParseTextureAddress("true"));  // D3DTADDRESS_WRAP
    EXPECT_EQ(1, ParseCullMode("off"));         // D3DCULL_NONE
    EXPECT_EQ(3, ParseTextureAddress("off"));   // D3DTADDRESS_CLAMP
    EXPECT_EQ(0, ParseTextureFilter("none"));   // D3DTEXF_NONE, not a default
    // Vertex map kinds that are no declaration usage fall back to texcoord.
    EXPECT_EQ(16, ParseVertexMapKind("texcoord2"));
    // The 5 is the table's default for an unknown word. It equals the value of "texcoord", so
    // second and later coordinate sets still get a texcoord usage.
    EXPECT_EQ(5, ParseDeclUsage("texcoord2"));
    EXPECT_EQ(15, ParseVertexMapKind("shadownormal"));
    EXPECT_EQ(5, ParseDeclUsage("shadownormal"));
}

TEST(value_tables, DeclTypeGivesTheElementSizeInFourByteUnits) {
    // Size counts units of four bytes: "float3" is 3, or 12 bytes, while a colour packs its four
    // channels into 1. "half2" and the empty text are unknown and take both type and size of
    // "float3".
    const struct {
        const char* word;
        int32_t     type, size;
    } cases[] = {
        {"float", 0, 1}, {"float1", 0, 1}, {"float2", 1, 2}, {"float3", 2, 3},
        {"float4", 3, 4}, {"color", 4, 1}, {"COLOUR", 4, 1}, {"half2", 2, 3}, {"", 2, 3},
    };
    for (const auto& c : cases) {
        // Starts at -1, which no type has as its size, so a lookup that leaves the size unwritten
        // is noticed, for unknown words too.
        int32_t size = -1;
        EXPECT_EQ(c.type, ParseDeclType(c.word, size)) << c.word;
        EXPECT_EQ(c.size, size) << c.word;
    }
}

TEST(value_tables, DeclUsageNameReversesTheUsageTable) {
    // Goes from number to name and back, so a name missing from either direction, or two swapped
    // ones, would show.
    for (int32_t usage = 0; usage <= 13; ++usage) EXPECT_EQ(usage, ParseDeclUsage(DeclUsageName(usage)));
    EXPECT_STREQ("position", DeclUsageName(0));
    EXPECT_STREQ("sample", DeclUsageName(13));
    // 14 and -1 lie just outside the valid range of 0 to 13. They give a printable text instead of
    // null, so the result can go straight into a message.
    EXPECT_STREQ("unknown", DeclUsageName(14));
    EXPECT_STREQ("unknown", DeclUsageName(-1));
}

}  // namespace
