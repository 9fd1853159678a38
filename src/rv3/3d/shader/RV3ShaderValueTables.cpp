/*
 * Maps words to numbers through constant tables that one linear search reads, each parser adding
 * only its table and its fallback. Supporting a new word therefore takes just a new row.
 * Declaration types have rows and a search of their own because they yield a size along with the
 * type.
 */
#include "rv3/3d/shader/RV3ShaderValueTables.h"

#include "platform/gfx9/Gfx9Types.h"

using namespace gfx9;

namespace {

// A word containing a capital letter could never match, since only the searched text is lowered.
struct Row {
    const char* word;  // lower case
    int32_t     value;
};

// Works on the ASCII range alone, so the result does not depend on the locale and bytes above 127
// pass unchanged.
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Table words are lower case, so only the text needs lowering.
bool EqualsWord(std::string_view text, std::string_view word) {
    // Equal lengths keep word[i] in range below and rule out prefix matches: "texcoord" does not
    // match "texcoord2".
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (LowerAscii(text[i]) != word[i]) return false;
    return true;
}

// N is deduced from the array, so a table can grow without a count to keep in step.
template <std::size_t N>
int32_t Lookup(const Row (&rows)[N], std::string_view text, int32_t fallback) {
    for (const Row& row : rows)
        if (EqualsWord(text, row.word)) return row.value;
    return fallback;
}

// Switch words are accepted beside the winding names: "true" and "on" mean the same as "ccw", the
// off words the same as "none".
constexpr Row kCullModes[] = {
    {"false", D3DCULL_NONE}, {"none", D3DCULL_NONE}, {"off", D3DCULL_NONE}, {"no", D3DCULL_NONE},
    {"true", D3DCULL_CCW},   {"on", D3DCULL_CCW},    {"ccw", D3DCULL_CCW},  {"cw", D3DCULL_CW},
};

// A D3D blend mode without a row here, such as "srcalphasat", reads as D3DBLEND_ONE.
constexpr Row kBlends[] = {
    {"zero", D3DBLEND_ZERO},
    {"one", D3DBLEND_ONE},
    {"srccolor", D3DBLEND_SRCCOLOR},
    {"invsrccolor", D3DBLEND_INVSRCCOLOR},
    {"srcalpha", D3DBLEND_SRCALPHA},
    {"invsrcalpha", D3DBLEND_INVSRCALPHA},
    {"destalpha", D3DBLEND_DESTALPHA},
    {"invdestalpha", D3DBLEND_INVDESTALPHA},
    {"destcolor", D3DBLEND_DESTCOLOR},
    {"invdestcolor", D3DBLEND_INVDESTCOLOR},
    {"blendfactor", D3DBLEND_BLENDFACTOR},
    {"invblendfactor", D3DBLEND_INVBLENDFACTOR},
};

constexpr Row kCompareFuncs[] = {
    {"never", D3DCMP_NEVER},     {"less", D3DCMP_LESS},         {"equal", D3DCMP_EQUAL},
    {"lessequal", D3DCMP_LESSEQUAL}, {"greater", D3DCMP_GREATER}, {"notequal", D3DCMP_NOTEQUAL},
    {"greaterequal", D3DCMP_GREATEREQUAL}, {"always", D3DCMP_ALWAYS},
};

// The "sat" forms clamp at the ends of the stencil range, while "incr" and "decr" wrap around.
constexpr Row kStencilOps[] = {
    {"keep", D3DSTENCILOP_KEEP},       {"zero", D3DSTENCILOP_ZERO},       {"replace", D3DSTENCILOP_REPLACE},
    {"incrsat", D3DSTENCILOP_INCRSAT}, {"decrsat", D3DSTENCILOP_DECRSAT}, {"invert", D3DSTENCILOP_INVERT},
    {"incr", D3DSTENCILOP_INCR},       {"decr", D3DSTENCILOP_DECR},
};

constexpr Row kTextureOps[] = {
    {"disable", D3DTOP_DISABLE},
    {"selectarg1", D3DTOP_SELECTARG1},
    {"selectarg2", D3DTOP_SELECTARG2},
    {"modulate", D3DTOP_MODULATE},
    {"modulate2x", D3DTOP_MODULATE2X},
    {"modulate4x", D3DTOP_MODULATE4X},
    {"add", D3DTOP_ADD},
    {"addsigned", D3DTOP_ADDSIGNED},
    {"blenddiffusealpha", D3DTOP_BLENDDIFFUSEALPHA},
    {"blendtexturealpha", D3DTOP_BLENDTEXTUREALPHA},
    {"blendfactoralpha", D3DTOP_BLENDFACTORALPHA},
    {"blendcurrentalpha", D3DTOP_BLENDCURRENTALPHA},
};

// An unlisted word becomes D3DTA_CURRENT, the result of the previous stage; on stage 0 Direct3D
// takes that as the diffuse colour.
constexpr Row kTextureArgs[] = {
    {"diffuse", D3DTA_DIFFUSE},    {"current", D3DTA_CURRENT},   {"texture", D3DTA_TEXTURE},
    {"texfactor", D3DTA_TFACTOR},  {"specular", D3DTA_SPECULAR}, {"constant", D3DTA_CONSTANT},
};

// The switch words choose between repeating and clamping: "true" and "on" wrap, "false" and "off"
// clamp.
constexpr Row kTextureAddresses[] = {
    {"wrap", D3DTADDRESS_WRAP},     {"true", D3DTADDRESS_WRAP},   {"on", D3DTADDRESS_WRAP},
    {"mirror", D3DTADDRESS_MIRROR}, {"clamp", D3DTADDRESS_CLAMP}, {"false", D3DTADDRESS_CLAMP},
    {"off", D3DTADDRESS_CLAMP},     {"border", D3DTADDRESS_BORDER}, {"mirroronce", D3DTADDRESS_MIRRORONCE},
};

// "guassianquad" is the word the engine has always read; the misspelling stays.
constexpr Row kTextureFilters[] = {
    {"none", D3DTEXF_NONE},
    {"point", D3DTEXF_POINT},
    {"linear", D3DTEXF_LINEAR},
    {"anisotropic", D3DTEXF_ANISOTROPIC},
    {"pyramidalquad", D3DTEXF_PYRAMIDALQUAD},
    {"guassianquad", D3DTEXF_GAUSSIANQUAD},
};

// The D3DSAMP values start at 1, so the fallback 0 cannot be mistaken for a listed state.
constexpr Row kSamplerStates[] = {
    {"addressu", D3DSAMP_ADDRESSU},
    {"addressv", D3DSAMP_ADDRESSV},
    {"addressw", D3DSAMP_ADDRESSW},
    {"bordercolor", D3DSAMP_BORDERCOLOR},
    {"magfilter", D3DSAMP_MAGFILTER},
    {"minfilter", D3DSAMP_MINFILTER},
    {"mipfilter", D3DSAMP_MIPFILTER},
    {"mipmaplodbias", D3DSAMP_MIPMAPLODBIAS},
    {"maxmiplevel", D3DSAMP_MAXMIPLEVEL},
    {"maxanisotropy", D3DSAMP_MAXANISOTROPY},
    {"srgbtexture", D3DSAMP_SRGBTEXTURE},
    {"elementindex", D3DSAMP_ELEMENTINDEX},
    {"dmapoffset", D3DSAMP_DMAPOFFSET},
};

// Codes 1 to 14 are the D3DDECLUSAGE value plus one, for example "normal" is usage 3 and kind 4;
// 15 to 18 exist only here. A kind must stay below 32, because a vertex stream's signature byte
// gives it the low five bits. The terrain patch's map ids 1, 4 and 6 are the codes of "position",
// "normal" and "texcoord".
constexpr Row kVertexMapKinds[] = {
    {"position", 1},      {"blendweight", 2}, {"blendindices", 3}, {"normal", 4},     {"psize", 5},
    {"texcoord", 6},      {"tangent", 7},     {"binormal", 8},     {"tessfactor", 9}, {"positiont", 10},
    {"color", 11},        {"fog", 12},        {"depth", 13},       {"sample", 14},    {"shadownormal", 15},
    {"texcoord2", 16},    {"texcoord3", 17},  {"texcoord4", 18},
};

// DeclUsageName also reads this table, from value to word.
constexpr Row kDeclUsages[] = {
    {"position", D3DDECLUSAGE_POSITION},
    {"blendweight", D3DDECLUSAGE_BLENDWEIGHT},
    {"blendindices", D3DDECLUSAGE_BLENDINDICES},
    {"normal", D3DDECLUSAGE_NORMAL},
    {"psize", D3DDECLUSAGE_PSIZE},
    {"texcoord", D3DDECLUSAGE_TEXCOORD},
    {"tangent", D3DDECLUSAGE_TANGENT},
    {"binormal", D3DDECLUSAGE_BINORMAL},
    {"tessfactor", D3DDECLUSAGE_TESSFACTOR},
    {"positiont", D3DDECLUSAGE_POSITIONT},
    {"color", D3DDECLUSAGE_COLOR},
    {"fog", D3DDECLUSAGE_FOG},
    {"depth", D3DDECLUSAGE_DEPTH},
    {"sample", D3DDECLUSAGE_SAMPLE},
};

// Type and size stand in one row so that a stride summed from the sizes agrees with the declared
// types.
struct DeclTypeRow {
    const char*      word;
    int32_t          type;
    int32_t          size;  // 4-byte units
};

// A colour is four bytes packed into one D3DCOLOR, hence size 1 and not 4.
constexpr DeclTypeRow kDeclTypes[] = {
    {"float", D3DDECLTYPE_FLOAT1, 1},   {"float1", D3DDECLTYPE_FLOAT1, 1}, {"float2", D3DDECLTYPE_FLOAT2, 2},
    {"float3", D3DDECLTYPE_FLOAT3, 3},  {"float4", D3DDECLTYPE_FLOAT4, 4}, {"color", D3DDECLTYPE_D3DCOLOR, 1},
    {"colour", D3DDECLTYPE_D3DCOLOR, 1},
};

// Kept outside the table as a full row, so the fallback type and its size of 3 units are taken
// together.
constexpr DeclTypeRow kDefaultDeclType = {"", D3DDECLTYPE_FLOAT3, 3};

}  // namespace

int32_t ParseCullMode(std::string_view text) { return Lookup(kCullModes, text, D3DCULL_NONE); }

int32_t ParseBlend(std::string_view text) { return Lookup(kBlends, text, D3DBLEND_ONE); }

// An unknown function makes the test pass always, so a misspelt word hides nothing.
int32_t ParseCompareFunc(std::string_view text) { return Lookup(kCompareFuncs, text, D3DCMP_ALWAYS); }

int32_t ParseStencilOp(std::string_view text) { return Lookup(kStencilOps, text, D3DSTENCILOP_KEEP); }

int32_t ParseTextureOp(std::string_view text) { return Lookup(kTextureOps, text, D3DTOP_SELECTARG1); }

int32_t ParseTextureArg(std::string_view text) { return Lookup(kTextureArgs, text, D3DTA_CURRENT); }

int32_t ParseTextureAddress(std::string_view text) { return Lookup(kTextureAddresses, text, D3DTADDRESS_WRAP); }

int32_t ParseTextureFilter(std::string_view text) { return Lookup(kTextureFilters, text, D3DTEXF_LINEAR); }

// Callers can tell an unknown state by the 0.
int32_t ParseSamplerState(std::string_view text) { return Lookup(kSamplerStates, text, 0); }

// An unknown word gives 1, the same answer as "position", so the result alone does not show a
// misspelling.
int32_t ParseVertexMapKind(std::string_view text) { return Lookup(kVertexMapKinds, text, 1); }

// The index digit has to be removed beforehand: "normal1" matches no row and comes back as
// D3DDECLUSAGE_TEXCOORD, not as a normal.
int32_t ParseDeclUsage(std::string_view text) { return Lookup(kDeclUsages, text, D3DDECLUSAGE_TEXCOORD); }

int32_t ParseDeclType(std::string_view text) {
    int32_t size = 0;
    // Forwards to the sized overload so that both give the same type for a word.
    return ParseDeclType(text, size);
}

// size is written on every path: "COLOR" gives D3DDECLTYPE_D3DCOLOR and 1, while "float5" matches
// nothing and gives D3DDECLTYPE_FLOAT3 and 3.
int32_t ParseDeclType(std::string_view text, int32_t& size) {
    const DeclTypeRow* found = &kDefaultDeclType;
    for (const DeclTypeRow& row : kDeclTypes)
        if (EqualsWord(text, row.word)) {
            found = &row;
            break;
        }
    size = found->size;
    return found->type;
}

// Returns a string literal, which stays valid for the whole run and must not be freed.
const char* DeclUsageName(int32_t usage) {
    for (const Row& row : kDeclUsages)
        if (row.value == usage) return row.word;
    // This word does not survive a round trip: ParseDeclUsage turns it into D3DDECLUSAGE_TEXCOORD.
    return "unknown";
}
