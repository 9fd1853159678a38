#pragma once
// The contents of one shader file reduced to one method: the first, in file
// order, whose version requirements and conditions hold and whose passes
// load. Drawing code selects the method, sets the vertex declaration built
// from the method's streams, binds its mesh buffers to those streams and
// applies the passes around its draw calls. The file is read on the first
// SelectMethod and again after the manager empties the shader.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/shader/RV3ShaderVertexStream.h"

class RV3ConfigNode;
class RV3ShaderManager;
class RV3ShaderPass;
class RV3SharedVBChunk;
struct RV3ShaderConstantBinding;
struct RV3ShaderTextureBinding;

// A mesh's vertex stream as the shader matches it: its layout signature and
// the shared buffer chunk holding its vertices.
struct RV3ShaderMeshStream {
    std::vector<uint32_t> signature;
    RV3SharedVBChunk*     chunk = nullptr;
};

class RV3Shader {
public:
    // SetStreamSources modes.
    static constexpr int32_t kPlainStreams = 0;
    static constexpr int32_t kMorphFrom = 1;
    static constexpr int32_t kMorphTo = 2;

    RV3Shader();
    ~RV3Shader();
    RV3Shader(const RV3Shader&) = delete;
    RV3Shader& operator=(const RV3Shader&) = delete;

    // Given once by the manager.
    void SetSource(RV3ShaderManager* manager, int32_t id, const std::string& file);
    // 1 with a method chosen; 0 when the file cannot be read; raises when no method is valid.
    int32_t SelectMethod();
    // Whether any pass runs a vertex shader.
    bool UsesVertexShader() const;
    // Whether any pass binds a vertex constant of that exact name.
    bool UsesParam(const std::string& name) const;
    // Builds the declaration from the streams once; 1, or 0 without streams or entries to spare.
    int32_t CreateVertexDeclaration();
    // Makes the declaration current; 1 or 0.
    int32_t SetVertexDeclaration();
    // Binds the matching mesh streams to this shader's stream numbers for the mode; 1 or 0.
    int32_t SetStreamSources(const std::vector<RV3ShaderMeshStream>& meshStreams, int32_t mode);
    // Apply and End of every pass in order; false at the first that fails.
    bool ApplyPasses();
    // Drops the passes (not loaded afterwards).
    void ReleasePasses();
    // Drops the declaration and the streams.
    void ReleaseStreams();
    // Drops passes, streams and parameters, so the file is read again.
    void Empty();

    // Lookups and uploads by pass index; null or 0 past the last pass.
    RV3ShaderConstantBinding* FindPixelParamBinding(std::size_t pass, int32_t index) const;
    RV3ShaderConstantBinding* FindParamBinding(std::size_t pass, int32_t index) const;
    RV3ShaderTextureBinding* FindTextureParamBinding(std::size_t pass, int32_t index) const;
    int32_t UploadPixelConstant(std::size_t pass, RV3ShaderConstantBinding* binding) const;
    int32_t UploadVertexConstant(std::size_t pass, RV3ShaderConstantBinding* binding) const;
    int32_t BindTexture(std::size_t pass, RV3ShaderTextureBinding* binding) const;

    int32_t GetId() const { return m_id; }
    RV3ShaderManager* GetManager() const { return m_manager; }
    const std::string& GetFileName() const { return m_fileName; }
    bool IsLoaded() const { return m_loaded; }
    const std::vector<std::unique_ptr<RV3ShaderPass>>& Passes() const { return m_passes; }
    RV3ShaderParamList& Params() { return m_params; }
    const std::vector<std::unique_ptr<RV3ShaderVertexStream>>& Streams() const { return m_streams; }
    gfx9::VertexDeclaration* GetVertexDeclaration() const { return m_declaration.Get(); }

private:
    bool LoadMethod(RV3ConfigNode& method);
    bool CheckCaps(RV3ConfigNode& method) const;
    bool CheckConditions(RV3ConfigNode& method) const;
    void LoadStreams(RV3ConfigNode& method);
    RV3ShaderPass* PassAt(std::size_t index) const;

    int32_t                                             m_id = 0;
    RV3ShaderManager*                                   m_manager = nullptr;
    std::string                                         m_fileName;
    bool                                                m_loaded = false;
    std::vector<std::unique_ptr<RV3ShaderPass>>         m_passes;
    RV3ShaderParamList                                  m_params;
    std::vector<std::unique_ptr<RV3ShaderVertexStream>> m_streams;
    gfx9::Ref<gfx9::VertexDeclaration>                  m_declaration;
};
