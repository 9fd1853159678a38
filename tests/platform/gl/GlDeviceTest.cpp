/*
 * Takes the GL device through its life: what the adapter reports, creation and reset, loss and
 * recovery, event queries, and the release of objects after the device. Most tests work on the
 * d3d_ and device_ that GlFixture supplies; two create an interface or a device of their own. Much
 * of what is checked is order, since Reset succeeds only after certain references are dropped, and
 * a lost device changes its answer from one call to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GlTestSupport.h"
#include "platform/gfx9/gl/GlBackend.h"
#include "platform/null/NullWindow.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"

using namespace gltest;

namespace {

using gfx9_gl_device = GlFixture;

TEST_F(gfx9_gl_device, AdapterAndCapabilitiesComeFromGl) {
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(d3d_->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    // The expected strings tie this test to Mesa's software renderer; on another GL driver it
    // fails.
    EXPECT_NE(std::string(identifier.Description).find("llvmpipe"), std::string::npos) << identifier.Description;
    EXPECT_NE(std::string(identifier.Driver).find("Mesa"), std::string::npos) << identifier.Driver;
    // A software renderer is no PCI device and has no memory of its own.
    EXPECT_EQ(identifier.VendorId, 0u);
    EXPECT_EQ(identifier.DeviceId, 0u);
    EXPECT_EQ(d3d_->GetAdapterDedicatedVideoMemory(0), -1);

    D3DCAPS9 caps{};
    ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // These are the Direct3D 9 version tokens for vertex and pixel shader 3.0: the high word tells
    // the stage, the low word 0x0300 the version.
    EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0300u);
    EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0300u);
    EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
    EXPECT_EQ(caps.MaxStreams, 16u);
    EXPECT_GE(caps.MaxTextureWidth, 4096u);
    EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 0u) << "no screen off-screen";

    // Larger than GL can hold.
    ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    Ref<Texture> texture;
    EXPECT_EQ(device_->CreateTexture(caps.MaxTextureWidth + 1, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     texture.Receive()),
              D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = true;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    Ref<SwapChain> chain;
    EXPECT_EQ(device_->CreateAdditionalSwapChain(&params, chain.Receive()), D3DERR_NOTAVAILABLE);
}

TEST_F(gfx9_gl_device, ResetWaitsForDefaultObjectsAndKeepsManagedContent) {
    Ref<Texture> managed = MakeTexture(Picture(2, 2, [](uint32_t, uint32_t) { return 0xFF00FF00; }), D3DFMT_A8R8G8B8);
    ASSERT_EQ(device_->SetTexture(0, managed.Get()), D3D_OK);
    DrawScreenRect(0, 0, 8, 8, 0xFFFFFFFF);
    Ref<Texture> target;
    // A render target in the default pool, held on purpose: while this reference lives, Reset has
    // to fail.
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     target.Receive()),
              D3D_OK);

    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 32;
    params.BackBufferHeight = 16;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = true;
    params.EnableAutoDepthStencil = true;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    // The refused Reset leaves the device in the not-reset state. Dropping the target and calling
    // Reset again is the way out, with no new device needed. The managed texture is held
    // throughout and does not stand in the way.
    EXPECT_EQ(device_->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target.Reset();
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

    // State is back to the defaults: the texture must be bound again.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    // Lighting is on by default in Direct3D 9, so after a Reset it must be switched off again
    // along with the texture being bound.
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, managed.Get()), D3D_OK);
    DrawScreenRect(0, 0, 32, 8, 0xFFFFFFFF);
    const ImageBgra pixels = BackBufferPixels();
    ASSERT_EQ(pixels.Width(), 32u);
    ASSERT_EQ(pixels.Height(), 16u);
    // The new back buffer is 32 x 16 and the rectangle fills its upper 8 rows. White vertices let
    // the texture's green through, which shows that its content survived, while row 15 keeps the
    // clear colour.
    EXPECT_EQ(Hex(pixels.At(31, 0)), Hex(0xFF00FF00));
    EXPECT_EQ(Hex(pixels.At(31, 15)), Hex(0xFF000000));
}

// Off-screen there is no drawable: a windowed 0x0 back buffer takes the client area of the window
// the device draws for, as on screen, so a game run off-screen at 1280 x 720 draws 1280 x 720 and
// not the null backend's default.
TEST_F(gfx9_gl_device, AWindowedBackBufferTakesTheClientAreaOfItsWindowOffScreen) {
    plat::WindowDesc desc;
    desc.width = 1280;
    desc.height = 720;
    // Declared before the device, and so destroyed after it: the device is given only a pointer to
    // this window.
    plat::NullWindow window(desc);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = true;
    params.hDeviceWindow = &window;
    Ref<Device> device;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, device.Receive()),
              D3D_OK);
    // The size was left at zero, and CreateDevice writes the one it chose back into the caller's
    // struct.
    EXPECT_EQ(params.BackBufferWidth, 1280u);
    EXPECT_EQ(params.BackBufferHeight, 720u);

    window.SetClientSize(640, 360);
    // A fresh struct, because params now holds 1280 x 720 and would ask for that size outright
    // instead of the window's new one.
    D3DPRESENT_PARAMETERS again{};
    again.BackBufferFormat = D3DFMT_A8R8G8B8;
    again.SwapEffect = D3DSWAPEFFECT_DISCARD;
    again.Windowed = true;
    again.hDeviceWindow = &window;
    ASSERT_EQ(device->Reset(&again), D3D_OK);
    EXPECT_EQ(again.BackBufferWidth, 640u);
    EXPECT_EQ(again.BackBufferHeight, 360u);
}

TEST_F(gfx9_gl_device, LostDeviceAnswersLostUntilReset) {
    // The GL device can be reached as a null device, which is what allows a loss to be staged
    // without a real one.
    null::AsNullDevice(device_.Get())->SimulateDeviceLoss();
    Ref<SwapChain> chain;
    ASSERT_EQ(device_->GetSwapChain(0, chain.Receive()), D3D_OK);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT), D3DERR_DEVICELOST);
    // The first query after the loss answers lost and the second answers ready for Reset, so the
    // two lines are not interchangeable, and an extra call between them would break the test.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The swap chain is let go before Reset and fetched anew afterwards, so the last Present does
    // not go through a reference from before the loss.
    chain.Reset();
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = true;
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    ASSERT_EQ(device_->GetSwapChain(0, chain.Receive()), D3D_OK);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT), D3D_OK);
}

TEST_F(gfx9_gl_device, EventQueryPassesOnceGlHasDoneTheWork) {
    Ref<Query> query;
    ASSERT_EQ(device_->CreateQuery(D3DQUERYTYPE_EVENT, query.Receive()), D3D_OK);
    // A null result pointer only asks whether the query type is supported, and nothing is created.
    EXPECT_EQ(device_->CreateQuery(static_cast<D3DQUERYTYPE>(4), nullptr), D3DERR_NOTAVAILABLE);
    // An event query marks a single point in the command stream, so it has an end but no
    // beginning.
    EXPECT_EQ(query->Issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    HRESULT hr = S_FALSE;
    uint32_t passed = 0;
    // hr starts as S_FALSE so that at least one poll is made. The flush flag sends off pending
    // commands, without which the event might never be reached, and the bound turns an event that
    // never passes into a failure instead of a hang.
    for (int poll = 0; poll < 100000 && hr == S_FALSE; ++poll)
        hr = query->GetData(&passed, sizeof passed, D3DGETDATA_FLUSH);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(passed, 1u);
}

TEST_F(gfx9_gl_device, Direct3DCreate9GivesTheGlBackendOnceInstalled) {
    gl::InstallBackend();
    ASSERT_EQ(CurrentBackend(), Backend::Real);
    Ref<Direct3D> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    EXPECT_NE(std::string(identifier.Description).find("llvmpipe"), std::string::npos);
    // The factory is shared by the whole program, so it is taken out again before other tests ask
    // for a backend.
    SetRealBackendFactory(nullptr);
}

TEST_F(gfx9_gl_device, ObjectsMayOutliveTheDeviceThatMadeThem) {
    Ref<Texture> texture = MakeTexture(Picture(2, 2, [](uint32_t, uint32_t) { return 0xFFFFFFFF; }), D3DFMT_A8R8G8B8);
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    // The texture is bound and drawn with first, so the device has really used it before going
    // away.
    DrawScreenRect(0, 0, 8, 8, 0xFFFFFFFF);
    Ref<VertexShader> vs = VertexShaderFrom("#version 330 core\nvoid main() { rv3_SetPosition(vec4(0.0)); }\n");
    Ref<Query> query;
    ASSERT_EQ(device_->CreateQuery(D3DQUERYTYPE_EVENT, query.Receive()), D3D_OK);
    // The query is issued but never polled, so it is still outstanding when the device is
    // released.
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    device_.Reset();
    d3d_.Reset();
    // Still usable while held; GL objects go with them.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Four bytes are one A8R8G8B8 texel, well inside the first row of the 2 x 2 texture.
    std::memset(locked.pBits, 0, 4);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    query.Reset();
    vs.Reset();
    texture.Reset();
}

}  // namespace
