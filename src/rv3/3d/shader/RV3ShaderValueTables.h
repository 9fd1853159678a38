#pragma once
// Turns the state and vertex-format words of shader files, mesh vertex maps
// and entity files ("srcalpha", "clamp", "texcoord2", "float3") into the
// numbers the device and the vertex declarations take. Each lookup compares
// the whole text with its words ignoring ASCII case, first match winning, and
// answers its table's default for anything else (the empty text included):
// a lookup never fails.

#include <cstdint>
#include <string_view>

// "culling" of a pass: D3DCULL; default D3DCULL_NONE.
int32_t ParseCullMode(std::string_view text);
// "srcblend", "dstblend": D3DBLEND; default D3DBLEND_ONE.
int32_t ParseBlend(std::string_view text);
// "alphafunc", "stencilfunc": D3DCMPFUNC; default D3DCMP_ALWAYS.
int32_t ParseCompareFunc(std::string_view text);
// "stencilfail", "stencilzfail", "stencilpass": D3DSTENCILOP; default D3DSTENCILOP_KEEP.
int32_t ParseStencilOp(std::string_view text);
// "colourop", "alphaop" of a texture stage: D3DTEXTUREOP; default D3DTOP_SELECTARG1.
int32_t ParseTextureOp(std::string_view text);
// Stage arguments: a D3DTA selector without modifier bits; default D3DTA_CURRENT.
int32_t ParseTextureArg(std::string_view text);
// Mode of "texturewrapping": D3DTEXTUREADDRESS; default D3DTADDRESS_WRAP.
int32_t ParseTextureAddress(std::string_view text);
// Filter of "texturefilter": D3DTEXTUREFILTERTYPE; default D3DTEXF_LINEAR.
int32_t ParseTextureFilter(std::string_view text);
// State of "texturewrapping" and "texturefilter": D3DSAMPLERSTATETYPE; default
// 0, which names no sampler state.
int32_t ParseSamplerState(std::string_view text);
// The engine's own code for which per-vertex data a vertex map or vertex
// element carries (1 position ... 18 "texcoord4"); default 1.
int32_t ParseVertexMapKind(std::string_view text);
// Usage of a vertex element or vertex map, without its index digit:
// D3DDECLUSAGE; default D3DDECLUSAGE_TEXCOORD.
int32_t ParseDeclUsage(std::string_view text);
// Type of a vertex element: D3DDECLTYPE; default D3DDECLTYPE_FLOAT3.
int32_t ParseDeclType(std::string_view text);
// The same, also giving the element's size in 4-byte units (3 for the default).
int32_t ParseDeclType(std::string_view text, int32_t& size);
// The word of a D3DDECLUSAGE value 0 to 13, "unknown" for any other value.
const char* DeclUsageName(int32_t usage);
