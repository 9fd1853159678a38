/*
 * Supplies the shared half of the GL tests: a device on the GL backend, shaders, textures, a
 * screen-space quad, and pixels read back and compared. A global test environment prepares the
 * process, then the fixture's SetUp creates the Direct3D object and a first device, which the
 * drawing helpers use through `device_`. Results return as B, G, R, A images by way of
 * SurfacePixels, and ExpectMatchesReference sets such an image against a stored PNG. Helpers that
 * return a value report trouble with EXPECT, because a fatal ASSERT needs a function returning
 * void; their callers therefore have to check for null results.
 */
#include "GlTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/gfx9/D3DXShader.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/gfx9/ImagePixels.h"
#include "platform/gfx9/PngWriter.h"
#include "platform/gfx9/gl/GlBackend.h"

namespace gltest {

namespace {

// The GL tests draw with Mesa's software rasterizer whatever the machine
// has, so that reference pictures hold everywhere; the backend is the real
// one for the whole program.
class GlEnvironment : public testing::Environment {
public:
    // GoogleTest runs this before the first fixture's SetUp. The variable has to be in the
    // environment before Mesa loads a driver, that is, before gl::CreateDirect3D; the last
    // argument of setenv overwrites a value the shell already set.
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        SetBackend(Backend::Real);
    }
};

// The initializer registers the environment during static initialization, ahead of RUN_ALL_TESTS.
// GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new GlEnvironment);

// Compiles the entry point "main" and creates the shader type named by the template argument. A
// failed compilation records a test failure with the compiler's messages, returns a null Ref and
// leaves `*table` as the caller had it.
template <class Shader>
Ref<Shader> Compile(Device& device, const std::string& glsl, const char* profile, Ref<ConstantTable>* table) {
    Ref<D3DXBuffer> code, errors;
    Ref<ConstantTable> constants;
    const HRESULT hr = D3DXCompileShader(glsl.data(), static_cast<uint32_t>(glsl.size()), nullptr, nullptr, "main",
                                         profile, 0, code.Receive(), errors.Receive(), constants.Receive());
    EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (FAILED(hr)) return {};
    Ref<Shader> shader;
    HRESULT created;
    if constexpr (std::is_same_v<Shader, VertexShader>)
        created = device.CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), shader.Receive());
    else
        created = device.CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), shader.Receive());
    EXPECT_EQ(created, D3D_OK);
    if (table) *table = constants;
    return shader;
}

}  // namespace

// A machine without a usable EGL skips the test instead of failing it. Once the Direct3D object
// exists, a missing device is a failure, and the fatal ASSERT keeps the test body from running.
void GlFixture::SetUp() {
    std::string why;
    d3d_ = Ref<Direct3D>(gl::CreateDirect3D(&why));
    if (!d3d_) GTEST_SKIP() << "OpenGL through EGL is not available here: " << why;
    device_ = MakeDevice(64, 64);
    ASSERT_TRUE(device_);
}

// GoogleTest calls this after a skipped or failed SetUp too, so both references may be null here.
// The device goes before the Direct3D object that created it.
void GlFixture::TearDown() {
    device_.Reset();
    d3d_.Reset();
}

Ref<Device> GlFixture::MakeDevice(uint32_t width, uint32_t height, D3DFORMAT depth) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = true;
    // The format below counts only while this flag is set, so D3DFMT_UNKNOWN gives a device
    // without a depth buffer.
    params.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    params.AutoDepthStencilFormat = depth;
    Ref<Device> device;
    EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, device.Receive()),
              D3D_OK);
    return device;
}

ImageBgra GlFixture::SurfacePixels(Surface& surface) {
    D3DSURFACE_DESC desc{};
    surface.GetDesc(&desc);
    ImageBgra image(desc.Width, desc.Height);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface.LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // A failed lock leaves `pBits` null from the initializer above, and decoding is then skipped.
    // The pitch is passed on because a row in memory may be longer than its pixels.
    if (locked.pBits)
        DecodePixels(desc.Format, static_cast<const uint8_t*>(locked.pBits), static_cast<uint32_t>(locked.Pitch),
                     desc.Width, desc.Height, image.Data());
    surface.UnlockRect();
    return image;
}

// Reads what has been drawn without a Present in between: under D3DSWAPEFFECT_DISCARD the back
// buffer's contents are undefined after one.
ImageBgra GlFixture::BackBufferPixels() {
    Ref<SwapChain> chain;
    EXPECT_EQ(device_->GetSwapChain(0, chain.Receive()), D3D_OK);
    Ref<Surface> backBuffer;
    EXPECT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive()), D3D_OK);
    return SurfacePixels(*backBuffer);
}

// The texture has a single level, filled through a lock, so pool and usage must permit locking.
// Direct3D 9 refuses it for D3DPOOL_DEFAULT without D3DUSAGE_DYNAMIC.
Ref<Texture> GlFixture::MakeTexture(const ImageBgra& pixels, D3DFORMAT format, D3DPOOL pool, uint32_t usage) {
    Ref<Texture> texture;
    EXPECT_EQ(device_->CreateTexture(pixels.Width(), pixels.Height(), 1, usage, format, pool, texture.Receive()),
              D3D_OK);
    if (!texture) return texture;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EncodePixels(format, pixels.Data(), pixels.Width(), pixels.Height(), static_cast<uint8_t*>(locked.pBits),
                 static_cast<uint32_t>(locked.Pitch));
    texture->UnlockRect(0);
    return texture;
}

Ref<VertexShader> GlFixture::VertexShaderFrom(const std::string& glsl, Ref<ConstantTable>* table) {
    return Compile<VertexShader>(*device_, glsl, "vs_3_0", table);
}

Ref<PixelShader> GlFixture::PixelShaderFrom(const std::string& glsl, Ref<ConstantTable>* table) {
    return Compile<PixelShader>(*device_, glsl, "ps_3_0", table);
}

void GlFixture::DrawScreenRect(float x0, float y0, float x1, float y1, D3DCOLOR color) {
    // Strip order: top left, top right, bottom left, bottom right. The first triangle runs
    // clockwise, which Direct3D's default culling keeps. An rhw of 1 makes colour and texture
    // coordinates interpolate linearly across the screen.
    const ScreenVertex v[] = {
        {x0, y0, 0.5f, 1.0f, color, 0.0f, 0.0f}, {x1, y0, 0.5f, 1.0f, color, 1.0f, 0.0f},
        {x0, y1, 0.5f, 1.0f, color, 0.0f, 1.0f}, {x1, y1, 0.5f, 1.0f, color, 1.0f, 1.0f},
    };
    EXPECT_EQ(device_->SetFVF(kScreenFvf), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
}

// Alpha counts like the other channels. The bytes are widened to int so that a difference can go
// negative: 0x7F against 0x80 gives -1, which passes with a tolerance of 1.
bool Near(D3DCOLOR a, D3DCOLOR b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

std::string Hex(D3DCOLOR colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

std::string SaveForInspection(const ImageBgra& image, const std::string& name) {
    // Beside the per-process homes, which a passing run removes.
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME_BASE) / "gl-pictures";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    const std::vector<uint8_t> png = WritePng(image, true);
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // its path is returned. A picture of the same name from an earlier run is replaced.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    return path.string();
}

void ExpectMatchesReference(const ImageBgra& image, const std::string& name, int tolerance) {
    // Saved before anything can fail, so that each message below can point to the picture, even
    // when there is no reference yet.
    const std::string drawn = SaveForInspection(image, name);
    const std::string referencePath = std::string(KESTRION_TEST_DATA_DIR) + "/gl/" + name + ".png";
    std::ifstream in(referencePath, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::optional<ImageFile> reference;
    ASSERT_EQ(ImageFile::Decode(bytes.data(), bytes.size(), &reference), D3D_OK)
        << "no reference picture " << referencePath << "; the picture drawn is " << drawn;
    const ImageBgra expected = reference->DecodeLevel(0, 0, 1);
    // The sizes must agree before the loop, which uses the drawn picture's coordinates to index
    // both. A fatal failure leaves only this function; the calling test goes on.
    ASSERT_EQ(expected.Width(), image.Width()) << name;
    ASSERT_EQ(expected.Height(), image.Height()) << name;
    uint32_t differing = 0;
    std::string first;
    for (uint32_t y = 0; y < image.Height(); ++y)
        for (uint32_t x = 0; x < image.Width(); ++x)
            if (!Near(image.At(x, y), expected.At(x, y), tolerance)) {
                // Counts the differing pixels and describes just the first in row order, giving
                // one failure per picture instead of one per pixel.
                if (differing++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(image.At(x, y)) +
                            " instead of " + Hex(expected.At(x, y));
            }
    EXPECT_EQ(differing, 0u) << name << ": " << differing << " pixels differ from " << referencePath
                             << ", first at " << first << "; the picture drawn is " << drawn;
}

}  // namespace gltest
