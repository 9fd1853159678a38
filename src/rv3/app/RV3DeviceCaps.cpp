/*
 * Turns a Direct3D 9 D3DCAPS9 record into a compact copy and prints that copy as a branch of a
 * text tree. Two tables drive both directions: kNumbers ties numeric lines to their source field
 * and their place in the copy, and kGroups ties headings to caps words and labelled bits. The
 * constructor walks the tables to read the record, and WriteTree walks them again in the same
 * order to print. A flag is therefore known by its position in the tables, not by its Direct3D bit
 * value, so table order fixes both the storage and the report.
 */
#include "rv3/app/RV3DeviceCaps.h"

#include <span>

using namespace gfx9;

namespace {

// One printed line and the Direct3D mask it tests. The mask matters only while the constructor
// reads the record; afterwards the flag's index in its table is its identity, and WriteTree uses
// just the label. Labels go out exactly as spelled, so editing one changes the report's text.
struct Flag {
    const char* label;
    uint32_t    bit;
};

// What a group prints after its flags.
enum class Extra { None, TexCoordCount, VertexShader20, PixelShader20 };

// One heading of the report. The member pointer selects a uint32_t field directly inside D3DCAPS9;
// the shader 2.0 words sit in the nested VS20Caps and PS20Caps, which such a pointer can't reach,
// hence the null case. The span only views a flag table, so the table has to outlive the Group, as
// the namespace-scope arrays below do. Flags are packed with 1u << i, which limits a table to 32
// entries.
struct Group {
    const char*                    heading;
    uint32_t D3DCAPS9::*           member;  // null: the group's one flag is a shader-caps word
    std::span<const Flag>          flags;
    Extra                          extra;
};

// Even a lone flag gets a table, so its group can go through the same loops as the larger ones.
// Its result lands in bit 0 of the packed word, whichever bit Direct3D uses for it.
constexpr Flag kCaps[] = {{"Read Scanline", D3DCAPS_READ_SCANLINE}};
// Bits that a table doesn't list are dropped when the record is read, because the constructor
// stores no raw caps word. A flag needed later has to be added to its table first.
constexpr Flag kCaps2[] = {{"Can Auto Gen Mip Map", D3DCAPS2_CANAUTOGENMIPMAP},
                           {"Can Calibrate Gamme", D3DCAPS2_CANCALIBRATEGAMMA},
                           {"Can Manage Resource", D3DCAPS2_CANMANAGERESOURCE},
                           {"Dynamic Textures", D3DCAPS2_DYNAMICTEXTURES},
                           {"Fullscreen Gammae", D3DCAPS2_FULLSCREENGAMMA}};
// Packing example: a Caps3 word of 0x320 holds the alpha flip (0x20), video memory (0x100) and
// system memory (0x200) bits. These are entries 0, 1 and 2 here, so the stored word is 1 + 2 + 4 =
// 7.
constexpr Flag kCaps3[] = {{"Alpha Fullscreen Flip or Discard", D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD},
                           {"Copy to Vid Mem", D3DCAPS3_COPY_TO_VIDMEM},
                           {"Copy to System Mem", D3DCAPS3_COPY_TO_SYSTEMMEM},
                           {"Linear to SRGB Presentation", D3DCAPS3_LINEAR_TO_SRGB_PRESENTATION}};
// Immediate comes first although its Direct3D value is the top bit. A word of 0x80000001 matches
// entries 0 and 1, Immediate and One, and is stored as 3. The default interval has the value 0,
// which a bit test can't detect, so it can't be an entry.
constexpr Flag kPresentationIntervals[] = {{"Immediate", D3DPRESENT_INTERVAL_IMMEDIATE},
                                           {"One", D3DPRESENT_INTERVAL_ONE},
                                           {"Two", D3DPRESENT_INTERVAL_TWO},
                                           {"Three", D3DPRESENT_INTERVAL_THREE},
                                           {"Four", D3DPRESENT_INTERVAL_FOUR}};
constexpr Flag kCursorCaps[] = {{"Color High Res", D3DCURSORCAPS_COLOR}, {"Color Low Res", D3DCURSORCAPS_LOWRES}};
// Inserting an entry in the middle shifts the index of those after it. The reading and printing
// loops follow along because they share the table; a caller that passes a fixed index to GetFlag
// would not.
constexpr Flag kDevCaps[] = {{"Can Blt Sys To Non Local", D3DDEVCAPS_CANBLTSYSTONONLOCAL},
                             {"Can Render After Flip", D3DDEVCAPS_CANRENDERAFTERFLIP},
                             {"Draw Primitives 2", D3DDEVCAPS_DRAWPRIMITIVES2},
                             {"Draw Primitives 2 Ex", D3DDEVCAPS_DRAWPRIMITIVES2EX},
                             {"Draw Prim TL Vertex", D3DDEVCAPS_DRAWPRIMTLVERTEX},
                             {"Execute System Memory", D3DDEVCAPS_EXECUTESYSTEMMEMORY},
                             {"Execute Video Memory", D3DDEVCAPS_EXECUTEVIDEOMEMORY},
                             {"HW Rasterization", D3DDEVCAPS_HWRASTERIZATION},
                             {"HW Transform and Light", D3DDEVCAPS_HWTRANSFORMANDLIGHT},
                             {"N Patches", D3DDEVCAPS_NPATCHES},
                             {"Pure Device", D3DDEVCAPS_PUREDEVICE},
                             {"Quintic RT Patches", D3DDEVCAPS_QUINTICRTPATCHES},
                             {"RT Patches", D3DDEVCAPS_RTPATCHES},
                             {"RT Patch Handle Zero", D3DDEVCAPS_RTPATCHHANDLEZERO},
                             {"Serarate Texture Memories", D3DDEVCAPS_SEPARATETEXTUREMEMORIES},
                             {"Texture on Local Vid Mem", D3DDEVCAPS_TEXTURENONLOCALVIDMEM},
                             {"Texture System Memory", D3DDEVCAPS_TEXTURESYSTEMMEMORY},
                             {"Texture Video Memory", D3DDEVCAPS_TEXTUREVIDEOMEMORY},
                             {"TL Vertex System Memory", D3DDEVCAPS_TLVERTEXSYSTEMMEMORY},
                             {"TL Vertex Video Memory", D3DDEVCAPS_TLVERTEXVIDEOMEMORY}};
// Seventeen entries fill bits 0 to 16 of the packed word. The cull modes are entries 1 to 3, so a
// device reporting just those three would be stored as 2 + 4 + 8 = 14.
constexpr Flag kPrimitiveMiscCaps[] = {{"Mask Z", D3DPMISCCAPS_MASKZ},
                                       {"Cull None", D3DPMISCCAPS_CULLNONE},
                                       {"Cull CW", D3DPMISCCAPS_CULLCW},
                                       {"Cull CCW", D3DPMISCCAPS_CULLCCW},
                                       {"Color Write Enable", D3DPMISCCAPS_COLORWRITEENABLE},
                                       {"Clip Plane Scaled Points", D3DPMISCCAPS_CLIPPLANESCALEDPOINTS},
                                       {"Clip TL Verts", D3DPMISCCAPS_CLIPTLVERTS},
                                       {"TSS Arg Temp", D3DPMISCCAPS_TSSARGTEMP},
                                       {"Blend Op", D3DPMISCCAPS_BLENDOP},
                                       {"Null Reference", D3DPMISCCAPS_NULLREFERENCE},
                                       {"Independent Write Masks", D3DPMISCCAPS_INDEPENDENTWRITEMASKS},
                                       {"Per Stage Constant", D3DPMISCCAPS_PERSTAGECONSTANT},
                                       {"Fog and Specular Alpha", D3DPMISCCAPS_FOGANDSPECULARALPHA},
                                       {"Separate Alpha Blend", D3DPMISCCAPS_SEPARATEALPHABLEND},
                                       {"MRT Independent Bit Depths", D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS},
                                       {"MRT Post Pixel Shader Blending", D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING},
                                       {"Fog Vertex Clamped", D3DPMISCCAPS_FOGVERTEXCLAMPED}};
// The order follows the labels, not the Direct3D values. A raster word of 0x11, dither plus Z
// test, matches entries 2 and 15 and is stored as 0x8004.
constexpr Flag kRasterCaps[] = {{"Anisotropy", D3DPRASTERCAPS_ANISOTROPY},
                                {"Color Perspective", D3DPRASTERCAPS_COLORPERSPECTIVE},
                                {"Dither", D3DPRASTERCAPS_DITHER},
                                {"Depth Bias", D3DPRASTERCAPS_DEPTHBIAS},
                                {"Fog Range", D3DPRASTERCAPS_FOGRANGE},
                                {"Fog Table", D3DPRASTERCAPS_FOGTABLE},
                                {"Fog Vertex", D3DPRASTERCAPS_FOGVERTEX},
                                {"MipMap LOD Bias", D3DPRASTERCAPS_MIPMAPLODBIAS},
                                {"Multi Sample Toggle", D3DPRASTERCAPS_MULTISAMPLE_TOGGLE},
                                {"Scissor Test", D3DPRASTERCAPS_SCISSORTEST},
                                {"Slope Scale Depth Bias", D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS},
                                {"W Buffer", D3DPRASTERCAPS_WBUFFER},
                                {"W Fog", D3DPRASTERCAPS_WFOG},
                                {"Z Bufferless", D3DPRASTERCAPS_ZBUFFERLESSHSR},
                                {"Z Fog", D3DPRASTERCAPS_ZFOG},
                                {"Z Test", D3DPRASTERCAPS_ZTEST}};
// Serves both the Z and the alpha compare word, which use the same D3DPCMPCAPS bits. A word of
// 0x82, Always plus Less, matches entries 0 and 4 and is stored as 17; comparing a stored word
// with D3DPCMPCAPS masks would give wrong answers.
constexpr Flag kCompareCaps[] = {{"Always", D3DPCMPCAPS_ALWAYS},
                                 {"Equal", D3DPCMPCAPS_EQUAL},
                                 {"Greater", D3DPCMPCAPS_GREATER},
                                 {"Greater Equal", D3DPCMPCAPS_GREATEREQUAL},
                                 {"Less", D3DPCMPCAPS_LESS},
                                 {"Less Equal", D3DPCMPCAPS_LESSEQUAL},
                                 {"Never", D3DPCMPCAPS_NEVER},
                                 {"Not Equal", D3DPCMPCAPS_NOTEQUAL}};
// Serves both the source and the destination blend word, which share the D3DPBLENDCAPS bits. The
// two words are still tested and stored separately, so a factor can be true under one heading and
// false under the other.
constexpr Flag kBlendCaps[] = {{"Blend Factor", D3DPBLENDCAPS_BLENDFACTOR},
                               {"Both Inv Src Alpha", D3DPBLENDCAPS_BOTHINVSRCALPHA},
                               {"Both Src Alpha", D3DPBLENDCAPS_BOTHSRCALPHA},
                               {"Dest Alpha", D3DPBLENDCAPS_DESTALPHA},
                               {"Dest Color", D3DPBLENDCAPS_DESTCOLOR},
                               {"Inv Dest Alpha", D3DPBLENDCAPS_INVDESTALPHA},
                               {"Inv Dest Color", D3DPBLENDCAPS_INVDESTCOLOR},
                               {"Inv Src Alpha", D3DPBLENDCAPS_INVSRCALPHA},
                               {"Inv Src Color", D3DPBLENDCAPS_INVSRCCOLOR},
                               {"One", D3DPBLENDCAPS_ONE},
                               {"Src Alpha", D3DPBLENDCAPS_SRCALPHA},
                               {"Src Alpha Sat", D3DPBLENDCAPS_SRCALPHASAT},
                               {"Src Color", D3DPBLENDCAPS_SRCCOLOR},
                               {"Zero", D3DPBLENDCAPS_ZERO}};
constexpr Flag kShadeCaps[] = {{"Alpha Gourad Blend", D3DPSHADECAPS_ALPHAGOURAUDBLEND},
                               {"Color Gourad RGB", D3DPSHADECAPS_COLORGOURAUDRGB},
                               {"Fog Gourad", D3DPSHADECAPS_FOGGOURAUD},
                               {"Specular Gourad RGB", D3DPSHADECAPS_SPECULARGOURAUDRGB}};
// True does not mean an ability on every line. Pow2, Square Only, Cube Map Pow 2, Volume Map Pow 2
// and Non Projected Bump Env report restrictions, and Non Pow2 Conditional describes a limited
// exception to the power-of-two rule. Code that reads these flags has to treat them accordingly.
constexpr Flag kTextureCaps[] = {{"Alpha", D3DPTEXTURECAPS_ALPHA},
                                 {"Alpha Palette", D3DPTEXTURECAPS_ALPHAPALETTE},
                                 {"Cube Map", D3DPTEXTURECAPS_CUBEMAP},
                                 {"Cube Map Pow 2", D3DPTEXTURECAPS_CUBEMAP_POW2},
                                 {"Mip Cube Map", D3DPTEXTURECAPS_MIPCUBEMAP},
                                 {"MipMap", D3DPTEXTURECAPS_MIPMAP},
                                 {"Mip Volume Map", D3DPTEXTURECAPS_MIPVOLUMEMAP},
                                 {"Non Pow2 Conditional", D3DPTEXTURECAPS_NONPOW2CONDITIONAL},
                                 {"Non Projected Bump Env", D3DPTEXTURECAPS_NOPROJECTEDBUMPENV},
                                 {"Perspective", D3DPTEXTURECAPS_PERSPECTIVE},
                                 {"Pow2", D3DPTEXTURECAPS_POW2},
                                 {"Projected", D3DPTEXTURECAPS_PROJECTED},
                                 {"Square Only", D3DPTEXTURECAPS_SQUAREONLY},
                                 {"Tex Repeat Not Scaled By Size", D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE},
                                 {"Volume Map", D3DPTEXTURECAPS_VOLUMEMAP},
                                 {"Volume Map Pow 2", D3DPTEXTURECAPS_VOLUMEMAP_POW2}};
// The filter groups spell the quad labels differently, so each keeps its own
// table: the texture-filter group writes "Pyramidal Quad"/"Gaussian Quad" apart
// for magnification only, the vertex-texture one for both, and the cube and
// volume groups run them together throughout.
constexpr Flag kTextureFilterCaps[] = {{"Mag F Point", D3DPTFILTERCAPS_MAGFPOINT},
                                       {"Mag F Linear", D3DPTFILTERCAPS_MAGFLINEAR},
                                       {"Mag Fan Isotropic", D3DPTFILTERCAPS_MAGFANISOTROPIC},
                                       {"Mag F Pyramidal Quad", D3DPTFILTERCAPS_MAGFPYRAMIDALQUAD},
                                       {"Mag F Gaussian Quad", D3DPTFILTERCAPS_MAGFGAUSSIANQUAD},
                                       {"Min F Point", D3DPTFILTERCAPS_MINFPOINT},
                                       {"Min F Linear", D3DPTFILTERCAPS_MINFLINEAR},
                                       {"Min Fan Isotropic", D3DPTFILTERCAPS_MINFANISOTROPIC},
                                       {"Min F PyramidalQuad", D3DPTFILTERCAPS_MINFPYRAMIDALQUAD},
                                       {"Min F GaussianQuad", D3DPTFILTERCAPS_MINFGAUSSIANQUAD},
                                       {"Mip F Point", D3DPTFILTERCAPS_MIPFPOINT},
                                       {"Mip F Linear", D3DPTFILTERCAPS_MIPFLINEAR}};
// Used by the cube and the volume group. Masks and order match kTextureFilterCaps entry for entry,
// so an index means the same filter in both tables and only the label spelling differs.
constexpr Flag kCubeFilterCaps[] = {{"Mag F Point", D3DPTFILTERCAPS_MAGFPOINT},
                                    {"Mag F Linear", D3DPTFILTERCAPS_MAGFLINEAR},
                                    {"Mag Fan Isotropic", D3DPTFILTERCAPS_MAGFANISOTROPIC},
                                    {"Mag F PyramidalQuad", D3DPTFILTERCAPS_MAGFPYRAMIDALQUAD},
                                    {"Mag F GaussianQuad", D3DPTFILTERCAPS_MAGFGAUSSIANQUAD},
                                    {"Min F Point", D3DPTFILTERCAPS_MINFPOINT},
                                    {"Min F Linear", D3DPTFILTERCAPS_MINFLINEAR},
                                    {"Min Fan Isotropic", D3DPTFILTERCAPS_MINFANISOTROPIC},
                                    {"Min F PyramidalQuad", D3DPTFILTERCAPS_MINFPYRAMIDALQUAD},
                                    {"Min F GaussianQuad", D3DPTFILTERCAPS_MINFGAUSSIANQUAD},
                                    {"Mip F Point", D3DPTFILTERCAPS_MIPFPOINT},
                                    {"Mip F Linear", D3DPTFILTERCAPS_MIPFLINEAR}};
// Masks and order again match the two tables above, so the packed words of the texture, cube,
// volume and vertex texture groups line up bit for bit: Min F Linear is entry 6 in each.
// Reordering one of the three tables alone would break that.
constexpr Flag kVertexTextureFilterCaps[] = {{"Mag F Point", D3DPTFILTERCAPS_MAGFPOINT},
                                             {"Mag F Linear", D3DPTFILTERCAPS_MAGFLINEAR},
                                             {"Mag Fan Isotropic", D3DPTFILTERCAPS_MAGFANISOTROPIC},
                                             {"Mag F Pyramidal Quad", D3DPTFILTERCAPS_MAGFPYRAMIDALQUAD},
                                             {"Mag F Gaussian Quad", D3DPTFILTERCAPS_MAGFGAUSSIANQUAD},
                                             {"Min F Point", D3DPTFILTERCAPS_MINFPOINT},
                                             {"Min F Linear", D3DPTFILTERCAPS_MINFLINEAR},
                                             {"Min Fan Isotropic", D3DPTFILTERCAPS_MINFANISOTROPIC},
                                             {"Min F Pyramidal Quad", D3DPTFILTERCAPS_MINFPYRAMIDALQUAD},
                                             {"Min F Gaussian Quad", D3DPTFILTERCAPS_MINFGAUSSIANQUAD},
                                             {"Mip F Point", D3DPTFILTERCAPS_MIPFPOINT},
                                             {"Mip F Linear", D3DPTFILTERCAPS_MIPFLINEAR}};
// Read against both the texture and the volume address word, since one set of D3DPTADDRESSCAPS
// bits covers both.
constexpr Flag kAddressCaps[] = {{"Border", D3DPTADDRESSCAPS_BORDER},
                                 {"Clamp", D3DPTADDRESSCAPS_CLAMP},
                                 {"Independent UV", D3DPTADDRESSCAPS_INDEPENDENTUV},
                                 {"Mirror", D3DPTADDRESSCAPS_MIRROR},
                                 {"Mirror Once", D3DPTADDRESSCAPS_MIRRORONCE},
                                 {"Wrap", D3DPTADDRESSCAPS_WRAP}};
// With two entries to a row, indexes run across before going down: Alpha Cmp is 0, AntiAlias 1,
// Blend 2.
constexpr Flag kLineCaps[] = {{"Alpha Cmp", D3DLINECAPS_ALPHACMP}, {"AntiAlias", D3DLINECAPS_ANTIALIAS},
                              {"Blend", D3DLINECAPS_BLEND},        {"Fog", D3DLINECAPS_FOG},
                              {"Texture", D3DLINECAPS_TEXTURE},    {"Z Test", D3DLINECAPS_ZTEST}};
// These entries happen to follow Direct3D's own bit order, starting at bit 0, so the stored word
// equals the listed part of StencilCaps. That is a property of this table and not a rule: the
// compare and raster tables, for instance, don't have it.
constexpr Flag kStencilCaps[] = {{"Keep", D3DSTENCILCAPS_KEEP},         {"Zero", D3DSTENCILCAPS_ZERO},
                                 {"Replace", D3DSTENCILCAPS_REPLACE},   {"Incr SAT", D3DSTENCILCAPS_INCRSAT},
                                 {"Decr SAT", D3DSTENCILCAPS_DECRSAT},  {"Invert", D3DSTENCILCAPS_INVERT},
                                 {"Incr", D3DSTENCILCAPS_INCR},         {"Decr", D3DSTENCILCAPS_DECR},
                                 {"Two Sided", D3DSTENCILCAPS_TWOSIDED}};
// Lists only the flag bits of FVFCaps. The low 16 bits of the same word are a count, which the
// constructor splits off into m_texCoordCount. A word of 0x00100008 gives P Size, stored as 2, and
// a count of 8.
constexpr Flag kFvfCaps[] = {{"Do Not Strip Elements", D3DFVFCAPS_DONOTSTRIPELEMENTS}, {"P Size", D3DFVFCAPS_PSIZE}};
// The longest table: 26 entries, so the packing shift reaches 25 and stays below the limit of 31
// for a 32-bit word.
constexpr Flag kTextureOpCaps[] = {{"Add", D3DTEXOPCAPS_ADD},
                                   {"Add Signed", D3DTEXOPCAPS_ADDSIGNED},
                                   {"Add Signed 2X", D3DTEXOPCAPS_ADDSIGNED2X},
                                   {"Add Smooth", D3DTEXOPCAPS_ADDSMOOTH},
                                   {"Blend Current Alpha", D3DTEXOPCAPS_BLENDCURRENTALPHA},
                                   {"Blend Diff Use Alpha", D3DTEXOPCAPS_BLENDDIFFUSEALPHA},
                                   {"Blend Factor Alpha", D3DTEXOPCAPS_BLENDFACTORALPHA},
                                   {"Blend Texture Alpha", D3DTEXOPCAPS_BLENDTEXTUREALPHA},
                                   {"Blend Texture Alpha PM", D3DTEXOPCAPS_BLENDTEXTUREALPHAPM},
                                   {"Bump Env Map", D3DTEXOPCAPS_BUMPENVMAP},
                                   {"Bump Env Map Luminance", D3DTEXOPCAPS_BUMPENVMAPLUMINANCE},
                                   {"Disable", D3DTEXOPCAPS_DISABLE},
                                   {"Dot Product 3", D3DTEXOPCAPS_DOTPRODUCT3},
                                   {"Lerp", D3DTEXOPCAPS_LERP},
                                   {"Modulate", D3DTEXOPCAPS_MODULATE},
                                   {"Modulate 2X", D3DTEXOPCAPS_MODULATE2X},
                                   {"Modulate 4X", D3DTEXOPCAPS_MODULATE4X},
                                   {"Add Color", D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR},
                                   {"Modulate Color Add Alpha", D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA},
                                   {"Modulate Inv Alpha Add Color", D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR},
                                   {"Modulate Inv Color Alpha", D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA},
                                   {"Multiple Add", D3DTEXOPCAPS_MULTIPLYADD},
                                   {"Pre Modulate", D3DTEXOPCAPS_PREMODULATE},
                                   {"Select Arg 1", D3DTEXOPCAPS_SELECTARG1},
                                   {"Select Arg 2", D3DTEXOPCAPS_SELECTARG2},
                                   {"Subtract", D3DTEXOPCAPS_SUBTRACT}};
// No Tex Gen Non Local Viewer is a restriction, unlike its neighbours: true means that texture
// generation doesn't work when the local viewer is off.
constexpr Flag kVertexProcessingCaps[] = {{"Directional Lights", D3DVTXPCAPS_DIRECTIONALLIGHTS},
                                          {"Local Viewer", D3DVTXPCAPS_LOCALVIEWER},
                                          {"Material Source 7", D3DVTXPCAPS_MATERIALSOURCE7},
                                          {"No Tex Gen Non Local Viewer", D3DVTXPCAPS_NO_TEXGEN_NONLOCALVIEWER},
                                          {"Positional Lights", D3DVTXPCAPS_POSITIONALLIGHTS},
                                          {"Tex Gen", D3DVTXPCAPS_TEXGEN},
                                          {"Tex Gen Sphere Map", D3DVTXPCAPS_TEXGEN_SPHEREMAP},
                                          {"Tweening", D3DVTXPCAPS_TWEENING}};
constexpr Flag kDevCaps2[] = {
    {"Adaptive Tess RT-Patch", D3DDEVCAPS2_ADAPTIVETESSRTPATCH},
    {"Adaptive Tess N-Patch", D3DDEVCAPS2_ADAPTIVETESSNPATCH},
    {"Can Stretch Rect From Textures", D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES},
    {"D-Map N-Patch", D3DDEVCAPS2_DMAPNPATCH},
    {"Presampled D-Map N-Patch", D3DDEVCAPS2_PRESAMPLEDDMAPNPATCH},
    {"Stream Offset", D3DDEVCAPS2_STREAMOFFSET},
    {"Vertex Elements Can Share Stream Offset", D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET}};
// Entry order matches Direct3D's bit order here too, reading across each row, so UByte4N is entry
// 1 and Short2N entry 2.
constexpr Flag kDeclTypes[] = {{"UByte4", D3DDTCAPS_UBYTE4},       {"UByte4N", D3DDTCAPS_UBYTE4N},
                               {"Short2N", D3DDTCAPS_SHORT2N},     {"Short4N", D3DDTCAPS_SHORT4N},
                               {"UShort2N", D3DDTCAPS_USHORT2N},   {"UShort4N", D3DDTCAPS_USHORT4N},
                               {"UDec3", D3DDTCAPS_UDEC3},         {"Dec3N", D3DDTCAPS_DEC3N},
                               {"Float16_2", D3DDTCAPS_FLOAT16_2}, {"Float16_4", D3DDTCAPS_FLOAT16_4}};
// Uses the same D3DPTFILTERCAPS masks as the other filter tables but alternates min and mag and
// has just four entries. Indexes therefore don't carry over: Min F Linear is entry 2 here and
// entry 6 there.
constexpr Flag kStretchRectFilterCaps[] = {{"Min F Point", D3DPTFILTERCAPS_MINFPOINT},
                                           {"Mag F Point", D3DPTFILTERCAPS_MAGFPOINT},
                                           {"Min F Linear", D3DPTFILTERCAPS_MINFLINEAR},
                                           {"Mag F Linear", D3DPTFILTERCAPS_MAGFLINEAR}};
// Any bit of the shader-model caps word counts.
constexpr Flag kPrediction[] = {{"Prediction", 0}};

// Row g belongs to m_flags[g] and to the first argument of GetFlag, so moving a row changes what
// that index means as well as where the heading prints. The number of rows has to equal
// kGroupCount. An extra row doesn't compile, but a missing one leaves a zeroed Group at the end,
// with a null heading and a null member, which the constructor would take for a pixel shader
// group.
const Group kGroups[RV3DeviceCaps::kGroupCount] = {
    {"Caps", &D3DCAPS9::Caps, kCaps, Extra::None},
    {"Caps 2", &D3DCAPS9::Caps2, kCaps2, Extra::None},
    {"Caps 3", &D3DCAPS9::Caps3, kCaps3, Extra::None},
    {"Presentation Intervals", &D3DCAPS9::PresentationIntervals, kPresentationIntervals, Extra::None},
    {"Cursor Caps", &D3DCAPS9::CursorCaps, kCursorCaps, Extra::None},
    {"Dev Caps", &D3DCAPS9::DevCaps, kDevCaps, Extra::None},
    {"Primitive Misc Caps", &D3DCAPS9::PrimitiveMiscCaps, kPrimitiveMiscCaps, Extra::None},
    {"Raster Caps", &D3DCAPS9::RasterCaps, kRasterCaps, Extra::None},
    {"Z Compare Caps", &D3DCAPS9::ZCmpCaps, kCompareCaps, Extra::None},
    {"Src Blend Caps", &D3DCAPS9::SrcBlendCaps, kBlendCaps, Extra::None},
    {"Dest Blend Caps", &D3DCAPS9::DestBlendCaps, kBlendCaps, Extra::None},
    {"Alpha Compare Caps", &D3DCAPS9::AlphaCmpCaps, kCompareCaps, Extra::None},
    {"Shade Caps", &D3DCAPS9::ShadeCaps, kShadeCaps, Extra::None},
    {"Texture Caps", &D3DCAPS9::TextureCaps, kTextureCaps, Extra::None},
    {"Texture Filter Caps", &D3DCAPS9::TextureFilterCaps, kTextureFilterCaps, Extra::None},
    {"Cube Texture Filter Caps", &D3DCAPS9::CubeTextureFilterCaps, kCubeFilterCaps, Extra::None},
    {"Volume Texture Filter Caps", &D3DCAPS9::VolumeTextureFilterCaps, kCubeFilterCaps, Extra::None},
    {"Texture Address Caps", &D3DCAPS9::TextureAddressCaps, kAddressCaps, Extra::None},
    {"Volume Texture Address Caps", &D3DCAPS9::VolumeTextureAddressCaps, kAddressCaps, Extra::None},
    {"Line Caps", &D3DCAPS9::LineCaps, kLineCaps, Extra::None},
    {"Stencil Caps", &D3DCAPS9::StencilCaps, kStencilCaps, Extra::None},
    {"FVF Caps", &D3DCAPS9::FVFCaps, kFvfCaps, Extra::TexCoordCount},
    {"Texture Op Caps", &D3DCAPS9::TextureOpCaps, kTextureOpCaps, Extra::None},
    {"Vertex Processing Caps", &D3DCAPS9::VertexProcessingCaps, kVertexProcessingCaps, Extra::None},
    {"Dev Caps 2", &D3DCAPS9::DevCaps2, kDevCaps2, Extra::None},
    {"Decl Types", &D3DCAPS9::DeclTypes, kDeclTypes, Extra::None},
    {"Stretch Rect Filter Caps", &D3DCAPS9::StretchRectFilterCaps, kStretchRectFilterCaps, Extra::None},
    {"VS 2.0 Caps", nullptr, kPrediction, Extra::VertexShader20},
    {"PS 2.0 Caps", nullptr, kPrediction, Extra::PixelShader20},
    {"Vertex Texture Filter Caps", &D3DCAPS9::VertexTextureFilterCaps, kVertexTextureFilterCaps, Extra::None},
};

}  // namespace

// The numeric lines: label, where the copy keeps the value, where the record has it.
struct RV3DeviceCapsTables {
    // Unsigned and Float values travel through the member pointers of Number. The other three are
    // taken out of the record in the constructor's initializer list and have their own fields. A
    // new kind also needs a case in WriteTree, or its line ends right after the equals sign.
    enum class Kind { DeviceType, Unsigned, Float, VertexShaderVersion, PixelShaderVersion };
    // Pointers come in pairs, u with du and f with df, because unsigned and float members need
    // different pointer types. A pair must be set or null as a whole: the constructor tests only
    // the destination and then reads through the source. WriteTree looks at kind alone, so kind
    // has to agree with the pair that is set.
    struct Number {
        const char*                      label;
        Kind                             kind;
        uint32_t RV3DeviceCaps::Numbers::*u;
        uint32_t D3DCAPS9::*              du;
        float RV3DeviceCaps::Numbers::*   f;
        float D3DCAPS9::*                 df;
    };
    using N = RV3DeviceCaps::Numbers;
    // This builder and the next two keep kind and pointers in step, so a row can't claim Float
    // while carrying unsigned pointers. Being constexpr with constant arguments, they let kNumbers
    // be filled before any dynamic initialization runs, so a global object's constructor can
    // already rely on it.
    static constexpr Number U(const char* label, uint32_t N::*u, uint32_t D3DCAPS9::*du) {
        return {label, Kind::Unsigned, u, du, nullptr, nullptr};
    }
    static constexpr Number F(const char* label, float N::*f, float D3DCAPS9::*df) {
        return {label, Kind::Float, nullptr, nullptr, f, df};
    }
    // Leaves the four pointers null, which makes the constructor's copy loop pass over the row.
    // WriteTree then finds the value by kind.
    static constexpr Number Special(const char* label, Kind kind) { return {label, kind, nullptr, nullptr, nullptr, nullptr}; }

    // The size has to match the rows in the definition. More rows than 38 don't compile; fewer
    // leave zeroed rows whose null label would be handed to the stream.
    static const Number kNumbers[38];
};

// Row order is print order. Another limit takes a field in RV3DeviceCaps::Numbers, a row here and
// the new size in both the declaration and this definition; the reading and printing loops then
// pick it up unchanged.
const RV3DeviceCapsTables::Number RV3DeviceCapsTables::kNumbers[38] = {
        Special("Device Type", Kind::DeviceType),
        U("Adapter Ordinal", &N::adapterOrdinal, &D3DCAPS9::AdapterOrdinal),
        U("Max Texture Width", &N::maxTextureWidth, &D3DCAPS9::MaxTextureWidth),
        U("Max Texture Height", &N::maxTextureHeight, &D3DCAPS9::MaxTextureHeight),
        U("Max Volume Extent", &N::maxVolumeExtent, &D3DCAPS9::MaxVolumeExtent),
        U("Max Texture Repeat", &N::maxTextureRepeat, &D3DCAPS9::MaxTextureRepeat),
        U("Max Texture Aspect Ratio", &N::maxTextureAspectRatio, &D3DCAPS9::MaxTextureAspectRatio),
        U("Max Anistropy", &N::maxAnisotropy, &D3DCAPS9::MaxAnisotropy),
        F("Max Vertex W", &N::maxVertexW, &D3DCAPS9::MaxVertexW),
        F("Guard Band Left", &N::guardBandLeft, &D3DCAPS9::GuardBandLeft),
        F("Guard Band Top", &N::guardBandTop, &D3DCAPS9::GuardBandTop),
        F("Guard Band Right", &N::guardBandRight, &D3DCAPS9::GuardBandRight),
        F("Guard Band Bottom", &N::guardBandBottom, &D3DCAPS9::GuardBandBottom),
        F("Extents Adjust", &N::extentsAdjust, &D3DCAPS9::ExtentsAdjust),
        U("Max Texture Blend Stages", &N::maxTextureBlendStages, &D3DCAPS9::MaxTextureBlendStages),
        U("Max Simultaneous Textures", &N::maxSimultaneousTextures, &D3DCAPS9::MaxSimultaneousTextures),
        U("Max Active Lights", &N::maxActiveLights, &D3DCAPS9::MaxActiveLights),
        U("Max User Clip Planes", &N::maxUserClipPlanes, &D3DCAPS9::MaxUserClipPlanes),
        U("Max Vertex Blend Matrices", &N::maxVertexBlendMatrices, &D3DCAPS9::MaxVertexBlendMatrices),
        U("Max Vertex Blend Matrix Indes", &N::maxVertexBlendMatrixIndex, &D3DCAPS9::MaxVertexBlendMatrixIndex),
        F("Max Point Size", &N::maxPointSize, &D3DCAPS9::MaxPointSize),
        U("Max Primitive Count", &N::maxPrimitiveCount, &D3DCAPS9::MaxPrimitiveCount),
        U("Max Vertex Index", &N::maxVertexIndex, &D3DCAPS9::MaxVertexIndex),
        U("Max Streams", &N::maxStreams, &D3DCAPS9::MaxStreams),
        U("Max Stride", &N::maxStreamStride, &D3DCAPS9::MaxStreamStride),
        Special("Vertex Shader Version", Kind::VertexShaderVersion),
        U("Max Vertex Shader Const", &N::maxVertexShaderConst, &D3DCAPS9::MaxVertexShaderConst),
        Special("Pixel Shader Version", Kind::PixelShaderVersion),
        F("Pixel Shader 1x Max Value", &N::pixelShader1xMaxValue, &D3DCAPS9::PixelShader1xMaxValue),
        F("Max N-Patch Tessellation Level", &N::maxNpatchTessellationLevel, &D3DCAPS9::MaxNpatchTessellationLevel),
        U("Master Adapter Ordinal", &N::masterAdapterOrdinal, &D3DCAPS9::MasterAdapterOrdinal),
        U("AdapterOrdinalInGroup", &N::adapterOrdinalInGroup, &D3DCAPS9::AdapterOrdinalInGroup),
        U("Number of Adapters in Group", &N::numberOfAdaptersInGroup, &D3DCAPS9::NumberOfAdaptersInGroup),
        U("Number of Simultaneous RTs", &N::numSimultaneousRTs, &D3DCAPS9::NumSimultaneousRTs),
        U("Max VShader Instructions Executed", &N::maxVShaderInstructionsExecuted,
          &D3DCAPS9::MaxVShaderInstructionsExecuted),
        U("Max PShader Instructions Executed", &N::maxPShaderInstructionsExecuted,
          &D3DCAPS9::MaxPShaderInstructionsExecuted),
        U("Max Vertex Shader 3.0 Instruction Slots", &N::maxVertexShader30InstructionSlots,
          &D3DCAPS9::MaxVertexShader30InstructionSlots),
        U("Max Pixel Shader 3.0 Instruction Slots", &N::maxPixelShader30InstructionSlots,
          &D3DCAPS9::MaxPixelShader30InstructionSlots),
};

// Takes values, not references, so the record isn't needed afterwards. Version words hold the
// minor number in the low byte, the major in the next and a shader-type tag in the upper half.
// Vertex version 0xFFFE0300 shifts to 0xFFFE03 and yields major 3, minor 0. The nine-bit vertex
// mask lets the tag's lowest bit through, which is 0 in 0xFFFE. The pixel tag 0xFFFF has a 1
// there, so that mask must stay at eight bits: with nine, 0xFFFF0200 would read as major 258.
RV3DeviceCaps::RV3DeviceCaps(const D3DCAPS9& caps)
    : m_deviceType(static_cast<int32_t>(caps.DeviceType)),
      m_numbers{},
      m_vertexShaderMajor(static_cast<uint16_t>((caps.VertexShaderVersion >> 8) & 0x1FFu)),
      m_vertexShaderMinor(static_cast<uint8_t>(caps.VertexShaderVersion & 0xFFu)),
      m_pixelShaderMajor(static_cast<uint8_t>((caps.PixelShaderVersion >> 8) & 0xFFu)),
      m_pixelShaderMinor(static_cast<uint8_t>(caps.PixelShaderVersion & 0xFFu)),
      m_texCoordCount(static_cast<uint16_t>(caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK)),
      m_vs20{caps.VS20Caps.DynamicFlowControlDepth, caps.VS20Caps.NumTemps, caps.VS20Caps.StaticFlowControlDepth},
      m_ps20{caps.PS20Caps.DynamicFlowControlDepth, caps.PS20Caps.NumTemps, caps.PS20Caps.StaticFlowControlDepth,
             caps.PS20Caps.NumInstructionSlots} {
    // Fills m_numbers, which the initializer list has zeroed; a field of Numbers without a row in
    // the table stays 0.
    for (const RV3DeviceCapsTables::Number& number : RV3DeviceCapsTables::kNumbers) {
        // The tests here ask whether the row has a member pointer, not whether the value is
        // nonzero. A pointer to a struct's first field is still non-null, and a limit of 0 is
        // copied like any other.
        if (number.u) m_numbers.*number.u = caps.*number.du;
        if (number.f) m_numbers.*number.f = caps.*number.df;
    }
    for (std::size_t g = 0; g < kGroupCount; ++g) {
        const Group& group = kGroups[g];
        // Has to come before the loop below, which would otherwise read the record through a null
        // member pointer.
        if (!group.member) {
            // VertexShader20 is the only value tested, so any other group without a member reads
            // the pixel shader word. A further nested caps word would need its own test here.
            const uint32_t word = group.extra == Extra::VertexShader20 ? caps.VS20Caps.Caps : caps.PS20Caps.Caps;
            // Collapses the whole word into entry 0, the only one kPrediction has: words of 0x1
            // and 0x11 both store 1. The table's mask of 0 could never match in an ordinary bit
            // test.
            m_flags[g] = word != 0 ? 1u : 0u;
            continue;
        }
        // Moves each listed bit from its Direct3D position to its table position i. The |= only
        // ever adds bits, so m_flags[g] has to be zero when the loop starts.
        for (std::size_t i = 0; i < group.flags.size(); ++i)
            if (caps.*group.member & group.flags[i].bit) m_flags[g] |= 1u << i;
    }
}

// Prints from the copy alone, so it needs no Direct3D object or device. Numeric lines come first,
// then the groups, whose headings sit at the same depth as the numbers with their entries two
// spaces deeper. It sets no stream formatting itself: float digits, and the look of any bool,
// follow the state in which the stream arrives.
void RV3DeviceCaps::WriteTree(std::ostream& out) const {
    using Kind = RV3DeviceCapsTables::Kind;
    for (const RV3DeviceCapsTables::Number& number : RV3DeviceCapsTables::kNumbers) {
        out << "        +-" << number.label << " = ";
        switch (number.kind) {
        // Goes out as the plain enum number, so a hardware device (D3DDEVTYPE_HAL, value 1) shows
        // as "Device Type = 1".
        case Kind::DeviceType: out << m_deviceType; break;
        case Kind::Unsigned: out << m_numbers.*number.u; break;
        case Kind::Float: out << m_numbers.*number.f; break;
        // The minor number is a uint8_t, which streams treat as a character: without the cast,
        // version 3.0 would end in a NUL byte instead of the digit 0. The major number is 16 bits
        // wide and prints as a number without help.
        case Kind::VertexShaderVersion:
            out << m_vertexShaderMajor << "." << static_cast<unsigned>(m_vertexShaderMinor);
            break;
        // Both halves are eight bits wide here, so both need the cast.
        case Kind::PixelShaderVersion:
            out << static_cast<unsigned>(m_pixelShaderMajor) << "." << static_cast<unsigned>(m_pixelShaderMinor);
            break;
        }
        out << "\n";
    }
    // Runs parallel to m_vs20, so the labels must keep the order of its initializers in the
    // constructor: dynamic depth, temps, static depth. The print loop is bounded by m_vs20.size(),
    // so a value added there without a label would read past this array.
    static constexpr const char* kVs20Labels[] = {"Dynamic Flow Control Depth", "Num Temps",
                                                  "Static Flow Control Depth"};
    // Same pairing with m_ps20, whose fourth value, the instruction slots, has no vertex shader
    // counterpart.
    static constexpr const char* kPs20Labels[] = {"Dynamic Flow Control Depth", "Num Temps",
                                                  "Static Flow Control Depth", "Num Instruction Slots"};
    for (std::size_t g = 0; g < kGroupCount; ++g) {
        const Group& group = kGroups[g];
        out << "        +-" << group.heading << "\n";
        // The index i is the one the constructor used as its shift, which is what ties a label to
        // its stored bit.
        for (std::size_t i = 0; i < group.flags.size(); ++i)
            out << "          +-" << group.flags[i].label << " = " << GetFlag(g, i) << "\n";
        // Extras print after the flags but at their depth, so they read as further entries under
        // the same heading.
        switch (group.extra) {
        case Extra::None: break;
        case Extra::TexCoordCount: out << "          +-Tex Coord Count = " << m_texCoordCount << "\n"; break;
        // The depths and temps print whether or not Prediction is true; on a device without these
        // abilities they show whatever numbers the record held.
        case Extra::VertexShader20:
            for (std::size_t i = 0; i < m_vs20.size(); ++i)
                out << "          +-" << kVs20Labels[i] << " = " << m_vs20[i] << "\n";
            break;
        case Extra::PixelShader20:
            for (std::size_t i = 0; i < m_ps20.size(); ++i)
                out << "          +-" << kPs20Labels[i] << " = " << m_ps20[i] << "\n";
            break;
        }
    }
}
