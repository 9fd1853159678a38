/*
 * Checks how a compiled shader's ConstantTable passes values to the device. Compile turns the
 * kUniforms source into a table, GetConstantByName gives a handle, and a setter sends the value
 * through the device to the null backend, whose registers Vs and Ps read. Besides the registers
 * the tests look at two more traces of a call: the copy the table keeps, read by StoredValue, and
 * the records in the device's log. The profile given to Compile decides whether vertex or pixel
 * registers are written.
 */
#include "platform/gfx9/ConstantTable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/D3DXShader.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"

namespace gfx9 {
namespace {

using Register = std::array<float, 4>;

Ref<ConstantTable> Compile(const std::string& source, const char* profile) {
    Ref<ConstantTable> table;
    EXPECT_EQ(D3DXCompileShader(source.data(), static_cast<uint32_t>(source.size()), nullptr, nullptr, "main",
                                profile, 0, nullptr, nullptr, table.Receive()),
              D3D_OK);
    return table;
}

// Registers follow the order of declaration and the size of each type, and the sampler takes none
// of them. Adding or moving a uniform shifts the register numbers expected in the tests.
const std::string kUniforms =
    "#version 330\n"
    "uniform vec4 Tint;\n"               // register 0
    "uniform mat3 Rot;\n"                // registers 1-3
    "uniform mat4 WorldViewProjMat;\n"   // registers 4-7
    "uniform float Time;\n"              // register 8
    "uniform sampler2D TexClr;\n"
    "void main() {}\n";

// All sixteen values differ, 10 * row + column + 1, so a transposed or shifted matrix cannot pass:
// m(1, 0) is 11 while m(0, 1) is 2.
D3DXMATRIX Counting() {
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m(r, c) = static_cast<float>(r * 10 + c + 1);
    return m;
}

class ConstantTableTest : public ::testing::Test {
protected:
    // Must stay declared before null_, which is initialised from it and refers to the same device.
    Ref<Device> device_{null::CreateTestDevice()};
    null::NullDevice& null_ = *null::AsNullDevice(device_.Get());

    Register Vs(uint32_t index) const { return null_.State().vsConstants[index]; }
    Register Ps(uint32_t index) const { return null_.State().psConstants[index]; }
};

TEST_F(ConstantTableTest, SettersWriteTheShadersRegistersKeepTheValueAndLog) {
    Ref<ConstantTable> table = Compile(kUniforms, "vs_2_0");
    const D3DXHANDLE tint = table->GetConstantByName(nullptr, "Tint");
    const D3DXHANDLE rot = table->GetConstantByName(nullptr, "Rot");
    const D3DXHANDLE wvp = table->GetConstantByName(nullptr, "WorldViewProjMat");
    const D3DXHANDLE time = table->GetConstantByName(nullptr, "Time");

    const D3DXVECTOR4 colour(0.25f, 0.5f, 0.75f, 1.0f);
    const D3DXMATRIX m = Counting();
    // Limits the log comparison at the end to the calls made from here on.
    const uint64_t mark = device_->Log().Mark();
    EXPECT_EQ(table->SetVector(device_.Get(), tint, &colour), D3D_OK);
    EXPECT_EQ(table->SetMatrixTranspose(device_.Get(), wvp, &m), D3D_OK);
    // Rot is set after the 4x4 matrix on purpose. Were a fourth row written, it would land in
    // register 4 and replace that matrix's first row, 1 to 4, with 31 to 34.
    EXPECT_EQ(table->SetMatrixTranspose(device_.Get(), rot, &m), D3D_OK);
    EXPECT_EQ(table->SetFloat(device_.Get(), time, 2.5f), D3D_OK);

    EXPECT_EQ(Vs(0), (Register{0.25f, 0.5f, 0.75f, 1.0f}));
    // The rows go up unchanged, so the shader sees the matrix the engine
    // stored transposed in row-vector form.
    for (uint32_t row = 0; row < 4; ++row)
        EXPECT_EQ(Vs(4 + row), (Register{m(row, 0), m(row, 1), m(row, 2), m(row, 3)})) << row;
    // A three-column matrix takes three rows and leaves the next register be.
    for (uint32_t row = 0; row < 3; ++row)
        EXPECT_EQ(Vs(1 + row), (Register{m(row, 0), m(row, 1), m(row, 2), m(row, 3)})) << row;
    // A single float fills the first component and the others become zero.
    EXPECT_EQ(Vs(8), (Register{2.5f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Ps(0), (Register{}));

    EXPECT_EQ(table->StoredValue(time), (std::vector<float>{2.5f, 0.0f, 0.0f, 0.0f}));
    const std::vector<float> stored = table->StoredValue(wvp);
    ASSERT_EQ(stored.size(), 16u);
    // The copy is kept row by row, so index 4 is the start of the second row.
    EXPECT_EQ(stored[4], m(1, 0));

    // Each record is cut down to its method and first argument. The device's write comes before
    // the setter's own record, which names the constant instead of the register.
    std::vector<std::string> calls;
    for (const CallRecord& record : device_->Log().Since(mark))
        calls.push_back(record.method + "(" + (record.args.empty() ? "" : record.args[0]) + ")");
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "SetVertexShaderConstantF(0)", "SetVector(Tint)",
                         "SetVertexShaderConstantF(4)", "SetMatrixTranspose(WorldViewProjMat)",
                         "SetVertexShaderConstantF(1)", "SetMatrixTranspose(Rot)",
                         "SetVertexShaderConstantF(8)", "SetFloat(Time)"}));
}

TEST_F(ConstantTableTest, APixelShadersTableWritesPixelRegisters) {
    Ref<ConstantTable> table = Compile(kUniforms, "ps_2_0");
    const D3DXVECTOR4 colour(1.0f, 2.0f, 3.0f, 4.0f);
    ASSERT_EQ(table->SetVector(device_.Get(), table->GetConstantByName(nullptr, "Tint"), &colour), D3D_OK);
    EXPECT_EQ(Ps(0), (Register{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(Vs(0), (Register{}));
}

TEST_F(ConstantTableTest, RefusesWhatItCannotSetAndChangesNothing) {
    Ref<ConstantTable> table = Compile(kUniforms, "vs_2_0");
    Ref<ConstantTable> other = Compile(kUniforms, "vs_2_0");
    const D3DXHANDLE tint = table->GetConstantByName(nullptr, "Tint");
    const D3DXHANDLE sampler = table->GetConstantByName(nullptr, "TexClr");
    // Same source and same name, but a handle counts only in the table that gave it out.
    const D3DXHANDLE foreign = other->GetConstantByName(nullptr, "Tint");
    const D3DXVECTOR4 v(9.0f, 9.0f, 9.0f, 9.0f);
    const D3DXMATRIX m = Counting();

    EXPECT_EQ(table->GetConstantByName(tint, "Tint"), nullptr);  // no structures to look into
    EXPECT_EQ(table->GetConstantByName(nullptr, nullptr), nullptr);
    EXPECT_EQ(table->GetConstantByName(nullptr, "Missing"), nullptr);

    EXPECT_EQ(table->SetVector(device_.Get(), nullptr, &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetVector(device_.Get(), foreign, &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetVector(device_.Get(), sampler, &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetFloat(device_.Get(), sampler, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetMatrixTranspose(device_.Get(), sampler, &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetVector(device_.Get(), tint, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetMatrixTranspose(device_.Get(), tint, nullptr), D3DERR_INVALIDCALL);
    // Without a device there is also no log to write to, which matters for the count below.
    EXPECT_EQ(table->SetVector(nullptr, tint, &v), D3DERR_INVALIDCALL);

    EXPECT_EQ(device_->Log().Count("SetVertexShaderConstantF"), 0u);
    // Refused calls are logged too: the null handle, the foreign handle, the sampler and the null
    // vector make four. The fifth, with no device, leaves no record.
    EXPECT_EQ(device_->Log().Count("SetVector"), 4u);
    EXPECT_EQ(Vs(0), (Register{}));
    // A constant that was never set reads as zeros in its full size. A sampler or a foreign handle
    // gives an empty vector instead, so the two cases can be told apart.
    EXPECT_EQ(table->StoredValue(tint), (std::vector<float>(4, 0.0f)));
    EXPECT_TRUE(table->StoredValue(sampler).empty());
    EXPECT_TRUE(table->StoredValue(foreign).empty());
}

TEST_F(ConstantTableTest, KeepsTheOldValueWhenTheDeviceRefusesTheWrite) {
    Ref<ConstantTable> table = Compile(kUniforms, "ps_2_0");
    const D3DXHANDLE time = table->GetConstantByName(nullptr, "Time");
    ASSERT_EQ(table->SetFloat(device_.Get(), time, 1.0f), D3D_OK);
    // Makes the device turn down the coming register write. The table may take over the new value
    // only after the device has accepted it, so 1.0 stays stored, and the setter both returns the
    // device's error and logs it.
    null_.FailNext("SetPixelShaderConstantF", D3DERR_DEVICELOST);
    EXPECT_EQ(table->SetFloat(device_.Get(), time, 2.0f), D3DERR_DEVICELOST);
    EXPECT_EQ(table->StoredValue(time), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(device_->Log().Find("SetFloat").back().hr, D3DERR_DEVICELOST);
}

}  // namespace
}  // namespace gfx9
