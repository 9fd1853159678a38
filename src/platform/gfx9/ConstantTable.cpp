#include "platform/gfx9/ConstantTable.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/CallLog.h"

namespace gfx9 {

namespace {

D3DXHANDLE HandleOf(const ShaderConstant& constant) { return reinterpret_cast<D3DXHANDLE>(&constant); }

}  // namespace

ConstantTable::ConstantTable(ShaderStage stage, std::vector<ShaderConstant> constants)
    : stage_(stage), constants_(std::move(constants)) {
    stored_.reserve(constants_.size());
    for (const ShaderConstant& constant : constants_) {
        const bool floats = constant.set == RegisterSet::Float4;
        stored_.emplace_back(floats ? static_cast<std::size_t>(constant.registerCount) * 4 : 0, 0.0f);
    }
}

D3DXHANDLE ConstantTable::GetConstantByName(D3DXHANDLE parent, const char* name) {
    if (parent || !name) return nullptr;
    for (const ShaderConstant& constant : constants_)
        if (constant.name == name) return HandleOf(constant);
    return nullptr;
}

int ConstantTable::IndexOf(D3DXHANDLE constant) const {
    if (!constant) return -1;
    for (std::size_t i = 0; i < constants_.size(); ++i)
        if (HandleOf(constants_[i]) == constant) return static_cast<int>(i);
    return -1;
}

const ShaderConstant* ConstantTable::Describe(D3DXHANDLE constant) const {
    const int index = IndexOf(constant);
    return index < 0 ? nullptr : &constants_[static_cast<std::size_t>(index)];
}

std::vector<float> ConstantTable::StoredValue(D3DXHANDLE constant) const {
    const int index = IndexOf(constant);
    return index < 0 ? std::vector<float>{} : stored_[static_cast<std::size_t>(index)];
}

HRESULT ConstantTable::SetFloat(Device* device, D3DXHANDLE constant, float value) {
    const float reg[4] = {value, 0.0f, 0.0f, 0.0f};
    return Write("SetFloat", device, constant, reg, 1, [&] { return std::vector<std::string>{args::Float(value)}; });
}

HRESULT ConstantTable::SetVector(Device* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) {
    if (!vector)
        return Write("SetVector", device, constant, nullptr, 0, [] { return std::vector<std::string>{"NULL"}; });
    const float reg[4] = {vector->x, vector->y, vector->z, vector->w};
    return Write("SetVector", device, constant, reg, 1,
                 [&] { return std::vector<std::string>{args::Vectors(reg, 1)}; });
}

HRESULT ConstantTable::SetMatrixTranspose(Device* device, D3DXHANDLE constant, const D3DMATRIX* matrix) {
    if (!matrix)
        return Write("SetMatrixTranspose", device, constant, nullptr, 0,
                     [] { return std::vector<std::string>{"NULL"}; });
    const ShaderConstant* described = Describe(constant);
    const uint32_t registers = described ? std::min<uint32_t>(described->registerCount, 4) : 0;
    return Write("SetMatrixTranspose", device, constant, &matrix->m[0][0], registers,
                 [&] { return std::vector<std::string>{args::Matrix(matrix)}; });
}

HRESULT ConstantTable::Write(const char* method, Device* device, D3DXHANDLE constant, const float* values,
                             uint32_t registers, const ArgTexts& valueText) {
    if (!device) return D3DERR_INVALIDCALL;
    const int index = IndexOf(constant);
    const ShaderConstant* target = index < 0 ? nullptr : &constants_[static_cast<std::size_t>(index)];

    HRESULT hr = D3DERR_INVALIDCALL;
    if (target) registers = std::min(registers, target->registerCount);
    if (values && target && target->set == RegisterSet::Float4 && registers > 0) {
        hr = stage_ == ShaderStage::Vertex
                 ? device->SetVertexShaderConstantF(target->registerIndex, values, registers)
                 : device->SetPixelShaderConstantF(target->registerIndex, values, registers);
        if (SUCCEEDED(hr))
            std::memcpy(stored_[static_cast<std::size_t>(index)].data(), values, sizeof(float) * 4 * registers);
    }
    const auto named = [&] {
        std::vector<std::string> texts = valueText.Make();
        texts.insert(texts.begin(), target ? target->name : (constant ? "?" : "NULL"));
        return texts;
    };
    device->Log().Note(method, named, hr);
    return hr;
}

}  // namespace gfx9
