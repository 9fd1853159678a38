#include "platform/gfx9/CallArgs.h"

#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

namespace gfx9::args {

namespace {

struct Named {
    uint32_t value;
    const char* name;
};

constexpr Named kFormats[] = {
    {D3DFMT_UNKNOWN, "UNKNOWN"},   {D3DFMT_R8G8B8, "R8G8B8"},     {D3DFMT_A8R8G8B8, "A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "X8R8G8B8"}, {D3DFMT_R5G6B5, "R5G6B5"},     {D3DFMT_X1R5G5B5, "X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "A1R5G5B5"}, {D3DFMT_A4R4G4B4, "A4R4G4B4"}, {D3DFMT_R3G3B2, "R3G3B2"},
    {D3DFMT_A8, "A8"},             {D3DFMT_X4R4G4B4, "X4R4G4B4"}, {D3DFMT_L8, "L8"},
    {D3DFMT_A8L8, "A8L8"},         {D3DFMT_D24S8, "D24S8"},       {D3DFMT_D16, "D16"},
    {D3DFMT_INDEX16, "INDEX16"},   {D3DFMT_INDEX32, "INDEX32"},   {D3DFMT_DXT1, "DXT1"},
    {D3DFMT_DXT3, "DXT3"},         {D3DFMT_DXT5, "DXT5"},
};

constexpr Named kPools[] = {{D3DPOOL_DEFAULT, "DEFAULT"}, {D3DPOOL_MANAGED, "MANAGED"}, {D3DPOOL_SYSTEMMEM, "SYSTEMMEM"}};

constexpr Named kUsages[] = {{D3DUSAGE_RENDERTARGET, "RENDERTARGET"},
                             {D3DUSAGE_DEPTHSTENCIL, "DEPTHSTENCIL"},
                             {D3DUSAGE_WRITEONLY, "WRITEONLY"},
                             {D3DUSAGE_DYNAMIC, "DYNAMIC"}};

constexpr Named kLockFlags[] = {{D3DLOCK_READONLY, "READONLY"},
                                {D3DLOCK_NOOVERWRITE, "NOOVERWRITE"},
                                {D3DLOCK_DISCARD, "DISCARD"},
                                {D3DLOCK_NO_DIRTY_UPDATE, "NO_DIRTY_UPDATE"}};

constexpr Named kClearFlags[] = {{D3DCLEAR_TARGET, "TARGET"}, {D3DCLEAR_ZBUFFER, "ZBUFFER"}, {D3DCLEAR_STENCIL, "STENCIL"}};

constexpr Named kRenderStates[] = {
    {D3DRS_ZENABLE, "ZENABLE"},
    {D3DRS_FILLMODE, "FILLMODE"},
    {D3DRS_ZWRITEENABLE, "ZWRITEENABLE"},
    {D3DRS_ALPHATESTENABLE, "ALPHATESTENABLE"},
    {D3DRS_SRCBLEND, "SRCBLEND"},
    {D3DRS_DESTBLEND, "DESTBLEND"},
    {D3DRS_CULLMODE, "CULLMODE"},
    {D3DRS_ZFUNC, "ZFUNC"},
    {D3DRS_ALPHAREF, "ALPHAREF"},
    {D3DRS_ALPHAFUNC, "ALPHAFUNC"},
    {D3DRS_ALPHABLENDENABLE, "ALPHABLENDENABLE"},
    {D3DRS_STENCILENABLE, "STENCILENABLE"},
    {D3DRS_STENCILFAIL, "STENCILFAIL"},
    {D3DRS_STENCILZFAIL, "STENCILZFAIL"},
    {D3DRS_STENCILPASS, "STENCILPASS"},
    {D3DRS_STENCILFUNC, "STENCILFUNC"},
    {D3DRS_STENCILREF, "STENCILREF"},
    {D3DRS_STENCILMASK, "STENCILMASK"},
    {D3DRS_STENCILWRITEMASK, "STENCILWRITEMASK"},
    {D3DRS_TEXTUREFACTOR, "TEXTUREFACTOR"},
    {D3DRS_LIGHTING, "LIGHTING"},
    {D3DRS_CLIPPLANEENABLE, "CLIPPLANEENABLE"},
    {D3DRS_SCISSORTESTENABLE, "SCISSORTESTENABLE"},
    {D3DRS_BLENDFACTOR, "BLENDFACTOR"},
};

constexpr Named kSamplerStates[] = {
    {D3DSAMP_ADDRESSU, "ADDRESSU"},       {D3DSAMP_ADDRESSV, "ADDRESSV"},
    {D3DSAMP_ADDRESSW, "ADDRESSW"},       {D3DSAMP_BORDERCOLOR, "BORDERCOLOR"},
    {D3DSAMP_MAGFILTER, "MAGFILTER"},     {D3DSAMP_MINFILTER, "MINFILTER"},
    {D3DSAMP_MIPFILTER, "MIPFILTER"},     {D3DSAMP_MIPMAPLODBIAS, "MIPMAPLODBIAS"},
    {D3DSAMP_MAXMIPLEVEL, "MAXMIPLEVEL"}, {D3DSAMP_MAXANISOTROPY, "MAXANISOTROPY"},
    {D3DSAMP_SRGBTEXTURE, "SRGBTEXTURE"}, {D3DSAMP_ELEMENTINDEX, "ELEMENTINDEX"},
    {D3DSAMP_DMAPOFFSET, "DMAPOFFSET"},
};

constexpr Named kStageStates[] = {
    {D3DTSS_COLOROP, "COLOROP"},     {D3DTSS_COLORARG1, "COLORARG1"},         {D3DTSS_COLORARG2, "COLORARG2"},
    {D3DTSS_ALPHAOP, "ALPHAOP"},     {D3DTSS_ALPHAARG1, "ALPHAARG1"},         {D3DTSS_ALPHAARG2, "ALPHAARG2"},
    {D3DTSS_TEXCOORDINDEX, "TEXCOORDINDEX"}, {D3DTSS_COLORARG0, "COLORARG0"}, {D3DTSS_ALPHAARG0, "ALPHAARG0"},
    {D3DTSS_RESULTARG, "RESULTARG"},
};

constexpr Named kTransforms[] = {{D3DTS_VIEW, "VIEW"}, {D3DTS_PROJECTION, "PROJECTION"}, {D3DTS_WORLD, "WORLD"}};

constexpr Named kPrimitives[] = {
    {D3DPT_POINTLIST, "POINTLIST"},         {D3DPT_LINELIST, "LINELIST"},
    {D3DPT_LINESTRIP, "LINESTRIP"},         {D3DPT_TRIANGLELIST, "TRIANGLELIST"},
    {D3DPT_TRIANGLESTRIP, "TRIANGLESTRIP"}, {D3DPT_TRIANGLEFAN, "TRIANGLEFAN"},
};

constexpr Named kDeclTypes[] = {{D3DDECLTYPE_FLOAT1, "FLOAT1"}, {D3DDECLTYPE_FLOAT2, "FLOAT2"},
                                 {D3DDECLTYPE_FLOAT3, "FLOAT3"}, {D3DDECLTYPE_FLOAT4, "FLOAT4"},
                                 {D3DDECLTYPE_D3DCOLOR, "D3DCOLOR"}, {D3DDECLTYPE_UNUSED, "UNUSED"}};

constexpr Named kDeclUsages[] = {
    {D3DDECLUSAGE_POSITION, "POSITION"},     {D3DDECLUSAGE_BLENDWEIGHT, "BLENDWEIGHT"},
    {D3DDECLUSAGE_BLENDINDICES, "BLENDINDICES"}, {D3DDECLUSAGE_NORMAL, "NORMAL"},
    {D3DDECLUSAGE_PSIZE, "PSIZE"},           {D3DDECLUSAGE_TEXCOORD, "TEXCOORD"},
    {D3DDECLUSAGE_TANGENT, "TANGENT"},       {D3DDECLUSAGE_BINORMAL, "BINORMAL"},
    {D3DDECLUSAGE_TESSFACTOR, "TESSFACTOR"}, {D3DDECLUSAGE_POSITIONT, "POSITIONT"},
    {D3DDECLUSAGE_COLOR, "COLOR"},           {D3DDECLUSAGE_FOG, "FOG"},
    {D3DDECLUSAGE_DEPTH, "DEPTH"},           {D3DDECLUSAGE_SAMPLE, "SAMPLE"},
};

constexpr Named kDevTypes[] = {{D3DDEVTYPE_HAL, "HAL"}, {D3DDEVTYPE_REF, "REF"}};

template <std::size_t N>
std::string Lookup(const Named (&table)[N], uint32_t value) {
    for (const Named& entry : table)
        if (entry.value == value) return entry.name;
    return Num(value);
}

template <std::size_t N>
std::string Flags(const Named (&table)[N], uint32_t flags) {
    if (flags == 0) return "0";
    std::string text;
    for (const Named& entry : table) {
        if (!(flags & entry.value)) continue;
        if (!text.empty()) text += "|";
        text += entry.name;
        flags &= ~entry.value;
    }
    if (flags) {
        if (!text.empty()) text += "|";
        text += Hex(flags);
    }
    return text;
}

}  // namespace

std::string Num(uint64_t value) { return std::to_string(value); }

std::string Int(int64_t value) { return std::to_string(value); }

std::string Float(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string Bool(bool value) { return value ? "1" : "0"; }

std::string Format(D3DFORMAT format) { return Lookup(kFormats, format); }
std::string Pool(D3DPOOL pool) { return Lookup(kPools, pool); }
std::string Usage(uint32_t usage) { return Flags(kUsages, usage); }
std::string LockFlags(uint32_t flags) { return Flags(kLockFlags, flags); }
std::string ClearFlags(uint32_t flags) { return Flags(kClearFlags, flags); }
std::string RenderState(uint32_t state) { return Lookup(kRenderStates, state); }
std::string SamplerState(uint32_t type) { return Lookup(kSamplerStates, type); }
std::string StageState(uint32_t type) { return Lookup(kStageStates, type); }
std::string Transform(uint32_t state) { return Lookup(kTransforms, state); }
std::string Primitive(uint32_t type) { return Lookup(kPrimitives, type); }
std::string DevType(uint32_t type) { return Lookup(kDevTypes, type); }

std::string Element(const D3DVERTEXELEMENT9& element) {
    return Num(element.Stream) + "+" + Num(element.Offset) + " " + Lookup(kDeclTypes, element.Type) + " " +
           Lookup(kDeclUsages, element.Usage) + Num(element.UsageIndex);
}

std::string Rect(const RECT* rect) {
    if (!rect) return "NULL";
    return "(" + Int(rect->left) + ", " + Int(rect->top) + ", " + Int(rect->right) + ", " + Int(rect->bottom) + ")";
}

std::string BoxText(const D3DBOX* box) {
    if (!box) return "NULL";
    return "(" + Num(box->Left) + ", " + Num(box->Top) + ", " + Num(box->Front) + ", " + Num(box->Right) + ", " +
           Num(box->Bottom) + ", " + Num(box->Back) + ")";
}

std::string Vectors(const float* data, uint32_t count) {
    if (!data) return "NULL";
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        if (i) text += " ";
        text += "(" + Float(data[i * 4]) + ", " + Float(data[i * 4 + 1]) + ", " + Float(data[i * 4 + 2]) + ", " +
                Float(data[i * 4 + 3]) + ")";
    }
    return text;
}

std::string Matrix(const D3DMATRIX* matrix) {
    if (!matrix) return "NULL";
    return Vectors(&matrix->m[0][0], 4);
}

}  // namespace gfx9::args
