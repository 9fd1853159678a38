/*
 * Keeps named shader parameters of four types in lists and fills those lists from code or from
 * configuration nodes. The name is the key within a list, and registering it again returns the
 * existing entry. On a type clash the Set functions answer 0, while RegisterShaderParam and the
 * loaders raise. The float, vector and matrix setters raise the change counter that the shader
 * manager compares before an upload; the loaders write values without touching it. Texture
 * parameters hold a counted reference to their resource.
 */
#include "rv3/3d/shader/RV3ShaderParam.h"

#include <cstring>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageEntry.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

RV3ShaderParam::~RV3ShaderParam() = default;

RV3ShaderTextureParam::~RV3ShaderTextureParam() { Hold(nullptr); }

// The parameter owns one reference to the texture it holds. Null is accepted and just gives the
// old one back.
void RV3ShaderTextureParam::Hold(RV3TextureResource* newTexture) {
    if (texture) texture->DecRef();
    texture = newTexture;
    if (texture) texture->AddRef();
}

// Answers read-only variables about the held texture; a write, or a parameter without a texture,
// gives false. A 512 by 256 image has an aspect of 2.0. The last argument of ParseTypedXMLValue
// names the type of the source, and kind the type wanted in value.
bool RV3ShaderTextureParam::ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) {
    if (!var || !value || !texture || write) return false;
    const uint32_t width = texture->GetImageWidth();
    const uint32_t height = texture->GetImageHeight();
    switch (var->GetScopeId()) {
    case RV3ExpressionManager::Aspect: {
        const float aspect = width == 0 ? 0.0f : static_cast<float>(width) / static_cast<float>(height);
        return ParseTypedXMLValue(value, kind, &aspect, RV3ValueFloat);
    }
    case RV3ExpressionManager::Height: return ParseTypedXMLValue(value, kind, &height, RV3ValueUInt);
    case RV3ExpressionManager::Width: return ParseTypedXMLValue(value, kind, &width, RV3ValueUInt);
    default: return false;
    }
}

namespace {

[[noreturn]] void RaiseTypeClash(const std::string& name) {
    RV3_THROW(RV3Exception, "Cannot register the same shader parameter with different types: " + name,
              "3d\\RV3ShaderManager");
}

// An unknown type gives null, which RegisterShaderParam passes on without adding anything to its
// list.
std::unique_ptr<RV3ShaderParam> MakeParam(const std::string& name, int32_t type) {
    switch (type) {
    case RV3ShaderParam::kFloat: return std::make_unique<RV3ShaderFloatParam>(name);
    case RV3ShaderParam::kVector: return std::make_unique<RV3ShaderVectorParam>(name);
    case RV3ShaderParam::kMatrix: return std::make_unique<RV3ShaderMatrixParam>(name);
    case RV3ShaderParam::kTexture: return std::make_unique<RV3ShaderTextureParam>(name);
    default: return nullptr;
    }
}

// Registers and copies count floats; counts a change.
int32_t SetValues(const std::string& name, int32_t type, const float* values, RV3ShaderParamList& list) {
    if (name.empty()) return 0;
    // Looking first keeps a type clash from raising: an existing entry of another type reaches the
    // test below and gives 0.
    RV3ShaderParam* param = FindShaderParam(name, list);
    if (!param) param = RegisterShaderParam(name, type, list);
    if (!param || param->type != type) return 0;
    ++param->changeCounter;
    // Copies as many floats as the parameter holds, so values must point to at least that many.
    std::memcpy(param->Values(), values, sizeof(float) * static_cast<std::size_t>(param->ValueCount()));
    return 1;
}

// Creates nothing, unlike SetValues: an absent name gives 0 and leaves out untouched. The pointer
// leads into the parameter's own storage, and the change is counted now, before the caller has
// written anything.
int32_t EditValues(const std::string& name, int32_t type, float*& out, const RV3ShaderParamList& list) {
    RV3ShaderParam* param = FindShaderParam(name, list);
    if (!param || param->type != type) return 0;
    ++param->changeCounter;
    out = param->Values();
    return 1;
}

// The engine message of that index, or the fallback while no language file supplies it.
std::wstring EngineText(uint32_t index, const wchar_t* fallback) {
    // This runs while another error is being reported, so a std::exception from the language
    // lookup is swallowed rather than allowed to take its place. An empty text counts as absent
    // too.
    try {
        const RV3LanguageEntry* entry = nullptr;
        if (GetLanguage(kLanguageRV3).TryGetString(index, entry) && entry && !entry->text.empty())
            return entry->text;
    } catch (const std::exception&) {
    }
    return fallback;
}

[[noreturn]] void RaiseEntry(uint32_t index, const wchar_t* fallback, const std::string& name) {
    std::wstring text = EngineText(index, fallback);
    const std::wstring placeholder = L"%NAME%";
    const std::wstring wideName = ToWide(name);
    // The search resumes behind the inserted name. Resuming at the same place would never end for
    // a name that itself contains the placeholder.
    for (std::size_t at = text.find(placeholder); at != std::wstring::npos;
         at = text.find(placeholder, at + wideName.size()))
        text.replace(at, placeholder.size(), wideName);
    RV3_THROW(RV3Exception, text, "3d\\RV3ShaderManager");
}

// The first value of the sub-element key of node, as text; false when absent.
bool SubText(RV3ConfigNode& node, const char* key, std::string& out) {
    // FindChild goes on from the last child found, which the loops in LoadShaderParams rely on.
    // The rewind lets the sub-elements stand in any order.
    node.Rewind();
    if (!node.FindChild(key)) return false;
    node.Scan("%s", &out);
    return true;
}

// The entry of that name in list, created as type when absent; raises on a type clash.
RV3ShaderParam* EntryOfType(const std::string& name, int32_t type, RV3ShaderParamList& list) {
    // Does not test for an empty name as RegisterShaderParam does, so its callers return before
    // they get here with one.
    RV3ShaderParam* param = FindShaderParam(name, list);
    if (param && param->type != type) RaiseTypeClash(name);
    if (!param) {
        list.push_back(MakeParam(name, type));
        param = list.back().get();
    }
    return param;
}

void LoadMatrix(RV3ConfigNode& node, RV3ShaderParamList& list) {
    RV3ConfigNode& entry = *node.CurrentChild();
    std::string name;
    if (!SubText(entry, "name", name)) RaiseEntry(53, L"A matrix shader parameter has no name.", name);
    float values[16] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The digit after x is the row: x1y2 fills values[1 * 4 + 2], which is values[6]. An
            // absent cell keeps 0, so a matrix given only in part is not completed to an identity.
            const std::string key = "x" + std::to_string(r) + "y" + std::to_string(c);
            entry.Rewind();
            if (entry.FindChild(key)) entry.Scan("%f", &values[r * 4 + c]);
        }
    // A name element that is present but empty skips the entry quietly, while an absent one has
    // already raised above.
    if (name.empty()) return;
    std::memcpy(EntryOfType(name, RV3ShaderParam::kMatrix, list)->Values(), values, sizeof(values));
}

void LoadTexture(RV3ConfigNode& node, RV3ShaderParamList& list) {
    RV3ConfigNode& entry = *node.CurrentChild();
    std::string name;
    std::string file;
    // Two spellings are accepted: a stringlist carries name and file as its two values, anything
    // else carries them as sub-elements.
    if (entry.GetAttribute("type") == "stringlist") {
        if (entry.ValueCount() < 1) RaiseEntry(54, L"A texture shader parameter has no name.", name);
        // Scanned before the second count test so that the message about the file can include the
        // name.
        node.Scan("%s %s", &name, &file);
        if (entry.ValueCount() < 2) RaiseEntry(42, L"The texture shader parameter %NAME% has no file.", name);
    } else {
        if (!SubText(entry, "name", name)) RaiseEntry(54, L"A texture shader parameter has no name.", name);
        if (!SubText(entry, "texfile", file))
            RaiseEntry(42, L"The texture shader parameter %NAME% has no file.", name);
    }
    if (name.empty()) return;
    auto* param = static_cast<RV3ShaderTextureParam*>(EntryOfType(name, RV3ShaderParam::kTexture, list));
    // Naming the same file again keeps the texture already loaded.
    if (param->texture && param->fileName != file) {
        param->texture->Release();
        // Letting go of the old texture is what lets the new file load on next use.
        param->Hold(nullptr);
    }
    param->fileName = file;
}

}  // namespace

// A linear search with exact, case-sensitive comparison; null when absent. The list owns its
// parameters through unique_ptr, so a returned address stays valid while the list grows, until the
// entry is destroyed.
RV3ShaderParam* FindShaderParam(const std::string& name, const RV3ShaderParamList& list) {
    for (const auto& param : list)
        if (param->name == name) return param.get();
    return nullptr;
}

// A repeated call with the same name and type gives the same object, its value and counter intact.
// An empty name or an unknown type gives null.
RV3ShaderParam* RegisterShaderParam(const std::string& name, int32_t type, RV3ShaderParamList& list) {
    if (name.empty()) return nullptr;
    if (RV3ShaderParam* found = FindShaderParam(name, list)) {
        if (found->type != type) RaiseTypeClash(name);
        return found;
    }
    std::unique_ptr<RV3ShaderParam> param = MakeParam(name, type);
    if (!param) return nullptr;
    list.push_back(std::move(param));
    return list.back().get();
}

int32_t SetShaderFloatParam(const std::string& name, float value, RV3ShaderParamList& list) {
    return SetValues(name, RV3ShaderParam::kFloat, &value, list);
}
int32_t SetShaderVectorParam(const std::string& name, const float value[4], RV3ShaderParamList& list) {
    return SetValues(name, RV3ShaderParam::kVector, value, list);
}
int32_t SetShaderMatrixParam(const std::string& name, const float value[16], RV3ShaderParamList& list) {
    return SetValues(name, RV3ShaderParam::kMatrix, value, list);
}

int32_t SetShaderTextureParam(const std::string& name, RV3TextureResource* texture, RV3ShaderParamList& list) {
    if (name.empty()) return 0;
    RV3ShaderParam* found = FindShaderParam(name, list);
    if (found && found->type != RV3ShaderParam::kTexture) return 0;
    auto* param = static_cast<RV3ShaderTextureParam*>(found ? found : EntryOfType(name, RV3ShaderParam::kTexture, list));
    param->Hold(texture);
    // Keeping the resource's name lets the texture be loaded again after ReleaseTextureParams has
    // dropped it. A null texture clears the name, so nothing is loaded in its place.
    param->fileName = texture ? texture->GetName() : std::string();
    return 1;
}

// Reading leaves the change counter alone, and out keeps its old value when the result is 0.
int32_t GetShaderFloatParam(const std::string& name, float& out, const RV3ShaderParamList& list) {
    RV3ShaderParam* param = FindShaderParam(name, list);
    if (!param || param->type != RV3ShaderParam::kFloat) return 0;
    out = param->Values()[0];
    return 1;
}

int32_t EditShaderVectorParam(const std::string& name, float*& out, const RV3ShaderParamList& list) {
    return EditValues(name, RV3ShaderParam::kVector, out, list);
}
int32_t EditShaderMatrixParam(const std::string& name, float*& out, const RV3ShaderParamList& list) {
    return EditValues(name, RV3ShaderParam::kMatrix, out, list);
}

int32_t GetShaderTextureParam(const std::string& name, RV3TextureResource*& out, const RV3ShaderParamList& list) {
    RV3ShaderParam* param = FindShaderParam(name, list);
    if (!param || param->type != RV3ShaderParam::kTexture) return 0;
    ++param->changeCounter;
    out = static_cast<RV3ShaderTextureParam*>(param)->texture;
    return 1;
}

// Makes one pass per element kind, so new entries are added as floats, vectors, matrices, then
// textures, whatever their order in the node. For a name repeated with the same type the last
// element wins. A type clash raises midway and leaves the entries loaded before it in the list.
void LoadShaderParams(RV3ConfigNode& node, RV3ShaderParamList& list) {
    node.Rewind();
    while (node.FindChild("floatparam")) {
        std::string name;
        float value = 0.0f;
        node.Scan("%s %f", &name, &value);
        // An empty name gives null here, and the element is skipped.
        if (RV3ShaderParam* param = RegisterShaderParam(name, RV3ShaderParam::kFloat, list)) param->Values()[0] = value;
    }
    node.Rewind();
    while (node.FindChild("vectorparam")) {
        std::string name;
        float v[4] = {};
        node.Scan("%s %f %f %f %f", &name, &v[0], &v[1], &v[2], &v[3]);
        if (RV3ShaderParam* param = RegisterShaderParam(name, RV3ShaderParam::kVector, list))
            std::memcpy(param->Values(), v, sizeof(v));
    }
    node.Rewind();
    while (node.FindChild("matrixparam")) LoadMatrix(node, list);
    node.Rewind();
    while (node.FindChild("textureparam")) LoadTexture(node, list);
}

// The values stay as they are; only the record of changes starts over.
void ResetShaderParamCounters(RV3ShaderParamList& list) {
    for (auto& param : list) param->changeCounter = 0;
}

// Destroys the parameters, so pointers obtained from FindShaderParam or RegisterShaderParam, and
// links or bindings that refer to them, must not be used afterwards.
void DeleteShaderParams(RV3ShaderParamList& list) { list.clear(); }
