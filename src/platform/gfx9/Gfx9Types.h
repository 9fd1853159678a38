/*
 * Supplies the vocabulary of a Direct3D 9 style interface: constants, enumerations and plain
 * records, with small constexpr helpers that test result codes or pack bit fields. It holds no
 * state. A caller fills records such as the presentation parameters or reads back descriptions,
 * capabilities and locked memory, and passes state as a number from one enumeration with a 32-bit
 * value, often from another. Many capability bits are derived from the enumerator they report on,
 * so the two sets of numbers have to stay in step. The same bit value recurs in unrelated groups,
 * so a flag has meaning only with the member or parameter it belongs to.
 */
#pragma once
// Result codes, enumerations and records of the gfx9 graphics layer: the
// Direct3D 9 shapes the engine's display code is written against. Names and
// numbers are those of the public Direct3D 9 documentation, so state words
// read from shader files and values stored in data keep their meaning; only
// what engine code uses (plus what the backends need to honour it) is here.

#include <cstdint>

#include "base/RV3FourCC.h"
#include "base/RV3Guid.h"

namespace plat {
// A forward declaration is enough because the presentation record holds just a pointer to the
// window.
class Window;
}

namespace gfx9 {

using HRESULT = int32_t;

// The sign bit decides: S_FALSE is 1 and counts as success, while E_FAIL is -2147467259 as a
// signed number and counts as failure.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// D3D_OK and S_OK are both 0 and compare equal, so one switch cannot have a case for each.
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT S_OK = 0;
// A success that differs from D3D_OK: SUCCEEDED accepts it but a comparison with D3D_OK does not.
// Direct3D 9 queries answer it while their result is still pending.
constexpr HRESULT S_FALSE = 1;
// The literal does not fit a positive int32_t; the cast turns it into the negative number with the
// same bits, which is what FAILED tests for.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// The 0x8876 upper half marks the Direct3D family and the low 16 bits carry the code, here 0x017C
// or 380.
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
// Reports a busy device to a caller that asked not to wait. FAILED is true of it, yet the call can
// be repeated later, so handle it before general failures.
constexpr HRESULT D3DERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021Cu);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827u);
constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866u);
// A lost device cannot be reset yet; D3DERR_DEVICENOTRESET is the later stage, when a reset may be
// tried. Recovery code has to tell the two apart.
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// The symbolic name of a code this layer can answer ("D3DERR_INVALIDCALL"),
// or null for any other value.
const char* ResultCodeName(HRESULT hr);

constexpr uint32_t D3D_SDK_VERSION = 32;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;

using D3DCOLOR = uint32_t;

// Masking keeps an oversized channel out of its neighbours, but it wraps instead of clamping: 256
// becomes 0. For example (255, 16, 32, 48) packs to 0xFF102030.
constexpr D3DCOLOR D3DCOLOR_ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// Four-character codes as Direct3D packs them: first character lowest.
constexpr uint32_t MAKEFOURCC(char a, char b, char c, char d) { return RV3MakeFourCC(a, b, c, d); }

// A8R8G8B8 is stored B, G, R, A in memory (a little-endian 32-bit word).
enum D3DFORMAT : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    // Same bit positions as A8R8G8B8, but the top byte carries no alpha and the texel samples as
    // opaque.
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_L8 = 50,
    // Two bytes a texel, with luminance in the low byte and alpha in the high one, so memory order
    // is L, A.
    D3DFMT_A8L8 = 51,
    D3DFMT_D24S8 = 75,
    D3DFMT_D16 = 80,
    // Index size follows from the format, 2 bytes here and 4 for INDEX32: a 600-byte buffer holds
    // 300 or 150 indices.
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    // The DXT formats store 4x4 blocks, 8 bytes each for DXT1 and 16 for DXT3 and DXT5. A 256-wide
    // DXT1 level therefore has 64 blocks, or 512 bytes, in a row of blocks.
    D3DFMT_DXT1 = 0x31545844,  // MAKEFOURCC('D', 'X', 'T', '1')
    D3DFMT_DXT3 = 0x33545844,  // MAKEFOURCC('D', 'X', 'T', '3')
    D3DFMT_DXT5 = 0x35545844,  // MAKEFOURCC('D', 'X', 'T', '5')
};

enum D3DPOOL : uint32_t {
    // Direct3D 9 requires default-pool resources to be released before a device reset and created
    // again after it; managed and system-memory ones survive.
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
};

constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x00000001;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x00000002;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x00000008;
// Dynamic resources are the ones meant for frequent rewriting with D3DLOCK_DISCARD and
// D3DLOCK_NOOVERWRITE.
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x00000200;

constexpr uint32_t D3DLOCK_READONLY = 0x00000010;
// The caller promises not to touch data that earlier draws may still read, so the lock need not
// wait. It suits appending behind the last batch.
constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x00001000;
// The old contents become undefined, so everything needed must be written again. A streaming
// buffer usually appends with NOOVERWRITE and, when the next batch no longer fits, discards and
// restarts at offset 0.
constexpr uint32_t D3DLOCK_DISCARD = 0x00002000;
constexpr uint32_t D3DLOCK_NO_DIRTY_UPDATE = 0x00008000;

enum D3DRESOURCETYPE : uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// Faces come in positive and negative pairs, so face / 2 is the axis and face & 1 the sign: 5
// gives axis 2 (Z), negative.
enum D3DCUBEMAP_FACES : uint32_t {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

enum D3DMULTISAMPLE_TYPE : uint32_t {
    D3DMULTISAMPLE_NONE = 0,
};

enum D3DDEVTYPE : uint32_t {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
};

constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;

// With DISCARD the back buffer is undefined after a present, so the next frame must redraw it in
// full. COPY keeps its contents and works with a single back buffer.
enum D3DSWAPEFFECT : uint32_t {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x00000001;
constexpr uint32_t D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x00000002;

constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 0x00000001;
constexpr uint32_t D3DPRESENT_INTERVAL_TWO = 0x00000002;
// Intervals are bits, not counts: three refreshes is 4 and four is 8. This lets the
// PresentationIntervals capability member hold several at once.
constexpr uint32_t D3DPRESENT_INTERVAL_THREE = 0x00000004;
constexpr uint32_t D3DPRESENT_INTERVAL_FOUR = 0x00000008;
// Presents without waiting for the vertical refresh, which may show tearing.
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// Has the same value as D3DPRESENT_INTERVAL_ONE but is a flag for the present call, not an
// interval; the two are not interchangeable.
constexpr uint32_t D3DPRESENT_DONOTWAIT = 0x00000001;

enum D3DBACKBUFFER_TYPE : uint32_t {
    D3DBACKBUFFER_TYPE_MONO = 0,
};

// An event query reports when the device has finished the commands issued before it, which lets
// the CPU limit how far it runs ahead.
enum D3DQUERYTYPE : uint32_t {
    D3DQUERYTYPE_EVENT = 8,
};

// An event query is marked with END alone; BEGIN is for query kinds that measure a span of
// commands.
constexpr uint32_t D3DISSUE_END = 1u << 0;
constexpr uint32_t D3DISSUE_BEGIN = 1u << 1;
// Asks for queued commands to be submitted while polling. Without it, a loop may wait on an event
// the device has not yet been sent.
constexpr uint32_t D3DGETDATA_FLUSH = 1u << 0;

constexpr uint32_t D3DCLEAR_TARGET = 0x00000001;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x00000002;
// Clearing stencil needs a depth format that has it: D24S8 does, D16 does not.
constexpr uint32_t D3DCLEAR_STENCIL = 0x00000004;

// Draws count primitives, not vertices. Ten triangles take 30 vertices as a list but 12 as a strip
// or fan; ten lines take 20 as a list and 11 as a strip.
enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : uint32_t {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_WORLD = 256,  // D3DTS_WORLDMATRIX(0)
};

// These numbers select a slot, and the value set is a 32-bit word whose meaning depends on the
// slot: a boolean, an enumerator below, a mask or a packed colour.
enum D3DRENDERSTATETYPE : uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    // Depth writes also need ZENABLE; with the depth test off, nothing is written whatever this
    // state says.
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    // The reference is on the 0 to 255 scale and is the right-hand side of the test: with
    // D3DCMP_GREATEREQUAL and 128, a pixel of alpha 127 is dropped.
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    // Applied to both the reference and the stored value before they are compared: reference 0x13
    // under mask 0x0F compares as 3. The write mask is separate.
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    // A packed D3DCOLOR that texture stages read through D3DTA_TFACTOR.
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_LIGHTING = 137,
    // A bit mask with one bit per user clip plane: 5 enables planes 0 and 2.
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_SCISSORTESTENABLE = 174,
    // A packed D3DCOLOR used by D3DBLEND_BLENDFACTOR and its inverse.
    D3DRS_BLENDFACTOR = 193,
};
// Render-state numbers run below this bound.
constexpr uint32_t D3DRS_COUNT = 210;

enum D3DZBUFFERTYPE : uint32_t {
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
};

enum D3DFILLMODE : uint32_t {
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};

// Names the winding that is thrown away, not the one kept: D3DCULL_CCW leaves the clockwise
// triangles visible.
enum D3DCULL : uint32_t {
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

// The usual result is source * source factor + destination * destination factor. With SRCALPHA and
// INVSRCALPHA, a source of 200 at alpha 0.25 over 100 gives 50 + 75 = 125.
enum D3DBLEND : uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    // The colour factor is the smaller of source alpha and one minus destination alpha; the alpha
    // factor is 1.
    D3DBLEND_SRCALPHASAT = 11,
    // The two BOTH values are set as the source factor and fix both factors, overriding the
    // destination setting.
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};

// The incoming value is the left operand: D3DCMP_LESS passes a depth below the stored one. For
// stencil, the left operand is the masked reference.
enum D3DCMPFUNC : uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

enum D3DSTENCILOP : uint32_t {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    // The SAT forms stop at the ends of the range and the plain ones wrap: with 8 stencil bits,
    // 255 stays 255 under INCRSAT but becomes 0 under INCR.
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    // The low 16 bits choose the vertex's coordinate set, and the high bits can ask for generated
    // coordinates, so the value is not a plain index.
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    // Chooses where the stage writes, D3DTA_CURRENT or D3DTA_TEMP.
    D3DTSS_RESULTARG = 28,
};
// Texture-stage state numbers run below this bound; stages below the next.
constexpr uint32_t D3DTSS_COUNT = 33;
// Valid stages are 0 to 7.
constexpr uint32_t MAX_TEXTURE_STAGES = 8;

enum D3DTEXTUREOP : uint32_t {
    // As a colour operation it ends the cascade: this stage and the later ones do nothing.
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    // The product is doubled and then limited to 1: 0.5 * 0.75 gives 0.75, while 0.75 * 0.75 would
    // be 1.125 and gives 1.
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    // Adds with a bias of -0.5, so the second argument can darken as well as brighten: 0.6 + 0.7 -
    // 0.5 = 0.8.
    D3DTOP_ADDSIGNED = 8,
    // The BLEND operations compute arg1 * a + arg2 * (1 - a) and differ in where a comes from.
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDCURRENTALPHA = 16,
};

// Texture arguments; the two modifier bits may be or-ed onto a selector.
constexpr uint32_t D3DTA_SELECTMASK = 0x0000000F;
// Diffuse is selector 0, so it cannot be found with a bit test; compare the value masked by
// D3DTA_SELECTMASK.
constexpr uint32_t D3DTA_DIFFUSE = 0x00000000;
// The result of the previous stage; at stage 0 there is none and it reads as diffuse.
constexpr uint32_t D3DTA_CURRENT = 0x00000001;
constexpr uint32_t D3DTA_TEXTURE = 0x00000002;
constexpr uint32_t D3DTA_TFACTOR = 0x00000003;
constexpr uint32_t D3DTA_SPECULAR = 0x00000004;
constexpr uint32_t D3DTA_TEMP = 0x00000005;
constexpr uint32_t D3DTA_CONSTANT = 0x00000006;
// The modifiers sit above the selector: 0x32 is TEXTURE with COMPLEMENT and ALPHAREPLICATE,
// meaning one minus the texture's alpha in every channel. Masking with 0x0F gives back 2.
constexpr uint32_t D3DTA_COMPLEMENT = 0x00000010;
constexpr uint32_t D3DTA_ALPHAREPLICATE = 0x00000020;

enum D3DSAMPLERSTATETYPE : uint32_t {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    // The state word holds the bits of a float, not an integer: a bias of 1.0 is passed as
    // 0x3F800000. Converting the number instead would give a tiny, wrong bias.
    D3DSAMP_MIPMAPLODBIAS = 8,
    // The index of the finest level allowed, counted from the largest: 2 keeps levels 0 and 1 from
    // being sampled.
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
    D3DSAMP_ELEMENTINDEX = 12,
    D3DSAMP_DMAPOFFSET = 13,
};
// Sampler state numbers run below this bound; samplers below the next.
constexpr uint32_t D3DSAMP_COUNT = 14;
// Valid pixel samplers are 0 to 15, twice as many as the texture stages.
constexpr uint32_t MAX_SAMPLERS = 16;

// For coordinate 1.25, WRAP samples at 0.25, MIRROR at 0.75 and CLAMP at the edge. MIRRORONCE
// takes the absolute value first, so -0.25 reads 0.25, then clamps.
enum D3DTEXTUREADDRESS : uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

enum D3DTEXTUREFILTERTYPE : uint32_t {
    // Meaningful as the mip filter, where it switches mipmapping off.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_PYRAMIDALQUAD = 6,
    D3DTEXF_GAUSSIANQUAD = 7,
};

// The one-byte underlying type matches the Usage member of a vertex element, as D3DDECLTYPE and
// D3DDECLMETHOD match theirs.
enum D3DDECLUSAGE : uint8_t {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    // A position already in screen space, which bypasses vertex processing; D3DFVF_XYZRHW is its
    // vertex-format counterpart.
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
    D3DDECLUSAGE_DEPTH = 12,
    D3DDECLUSAGE_SAMPLE = 13,
};

enum D3DDECLTYPE : uint8_t {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    // Four bytes packed as a D3DCOLOR, which reach the shader as red, green, blue, alpha in the
    // range 0 to 1.
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UNUSED = 17,
};

enum D3DDECLMETHOD : uint8_t {
    D3DDECLMETHOD_DEFAULT = 0,
};

// One element of a vertex declaration; a list ends with D3DDECL_END().
struct D3DVERTEXELEMENT9 {
    uint16_t Stream;
    // Bytes from the start of the vertex within its own stream. A FLOAT3 position at 0 puts a
    // following normal at 12 and a texture coordinate at 24.
    uint16_t Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    // Separates elements of the same usage, such as texture coordinate sets 0 and 1.
    uint8_t UsageIndex;
};

// Stream 0xFF is what identifies the terminator. Code that walks a list without a length must stop
// there, and a list built without it would be read past its end.
constexpr D3DVERTEXELEMENT9 D3DDECL_END() { return {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}; }
// The terminator is not counted, so room for the longest list is 65 elements.
constexpr uint32_t MAXD3DDECLLENGTH = 64;

// Flexible vertex format bits.
constexpr uint32_t D3DFVF_XYZ = 0x002;
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
// The position kind is a number spread over these bits, not independent flags. Compare the masked
// value with D3DFVF_XYZ or D3DFVF_XYZRHW instead of testing a single bit.
constexpr uint32_t D3DFVF_POSITION_MASK = 0x400E;
constexpr uint32_t D3DFVF_NORMAL = 0x010;
constexpr uint32_t D3DFVF_PSIZE = 0x020;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_SPECULAR = 0x080;
// The set count is a number too: 0x212 is XYZ, NORMAL and TEX2, and (0x212 & 0xF00) >> 8 is 2.
// With two-float sets that vertex takes 12 + 12 + 8 + 8 = 40 bytes.
constexpr uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr uint32_t D3DFVF_TEX0 = 0x000;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TEX2 = 0x200;
constexpr uint32_t D3DFVF_TEX3 = 0x300;
constexpr uint32_t D3DFVF_TEX4 = 0x400;
constexpr uint32_t D3DFVF_TEX5 = 0x500;
constexpr uint32_t D3DFVF_TEX6 = 0x600;
constexpr uint32_t D3DFVF_TEX7 = 0x700;
constexpr uint32_t D3DFVF_TEX8 = 0x800;

// Per-set texture coordinate sizes: two bits per set from bit 16.
constexpr uint32_t D3DFVF_TEXTUREFORMAT1 = 3;
// Two floats is encoded as 0, so a format that says nothing about a set gets the common size. The
// codes are not the float counts.
constexpr uint32_t D3DFVF_TEXTUREFORMAT2 = 0;
constexpr uint32_t D3DFVF_TEXTUREFORMAT3 = 1;
constexpr uint32_t D3DFVF_TEXTUREFORMAT4 = 2;
// Set 0 lands on bits 16 and 17, and set 7 on 30 and 31. A set of 8 would shift by 32, which is
// undefined for a 32-bit value, so keep it in 0 to 7.
constexpr uint32_t D3DFVF_TEXCOORDSIZE1(uint32_t set) { return D3DFVF_TEXTUREFORMAT1 << (set * 2 + 16); }
constexpr uint32_t D3DFVF_TEXCOORDSIZE2(uint32_t set) { return D3DFVF_TEXTUREFORMAT2 << (set * 2 + 16); }
// Set 1 gives 1 << 18, or 0x00040000.
constexpr uint32_t D3DFVF_TEXCOORDSIZE3(uint32_t set) { return D3DFVF_TEXTUREFORMAT3 << (set * 2 + 16); }
constexpr uint32_t D3DFVF_TEXCOORDSIZE4(uint32_t set) { return D3DFVF_TEXTUREFORMAT4 << (set * 2 + 16); }

// Exclusive edges make the size a plain difference: {10, 20, 110, 70} covers 100 by 50 pixels.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;   // exclusive
    int32_t bottom;  // exclusive
};

struct D3DRECT {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};

// Row-vector 4x4 matrix, translation in the fourth row.
struct D3DMATRIX {
    // Both views share the same 16 floats, and the named one counts from 1: _41 is m[3][0], the x
    // translation. With row vectors, transforms combine left to right: world, then view, then
    // projection.
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DVIEWPORT9 {
    uint32_t X;
    uint32_t Y;
    uint32_t Width;
    uint32_t Height;
    // Depth 0 to 1 is mapped onto MinZ to MaxZ: with 0 and 0.1, a depth of 0.5 is stored as 0.05.
    float MinZ;
    float MaxZ;
};

struct D3DLOCKED_RECT {
    // The byte distance between rows, which can exceed the row's own data, so step by it and not
    // by width times texel size. For DXT formats it spans a row of 4x4 blocks.
    int32_t Pitch;
    void* pBits;
};

// A single slice has Front 0 and Back 1; equal values would make the box empty.
struct D3DBOX {
    uint32_t Left;
    uint32_t Top;
    uint32_t Right;   // exclusive
    uint32_t Bottom;  // exclusive
    uint32_t Front;
    uint32_t Back;    // exclusive
};

struct D3DLOCKED_BOX {
    int32_t RowPitch;
    // The byte distance between depth slices. Texel (x, y, z) starts at z * SlicePitch + y *
    // RowPitch + x * texel size.
    int32_t SlicePitch;
    void* pBits;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    uint32_t Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    uint32_t MultiSampleQuality;
    uint32_t Width;
    uint32_t Height;
};

struct D3DVOLUME_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    uint32_t Usage;
    D3DPOOL Pool;
    uint32_t Width;
    uint32_t Height;
    uint32_t Depth;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    uint32_t Usage;
    D3DPOOL Pool;
    // Counted in bytes, so the number of vertices depends on the stride used with the buffer.
    uint32_t Size;
    uint32_t FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    uint32_t Usage;
    D3DPOOL Pool;
    uint32_t Size;
};

// The display's gamma ramp: 256 entries a channel, 65535 full intensity.
struct D3DGAMMARAMP {
    // An unchanged display is red[i] = i * 257, and likewise for the other channels: 0 stays 0,
    // 128 gives 32896 and 255 gives 65535.
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

struct D3DDISPLAYMODE {
    uint32_t Width;
    uint32_t Height;
    uint32_t RefreshRate;
    D3DFORMAT Format;
};

// The terminating null is part of the 512, leaving 511 characters of text.
constexpr uint32_t MAX_DEVICE_IDENTIFIER_STRING = 512;

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[MAX_DEVICE_IDENTIFIER_STRING];
    char Description[MAX_DEVICE_IDENTIFIER_STRING];
    int64_t DriverVersion;  // product.version in the high half, subversion.build in the low
    uint32_t VendorId;
    uint32_t DeviceId;
    uint32_t SubSysId;
    uint32_t Revision;
    GUID DeviceIdentifier;
};

// Presentation of a device or an additional swap chain. A windowed request
// with a 0x0 back buffer takes the window's client size, written back here.
struct D3DPRESENT_PARAMETERS {
    uint32_t BackBufferWidth;
    uint32_t BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    uint32_t BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    uint32_t MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    // A plain pointer: the record does not own the window, and copying the record copies just the
    // address.
    plat::Window* hDeviceWindow;
    bool Windowed;
    bool EnableAutoDepthStencil;
    // Has an effect when EnableAutoDepthStencil is true.
    D3DFORMAT AutoDepthStencilFormat;
    uint32_t Flags;
    // Applies to full-screen modes; Direct3D 9 expects 0 when Windowed is true.
    uint32_t FullScreen_RefreshRateInHz;
    uint32_t PresentationInterval;
};

// The upper half tells vertex from pixel shaders and major sits above minor, so versions of one
// kind order correctly: 2.0 is 0xFFFE0200 and 3.0 is 0xFFFE0300. Arguments are not masked, so a
// minor above 255 would run into major.
constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
// A pixel version exceeds any vertex version made from one-byte parts, so compare it with
// D3DPS_VERSION values only.
constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }

struct D3DVSHADERCAPS2_0 {
    uint32_t Caps;
    int32_t DynamicFlowControlDepth;
    int32_t NumTemps;
    int32_t StaticFlowControlDepth;
};

struct D3DPSHADERCAPS2_0 {
    uint32_t Caps;
    int32_t DynamicFlowControlDepth;
    int32_t NumTemps;
    int32_t StaticFlowControlDepth;
    int32_t NumInstructionSlots;
};

// The device capabilities the engine reads, in the documented member order.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    uint32_t AdapterOrdinal;
    uint32_t Caps;
    uint32_t Caps2;
    uint32_t Caps3;
    uint32_t PresentationIntervals;
    uint32_t CursorCaps;
    uint32_t DevCaps;
    uint32_t PrimitiveMiscCaps;
    uint32_t RasterCaps;
    uint32_t ZCmpCaps;
    uint32_t SrcBlendCaps;
    uint32_t DestBlendCaps;
    uint32_t AlphaCmpCaps;
    uint32_t ShadeCaps;
    uint32_t TextureCaps;
    uint32_t TextureFilterCaps;
    uint32_t CubeTextureFilterCaps;
    uint32_t VolumeTextureFilterCaps;
    uint32_t TextureAddressCaps;
    uint32_t VolumeTextureAddressCaps;
    uint32_t LineCaps;
    uint32_t MaxTextureWidth;
    uint32_t MaxTextureHeight;
    uint32_t MaxVolumeExtent;
    uint32_t MaxTextureRepeat;
    uint32_t MaxTextureAspectRatio;
    uint32_t MaxAnisotropy;
    float MaxVertexW;
    float GuardBandLeft;
    float GuardBandTop;
    float GuardBandRight;
    float GuardBandBottom;
    float ExtentsAdjust;
    uint32_t StencilCaps;
    uint32_t FVFCaps;
    uint32_t TextureOpCaps;
    // The number of blending stages, which may exceed MaxSimultaneousTextures, the number of
    // textures bound at once; an effect has to fit within both.
    uint32_t MaxTextureBlendStages;
    uint32_t MaxSimultaneousTextures;
    uint32_t VertexProcessingCaps;
    uint32_t MaxActiveLights;
    uint32_t MaxUserClipPlanes;
    uint32_t MaxVertexBlendMatrices;
    uint32_t MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    uint32_t MaxPrimitiveCount;
    // Bounds the index values usable in a draw: at 65535 or less, 32-bit indices bring no wider
    // range.
    uint32_t MaxVertexIndex;
    uint32_t MaxStreams;
    uint32_t MaxStreamStride;
    // Compare with D3DVS_VERSION, for example at least D3DVS_VERSION(2, 0); PixelShaderVersion
    // pairs with D3DPS_VERSION.
    uint32_t VertexShaderVersion;
    uint32_t MaxVertexShaderConst;
    uint32_t PixelShaderVersion;
    float PixelShader1xMaxValue;
    uint32_t DevCaps2;
    float MaxNpatchTessellationLevel;
    uint32_t MasterAdapterOrdinal;
    uint32_t AdapterOrdinalInGroup;
    uint32_t NumberOfAdaptersInGroup;
    uint32_t DeclTypes;
    uint32_t NumSimultaneousRTs;
    uint32_t StretchRectFilterCaps;
    D3DVSHADERCAPS2_0 VS20Caps;
    D3DPSHADERCAPS2_0 PS20Caps;
    uint32_t VertexTextureFilterCaps;
    uint32_t MaxVShaderInstructionsExecuted;
    uint32_t MaxPShaderInstructionsExecuted;
    uint32_t MaxVertexShader30InstructionSlots;
    uint32_t MaxPixelShader30InstructionSlots;
};

// Capability bits, by the member that carries them.
constexpr uint32_t D3DCAPS_READ_SCANLINE = 0x00020000;

// Has the same value as D3DCAPS_READ_SCANLINE; the bit means gamma in Caps2 and scanline reading
// in Caps.
constexpr uint32_t D3DCAPS2_FULLSCREENGAMMA = 0x00020000;
constexpr uint32_t D3DCAPS2_CANCALIBRATEGAMMA = 0x00100000;
constexpr uint32_t D3DCAPS2_CANMANAGERESOURCE = 0x10000000;
constexpr uint32_t D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
constexpr uint32_t D3DCAPS2_CANAUTOGENMIPMAP = 0x40000000;

constexpr uint32_t D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x00000020;
constexpr uint32_t D3DCAPS3_LINEAR_TO_SRGB_PRESENTATION = 0x00000080;
constexpr uint32_t D3DCAPS3_COPY_TO_VIDMEM = 0x00000100;
constexpr uint32_t D3DCAPS3_COPY_TO_SYSTEMMEM = 0x00000200;

constexpr uint32_t D3DCURSORCAPS_COLOR = 0x00000001;
constexpr uint32_t D3DCURSORCAPS_LOWRES = 0x00000002;

constexpr uint32_t D3DDEVCAPS_EXECUTESYSTEMMEMORY = 0x00000010;
constexpr uint32_t D3DDEVCAPS_EXECUTEVIDEOMEMORY = 0x00000020;
constexpr uint32_t D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x00000040;
constexpr uint32_t D3DDEVCAPS_TLVERTEXVIDEOMEMORY = 0x00000080;
constexpr uint32_t D3DDEVCAPS_TEXTURESYSTEMMEMORY = 0x00000100;
constexpr uint32_t D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x00000200;
constexpr uint32_t D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x00000400;
constexpr uint32_t D3DDEVCAPS_CANRENDERAFTERFLIP = 0x00000800;
constexpr uint32_t D3DDEVCAPS_TEXTURENONLOCALVIDMEM = 0x00001000;
constexpr uint32_t D3DDEVCAPS_DRAWPRIMITIVES2 = 0x00002000;
constexpr uint32_t D3DDEVCAPS_SEPARATETEXTUREMEMORIES = 0x00004000;
constexpr uint32_t D3DDEVCAPS_DRAWPRIMITIVES2EX = 0x00008000;
constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
constexpr uint32_t D3DDEVCAPS_CANBLTSYSTONONLOCAL = 0x00020000;
constexpr uint32_t D3DDEVCAPS_HWRASTERIZATION = 0x00080000;
constexpr uint32_t D3DDEVCAPS_PUREDEVICE = 0x00100000;
constexpr uint32_t D3DDEVCAPS_QUINTICRTPATCHES = 0x00200000;
constexpr uint32_t D3DDEVCAPS_RTPATCHES = 0x00400000;
constexpr uint32_t D3DDEVCAPS_RTPATCHHANDLEZERO = 0x00800000;
constexpr uint32_t D3DDEVCAPS_NPATCHES = 0x01000000;

constexpr uint32_t D3DPMISCCAPS_MASKZ = 0x00000002;
// Cull bits are 8 shifted left by the D3DCULL value: NONE (1) gives 0x10, CW (2) 0x20 and CCW (3)
// 0x40.
constexpr uint32_t D3DPMISCCAPS_CULLNONE = 0x00000010;
constexpr uint32_t D3DPMISCCAPS_CULLCW = 0x00000020;
constexpr uint32_t D3DPMISCCAPS_CULLCCW = 0x00000040;
constexpr uint32_t D3DPMISCCAPS_COLORWRITEENABLE = 0x00000080;
constexpr uint32_t D3DPMISCCAPS_CLIPPLANESCALEDPOINTS = 0x00000100;
constexpr uint32_t D3DPMISCCAPS_CLIPTLVERTS = 0x00000200;
constexpr uint32_t D3DPMISCCAPS_TSSARGTEMP = 0x00000400;
constexpr uint32_t D3DPMISCCAPS_BLENDOP = 0x00000800;
constexpr uint32_t D3DPMISCCAPS_NULLREFERENCE = 0x00001000;
constexpr uint32_t D3DPMISCCAPS_INDEPENDENTWRITEMASKS = 0x00004000;
constexpr uint32_t D3DPMISCCAPS_PERSTAGECONSTANT = 0x00008000;
constexpr uint32_t D3DPMISCCAPS_FOGANDSPECULARALPHA = 0x00010000;
constexpr uint32_t D3DPMISCCAPS_SEPARATEALPHABLEND = 0x00020000;
constexpr uint32_t D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS = 0x00040000;
constexpr uint32_t D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING = 0x00080000;
constexpr uint32_t D3DPMISCCAPS_FOGVERTEXCLAMPED = 0x00100000;

constexpr uint32_t D3DPRASTERCAPS_DITHER = 0x00000001;
constexpr uint32_t D3DPRASTERCAPS_ZTEST = 0x00000010;
constexpr uint32_t D3DPRASTERCAPS_FOGVERTEX = 0x00000080;
constexpr uint32_t D3DPRASTERCAPS_FOGTABLE = 0x00000100;
constexpr uint32_t D3DPRASTERCAPS_MIPMAPLODBIAS = 0x00002000;
constexpr uint32_t D3DPRASTERCAPS_ZBUFFERLESSHSR = 0x00008000;
constexpr uint32_t D3DPRASTERCAPS_FOGRANGE = 0x00010000;
constexpr uint32_t D3DPRASTERCAPS_ANISOTROPY = 0x00020000;
constexpr uint32_t D3DPRASTERCAPS_WBUFFER = 0x00040000;
constexpr uint32_t D3DPRASTERCAPS_WFOG = 0x00100000;
constexpr uint32_t D3DPRASTERCAPS_ZFOG = 0x00200000;
constexpr uint32_t D3DPRASTERCAPS_COLORPERSPECTIVE = 0x00400000;
constexpr uint32_t D3DPRASTERCAPS_SCISSORTEST = 0x01000000;
constexpr uint32_t D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS = 0x02000000;
constexpr uint32_t D3DPRASTERCAPS_DEPTHBIAS = 0x04000000;
constexpr uint32_t D3DPRASTERCAPS_MULTISAMPLE_TOGGLE = 0x08000000;

// ZCmpCaps and AlphaCmpCaps.
constexpr uint32_t D3DPCMPCAPS_NEVER = 0x00000001;
// The bit is 1 << (D3DCMPFUNC value - 1): LESSEQUAL is 4, so its bit is 8. Testing the enumerator
// itself as a mask would check the wrong functions.
constexpr uint32_t D3DPCMPCAPS_LESS = 0x00000002;
constexpr uint32_t D3DPCMPCAPS_EQUAL = 0x00000004;
constexpr uint32_t D3DPCMPCAPS_LESSEQUAL = 0x00000008;
constexpr uint32_t D3DPCMPCAPS_GREATER = 0x00000010;
constexpr uint32_t D3DPCMPCAPS_NOTEQUAL = 0x00000020;
constexpr uint32_t D3DPCMPCAPS_GREATEREQUAL = 0x00000040;
constexpr uint32_t D3DPCMPCAPS_ALWAYS = 0x00000080;

// SrcBlendCaps and DestBlendCaps.
constexpr uint32_t D3DPBLENDCAPS_ZERO = 0x00000001;
// Follows D3DBLEND in the same way: SRCALPHA is 5, so its bit is 1 << 4 = 0x10.
constexpr uint32_t D3DPBLENDCAPS_ONE = 0x00000002;
constexpr uint32_t D3DPBLENDCAPS_SRCCOLOR = 0x00000004;
constexpr uint32_t D3DPBLENDCAPS_INVSRCCOLOR = 0x00000008;
constexpr uint32_t D3DPBLENDCAPS_SRCALPHA = 0x00000010;
constexpr uint32_t D3DPBLENDCAPS_INVSRCALPHA = 0x00000020;
constexpr uint32_t D3DPBLENDCAPS_DESTALPHA = 0x00000040;
constexpr uint32_t D3DPBLENDCAPS_INVDESTALPHA = 0x00000080;
constexpr uint32_t D3DPBLENDCAPS_DESTCOLOR = 0x00000100;
constexpr uint32_t D3DPBLENDCAPS_INVDESTCOLOR = 0x00000200;
constexpr uint32_t D3DPBLENDCAPS_SRCALPHASAT = 0x00000400;
constexpr uint32_t D3DPBLENDCAPS_BOTHSRCALPHA = 0x00000800;
constexpr uint32_t D3DPBLENDCAPS_BOTHINVSRCALPHA = 0x00001000;
// One bit answers for both D3DBLEND_BLENDFACTOR and D3DBLEND_INVBLENDFACTOR; the inverse has no
// bit of its own.
constexpr uint32_t D3DPBLENDCAPS_BLENDFACTOR = 0x00002000;

constexpr uint32_t D3DPSHADECAPS_COLORGOURAUDRGB = 0x00000008;
constexpr uint32_t D3DPSHADECAPS_SPECULARGOURAUDRGB = 0x00000200;
constexpr uint32_t D3DPSHADECAPS_ALPHAGOURAUDBLEND = 0x00004000;
constexpr uint32_t D3DPSHADECAPS_FOGGOURAUD = 0x00080000;

constexpr uint32_t D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001;
// A restriction, not a feature: when set, texture sides must be powers of two. SQUAREONLY and the
// two _POW2 bits below also narrow what can be created.
constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x00000002;
constexpr uint32_t D3DPTEXTURECAPS_ALPHA = 0x00000004;
constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;
constexpr uint32_t D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE = 0x00000040;
constexpr uint32_t D3DPTEXTURECAPS_ALPHAPALETTE = 0x00000080;
// Read together with POW2: both set means other sizes work under conditions, among them clamped
// addressing and no mipmaps.
constexpr uint32_t D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x00000100;
constexpr uint32_t D3DPTEXTURECAPS_PROJECTED = 0x00000400;
constexpr uint32_t D3DPTEXTURECAPS_CUBEMAP = 0x00000800;
constexpr uint32_t D3DPTEXTURECAPS_VOLUMEMAP = 0x00002000;
constexpr uint32_t D3DPTEXTURECAPS_MIPMAP = 0x00004000;
constexpr uint32_t D3DPTEXTURECAPS_MIPVOLUMEMAP = 0x00008000;
constexpr uint32_t D3DPTEXTURECAPS_MIPCUBEMAP = 0x00010000;
constexpr uint32_t D3DPTEXTURECAPS_CUBEMAP_POW2 = 0x00020000;
constexpr uint32_t D3DPTEXTURECAPS_VOLUMEMAP_POW2 = 0x00040000;
constexpr uint32_t D3DPTEXTURECAPS_NOPROJECTEDBUMPENV = 0x00200000;

// TextureFilterCaps, the cube, volume and vertex-texture filter caps and
// StretchRectFilterCaps.
constexpr uint32_t D3DPTFILTERCAPS_MINFPOINT = 0x00000100;
// The three groups share one pattern, with mip bits 8 places and magnification bits 16 places
// above the minification ones: linear is 0x200, 0x20000 and 0x2000000.
constexpr uint32_t D3DPTFILTERCAPS_MINFLINEAR = 0x00000200;
constexpr uint32_t D3DPTFILTERCAPS_MINFANISOTROPIC = 0x00000400;
constexpr uint32_t D3DPTFILTERCAPS_MINFPYRAMIDALQUAD = 0x00000800;
constexpr uint32_t D3DPTFILTERCAPS_MINFGAUSSIANQUAD = 0x00001000;
constexpr uint32_t D3DPTFILTERCAPS_MIPFPOINT = 0x00010000;
constexpr uint32_t D3DPTFILTERCAPS_MIPFLINEAR = 0x00020000;
constexpr uint32_t D3DPTFILTERCAPS_MAGFPOINT = 0x01000000;
constexpr uint32_t D3DPTFILTERCAPS_MAGFLINEAR = 0x02000000;
constexpr uint32_t D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x04000000;
constexpr uint32_t D3DPTFILTERCAPS_MAGFPYRAMIDALQUAD = 0x08000000;
constexpr uint32_t D3DPTFILTERCAPS_MAGFGAUSSIANQUAD = 0x10000000;

// TextureAddressCaps and VolumeTextureAddressCaps.
constexpr uint32_t D3DPTADDRESSCAPS_WRAP = 0x00000001;
constexpr uint32_t D3DPTADDRESSCAPS_MIRROR = 0x00000002;
constexpr uint32_t D3DPTADDRESSCAPS_CLAMP = 0x00000004;
constexpr uint32_t D3DPTADDRESSCAPS_BORDER = 0x00000008;
constexpr uint32_t D3DPTADDRESSCAPS_INDEPENDENTUV = 0x00000010;
// Breaks the 1 << (value - 1) pattern of the other modes: MIRRORONCE is 5, but bit 0x10 is taken
// by INDEPENDENTUV, so a computed mask would test the wrong bit.
constexpr uint32_t D3DPTADDRESSCAPS_MIRRORONCE = 0x00000020;

constexpr uint32_t D3DLINECAPS_TEXTURE = 0x00000001;
constexpr uint32_t D3DLINECAPS_ZTEST = 0x00000002;
constexpr uint32_t D3DLINECAPS_BLEND = 0x00000004;
constexpr uint32_t D3DLINECAPS_ALPHACMP = 0x00000008;
constexpr uint32_t D3DLINECAPS_FOG = 0x00000010;
constexpr uint32_t D3DLINECAPS_ANTIALIAS = 0x00000020;

// Stencil bits are 1 << (D3DSTENCILOP value - 1), up to DECR (8) at 0x80; TWOSIDED has no matching
// operation.
constexpr uint32_t D3DSTENCILCAPS_KEEP = 0x00000001;
constexpr uint32_t D3DSTENCILCAPS_ZERO = 0x00000002;
constexpr uint32_t D3DSTENCILCAPS_REPLACE = 0x00000004;
constexpr uint32_t D3DSTENCILCAPS_INCRSAT = 0x00000008;
constexpr uint32_t D3DSTENCILCAPS_DECRSAT = 0x00000010;
constexpr uint32_t D3DSTENCILCAPS_INVERT = 0x00000020;
constexpr uint32_t D3DSTENCILCAPS_INCR = 0x00000040;
constexpr uint32_t D3DSTENCILCAPS_DECR = 0x00000080;
constexpr uint32_t D3DSTENCILCAPS_TWOSIDED = 0x00000100;

// A mask over a number, not a flag: FVFCaps & 0xFFFF is how many texture coordinate sets are
// supported.
constexpr uint32_t D3DFVFCAPS_TEXCOORDCOUNTMASK = 0x0000FFFF;
constexpr uint32_t D3DFVFCAPS_DONOTSTRIPELEMENTS = 0x00080000;
constexpr uint32_t D3DFVFCAPS_PSIZE = 0x00100000;

// Again 1 << (D3DTEXTUREOP value - 1), gaps included: MODULATE (4) gives 8 and BLENDCURRENTALPHA
// (16) gives 0x8000.
constexpr uint32_t D3DTEXOPCAPS_DISABLE = 0x00000001;
constexpr uint32_t D3DTEXOPCAPS_SELECTARG1 = 0x00000002;
constexpr uint32_t D3DTEXOPCAPS_SELECTARG2 = 0x00000004;
constexpr uint32_t D3DTEXOPCAPS_MODULATE = 0x00000008;
constexpr uint32_t D3DTEXOPCAPS_MODULATE2X = 0x00000010;
constexpr uint32_t D3DTEXOPCAPS_MODULATE4X = 0x00000020;
constexpr uint32_t D3DTEXOPCAPS_ADD = 0x00000040;
constexpr uint32_t D3DTEXOPCAPS_ADDSIGNED = 0x00000080;
constexpr uint32_t D3DTEXOPCAPS_ADDSIGNED2X = 0x00000100;
constexpr uint32_t D3DTEXOPCAPS_SUBTRACT = 0x00000200;
constexpr uint32_t D3DTEXOPCAPS_ADDSMOOTH = 0x00000400;
constexpr uint32_t D3DTEXOPCAPS_BLENDDIFFUSEALPHA = 0x00000800;
constexpr uint32_t D3DTEXOPCAPS_BLENDTEXTUREALPHA = 0x00001000;
constexpr uint32_t D3DTEXOPCAPS_BLENDFACTORALPHA = 0x00002000;
constexpr uint32_t D3DTEXOPCAPS_BLENDTEXTUREALPHAPM = 0x00004000;
constexpr uint32_t D3DTEXOPCAPS_BLENDCURRENTALPHA = 0x00008000;
constexpr uint32_t D3DTEXOPCAPS_PREMODULATE = 0x00010000;
constexpr uint32_t D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR = 0x00020000;
constexpr uint32_t D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA = 0x00040000;
constexpr uint32_t D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR = 0x00080000;
constexpr uint32_t D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA = 0x00100000;
constexpr uint32_t D3DTEXOPCAPS_BUMPENVMAP = 0x00200000;
constexpr uint32_t D3DTEXOPCAPS_BUMPENVMAPLUMINANCE = 0x00400000;
constexpr uint32_t D3DTEXOPCAPS_DOTPRODUCT3 = 0x00800000;
constexpr uint32_t D3DTEXOPCAPS_MULTIPLYADD = 0x01000000;
constexpr uint32_t D3DTEXOPCAPS_LERP = 0x02000000;

constexpr uint32_t D3DVTXPCAPS_TEXGEN = 0x00000001;
constexpr uint32_t D3DVTXPCAPS_MATERIALSOURCE7 = 0x00000002;
constexpr uint32_t D3DVTXPCAPS_DIRECTIONALLIGHTS = 0x00000008;
constexpr uint32_t D3DVTXPCAPS_POSITIONALLIGHTS = 0x00000010;
constexpr uint32_t D3DVTXPCAPS_LOCALVIEWER = 0x00000020;
constexpr uint32_t D3DVTXPCAPS_TWEENING = 0x00000040;
constexpr uint32_t D3DVTXPCAPS_TEXGEN_SPHEREMAP = 0x00000100;
// Another limiting bit: when set, texture coordinate generation does not work with a non-local
// viewer.
constexpr uint32_t D3DVTXPCAPS_NO_TEXGEN_NONLOCALVIEWER = 0x00000200;

constexpr uint32_t D3DDEVCAPS2_STREAMOFFSET = 0x00000001;
constexpr uint32_t D3DDEVCAPS2_DMAPNPATCH = 0x00000002;
constexpr uint32_t D3DDEVCAPS2_ADAPTIVETESSRTPATCH = 0x00000004;
constexpr uint32_t D3DDEVCAPS2_ADAPTIVETESSNPATCH = 0x00000008;
constexpr uint32_t D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES = 0x00000010;
constexpr uint32_t D3DDEVCAPS2_PRESAMPLEDDMAPNPATCH = 0x00000020;
constexpr uint32_t D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET = 0x00000040;

// These cover the optional vertex element types; the float types and D3DCOLOR have no bit here
// because Direct3D 9 takes them as given.
constexpr uint32_t D3DDTCAPS_UBYTE4 = 0x00000001;
constexpr uint32_t D3DDTCAPS_UBYTE4N = 0x00000002;
constexpr uint32_t D3DDTCAPS_SHORT2N = 0x00000004;
constexpr uint32_t D3DDTCAPS_SHORT4N = 0x00000008;
constexpr uint32_t D3DDTCAPS_USHORT2N = 0x00000010;
constexpr uint32_t D3DDTCAPS_USHORT4N = 0x00000020;
constexpr uint32_t D3DDTCAPS_UDEC3 = 0x00000040;
constexpr uint32_t D3DDTCAPS_DEC3N = 0x00000080;
constexpr uint32_t D3DDTCAPS_FLOAT16_2 = 0x00000100;
constexpr uint32_t D3DDTCAPS_FLOAT16_4 = 0x00000200;

constexpr uint32_t D3DVS20CAPS_PREDICATION = 0x00000001;

// Shader constant register files.
constexpr uint32_t MAX_VS_CONSTANTS_F = 256;
// Registers are four floats each, so this is 224 * 16 = 3584 bytes with indices 0 to 223, against
// 4096 bytes for the vertex file. An upload must keep start + count within the bound of its own
// file.
constexpr uint32_t MAX_PS_CONSTANTS_F = 224;

}  // namespace gfx9
