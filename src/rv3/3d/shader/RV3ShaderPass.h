#pragma once
// One pass of a shader's method: the render states, sampler states, texture
// bindings and the vertex and pixel shader (or fixed-function transforms and
// texture stages) made current before one draw. Every device state goes
// through the shader manager's caches, and a pass that is already current
// skips its whole state block; shaders are built on the first Apply and
// retried on every Apply while the build fails.
//
// The small records a pass owns (blend, stencil, sampler state, constant
// and texture bindings) live here with it; the fixed-function texture stage
// is RV3ShaderTextureStage.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx9/ConstantTable.h"
#include "platform/gfx9/D3DXBuffer.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"

class RV3ConfigNode;
class RV3Shader;
class RV3ShaderManager;
class RV3ShaderParam;
class RV3ShaderTextureStage;

struct RV3ShaderBlendState {
    uint32_t srcBlend = 5;    // D3DBLEND_SRCALPHA
    uint32_t destBlend = 6;   // D3DBLEND_INVSRCALPHA
    int32_t  alphaRef = 128;
    uint32_t alphaFunc = 7;   // D3DCMP_GREATEREQUAL: what alpha testing against a reference means
};

struct RV3ShaderStencilState {
    int32_t  ref = 0;
    uint32_t func = 8;   // D3DCMP_ALWAYS
    uint32_t zFail = 1;  // D3DSTENCILOP_KEEP
    uint32_t fail = 1;
    uint32_t pass = 1;
};

struct RV3ShaderSamplerState {
    uint32_t sampler = 0;
    uint32_t type = 0;
    uint32_t value = 0;
};

// One shader constant fed from the manager parameter of the same name.
struct RV3ShaderConstantBinding {
    static constexpr uint32_t kNotUploaded = 65535;

    std::string       name;
    RV3ShaderParam*   param = nullptr;
    gfx9::D3DXHANDLE  handle = nullptr;
    uint8_t           registerIndex = 0;
    uint8_t           count = 0;
    uint32_t          uploadedChangeCount = kNotUploaded;
};

// A sampler of the pixel shader fed from a texture parameter.
struct RV3ShaderTextureBinding {
    std::string     name;
    RV3ShaderParam* param = nullptr;
    uint8_t         sampler = 0;
};

class RV3ShaderPass {
public:
    // Flags.
    static constexpr uint32_t kVertexShader = 1;
    static constexpr uint32_t kPixelShader = 2;
    static constexpr uint32_t kLighting = 4;
    static constexpr uint32_t kZTest = 8;
    static constexpr uint32_t kZWrite = 16;
    static constexpr uint32_t kBlend = 32;
    static constexpr uint32_t kAlphaTest = 64;
    static constexpr uint32_t kStencil = 128;
    static constexpr uint32_t kWireframe = 256;
    static constexpr uint32_t kShadowPolys = 512;
    // Languages of inline code.
    static constexpr int32_t kAssembly = 1;
    static constexpr int32_t kCompiled = 2;

    explicit RV3ShaderPass(RV3Shader* owner);
    ~RV3ShaderPass();
    RV3ShaderPass(const RV3ShaderPass&) = delete;
    RV3ShaderPass& operator=(const RV3ShaderPass&) = delete;

    // Reads the pass block; 1. Raises only for a texture name registered with another type.
    int32_t Load(RV3ConfigNode& node);
    // Makes the pass current; 1 when it can be drawn.
    int32_t Apply();
    // After the draw; 1.
    int32_t End() { return 1; }
    int32_t SetupVertexShader();
    int32_t SetupPixelShader();
    int32_t SetupFixedTransforms();
    int32_t SetupTextureStages();
    // Bindings of the manager parameter of that index, or null.
    RV3ShaderConstantBinding* FindParamBinding(int32_t index);
    RV3ShaderConstantBinding* FindPixelParamBinding(int32_t index);
    RV3ShaderTextureBinding* FindTextureParamBinding(int32_t index);
    // One binding now, through the constant table when there is one.
    int32_t UploadVertexConstant(RV3ShaderConstantBinding* binding);
    int32_t UploadPixelConstant(RV3ShaderConstantBinding* binding);
    // Sets the binding's texture on its sampler; 1.
    int32_t BindTexture(RV3ShaderTextureBinding* binding);

    RV3Shader* GetOwner() const { return m_owner; }
    RV3ShaderManager* Manager() const;
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetCullMode() const { return m_cullMode; }
    const RV3ShaderBlendState* GetBlendState() const { return m_blend.get(); }
    const RV3ShaderStencilState* GetStencilState() const { return m_stencil.get(); }
    const std::vector<RV3ShaderSamplerState>& SamplerStates() const { return m_samplerStates; }
    const std::vector<RV3ShaderTextureBinding>& TextureBindings() const { return m_textureBindings; }
    std::vector<RV3ShaderConstantBinding>& VertexConstants() { return m_vertex.constants; }
    std::vector<RV3ShaderConstantBinding>& PixelConstants() { return m_pixel.constants; }
    const std::vector<std::unique_ptr<RV3ShaderTextureStage>>& TextureStages() const { return m_stages; }

    // "asm" 1, "hlsl" and "glsl" 2 (the compile path), else 0; case ignored.
    static int32_t ParseShaderLanguage(const std::string& text);

private:
    // What one side (vertex or pixel) of the pass keeps.
    struct Side {
        int32_t                               language = 0;
        std::string                           file;
        std::string                           code;
        std::string                           profile;
        std::string                           entryPoint;
        gfx9::Ref<gfx9::ConstantTable>        constantTable;
        std::vector<RV3ShaderConstantBinding> constants;
        // A failed build is said once; the next applies try again silently.
        bool                                  failureReported = false;
    };

    void LoadShaderKeys(RV3ConfigNode& node, bool pixel);
    void LoadSamplerKeys(RV3ConfigNode& node);
    // Compiles or assembles the side's source into code; 0 on failure, with the compiler's words in why.
    int32_t BuildCode(Side& side, bool pixel, gfx9::Ref<gfx9::D3DXBuffer>& code, std::string& why);
    // Writes the owning file, the pass and the side of a failed build to the debug output, once.
    void ReportBuildFailure(Side& side, bool pixel, const std::string& why);
    RV3ShaderConstantBinding* FindBinding(std::vector<RV3ShaderConstantBinding>& bindings, int32_t index);

    RV3Shader*                             m_owner;
    uint32_t                               m_flags = kZTest | kZWrite;
    uint32_t                               m_cullMode = 3;  // D3DCULL_CCW
    std::unique_ptr<RV3ShaderBlendState>   m_blend;
    std::unique_ptr<RV3ShaderStencilState> m_stencil;
    std::vector<RV3ShaderTextureBinding>   m_textureBindings;
    std::vector<RV3ShaderSamplerState>     m_samplerStates;
    Side                                   m_vertex;
    Side                                   m_pixel;
    gfx9::Ref<gfx9::VertexShader>          m_vertexShader;
    gfx9::Ref<gfx9::PixelShader>           m_pixelShader;
    std::vector<std::unique_ptr<RV3ShaderTextureStage>> m_stages;
};
