#pragma once
// Named values that shaders read: the shader manager's global parameters and
// the parameter lists that shaders, mesh types and entities carry. A list
// entry is copied into the global of the same name just before a draw; the
// link keeps that global so the name is looked up once. The change counter
// lets compiled-shader constants skip an upload when nothing was written.
//
// Also the free functions over a list (found by exact, case-sensitive name)
// and the reader of "floatparam", "vectorparam", "matrixparam" and
// "textureparam" entries of a configuration node.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/types/RV3ExpressionVarResolver.h"

class RV3ConfigNode;
class RV3TextureResource;

// A parameter also answers expression variables (a texture its size).
class RV3ShaderParam : public RV3ExpressionVarResolver {
public:
    static constexpr int32_t kFloat = 0;
    static constexpr int32_t kVector = 1;
    static constexpr int32_t kMatrix = 2;
    static constexpr int32_t kTexture = 3;

    RV3ShaderParam(std::string name, int32_t type) : name(std::move(name)), type(type) {}
    virtual ~RV3ShaderParam();
    RV3ShaderParam(const RV3ShaderParam&) = delete;
    RV3ShaderParam& operator=(const RV3ShaderParam&) = delete;

    // The values of a float (1), vector (4) or matrix (16) parameter; null for a texture.
    virtual float* Values() { return nullptr; }
    // How many floats Values holds.
    virtual int32_t ValueCount() const { return 0; }
    // Only texture parameters know variables.
    bool ResolveVariable(const RV3ExpressionVar*, void*, int32_t, bool) override { return false; }

    std::string     name;
    int32_t         type;
    RV3ShaderParam* link = nullptr;  // list entries: the global of the same name
    uint32_t        changeCounter = 0;
};

// A parameter of 1, 4 or 16 floats.
template <int32_t Type, int32_t Count>
class RV3ShaderValueParam : public RV3ShaderParam {
public:
    explicit RV3ShaderValueParam(std::string name) : RV3ShaderParam(std::move(name), Type) {}
    float* Values() override { return value; }
    int32_t ValueCount() const override { return Count; }
    float value[Count] = {};
};
using RV3ShaderFloatParam = RV3ShaderValueParam<RV3ShaderParam::kFloat, 1>;
using RV3ShaderVectorParam = RV3ShaderValueParam<RV3ShaderParam::kVector, 4>;
using RV3ShaderMatrixParam = RV3ShaderValueParam<RV3ShaderParam::kMatrix, 16>;

// A texture parameter holds one reference on its texture.
class RV3ShaderTextureParam : public RV3ShaderParam {
public:
    explicit RV3ShaderTextureParam(std::string name) : RV3ShaderParam(std::move(name), kTexture) {}
    ~RV3ShaderTextureParam() override;
    // Reads "Aspect" (width / height, 0 for a zero width), "Height" and
    // "Width" of the texture's file image; nothing without a texture.
    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override;
    // Drops the reference held and takes one on texture (may be null).
    void Hold(RV3TextureResource* texture);

    RV3TextureResource* texture = nullptr;
    std::string         fileName;
};

using RV3ShaderParamList = std::vector<std::unique_ptr<RV3ShaderParam>>;

// First entry of that exact name, or null.
RV3ShaderParam* FindShaderParam(const std::string& name, const RV3ShaderParamList& list);
// The entry of that name, created (zeroed) and appended when absent; null for
// an empty name; raises when the name exists with another type.
RV3ShaderParam* RegisterShaderParam(const std::string& name, int32_t type, RV3ShaderParamList& list);
// Registers when absent, then copies the values (count by type); 1, or 0 for
// an empty name or another type. Counts a change.
int32_t SetShaderFloatParam(const std::string& name, float value, RV3ShaderParamList& list);
int32_t SetShaderVectorParam(const std::string& name, const float value[4], RV3ShaderParamList& list);
int32_t SetShaderMatrixParam(const std::string& name, const float value[16], RV3ShaderParamList& list);
// Registers when absent, holds the texture and takes its name as file name.
int32_t SetShaderTextureParam(const std::string& name, RV3TextureResource* texture, RV3ShaderParamList& list);
// Copies a float out without counting a change; 0 when missing or of another type.
int32_t GetShaderFloatParam(const std::string& name, float& out, const RV3ShaderParamList& list);
// The address of a vector's or matrix's values for the caller to write; counts a change.
int32_t EditShaderVectorParam(const std::string& name, float*& out, const RV3ShaderParamList& list);
int32_t EditShaderMatrixParam(const std::string& name, float*& out, const RV3ShaderParamList& list);
// The texture held; counts a change.
int32_t GetShaderTextureParam(const std::string& name, RV3TextureResource*& out, const RV3ShaderParamList& list);
// Reads the parameter entries of node into list (floats, vectors, matrices, textures, in that order).
void LoadShaderParams(RV3ConfigNode& node, RV3ShaderParamList& list);
// Sets every entry's change counter to 0.
void ResetShaderParamCounters(RV3ShaderParamList& list);
// Deletes every entry.
void DeleteShaderParams(RV3ShaderParamList& list);
