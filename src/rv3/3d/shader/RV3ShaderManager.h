#pragma once
// The one place through which the program talks to the programmable part of
// the device: the global shader parameters (39 built in, more registered by
// the application), the shaders by file name, parameter lists copied into the
// globals before a draw, and a cache of the device state the passes set so
// that a call that would change nothing never reaches the device. Constants
// of compiled shaders go up only when their parameter was written since.
//
// The resources read the device capabilities here and keep here the record
// of the index and vertex buffers last bound, which ResetStateCache forgets.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx9/ConstantTable.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Types.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/resources/RV3BoundStateCache.h"

class RV3RenderHost;
class RV3Shader;
class RV3ShaderPass;
struct RV3ShaderConstantBinding;
class RV3TextureResource;

class RV3ShaderManager final : public RV3BoundStateCache {
public:
    static constexpr int32_t kBuiltInCount = 39;
    static constexpr uint32_t kUnset = 0xFFFFFFFFu;
    static constexpr int32_t kRenderStates = 500;
    static constexpr int32_t kStages = 16;
    static constexpr int32_t kStageStates = 50;
    static constexpr int32_t kSamplers = 16;
    static constexpr int32_t kSamplerStates = 20;
    static constexpr int32_t kTextureSlots = 8;

    RV3ShaderManager();
    ~RV3ShaderManager();
    RV3ShaderManager(const RV3ShaderManager&) = delete;
    RV3ShaderManager& operator=(const RV3ShaderManager&) = delete;

    // Queries the device caps, takes their shader versions, resets the caches and
    // registers the built-in parameters; 0 without a Direct3D object or caps.
    int32_t Init(RV3RenderHost* app);
    // Destroys the shaders and the global parameters; 1.
    int32_t Shutdown();
    // The configured shader models.
    void SetPixelShaderVersion(uint32_t major, uint32_t minor);
    void SetVertexShaderVersion(uint32_t major, uint32_t minor);
    // Versions as major + minor / 10, the way shader files state them.
    float PixelShaderVersion() const;
    float VertexShaderVersion() const;
    // The shader of that file name (folder and letter case ignored), made on
    // first request; null for an empty name; raises when the file is nowhere.
    RV3Shader* GetShader(const std::string& name);
    // The same, or null when the file is nowhere: for callers that draw every
    // frame and go on without the shader. A name found nowhere is not looked
    // for again (a search walks every mounted folder) until ReleaseShaders.
    RV3Shader* FindShader(const std::string& name);
    // Empties every shader so that each reads its file again, and forgets the
    // names found nowhere; 1.
    int32_t ReleaseShaders();
    // Where shader files are looked for.
    void SetShaderFolder(const std::wstring& folder) { m_shaderFolder = folder; }
    RV3RenderHost* GetApp() const { return m_app; }
    // The display's device, or null.
    gfx9::Device* Device() const;

    // Index 0-38 a built-in (5 is none), 39 + i entry i of the registered table.
    RV3ShaderParam* GetParam(int32_t index) const;
    int32_t SetFloatParam(int32_t index, float value);
    int32_t SetVectorParam(int32_t index, const float value[4]);
    int32_t SetMatrixParam(int32_t index, const float value[16]);
    int32_t SetTextureParam(int32_t index, RV3TextureResource* texture);
    int32_t GetFloatParam(int32_t index, float& out);
    int32_t EditVectorParam(int32_t index, float*& out);
    int32_t EditMatrixParam(int32_t index, float*& out);
    int32_t GetTextureParam(int32_t index, RV3TextureResource*& out);
    // The application's own parameters (its array, kept by it).
    void SetRegisteredParams(RV3ShaderParam* const* table, uint32_t count);
    RV3ShaderParamList& Params() { return m_params; }
    // Copies every entry of list into the global of its name.
    void SetParams(RV3ShaderParamList& list);
    // Loads and caches every texture entry; 0 at the first that fails.
    int32_t CacheTextureParams(RV3ShaderParamList& list);
    // Drops the texture of every texture entry; 1.
    int32_t ReleaseTextureParams(RV3ShaderParamList& list);

    int32_t SetRenderState(uint32_t state, uint32_t value);
    int32_t SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    // Stages 0 to 7 only; 0 for any other.
    int32_t SetTexture(uint32_t stage, gfx9::BaseTexture* texture);
    // Clears every stage bound to texture.
    int32_t UnbindTexture(gfx9::BaseTexture* texture) override;
    // True when the shader changed; a change zeroes every global's counter.
    bool SetVertexShader(gfx9::VertexShader* shader);
    bool SetPixelShader(gfx9::PixelShader* shader);
    // Forgets all device state (after a device reset); no device call; 1.
    int32_t ResetStateCache();
    RV3ShaderPass* GetCurrentPass() const { return m_currentPass; }
    void SetCurrentPass(RV3ShaderPass* pass) { m_currentPass = pass; }
    bool InScene() const { return m_inScene; }
    void SetInScene(bool on) override { m_inScene = on; }

    // By register, every call (assembled shaders).
    int32_t UploadVertexConstant(RV3ShaderConstantBinding* binding);
    int32_t UploadPixelConstant(RV3ShaderConstantBinding* binding);
    // Through the compiled shader's table, only when the parameter changed.
    int32_t UploadHLSLConstant(RV3ShaderConstantBinding* binding, gfx9::ConstantTable* table);

    // Whether a method's condition holds (true for names not in the table).
    bool CheckCondition(const std::string& name, bool value) const;

    const gfx9::D3DCAPS9& GetDeviceCaps() const override { return m_deviceCaps; }
    void SetDeviceCaps(const gfx9::D3DCAPS9& caps) { m_deviceCaps = caps; }
    // Resource id of the index buffer last set on the device; 0 for none.
    int32_t GetCurrentIndexBuffer() const override { return m_currentIndexBuffer; }
    void SetCurrentIndexBuffer(int32_t id) override { m_currentIndexBuffer = id; }
    // Resource ids of the vertex buffers last set, one per stream number;
    // the buffer resources grow and write it.
    std::vector<int32_t>& StreamBuffers() override { return m_streamBuffers; }

private:
    // The shader of a file-name part, made when its file is found; null when it is nowhere.
    RV3Shader* Lookup(const std::wstring& wanted);
    int32_t UploadByRegister(RV3ShaderConstantBinding* binding, bool pixel);
    RV3ShaderParam* OfType(int32_t index, int32_t type) const;
    void ZeroCounters();

    RV3RenderHost*                          m_app = nullptr;
    int32_t                                 m_shaderIds = 0;
    std::wstring                            m_shaderFolder;
    bool                                    m_inScene = false;
    std::vector<std::unique_ptr<RV3Shader>> m_shaders;
    std::set<std::wstring> m_missing;  // file-name parts found nowhere, lower case
    RV3ShaderParamList                      m_params;
    std::array<RV3ShaderParam*, kBuiltInCount> m_builtIn{};
    uint32_t                                m_registeredCount = 0;
    RV3ShaderParam* const*                  m_registered = nullptr;
    RV3ShaderPass*                          m_currentPass = nullptr;
    int32_t                                 m_currentIndexBuffer = 0;
    std::vector<int32_t>                    m_streamBuffers;
    gfx9::VertexShader*                     m_vertexShader = nullptr;
    gfx9::PixelShader*                      m_pixelShader = nullptr;
    gfx9::D3DCAPS9                          m_deviceCaps{};
    std::map<std::string, bool>             m_conditions;
    std::vector<uint32_t>                   m_renderStates;
    std::vector<uint32_t>                   m_stageStates;
    std::vector<uint32_t>                   m_samplerStates;
    std::array<gfx9::BaseTexture*, kTextureSlots> m_textures{};
    uint32_t m_pixelMajor = 0, m_pixelMinor = 0, m_vertexMajor = 0, m_vertexMinor = 0;
};
