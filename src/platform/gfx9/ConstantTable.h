#pragma once
// The constants of one compiled shader, found by name, and the setters the
// engine uploads its parameters with. A value set goes three ways: it is
// kept in the table (readable with StoredValue), written into the device's
// float4 constant registers of the shader's stage (where the backends take
// it from, as with Direct3D), and logged in the device's call log after the
// register write ("SetMatrixTranspose(WorldViewProjMat, ...) = 0").

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/D3DXShaderCode.h"
#include "platform/gfx9/Gfx9.h"

namespace gfx9 {

// Names one constant of one table; valid while the table lives.
struct D3DXConstantHandle;
using D3DXHANDLE = const D3DXConstantHandle*;

enum class RegisterSet : uint8_t { Float4, Sampler };

// One top-level constant of a shader and the registers it occupies.
struct ShaderConstant {
    std::string name;
    std::string type;            // the source's type word: "mat4", "vec4", "sampler2D"
    RegisterSet set = RegisterSet::Float4;
    uint32_t registerIndex = 0;  // first register of its set
    uint32_t registerCount = 0;  // all elements together
    uint32_t elements = 1;       // array length; 1 for a single value
};

class ConstantTable final : public Unknown {
public:
    // A table for a shader of `stage` holding `constants` (registers already
    // assigned), with one caller reference.
    ConstantTable(ShaderStage stage, std::vector<ShaderConstant> constants);

    // The top-level constant of that name (exact, case-sensitive), or null.
    // There are no structures, so any non-null parent answers null.
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name);
    // Register = (value, 0, 0, 0).
    HRESULT SetFloat(Device* device, D3DXHANDLE constant, float value);
    // Register = the four components.
    HRESULT SetVector(Device* device, D3DXHANDLE constant, const D3DXVECTOR4* vector);
    // Register j = row j of the matrix, for the constant's registers up to four.
    HRESULT SetMatrixTranspose(Device* device, D3DXHANDLE constant, const D3DMATRIX* matrix);

    // The stage whose registers the setters write.
    ShaderStage Stage() const { return stage_; }
    // Every constant, in declaration order.
    const std::vector<ShaderConstant>& Constants() const { return constants_; }
    // The constant a handle of this table names, or null.
    const ShaderConstant* Describe(D3DXHANDLE constant) const;
    // The values kept for a float4 constant: four per register, zero until
    // set; empty for a sampler or a handle of another table.
    std::vector<float> StoredValue(D3DXHANDLE constant) const;

private:
    ~ConstantTable() override = default;
    int IndexOf(D3DXHANDLE constant) const;
    // Writes `registers` float4 values into the constant's first registers;
    // the value's text is made only when the device's log keeps the call.
    HRESULT Write(const char* method, Device* device, D3DXHANDLE constant, const float* values, uint32_t registers,
                  const ArgTexts& valueText);

    ShaderStage stage_;
    std::vector<ShaderConstant> constants_;
    std::vector<std::vector<float>> stored_;  // by constant, 4 floats per register
};

}  // namespace gfx9
