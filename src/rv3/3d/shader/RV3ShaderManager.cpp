/*
 * Keeps the global shader parameters, the loaded shaders and a shadow copy of the device state,
 * and turns changes in them into device calls. Init has to succeed before the built-in indices
 * resolve. Parameter lists flow through SetParams into m_params, each copy raising the global's
 * change counter; the upload methods then find the global by the binding's name and send its
 * floats to the device. A change of vertex or pixel shader zeroes those counters. The state
 * setters compare with the shadow copy first, so it must be reset whenever the device loses its
 * state.
 */
#include "rv3/3d/shader/RV3ShaderManager.h"

#include <cwctype>
#include <utility>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// index is the slot in m_builtIn that callers use as the parameter number, independent of the
// row's position: TweenFactor comes after Cursor but keeps number 7. No row has index 5, so that
// slot stays null.
struct BuiltIn {
    int32_t     index;
    const char* name;
    int32_t     type;
};

constexpr int32_t M = RV3ShaderParam::kMatrix;
constexpr int32_t V = RV3ShaderParam::kVector;
constexpr int32_t T = RV3ShaderParam::kTexture;

// In registration order, which fixes their order in the global list.
constexpr BuiltIn kBuiltIns[] = {
    {0, "WorldMat", M},          {1, "ViewMat", M},       {2, "ProjMat", M},
    {3, "ViewProjMat", M},       {4, "WorldViewProjMat", M}, {6, "Position", V},
    {8, "Cursor", V},            {7, "TweenFactor", V},   {9, "Alpha", V},
    {10, "Tint", V},             {11, "Ambient", V},      {12, "Diffuse", V},
    {13, "Specular", V},         {14, "LightDir", V},     {15, "LightRight", V},
    {16, "ObjLightDir", V},      {17, "ShaderLOD", V},    {18, "Normal", V},
    {19, "TexClr", T},           {20, "TexClr2", T},      {21, "TexClr3", T},
    {22, "TexClr4", T},          {24, "TexBump", T},      {25, "TexBump2", T},
    {26, "TexReflect", T},       {23, "TexAlpha", T},     {27, "TexOffset", V},
    {32, "ObjCamPos", V},        {31, "CamPos", V},       {28, "CamDir", V},
    {29, "CamUp", V},            {30, "CamRight", V},     {33, "TerrainTextureOffsets1", V},
    {34, "TerrainTextureOffsets2", V}, {35, "TerrainTextureOffsets3", V},
    {36, "TerrainTextureScale", V},    {37, "TerrainTextureSlots", V},
    {38, "TerrainPatchOffsets", V},
};

// Everything after the last "/", "\" or ":" (a separator in the first place does not count).
std::wstring FileNamePart(const std::wstring& path) {
    // For "fx\water.fx" the last separator is at 2 and the result is "water.fx". A path that ends
    // in a separator, such as "fx/", gives an empty string, which GetShader and FindShader answer
    // with null.
    const std::size_t at = path.find_last_of(L"/\\:");
    if (at == std::wstring::npos || at == 0) return path;
    return path.substr(at + 1);
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// Makes the texture parameter hold a texture, loading it by file name when it holds none.
RV3TextureResource* LoadedTexture(RV3ShaderTextureParam& param) {
    // A held texture wins over the file name, so changing fileName alone loads nothing until the
    // texture is dropped. With neither a texture nor a name, or without a resource manager, the
    // result is null.
    if (!param.texture && !param.fileName.empty())
        if (RV3ResourceManager* resources = RV3ResourceManager::Instance()) {
            RV3TextureResource* texture = resources->GetTexture(param.fileName, 0);
            param.texture = texture;  // GetTexture's reference is the entry's
        }
    return param.texture;
}

}  // namespace

// The reset gives the state tables their size; the state setters answer 0 while those are empty.
RV3ShaderManager::RV3ShaderManager() { ResetStateCache(); }

RV3ShaderManager::~RV3ShaderManager() { Shutdown(); }

gfx9::Device* RV3ShaderManager::Device() const {
    return m_app ? m_app->GetDevice() : nullptr;
}

// A call that returns 0 has still stored m_app but registers nothing, so after a failed first call
// GetParam gives null for the built-in indices. The folder goes back to its default here, so
// SetShaderFolder has to come after Init.
int32_t RV3ShaderManager::Init(RV3RenderHost* app) {
    m_app = app;
    m_shaderFolder = L"resources\\shaders";
    gfx9::Direct3D* direct3D = app ? app->GetDirect3D() : nullptr;
    if (!direct3D) return 0;
    if (gfx9::FAILED(direct3D->GetDeviceCaps(0, gfx9::D3DDEVTYPE_HAL, &m_deviceCaps))) return 0;
    // Direct3D 9 packs the major number into bits 8 to 15 and the minor into bits 0 to 7:
    // 0xFFFF0300 gives 3 and 0, the high word being masked away.
    m_pixelMajor = (m_deviceCaps.PixelShaderVersion >> 8) & 0xFF;
    m_pixelMinor = m_deviceCaps.PixelShaderVersion & 0xFF;
    m_vertexMajor = (m_deviceCaps.VertexShaderVersion >> 8) & 0xFF;
    m_vertexMinor = m_deviceCaps.VertexShaderVersion & 0xFF;
    ResetStateCache();
    // RegisterShaderParam returns an existing parameter of the same name and type, so a second
    // Init adds no duplicates. m_builtIn holds plain pointers; m_params owns the objects.
    for (const BuiltIn& entry : kBuiltIns)
        m_builtIn[static_cast<std::size_t>(entry.index)] = RegisterShaderParam(entry.name, entry.type, m_params);
    return 1;
}

// The pointers in m_builtIn are cleared before DeleteShaderParams destroys what they point to.
// Lists linked by SetParams also hold addresses of these globals, so they must not be passed in
// again afterwards. The destructor calls this too, so it has to work on members that are already
// empty.
int32_t RV3ShaderManager::Shutdown() {
    m_shaders.clear();
    m_missing.clear();
    m_currentPass = nullptr;
    m_builtIn.fill(nullptr);
    m_registered = nullptr;
    m_registeredCount = 0;
    DeleteShaderParams(m_params);
    ResetStateCache();
    return 1;
}

// Replaces the version Init took from the device caps, and a later Init overwrites it again.
// m_deviceCaps keeps what the device reported.
void RV3ShaderManager::SetPixelShaderVersion(uint32_t major, uint32_t minor) {
    m_pixelMajor = major;
    m_pixelMinor = minor;
}
void RV3ShaderManager::SetVertexShaderVersion(uint32_t major, uint32_t minor) {
    m_vertexMajor = major;
    m_vertexMinor = minor;
}
// Major 2 and minor 1 give 2.1.
float RV3ShaderManager::PixelShaderVersion() const {
    return static_cast<float>(m_pixelMajor) + static_cast<float>(m_pixelMinor) / 10.0f;
}
float RV3ShaderManager::VertexShaderVersion() const {
    return static_cast<float>(m_vertexMajor) + static_cast<float>(m_vertexMinor) / 10.0f;
}

// Goes to Lookup without reading or filling m_missing, so each call for an absent file repeats the
// whole search before it raises.
RV3Shader* RV3ShaderManager::GetShader(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::wstring wanted = FileNamePart(ToWide(name));
    if (wanted.empty()) return nullptr;
    if (RV3Shader* shader = Lookup(wanted)) return shader;
    RV3_THROW(RV3Exception, L"Shader file not found: " + wanted, "3d\\RV3ShaderManager");
}

RV3Shader* RV3ShaderManager::FindShader(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::wstring wanted = FileNamePart(ToWide(name));
    // The set is keyed by the lower-case file name, so "fx/Water.fx" and "water.FX" share one
    // entry.
    if (wanted.empty() || m_missing.count(Lower(wanted))) return nullptr;
    RV3Shader* shader = Lookup(wanted);
    if (!shader) m_missing.insert(Lower(wanted));
    return shader;
}

// Tries three sources in order: the shaders already made, the file in m_shaderFolder, and last a
// search by bare name. Two files of the same name in different folders therefore share one shader,
// the one found first. The manager owns the result; the plain pointer stays valid until Shutdown,
// because ReleaseShaders only empties the objects.
RV3Shader* RV3ShaderManager::Lookup(const std::wstring& wanted) {
    const std::wstring wantedLower = Lower(wanted);
    for (const auto& shader : m_shaders)
        if (Lower(FileNamePart(ToWide(shader->GetFileName()))) == wantedLower) return shader.get();

    RV3FileManager* files = m_app ? m_app->GetFileManager() : nullptr;
    std::wstring found;
    if (files) {
        RV3FileReference reference(m_shaderFolder + L"\\" + wanted);
        if (files->FindFile(reference, true)) {
            found = reference.path;
        } else {
            std::vector<RV3FileReference> matches;
            files->FindFiles(wanted, std::wstring(), true, matches);
            // When the search finds several files, the first one FindFiles reports is taken and
            // the others are ignored.
            if (!matches.empty()) found = matches.front().path;
        }
    }
    // Also reached without an app or a file manager, so that case looks like an absent file, and
    // FindShader then remembers the name as missing.
    if (found.empty()) return nullptr;
    auto shader = std::make_unique<RV3Shader>();
    // The id is raised before use, so the first shader gets 1. Shutdown leaves the counter alone,
    // so ids are not handed out again afterwards.
    shader->SetSource(this, ++m_shaderIds, ToUTF8(found));
    m_shaders.push_back(std::move(shader));
    return m_shaders.back().get();
}

// The objects stay in m_shaders, so pointers handed out earlier remain valid. The current pass is
// dropped because it may belong to a shader that was just emptied.
int32_t RV3ShaderManager::ReleaseShaders() {
    for (const auto& shader : m_shaders) shader->Empty();
    m_missing.clear();
    m_currentPass = nullptr;
    return 1;
}

// With 39 built-ins, index 39 is entry 0 of the registered table and 41 is entry 2. A negative
// index, one past the table's end or an empty slot gives null, so callers must test the result.
RV3ShaderParam* RV3ShaderManager::GetParam(int32_t index) const {
    if (index < 0) return nullptr;
    if (index < kBuiltInCount) return m_builtIn[static_cast<std::size_t>(index)];
    const uint32_t registered = static_cast<uint32_t>(index - kBuiltInCount);
    return registered < m_registeredCount && m_registered ? m_registered[registered] : nullptr;
}

// The type test is what makes the casts to RV3ShaderTextureParam and the fixed copies of 4 and 16
// floats valid. The accessors below turn its null into a result of 0.
RV3ShaderParam* RV3ShaderManager::OfType(int32_t index, int32_t type) const {
    RV3ShaderParam* param = GetParam(index);
    return param && param->type == type ? param : nullptr;
}

int32_t RV3ShaderManager::SetFloatParam(int32_t index, float value) {
    RV3ShaderParam* param = OfType(index, RV3ShaderParam::kFloat);
    if (!param) return 0;
    // The counter rises even when the new value equals the old one; UploadHLSLConstant compares
    // counters, not values.
    ++param->changeCounter;
    param->Values()[0] = value;
    return 1;
}

int32_t RV3ShaderManager::SetVectorParam(int32_t index, const float value[4]) {
    RV3ShaderParam* param = OfType(index, RV3ShaderParam::kVector);
    if (!param) return 0;
    ++param->changeCounter;
    std::copy(value, value + 4, param->Values());
    return 1;
}

int32_t RV3ShaderManager::SetMatrixParam(int32_t index, const float value[16]) {
    RV3ShaderParam* param = OfType(index, RV3ShaderParam::kMatrix);
    if (!param) return 0;
    ++param->changeCounter;
    std::copy(value, value + 16, param->Values());
    return 1;
}

int32_t RV3ShaderManager::SetTextureParam(int32_t index, RV3TextureResource* texture) {
    auto* param = static_cast<RV3ShaderTextureParam*>(OfType(index, RV3ShaderParam::kTexture));
    if (!param) return 0;
    // Hold takes a reference of its own, so the caller keeps the one it has. Null empties the
    // parameter.
    param->Hold(texture);
    return 1;
}

int32_t RV3ShaderManager::GetFloatParam(int32_t index, float& out) {
    RV3ShaderParam* param = OfType(index, RV3ShaderParam::kFloat);
    if (!param) return 0;
    ++param->changeCounter;
    out = param->Values()[0];
    return 1;
}

int32_t RV3ShaderManager::EditVectorParam(int32_t index, float*& out) {
    RV3ShaderParam* param = OfType(index, RV3ShaderParam::kVector);
    if (!param) return 0;
    // The counter rises when the pointer is handed out, not when it is written through. A caller
    // that keeps the pointer and writes after an upload leaves the counter unchanged, so the
    // pointer should be fetched again for each round of edits.
    ++param->changeCounter;
    out = param->Values();
    return 1;
}

int32_t RV3ShaderManager::EditMatrixParam(int32_t index, float*& out) {
    RV3ShaderParam* param = OfType(index, RV3ShaderParam::kMatrix);
    if (!param) return 0;
    ++param->changeCounter;
    out = param->Values();
    return 1;
}

int32_t RV3ShaderManager::GetTextureParam(int32_t index, RV3TextureResource*& out) {
    auto* param = static_cast<RV3ShaderTextureParam*>(OfType(index, RV3ShaderParam::kTexture));
    if (!param) return 0;
    // The pointer comes without an added reference and may be null although the result is 1.
    out = param->texture;
    return 1;
}

// Only the address is kept, so the table must stay alive until it is replaced here or dropped by
// Shutdown.
void RV3ShaderManager::SetRegisteredParams(RV3ShaderParam* const* table, uint32_t count) {
    m_registered = table;
    m_registeredCount = table ? count : 0;
}

void RV3ShaderManager::SetParams(RV3ShaderParamList& list) {
    for (auto& entry : list) {
        if (!entry->link) {
            RV3ProfileScope profile("RV3ShaderManager::SetParams", 213);
            // Looking first avoids the exception RegisterShaderParam raises on a type clash. An
            // entry whose global has another type is passed over instead and, still unlinked, is
            // searched for again on the next call.
            RV3ShaderParam* global = FindShaderParam(entry->name, m_params);
            if (!global) global = RegisterShaderParam(entry->name, entry->type, m_params);
            if (!global || global->type != entry->type) continue;
            entry->link = global;
        }
        RV3ShaderParam* global = entry->link;
        ++global->changeCounter;
        if (entry->type != RV3ShaderParam::kTexture) {
            // Linking required equal types, so the entry's ValueCount also fits the global.
            std::copy(entry->Values(), entry->Values() + entry->ValueCount(), global->Values());
            continue;
        }
        // The entry and the global each hold their own reference to the texture. An entry with
        // neither texture nor file name clears the global's texture.
        RV3TextureResource* texture = LoadedTexture(static_cast<RV3ShaderTextureParam&>(*entry));
        static_cast<RV3ShaderTextureParam*>(global)->Hold(texture);
        if (texture) texture->Cache();
    }
}

// An entry with neither texture nor file name counts as a failure too. Textures cached before the
// failing entry are left as they are.
int32_t RV3ShaderManager::CacheTextureParams(RV3ShaderParamList& list) {
    for (auto& entry : list) {
        if (entry->type != RV3ShaderParam::kTexture) continue;
        RV3TextureResource* texture = LoadedTexture(static_cast<RV3ShaderTextureParam&>(*entry));
        if (!texture || texture->Cache() != 1) return 0;
    }
    return 1;
}

// The file names remain, so LoadedTexture can load each texture again on its next use.
int32_t RV3ShaderManager::ReleaseTextureParams(RV3ShaderParamList& list) {
    for (auto& entry : list)
        if (entry->type == RV3ShaderParam::kTexture) static_cast<RV3ShaderTextureParam&>(*entry).Hold(nullptr);
    return 1;
}

int32_t RV3ShaderManager::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= static_cast<uint32_t>(kRenderStates) || m_renderStates.empty()) return 0;
    if (m_renderStates[state] == value) return 1;
    gfx9::Device* device = Device();
    if (!device || gfx9::FAILED(device->SetRenderState(static_cast<gfx9::D3DRENDERSTATETYPE>(state), value)))
        return 0;
    // Written only after the device took the value, so a failed call is tried again next time
    // instead of being mistaken for done.
    m_renderStates[state] = value;
    return 1;
}

int32_t RV3ShaderManager::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    if (sampler >= static_cast<uint32_t>(kSamplers) || type >= static_cast<uint32_t>(kSamplerStates) ||
        m_samplerStates.empty())
        return 0;
    // One flat table with 20 entries per sampler: sampler 2, type 5 is slot 2 * 20 + 5 = 45.
    uint32_t& cached = m_samplerStates[sampler * kSamplerStates + type];
    if (cached == value) return 1;
    gfx9::Device* device = Device();
    if (!device ||
        gfx9::FAILED(device->SetSamplerState(sampler, static_cast<gfx9::D3DSAMPLERSTATETYPE>(type), value)))
        return 0;
    cached = value;
    return 1;
}

int32_t RV3ShaderManager::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= static_cast<uint32_t>(kStages) || type >= static_cast<uint32_t>(kStageStates) ||
        m_stageStates.empty())
        return 0;
    // Each stage has 50 entries, so stage 1, type 4 is slot 54.
    uint32_t& cached = m_stageStates[stage * kStageStates + type];
    if (cached == value) return 1;
    gfx9::Device* device = Device();
    if (!device ||
        gfx9::FAILED(device->SetTextureStageState(stage, static_cast<gfx9::D3DTEXTURESTAGESTATETYPE>(type), value)))
        return 0;
    cached = value;
    return 1;
}

int32_t RV3ShaderManager::SetTexture(uint32_t stage, gfx9::BaseTexture* texture) {
    if (stage >= static_cast<uint32_t>(kTextureSlots)) return 0;
    // The slots hold plain addresses without references. A texture about to be destroyed has to go
    // through UnbindTexture, or a new one at the same address would pass for already bound.
    if (m_textures[stage] == texture) return 1;
    gfx9::Device* device = Device();
    if (!device || gfx9::FAILED(device->SetTexture(stage, texture))) return 0;
    m_textures[stage] = texture;
    return 1;
}

int32_t RV3ShaderManager::UnbindTexture(gfx9::BaseTexture* texture) {
    if (!texture) return 1;
    // One texture can be bound to several stages, so the scan does not stop at the first match. A
    // failing device call ends it with 0, leaving that stage and the later ones recorded as they
    // were.
    for (uint32_t stage = 0; stage < static_cast<uint32_t>(kTextureSlots); ++stage) {
        if (m_textures[stage] != texture) continue;
        gfx9::Device* device = Device();
        if (!device || gfx9::FAILED(device->SetTexture(stage, nullptr))) return 0;
        m_textures[stage] = nullptr;
    }
    return 1;
}

bool RV3ShaderManager::SetVertexShader(gfx9::VertexShader* shader) {
    if (shader == m_vertexShader) return false;
    if (gfx9::Device* device = Device()) device->SetVertexShader(shader);
    m_vertexShader = shader;
    // The counters belong to the globals, not to one shader, so bindings of both shader kinds see
    // the change.
    ZeroCounters();
    return true;
}

bool RV3ShaderManager::SetPixelShader(gfx9::PixelShader* shader) {
    if (shader == m_pixelShader) return false;
    if (gfx9::Device* device = Device()) device->SetPixelShader(shader);
    m_pixelShader = shader;
    ZeroCounters();
    return true;
}

void RV3ShaderManager::ZeroCounters() { ResetShaderParamCounters(m_params); }

// Needs no device, so the constructor can call it before Init. The scene flag, the device caps,
// the shaders and the parameter values are left alone.
int32_t RV3ShaderManager::ResetStateCache() {
    m_pixelShader = nullptr;
    m_vertexShader = nullptr;
    m_currentPass = nullptr;
    m_currentIndexBuffer = 0;
    m_renderStates.assign(kRenderStates, kUnset);
    m_stageStates.assign(static_cast<std::size_t>(kStages) * kStageStates, kUnset);
    m_samplerStates.assign(static_cast<std::size_t>(kSamplers) * kSamplerStates, kUnset);
    m_textures.fill(nullptr);
    m_streamBuffers.clear();
    ZeroCounters();
    return 1;
}

int32_t RV3ShaderManager::UploadByRegister(RV3ShaderConstantBinding* binding, bool pixel) {
    if (!binding) return 0;
    // The global is remembered in the binding. A name not registered yet stays unresolved and is
    // searched for again on the next call.
    if (!binding->param) binding->param = FindShaderParam(binding->name, m_params);
    RV3ShaderParam* param = binding->param;
    gfx9::Device* device = Device();
    if (!param || !device) return 0;
    // count is in registers of four floats, so a vector fills 1 and a matrix at most 4, which is
    // all its 16 floats. Refusing larger counts keeps the device from reading past the parameter's
    // values. The matrix goes up in stored order, without the transposing that UploadHLSLConstant
    // does.
    const bool vector = param->type == RV3ShaderParam::kVector && binding->count == 1;
    const bool matrix = param->type == RV3ShaderParam::kMatrix && binding->count <= 4;
    if (!vector && !matrix) return 0;
    if (pixel)
        device->SetPixelShaderConstantF(binding->registerIndex, param->Values(), binding->count);
    else
        device->SetVertexShaderConstantF(binding->registerIndex, param->Values(), binding->count);
    return 1;
}

int32_t RV3ShaderManager::UploadVertexConstant(RV3ShaderConstantBinding* binding) {
    return UploadByRegister(binding, false);
}
int32_t RV3ShaderManager::UploadPixelConstant(RV3ShaderConstantBinding* binding) {
    return UploadByRegister(binding, true);
}

int32_t RV3ShaderManager::UploadHLSLConstant(RV3ShaderConstantBinding* binding, gfx9::ConstantTable* table) {
    if (!binding || !table) return 0;
    if (!binding->param) binding->param = FindShaderParam(binding->name, m_params);
    RV3ShaderParam* param = binding->param;
    if (!param) return 0;
    // An upload at count 7 stores 7 in the binding; the next write makes the counter 8 and the
    // constant goes up again.
    if (binding->uploadedChangeCount == param->changeCounter) return 1;
    // The handle is kept in the binding, so a binding belongs to the one table it was resolved in.
    if (!binding->handle) binding->handle = table->GetConstantByName(nullptr, binding->name.c_str());
    if (!binding->handle) return 0;
    gfx9::Device* device = Device();
    const float* v = param->Values();
    switch (param->type) {
    case RV3ShaderParam::kFloat: table->SetFloat(device, binding->handle, v[0]); break;
    case RV3ShaderParam::kVector: {
        const gfx9::D3DXVECTOR4 vector(v[0], v[1], v[2], v[3]);
        table->SetVector(device, binding->handle, &vector);
        break;
    }
    case RV3ShaderParam::kMatrix: {
        if (binding->count > 4) return 0;
        gfx9::D3DMATRIX matrix{};
        std::copy(v, v + 16, &matrix.m[0][0]);
        // Rows and columns are swapped on the way, so the float stored at m[0][3] arrives as
        // element [3][0].
        table->SetMatrixTranspose(device, binding->handle, &matrix);
        break;
    }
    default: return 0;
    }
    // The early returns above skip this, so a refused binding is tried again on the next call.
    binding->uploadedChangeCount = param->changeCounter;
    return 1;
}

// An unknown name passes for true and for false alike, so it rules nothing out; a known one passes
// only when its stored value equals the one asked for.
bool RV3ShaderManager::CheckCondition(const std::string& name, bool value) const {
    const auto found = m_conditions.find(name);
    return found == m_conditions.end() || found->second == value;
}
