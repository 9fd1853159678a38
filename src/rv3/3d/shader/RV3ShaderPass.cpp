/*
 * Loads one pass of a shader from a configuration node and puts it on the device before a draw.
 * Loading fills flags, optional blend and stencil state, sampler states, texture bindings, texture
 * stages, and a source description for the vertex and the pixel side. Applying sets the render
 * states when the manager's current pass is a different one, then runs the vertex half and the
 * pixel half, each either programmable or fixed-function. Shader objects are built on the first
 * apply that needs them and kept. Constants and textures are found by name among the manager's
 * global parameters, so those globals must hold the draw's values before the pass is applied.
 */
#include "rv3/3d/shader/RV3ShaderPass.h"

#include <algorithm>

#include "platform/DebugOutput.h"
#include "platform/gfx9/D3DXShader.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/shader/RV3ShaderTextureStage.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/3d/shader/RV3ShaderValueTables.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigText.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// The first child named key, searched from the first child.
RV3ConfigNode* Single(RV3ConfigNode& node, const char* key) {
    // FindChild continues from the node's current position, so without the rewind a key standing
    // before the last one found would be missed. The found child stays current, and LoadShaderKeys
    // relies on that when it scans the node right after.
    node.Rewind();
    return node.FindChild(key) ? node.CurrentChild() : nullptr;
}

// An absent key reads as false, so a pass that does not mention "zbuffertest" or "zbufferwrite"
// runs with depth test and depth write off.
bool ReadBool(RV3ConfigNode& node, const char* key) {
    bool value = false;
    if (RV3ConfigNode* child = Single(node, key)) child->GetValues(&value, RV3ValueBool, 1, 1);
    return value;
}

// Reads an integer key into value; leaves it when absent.
void ReadInt(RV3ConfigNode& node, const char* key, int32_t& value) {
    if (RV3ConfigNode* child = Single(node, key)) child->GetValues(&value, RV3ValueInt, 4, 1);
}

// Looks a text key up in a value table; leaves value when absent.
template <class Parse>
void ReadWord(RV3ConfigNode& node, const char* key, uint32_t& value, Parse parse) {
    std::string text;
    node.Rewind();
    if (!node.FindChild(key)) return;
    // Scan reads from the child that FindChild has just made current, so no other search on this
    // node may come between the two calls.
    node.Scan("%s", &text);
    value = static_cast<uint32_t>(parse(text));
}

// Every value of the element joined: inline shader code, also when part of it sits in CDATA.
std::string ElementText(const RV3ConfigNode& node) {
    std::string text;
    const int32_t count = node.ValueCount();
    for (int32_t i = 0; i < count; ++i) {
        std::string part;
        if (!node.GetValueAt(i, &part, RV3ValueString, 0)) continue;
        // Parts are joined with a line break because assembly source has one instruction per line;
        // parts "a" and "b" become a, line break, b. An empty first part adds no leading break.
        if (!text.empty()) text += '\n';
        text += part;
    }
    return text;
}

// Sampler states reach fixed-size caches, so entries outside them are refused at load.
bool SamplerStateFits(int32_t sampler, int32_t type) {
    return sampler >= 0 && sampler < RV3ShaderManager::kSamplers && type >= 0 &&
           type < RV3ShaderManager::kSamplerStates;
}

// Gives the texture of a texture parameter, loading it by file name on first use and storing it in
// the parameter so that later calls return it directly. Null for a null parameter, another
// parameter type, or when there is neither a texture nor a file name. After a load that gave null,
// the next call tries again.
RV3TextureResource* LoadedTexture(RV3ShaderParam* param) {
    if (!param || param->type != RV3ShaderParam::kTexture) return nullptr;
    auto& texture = static_cast<RV3ShaderTextureParam&>(*param);
    if (!texture.texture && !texture.fileName.empty())
        if (RV3ResourceManager* resources = RV3ResourceManager::Instance())
            texture.texture = resources->GetTexture(texture.fileName, 0);
    return texture.texture;
}

}  // namespace

// These defaults stay in force for whatever the configuration does not replace. BuildCode compares
// the profile with exactly these two version strings to decide whether it may be raised, so change
// them together with it.
RV3ShaderPass::RV3ShaderPass(RV3Shader* owner) : m_owner(owner) {
    m_vertex.profile = "vs_1_1";
    m_vertex.entryPoint = "RV3VertexShader";
    m_pixel.profile = "ps_1_1";
    m_pixel.entryPoint = "RV3PixelShader";
}

RV3ShaderPass::~RV3ShaderPass() = default;

// Null for a pass without an owner. SetupFixedTransforms, SetupTextureStages and BuildCode use the
// result unchecked and rely on their callers having tested it.
RV3ShaderManager* RV3ShaderPass::Manager() const { return m_owner ? m_owner->GetManager() : nullptr; }

// The comparison ignores case. "glsl" takes the same route as "hlsl", through the D3DX compiler.
// Any other text gives 0, which LoadShaderKeys turns into assembly.
int32_t RV3ShaderPass::ParseShaderLanguage(const std::string& text) {
    if (rv3cfg::EqualsNoCase(text, "asm")) return kAssembly;
    if (rv3cfg::EqualsNoCase(text, "hlsl") || rv3cfg::EqualsNoCase(text, "glsl")) return kCompiled;
    return 0;
}

// The order matters at two points: the vertex shader keys come before "lighting", and the pixel
// shader keys before the texture stages, because both later steps depend on whether a shader was
// found. Returns 1 in every case; malformed entries are skipped.
int32_t RV3ShaderPass::Load(RV3ConfigNode& node) {
    m_flags = 0;
    const std::pair<const char*, uint32_t> flagKeys[] = {
        {"wireframe", kWireframe}, {"zbuffertest", kZTest}, {"zbufferwrite", kZWrite},
        {"rendershadowpolys", kShadowPolys}};
    for (const auto& [key, flag] : flagKeys)
        if (ReadBool(node, key)) m_flags |= flag;
    ReadWord(node, "culling", m_cullMode, ParseCullMode);

    if (ReadBool(node, "enableblend")) m_flags |= kBlend;
    if (ReadBool(node, "enablealphatest")) m_flags |= kAlphaTest;
    // Blending and alpha testing share one state object, so either key creates it and all four
    // values are read. With only "enablealphatest" the blend factors are read too, but Apply does
    // not send them because kBlend is clear.
    if (m_flags & (kBlend | kAlphaTest)) {
        if (!m_blend) m_blend = std::make_unique<RV3ShaderBlendState>();
        ReadWord(node, "srcblend", m_blend->srcBlend, ParseBlend);
        ReadWord(node, "dstblend", m_blend->destBlend, ParseBlend);
        ReadInt(node, "alpharef", m_blend->alphaRef);
        ReadWord(node, "alphafunc", m_blend->alphaFunc, ParseCompareFunc);
    } else {
        m_blend.reset();
    }
    if (ReadBool(node, "enablestencil")) {
        m_flags |= kStencil;
        if (!m_stencil) m_stencil = std::make_unique<RV3ShaderStencilState>();
        ReadInt(node, "stencilref", m_stencil->ref);
        ReadWord(node, "stencilfunc", m_stencil->func, ParseCompareFunc);
        ReadWord(node, "stencilfail", m_stencil->fail, ParseStencilOp);
        ReadWord(node, "stencilzfail", m_stencil->zFail, ParseStencilOp);
        ReadWord(node, "stencilpass", m_stencil->pass, ParseStencilOp);
    } else {
        m_stencil.reset();
    }

    node.Rewind();
    while (node.FindChild("texture")) {
        RV3ShaderTextureBinding binding;
        int32_t sampler = 0;
        if (node.Scan("%s %d", &binding.name, &sampler) != 1) continue;
        binding.sampler = static_cast<uint8_t>(sampler);
        m_textureBindings.push_back(binding);
    }
    LoadSamplerKeys(node);

    LoadShaderKeys(node, false);
    // Device lighting belongs to fixed-function vertex processing, so the key is looked at only
    // when the pass has no vertex shader.
    if (!(m_flags & kVertexShader) && ReadBool(node, "lighting")) m_flags |= kLighting;
    LoadShaderKeys(node, true);

    // Texture stages describe fixed-function blending and are left unread when a pixel shader does
    // that work; Apply takes one route or the other.
    if (!(m_flags & kPixelShader)) {
        node.Rewind();
        while (node.FindChild("stage")) {
            // The closing DISABLE goes to the stage after the last, which must still be one of
            // the eight stages a device blends with.
            if (m_stages.size() + 1 >= static_cast<std::size_t>(RV3ShaderManager::kTextureSlots)) break;
            auto stage = std::make_unique<RV3ShaderTextureStage>(this);
            stage->Load(*node.CurrentChild());
            m_stages.push_back(std::move(stage));
        }
    }
    return 1;
}

// Collects sampler states in three rounds: raw "samplerstate" triples, then "texturewrapping",
// then "texturefilter". Apply sends them in that order, so for the same sampler and state a later
// round overrides an earlier one.
void RV3ShaderPass::LoadSamplerKeys(RV3ConfigNode& node) {
    node.Rewind();
    while (node.FindChild("samplerstate")) {
        RV3ConfigNode& child = *node.CurrentChild();
        int32_t values[3] = {};
        // The three numbers may be the element's own values or its child elements, so whichever is
        // present is counted. An entry with two values is skipped before GetValues is asked for
        // three.
        const std::size_t given = child.ValueCount() > 0 ? static_cast<std::size_t>(child.ValueCount())
                                                         : child.Children().size();
        if (given < 3 || child.GetValues(values, RV3ValueInt, 4, 3) != 1) continue;
        if (!SamplerStateFits(values[0], values[1])) continue;
        m_samplerStates.push_back({static_cast<uint32_t>(values[0]), static_cast<uint32_t>(values[1]),
                                   static_cast<uint32_t>(values[2])});
    }
    struct Repeated {
        const char* key;
        int32_t (*parse)(std::string_view);
        std::vector<uint32_t> states;  // set when the entry names none
    };
    const Repeated repeated[] = {
        {"texturewrapping", ParseTextureAddress, {gfx9::D3DSAMP_ADDRESSU, gfx9::D3DSAMP_ADDRESSV}},
        {"texturefilter", ParseTextureFilter,
         {gfx9::D3DSAMP_MAGFILTER, gfx9::D3DSAMP_MINFILTER, gfx9::D3DSAMP_MIPFILTER}},
    };
    for (const Repeated& entry : repeated) {
        node.Rewind();
        while (node.FindChild(entry.key)) {
            int32_t sampler = 0;
            std::string value;
            std::string state;
            node.Scan("%d %s %s", &sampler, &value, &state);
            const uint32_t mode = static_cast<uint32_t>(entry.parse(value));
            const int32_t named = ParseSamplerState(state);
            // Checks the sampler index for both cases below, since a state of 0 passes the type
            // test. The default states pushed further down are D3D constants from the table above,
            // not input.
            if (!SamplerStateFits(sampler, named)) continue;
            if (named != 0) {
                m_samplerStates.push_back({static_cast<uint32_t>(sampler), static_cast<uint32_t>(named), mode});
                continue;
            }
            // Without a named state the mode goes to the whole group: a "texturewrapping" entry
            // for sampler 1 adds two states, ADDRESSU and ADDRESSV, and a "texturefilter" entry
            // adds three.
            for (uint32_t type : entry.states) m_samplerStates.push_back({static_cast<uint32_t>(sampler), type, mode});
        }
    }
}

// Reads the source of one side and its constant bindings. An inline element takes precedence, and
// the file key is looked at only when there is none. The flag set here makes Apply choose the
// programmable route for this side.
void RV3ShaderPass::LoadShaderKeys(RV3ConfigNode& node, bool pixel) {
    Side& side = pixel ? m_pixel : m_vertex;
    const uint32_t flag = pixel ? kPixelShader : kVertexShader;
    if (RV3ConfigNode* child = Single(node, pixel ? "pixelshader" : "vertexshader")) {
        m_flags |= flag;
        side.language = ParseShaderLanguage(child->GetAttribute("language"));
        if (side.language == 0) side.language = kAssembly;
        // Only compiled code takes its profile from the element. Assembly names its version in its
        // own text and keeps the default profile, which BuildCode still uses to choose the flags.
        // Inline code keeps the default entry point.
        if (side.language == kCompiled) side.profile = child->GetAttribute("version");
        side.code = ElementText(*child);
    } else if (Single(node, pixel ? "pixelshaderfile" : "vertexshaderfile")) {
        m_flags |= flag;
        node.Scan("%s %s %s", &side.file, &side.profile, &side.entryPoint);
    }
    // Constant bindings mean nothing without a shader on this side, so they are read only after
    // the flag is known.
    if (!(m_flags & flag)) return;
    node.Rewind();
    while (node.FindChild(pixel ? "pixelconstant" : "vertexconstant")) {
        RV3ShaderConstantBinding binding;
        int32_t registerIndex = 0;
        int32_t count = 0;
        if (node.Scan("%s %d %d", &binding.name, &registerIndex, &count) != 1) continue;
        binding.registerIndex = static_cast<uint8_t>(registerIndex);
        binding.count = static_cast<uint8_t>(count);
        side.constants.push_back(binding);
    }
}

// Returns 1 when the pass is ready for drawing and 0 when there is no display or a half could not
// be set up; the pixel half is not tried after the vertex half failed.
int32_t RV3ShaderPass::Apply() {
    RV3ShaderManager* manager = Manager();
    RV3RenderHost* app = manager ? manager->GetApp() : nullptr;
    if (!app || !app->HasDisplay()) return 0;
    // Render and sampler states depend on the pass alone, so repeated draws with the same pass
    // skip them. Shaders, constants and textures below are handled on each call, because parameter
    // values can change between draws.
    if (manager->GetCurrentPass() != this) {
        manager->SetCurrentPass(this);
        const auto set = [manager](gfx9::D3DRENDERSTATETYPE state, uint32_t value) {
            manager->SetRenderState(state, value);
        };
        set(gfx9::D3DRS_FILLMODE, (m_flags & kWireframe) ? gfx9::D3DFILL_WIREFRAME : gfx9::D3DFILL_SOLID);
        set(gfx9::D3DRS_CULLMODE, m_cullMode);
        set(gfx9::D3DRS_ZENABLE, (m_flags & kZTest) ? 1 : 0);
        set(gfx9::D3DRS_ZWRITEENABLE, (m_flags & kZWrite) ? 1 : 0);
        set(gfx9::D3DRS_LIGHTING, (m_flags & kLighting) ? 1 : 0);
        // Every feature is switched off explicitly when unused, since the previous pass may have
        // left it on. Its detail values are sent only while it is on.
        if (m_flags & kBlend) {
            set(gfx9::D3DRS_ALPHABLENDENABLE, 1);
            if (m_blend) {
                set(gfx9::D3DRS_SRCBLEND, m_blend->srcBlend);
                set(gfx9::D3DRS_DESTBLEND, m_blend->destBlend);
            }
        } else {
            set(gfx9::D3DRS_ALPHABLENDENABLE, 0);
        }
        if ((m_flags & kAlphaTest) && m_blend) {
            set(gfx9::D3DRS_ALPHATESTENABLE, 1);
            set(gfx9::D3DRS_ALPHAREF, static_cast<uint32_t>(m_blend->alphaRef));
            set(gfx9::D3DRS_ALPHAFUNC, m_blend->alphaFunc);
        } else {
            set(gfx9::D3DRS_ALPHATESTENABLE, 0);
        }
        if ((m_flags & kStencil) && m_stencil) {
            set(gfx9::D3DRS_STENCILENABLE, 1);
            set(gfx9::D3DRS_STENCILREF, static_cast<uint32_t>(m_stencil->ref));
            set(gfx9::D3DRS_STENCILFUNC, m_stencil->func);
            set(gfx9::D3DRS_STENCILFAIL, m_stencil->fail);
            set(gfx9::D3DRS_STENCILZFAIL, m_stencil->zFail);
            set(gfx9::D3DRS_STENCILPASS, m_stencil->pass);
        } else {
            set(gfx9::D3DRS_STENCILENABLE, 0);
        }
        for (const RV3ShaderSamplerState& state : m_samplerStates)
            manager->SetSamplerState(state.sampler, state.type, state.value);
    }
    const int32_t vertex = (m_flags & kVertexShader) ? SetupVertexShader() : SetupFixedTransforms();
    if (vertex != 1) return 0;
    const int32_t pixel = (m_flags & kPixelShader) ? SetupPixelShader() : SetupTextureStages();
    return pixel == 1 ? 1 : 0;
}

namespace {

// Turns a D3DX message buffer into a string: it stops at the first NUL or at the buffer's size,
// whichever comes first, and drops trailing line breaks. Empty for a missing or empty buffer.
std::string BufferText(const gfx9::Ref<gfx9::D3DXBuffer>& buffer) {
    if (!buffer || !buffer->GetBufferPointer() || buffer->GetBufferSize() == 0) return std::string();
    const auto* text = static_cast<const char*>(buffer->GetBufferPointer());
    std::string words(text, std::find(text, text + buffer->GetBufferSize(), '\0'));
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
    return words;
}

}  // namespace

// Writes one message per side. A failed shader stays null, so each later Apply attempts the build
// again, and without the flag this message would repeat with every draw.
void RV3ShaderPass::ReportBuildFailure(Side& side, bool pixel, const std::string& why) {
    if (side.failureReported) return;
    side.failureReported = true;
    std::size_t index = 0;
    if (m_owner)
        for (const auto& pass : m_owner->Passes()) {
            // Counted before the comparison, so passes are numbered from 1: the third pass of the
            // shader is reported as pass 3.
            ++index;
            if (pass.get() == this) break;
        }
    const std::string file = m_owner ? m_owner->GetFileName() : std::string("?");
    plat::DebugOutput("Shader '" + file + "', pass " + std::to_string(index) + ": the " +
                      (pixel ? "pixel" : "vertex") + " shader does not build; the pass draws nothing." +
                      (why.empty() ? std::string() : "\n" + why) + "\n");
}

// Turns the source of one side into byte code; 1 with code filled, else 0, with why holding the
// reason where one is known. Inline code is compiled or assembled according to its language. A
// file carries no language, so it is tried as compiled source first and as assembly second.
// Compiling also fills the side's constant table, which later decides how constants are uploaded.
int32_t RV3ShaderPass::BuildCode(Side& side, bool pixel, gfx9::Ref<gfx9::D3DXBuffer>& code, std::string& why) {
    RV3ShaderManager* manager = Manager();
    RV3ProfileScope section(pixel ? "RV3ShaderPass::SetupPixelShader" : "RV3ShaderPass::SetupVertexShader",
                            pixel ? 519 : 406);
    if (RV3Profiler::Instance().IsRecording() && m_owner) RV3Profiler::Instance().TagFrame(m_owner->GetFileName());
    std::string profile = side.profile;
    uint32_t flags = 0;
    // Version 1.1 profiles depend on what the device offers. If it reports below 2.0, the profile
    // stays and the legacy D3DX flag is passed, as newer D3DX compilers dropped the ps_1_x
    // targets. If it reports 2.0 or more, "ps_1_1" becomes "ps_2_0" and "vs_1_1" becomes "vs_2_0".
    // Other profiles pass through unchanged with no flags.
    if (profile == (pixel ? "ps_1_1" : "vs_1_1")) {
        const float held = pixel ? manager->PixelShaderVersion() : manager->VertexShaderVersion();
        if (held < 2.0f)
            flags = gfx9::D3DXSHADER_USE_LEGACY_D3DX9_31_DLL;
        else
            profile = pixel ? "ps_2_0" : "vs_2_0";
    }
    gfx9::Ref<gfx9::D3DXBuffer> errors;
    if (!side.code.empty()) {
        const auto length = static_cast<uint32_t>(side.code.size());
        gfx9::HRESULT result;
        if (side.language == kCompiled)
            result = gfx9::D3DXCompileShader(side.code.c_str(), length, nullptr, nullptr, side.entryPoint.c_str(),
                                             profile.c_str(), flags, code.Receive(), errors.Receive(),
                                             side.constantTable.Receive());
        else
            result = gfx9::D3DXAssembleShader(side.code.c_str(), length, nullptr, nullptr, flags, code.Receive(),
                                              nullptr);
        // Success also requires a buffer, because the callers dereference code without a further
        // test.
        if (gfx9::SUCCEEDED(result) && code) return 1;
        why = BufferText(errors);
        return 0;
    }
    RV3RenderHost* app = manager->GetApp();
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files) return 0;
    RV3FileReference reference(side.file);
    files->FindFile(reference, true);
    std::unique_ptr<RV3File> file = files->Open(reference, RV3_FILE_READ | RV3_FILE_BINARY);
    if (!file) {
        why = "the file " + side.file + " cannot be opened";
        return 0;
    }
    // A negative size is raised to 0 first; cast directly, it would become an enormous length. The
    // resize then cuts the string to the bytes actually read, so no padding reaches the compiler.
    std::string contents(static_cast<std::size_t>(std::max(file->GetSize(), 0)), '\0');
    contents.resize(file->ReadRaw(static_cast<uint32_t>(contents.size()), contents.data()));
    file->Close();
    const auto length = static_cast<uint32_t>(contents.size());
    if (gfx9::SUCCEEDED(gfx9::D3DXCompileShader(contents.c_str(), length, nullptr, nullptr, side.entryPoint.c_str(),
                                                profile.c_str(), flags, code.Receive(), errors.Receive(),
                                                side.constantTable.Receive())) &&
        code)
        return 1;
    // The table must be empty before the assembly attempt. Assembled code has none, and a leftover
    // table would send its constants by way of UploadHLSLConstant instead of by register.
    side.constantTable.Reset();
    if (gfx9::SUCCEEDED(gfx9::D3DXAssembleShader(contents.c_str(), length, nullptr, nullptr, flags, code.Receive(),
                                                 errors.Receive())) &&
        code)
        return 1;
    if (errors && errors->GetBufferPointer())
        plat::DebugOutput(std::string(static_cast<const char*>(errors->GetBufferPointer())));
    // The compiler's words were just written.
    return 0;
}

// Builds the vertex shader if it does not exist yet, makes it current and uploads its constants.
// Returns 0 when there is no shader to set, which makes Apply fail.
int32_t RV3ShaderPass::SetupVertexShader() {
    RV3ShaderManager* manager = Manager();
    gfx9::Device* device = manager ? manager->Device() : nullptr;
    if (!manager) return 0;
    if (!m_vertexShader && device && (!m_vertex.file.empty() || !m_vertex.code.empty())) {
        gfx9::Ref<gfx9::D3DXBuffer> code;
        std::string why;
        if (BuildCode(m_vertex, false, code, why) != 1) {
            ReportBuildFailure(m_vertex, false, why);
            return 0;
        }
        if (gfx9::FAILED(device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(),
                                                    m_vertexShader.Receive()))) {
            // The table describes code that never became a shader, so it goes too; the next
            // attempt starts without it.
            m_vertex.constantTable.Reset();
            ReportBuildFailure(m_vertex, false, "the device refused its code");
            return 0;
        }
    }
    if (!m_vertexShader) return 0;
    // When the manager reports a nonzero result, the upload records of this pass no longer count,
    // so each binding is marked as not uploaded. This must happen before the loop below, which
    // could otherwise skip constants whose change counter looks unchanged.
    if (manager->SetVertexShader(m_vertexShader.Get()))
        for (RV3ShaderConstantBinding& binding : m_vertex.constants)
            binding.uploadedChangeCount = RV3ShaderConstantBinding::kNotUploaded;
    for (RV3ShaderConstantBinding& binding : m_vertex.constants) UploadVertexConstant(&binding);
    return 1;
}

// Same course as SetupVertexShader for the pixel side, and additionally binds the textures.
// Texture bindings are used only on this route; without a pixel shader the texture stages run
// instead.
int32_t RV3ShaderPass::SetupPixelShader() {
    RV3ShaderManager* manager = Manager();
    gfx9::Device* device = manager ? manager->Device() : nullptr;
    if (!manager) return 0;
    if (!m_pixelShader && device && (!m_pixel.file.empty() || !m_pixel.code.empty())) {
        gfx9::Ref<gfx9::D3DXBuffer> code;
        std::string why;
        if (BuildCode(m_pixel, true, code, why) != 1) {
            ReportBuildFailure(m_pixel, true, why);
            return 0;
        }
        if (gfx9::FAILED(device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(),
                                                   m_pixelShader.Receive()))) {
            m_pixel.constantTable.Reset();
            ReportBuildFailure(m_pixel, true, "the device refused its code");
            return 0;
        }
    }
    if (!m_pixelShader) return 0;
    if (manager->SetPixelShader(m_pixelShader.Get()))
        for (RV3ShaderConstantBinding& binding : m_pixel.constants)
            binding.uploadedChangeCount = RV3ShaderConstantBinding::kNotUploaded;
    for (RV3ShaderConstantBinding& binding : m_pixel.constants) UploadPixelConstant(&binding);
    for (RV3ShaderTextureBinding& binding : m_textureBindings) BindTexture(&binding);
    return 1;
}

// Clears the vertex shader and hands the three global matrices to the device as fixed-function
// transforms. A missing matrix is skipped and leaves that transform as it was; the result is still
// 1.
int32_t RV3ShaderPass::SetupFixedTransforms() {
    RV3ShaderManager* manager = Manager();
    manager->SetVertexShader(nullptr);
    const std::pair<const char*, gfx9::D3DTRANSFORMSTATETYPE> transforms[] = {
        {"WorldMat", gfx9::D3DTS_WORLD}, {"ViewMat", gfx9::D3DTS_VIEW}, {"ProjMat", gfx9::D3DTS_PROJECTION}};
    gfx9::Device* device = manager->Device();
    for (const auto& [name, state] : transforms) {
        float* values = nullptr;
        // This lookup counts a change on the matrix although it is only read here, so shader
        // constants bound to the same parameter see a new counter afterwards.
        if (!EditShaderMatrixParam(name, values, manager->Params()) || !device) continue;
        gfx9::D3DMATRIX matrix{};
        std::copy(values, values + 16, &matrix.m[0][0]);
        device->SetTransform(state, &matrix);
    }
    return 1;
}

// Applies the stages in order and closes the chain behind them. With two stages, 0 and 1 are
// applied, stage 2 gets DISABLE for colour and alpha, and the textures from slot 2 upward are
// cleared so that none stay bound from an earlier draw. The limit in Load keeps the closing stage
// within range.
int32_t RV3ShaderPass::SetupTextureStages() {
    RV3ShaderManager* manager = Manager();
    manager->SetPixelShader(nullptr);
    uint32_t n = 0;
    for (const auto& stage : m_stages) stage->Apply(n++);
    manager->SetTextureStageState(n, gfx9::D3DTSS_COLOROP, gfx9::D3DTOP_DISABLE);
    manager->SetTextureStageState(n, gfx9::D3DTSS_ALPHAOP, gfx9::D3DTOP_DISABLE);
    for (uint32_t j = n; j < static_cast<uint32_t>(RV3ShaderManager::kTextureSlots); ++j)
        manager->SetTexture(j, nullptr);
    return 1;
}

// Finds the binding that refers to the manager's parameter at index. A binding is compared by name
// until it matches once; the parameter is then stored in it and later searches compare pointers.
// Null when the index has no parameter or no binding uses it; the first match wins.
RV3ShaderConstantBinding* RV3ShaderPass::FindBinding(std::vector<RV3ShaderConstantBinding>& bindings,
                                                     int32_t index) {
    RV3ShaderManager* manager = Manager();
    RV3ShaderParam* param = manager ? manager->GetParam(index) : nullptr;
    if (!param) return nullptr;
    for (RV3ShaderConstantBinding& binding : bindings) {
        if (binding.param ? binding.param == param : binding.name == param->name) {
            binding.param = param;
            return &binding;
        }
    }
    return nullptr;
}

RV3ShaderConstantBinding* RV3ShaderPass::FindParamBinding(int32_t index) { return FindBinding(m_vertex.constants, index); }
RV3ShaderConstantBinding* RV3ShaderPass::FindPixelParamBinding(int32_t index) {
    return FindBinding(m_pixel.constants, index);
}

RV3ShaderTextureBinding* RV3ShaderPass::FindTextureParamBinding(int32_t index) {
    RV3ShaderManager* manager = Manager();
    RV3ShaderParam* param = manager ? manager->GetParam(index) : nullptr;
    if (!param) return nullptr;
    for (RV3ShaderTextureBinding& binding : m_textureBindings) {
        if (binding.param ? binding.param == param : binding.name == param->name) {
            // The parameter is stored only if it really is a texture. A binding whose name matches
            // another type is still returned, but goes on being compared by name.
            if (param->type == RV3ShaderParam::kTexture) binding.param = param;
            return &binding;
        }
    }
    return nullptr;
}

// The constant table exists only when the code was compiled. With it the constant goes through the
// table, without it to the register given in the binding. UploadPixelConstant chooses the same
// way.
int32_t RV3ShaderPass::UploadVertexConstant(RV3ShaderConstantBinding* binding) {
    RV3ShaderManager* manager = Manager();
    if (!manager) return 0;
    return m_vertex.constantTable ? manager->UploadHLSLConstant(binding, m_vertex.constantTable.Get())
                                  : manager->UploadVertexConstant(binding);
}

int32_t RV3ShaderPass::UploadPixelConstant(RV3ShaderConstantBinding* binding) {
    RV3ShaderManager* manager = Manager();
    if (!manager) return 0;
    return m_pixel.constantTable ? manager->UploadHLSLConstant(binding, m_pixel.constantTable.Get())
                                 : manager->UploadPixelConstant(binding);
}

int32_t RV3ShaderPass::BindTexture(RV3ShaderTextureBinding* binding) {
    RV3ShaderManager* manager = Manager();
    if (!binding || !manager) return 1;
    // The global is looked up by name once and then kept in the binding. While it does not exist
    // yet, the lookup is repeated on each call, so a parameter registered later is still picked
    // up.
    if (!binding->param) binding->param = FindShaderParam(binding->name, manager->Params());
    RV3TextureResource* texture = LoadedTexture(binding->param);
    // A parameter without a (loadable) texture binds none: the sampler would
    // otherwise show whatever the previous draw left bound to it.
    manager->SetTexture(binding->sampler, texture && texture->Cache() == 1 ? texture->GetTexture() : nullptr);
    return 1;
}
