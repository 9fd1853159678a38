/*
 * Reads a shader file, settles on its first usable method and turns the vertex streams it read
 * into a device declaration and buffer bindings. SelectMethod must come first, as it fills the
 * parameters, streams and passes that the other methods work on. CreateVertexDeclaration and
 * SetStreamSources both walk the stream list and must number it alike, a morph stream taking two
 * numbers. Calls that name a pass by index are forwarded to that pass.
 */
#include "rv3/3d/shader/RV3Shader.h"

#include <string_view>

#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/3d/shader/RV3ShaderValueTables.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigText.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

constexpr int kAcceptLegacyRoot = 2;
// A declaration holds at most this many entries besides its end marker.
constexpr std::size_t kMaxDeclarationEntries = 15;

// Closes the file on every way out of the enclosing block, including an early return or an
// exception raised while parsing.
struct ClosingFile {
    std::unique_ptr<RV3File> file;
    ~ClosingFile() {
        if (file) file->Close();
    }
};

}  // namespace

RV3Shader::RV3Shader() = default;

RV3Shader::~RV3Shader() {
    // The manager must still exist here if one was set, because ReleasePasses asks it for its
    // current pass.
    ReleaseStreams();
    ReleasePasses();
    DeleteShaderParams(m_params);
}

void RV3Shader::SetSource(RV3ShaderManager* manager, int32_t id, const std::string& file) {
    m_manager = manager;
    m_id = id;
    m_fileName = file;
}

int32_t RV3Shader::SelectMethod() {
    if (m_loaded) return m_passes.empty() ? 0 : 1;
    RV3ProfileScope profile("RV3Shader::SelectMethod", 42);
    // ReleasePasses clears the loaded mark but leaves the streams, and LoadStreams appends;
    // without this, a second reading would add to the old streams.
    ReleaseStreams();
    RV3RenderHost* app = m_manager ? m_manager->GetApp() : nullptr;
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files) return 0;
    RV3ConfigNode root(app, std::string(), 0);
    {
        // The inner block closes the file as soon as it is parsed; the methods are then read from
        // the node tree. A return of 0 from here leaves m_loaded false, so the next call tries the
        // file again.
        ClosingFile opened{files->Open(RV3FileReference(m_fileName), RV3_FILE_READ | RV3_FILE_BINARY)};
        if (!opened.file) return 0;
        if (!root.ParseStream(opened.file.get(), "shader", kAcceptLegacyRoot, m_fileName)) return 0;
    }
    // The file's own parameters go into the list before those of a method, which LoadMethod adds
    // to the same list.
    LoadShaderParams(root, m_params);
    int32_t methods = 0;
    root.Rewind();
    while (root.FindChild("method")) {
        // Counts the rejected methods too, for the message below.
        ++methods;
        if (LoadMethod(*root.CurrentChild())) break;
    }
    // Set before the raise: after a file without a valid method, later calls answer 0 at the top
    // instead of parsing and raising again, until ReleasePasses clears the mark.
    m_loaded = true;
    if (m_passes.empty())
        RV3_THROW(RV3Exception,
                  "No methods defined in shader '" + m_fileName + "' are valid.\n" + std::to_string(methods) +
                      " methods found.\n0 successfully loaded.\n0 successfully validated.",
                  "3d\\RV3Shader");
    return 1;
}

// The manager is used unchecked here and in CheckConditions, because SelectMethod gets this far
// only after reaching the file manager through it.
bool RV3Shader::CheckCaps(RV3ConfigNode& method) const {
    method.Rewind();
    while (method.FindChild("cap")) {
        std::string word;
        float version = 0.0f;
        method.Scan("%s %f", &word, &version);
        float held = 0.0f;
        if (rv3cfg::EqualsNoCase(word, "pixelversion"))
            held = m_manager->PixelShaderVersion();
        else if (rv3cfg::EqualsNoCase(word, "vertexversion"))
            held = m_manager->VertexShaderVersion();
        else
            continue;
        // An equal version is enough: a method asking for 2.0 passes with 2.0 held and is rejected
        // with 1.1. Words other than the two above are skipped and never reject a method.
        if (version > held) return false;
    }
    return true;
}

bool RV3Shader::CheckConditions(RV3ConfigNode& method) const {
    method.Rewind();
    while (method.FindChild("condition")) {
        std::string name;
        bool value = false;
        method.Scan("%s %b", &name, &value);
        // All conditions must hold; a method that lists none is accepted.
        if (!m_manager->CheckCondition(name, value)) return false;
    }
    return true;
}

void RV3Shader::LoadStreams(RV3ConfigNode& method) {
    method.Rewind();
    while (method.FindChild("vertexstream")) {
        RV3ConfigNode& node = *method.CurrentChild();
        bool morph = false;
        node.GetAttributeAsData("morphstream", &morph, RV3ValueBool);
        auto stream = std::make_unique<RV3ShaderVertexStream>(morph);
        node.Rewind();
        while (node.FindChild("vertexelement")) {
            RV3ShaderVertexElement element;
            std::string usage = "texcoord";
            std::string type = "float3";
            node.Scan("%s %s %s", &element.name, &usage, &type);
            element.kind = ParseVertexMapKind(element.name);
            // Also sets the element's size, counted in units of 4 bytes as CreateVertexDeclaration
            // expects.
            element.type = ParseDeclType(type, element.size);
            if (!usage.empty() && usage.back() >= '0' && usage.back() <= '9') {
                // A final digit is the usage index and is cut off before the usage is looked up:
                // "texcoord1" becomes "texcoord" with index 1.
                element.usageIndex = usage.back() - '0';
                usage.pop_back();
            }
            element.usage = ParseDeclUsage(usage);
            stream->AddElement(element);
        }
        // The order of the list fixes the stream numbers used by the declaration and by
        // SetStreamSources.
        m_streams.push_back(std::move(stream));
    }
}

bool RV3Shader::LoadMethod(RV3ConfigNode& method) {
    // Checked before anything is loaded, so a method refused here adds no parameters or streams.
    if (!CheckCaps(method) || !CheckConditions(method)) return false;
    LoadShaderParams(method, m_params);
    LoadStreams(method);
    method.Rewind();
    while (method.FindChild("pass")) {
        auto pass = std::make_unique<RV3ShaderPass>(this);
        // A pass that does not load is left out, so pass indices count loaded passes only: if the
        // first of three fails, the file's second pass has index 0.
        if (pass->Load(*method.CurrentChild()) == 1) m_passes.push_back(std::move(pass));
    }
    return !m_passes.empty();
}

bool RV3Shader::UsesVertexShader() const {
    for (const auto& pass : m_passes)
        if (pass->GetFlags() & RV3ShaderPass::kVertexShader) return true;
    return false;
}

bool RV3Shader::UsesParam(const std::string& name) const {
    for (const auto& pass : m_passes)
        for (const RV3ShaderConstantBinding& binding : pass->VertexConstants())
            if (binding.name == name) return true;
    return false;
}

int32_t RV3Shader::CreateVertexDeclaration() {
    if (m_declaration) return 1;
    RV3ProfileScope profile("RV3Shader::CreateVertexDeclaration", 114);
    if (m_streams.empty()) return 0;
    std::vector<gfx9::D3DVERTEXELEMENT9> entries;
    uint16_t stream = 0;
    for (const auto& shaderStream : m_streams) {
        // A morph stream is declared twice with the same layout, under two stream numbers. The
        // second copy raises each usage index by k = 1, which keeps its elements distinct from the
        // first's. Its elements therefore count twice towards the limit: 8 of them make 16
        // entries, and no declaration is built.
        const int copies = shaderStream->IsMorph() ? 2 : 1;
        for (int k = 0; k < copies; ++k, ++stream) {
            uint16_t offset = 0;
            for (const RV3ShaderVertexElement& element : shaderStream->Elements()) {
                entries.push_back({stream, offset, static_cast<uint8_t>(element.type),
                                   static_cast<uint8_t>(gfx9::D3DDECLMETHOD_DEFAULT),
                                   static_cast<uint8_t>(element.usage),
                                   static_cast<uint8_t>(element.usageIndex + k)});
                // Elements are packed without gaps: after one of size 3 the next starts at byte
                // 12, and after a further one of size 2 at byte 20.
                offset = static_cast<uint16_t>(offset + 4 * element.size);
            }
        }
    }
    // A declaration has room for so many entries only; a file asking for more gets none.
    if (entries.size() > kMaxDeclarationEntries) return 0;
    entries.push_back(gfx9::D3DDECL_END());
    gfx9::Device* device = m_manager ? m_manager->Device() : nullptr;
    if (!device) return 0;
    device->CreateVertexDeclaration(entries.data(), m_declaration.Receive());
    // Success is judged by whether an object was received. After a failure m_declaration stays
    // empty, so the next call tries again.
    return m_declaration ? 1 : 0;
}

int32_t RV3Shader::SetVertexDeclaration() {
    // Built on first use, and again after ReleaseStreams has dropped it and new streams were read.
    if (!m_declaration && !m_streams.empty()) CreateVertexDeclaration();
    if (!m_declaration) return 0;
    gfx9::Device* device = m_manager ? m_manager->Device() : nullptr;
    return device && gfx9::SUCCEEDED(device->SetVertexDeclaration(m_declaration.Get())) ? 1 : 0;
}

int32_t RV3Shader::SetStreamSources(const std::vector<RV3ShaderMeshStream>& meshStreams, int32_t mode) {
    if (mode < kPlainStreams || mode > kMorphTo) return 1;
    uint32_t number = 0;
    for (const auto& stream : m_streams) {
        // The number advances for skipped streams too, to stay in step with the declaration. For a
        // plain, a morph and a plain stream the first numbers are 0, 1 and 3: kPlainStreams binds
        // 0 and 3, kMorphFrom binds 1 and kMorphTo binds 2. A shader mixing both kinds thus needs
        // a call for each mode.
        const uint32_t first = number;
        number += stream->IsMorph() ? 2 : 1;
        uint32_t target = 0;
        if (mode == kPlainStreams && !stream->IsMorph())
            target = first;
        else if (mode == kMorphFrom && stream->IsMorph())
            target = first;
        else if (mode == kMorphTo && stream->IsMorph())
            target = first + 1;
        else
            continue;
        const RV3ShaderMeshStream* match = nullptr;
        for (const RV3ShaderMeshStream& mesh : meshStreams)
            if (mesh.signature == stream->Signature()) {
                match = &mesh;
                break;
            }
        // Every stream of the mode needs a mesh stream of the same signature whose chunk is
        // placed. On failure the streams bound earlier in the loop stay bound. A mode that fits no
        // stream binds nothing and gives 1.
        if (!match || !match->chunk || !match->chunk->IsCached()) return 0;
        if (!match->chunk->SetStreamSource(target, stream->Stride())) return 0;
    }
    return 1;
}

bool RV3Shader::ApplyPasses() {
    for (const auto& pass : m_passes) {
        // End is called only after a successful Apply; the passes after a failed one are not
        // tried.
        if (pass->Apply() != 1) return false;
        pass->End();
    }
    return true;
}

void RV3Shader::ReleasePasses() {
    // The manager keeps a plain pointer to the current pass, which would dangle once the passes
    // are destroyed.
    if (m_manager)
        for (const auto& pass : m_passes)
            if (m_manager->GetCurrentPass() == pass.get()) m_manager->SetCurrentPass(nullptr);
    m_passes.clear();
    m_loaded = false;
}

void RV3Shader::ReleaseStreams() {
    // The declaration is built from the streams and goes with them; CreateVertexDeclaration
    // returns early while one exists and would keep the old layout.
    m_declaration.Reset();
    m_streams.clear();
}

void RV3Shader::Empty() {
    // Also clears the loaded mark. The manager, id and file name stay, so SelectMethod can read
    // the file anew.
    ReleasePasses();
    ReleaseStreams();
    DeleteShaderParams(m_params);
}

// The one range check for the calls below; before a method is selected every index gives null. The
// pass remains owned by the shader and is gone after ReleasePasses.
RV3ShaderPass* RV3Shader::PassAt(std::size_t index) const {
    return index < m_passes.size() ? m_passes[index].get() : nullptr;
}

RV3ShaderConstantBinding* RV3Shader::FindPixelParamBinding(std::size_t pass, int32_t index) const {
    RV3ShaderPass* p = PassAt(pass);
    return p ? p->FindPixelParamBinding(index) : nullptr;
}
RV3ShaderConstantBinding* RV3Shader::FindParamBinding(std::size_t pass, int32_t index) const {
    RV3ShaderPass* p = PassAt(pass);
    return p ? p->FindParamBinding(index) : nullptr;
}
RV3ShaderTextureBinding* RV3Shader::FindTextureParamBinding(std::size_t pass, int32_t index) const {
    RV3ShaderPass* p = PassAt(pass);
    return p ? p->FindTextureParamBinding(index) : nullptr;
}
int32_t RV3Shader::UploadPixelConstant(std::size_t pass, RV3ShaderConstantBinding* binding) const {
    RV3ShaderPass* p = PassAt(pass);
    return p ? p->UploadPixelConstant(binding) : 0;
}
int32_t RV3Shader::UploadVertexConstant(std::size_t pass, RV3ShaderConstantBinding* binding) const {
    RV3ShaderPass* p = PassAt(pass);
    return p ? p->UploadVertexConstant(binding) : 0;
}
int32_t RV3Shader::BindTexture(std::size_t pass, RV3ShaderTextureBinding* binding) const {
    RV3ShaderPass* p = PassAt(pass);
    return p ? p->BindTexture(binding) : 0;
}
