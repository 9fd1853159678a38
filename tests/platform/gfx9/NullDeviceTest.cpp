/*
 * Drives the null Direct3D 9 backend through its Direct3D, device, swap chain and resource
 * interfaces and checks the answers, the recorded state, the memory contents and the call log. The
 * device tests share a fixture that holds a new 64 x 32 device twice: as the interface the calls
 * go through, and as the null device whose state, diagnostics and failure switches the tests read.
 * Refused calls are expected to answer D3DERR_INVALIDCALL and leave a diagnostic, so an empty
 * diagnostics list at a test's end shows that its calls were accepted. The backend's settings
 * outlive a single device, which is why they are reset around each device test and in the two
 * tests that work without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"

using namespace gfx9;

namespace {

// Gives each test its own device and short ways to make and fill resources. The table tests call
// SetUp and TearDown themselves for each row, so both must work when run more than once on the
// same fixture object.
class gfx9_null_device : public testing::Test {
public:
    // Settings go back to their defaults before the device is made, so a client size or adapter
    // list left by another test can't shape it. In the table tests this runs while the device from
    // gtest's own SetUp is still held; the assignment to device_ replaces that one.
    void SetUp() override {
        null::ResetSettings();
        device_ = Ref<Device>(null::CreateTestDevice(64, 32));
        ASSERT_TRUE(device_);
        null_ = null::AsNullDevice(device_.Get());
        ASSERT_NE(null_, nullptr);
    }
    // After a table test this runs a second time, from gtest, when device_ is already empty.
    // Anything added here has to accept that.
    void TearDown() override {
        device_.Reset();
        null::ResetSettings();
    }

    // Failures are reported with EXPECT because ASSERT returns without a value and so compiles
    // only in void functions. On a failed create the caller gets whatever Ref the call left, after
    // the test has been marked as failed.
    Ref<Texture> MakeTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, D3DFORMAT format,
                             D3DPOOL pool) {
        Ref<Texture> texture;
        EXPECT_EQ(device_->CreateTexture(w, h, levels, usage, format, pool, texture.Receive()), D3D_OK);
        return texture;
    }

    // The default usage suits tests that bind the buffer and never look at its bytes. The pool is
    // D3DPOOL_DEFAULT, so a buffer from here that is still held makes a device Reset fail.
    Ref<VertexBuffer> MakeVertexBuffer(uint32_t bytes, uint32_t usage = D3DUSAGE_WRITEONLY) {
        Ref<VertexBuffer> vb;
        EXPECT_EQ(device_->CreateVertexBuffer(bytes, usage, 0, D3DPOOL_DEFAULT, vb.Receive()), D3D_OK);
        return vb;
    }

    // Two bytes per index, matching D3DFMT_INDEX16. Lock(0, 0, ...) asks for the whole buffer, so
    // six indices give a 12-byte buffer and a 12-byte copy.
    Ref<IndexBuffer> MakeIndices(const std::vector<uint16_t>& indices) {
        Ref<IndexBuffer> ib;
        EXPECT_EQ(device_->CreateIndexBuffer(static_cast<uint32_t>(indices.size() * 2), D3DUSAGE_WRITEONLY,
                                             D3DFMT_INDEX16, D3DPOOL_DEFAULT, ib.Receive()),
                  D3D_OK);
        void* data = nullptr;
        EXPECT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, indices.data(), indices.size() * 2);
        ib->Unlock();
        return ib;
    }

    // Fills a whole level with one byte (lock flags as given).
    static void Fill(Texture& texture, uint8_t value, uint32_t flags) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture.LockRect(0, &locked, nullptr, flags), D3D_OK);
        D3DSURFACE_DESC desc{};
        texture.GetLevelDesc(0, &desc);
        // Counts one pitch for each pixel row, which fits the A8R8G8B8 textures the tests pass. A
        // DXT level has one pitch per row of 4x4 blocks, so this size would run past its end.
        std::memset(locked.pBits, value, static_cast<std::size_t>(locked.Pitch) * desc.Height);
        texture.UnlockRect(0);
    }

    // The byte at (x, y) of level 0 of an A8R8G8B8 texture (first channel).
    static uint8_t ByteAt(Texture& texture, uint32_t x, uint32_t y) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture.LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Four bytes per pixel, and the first of them is blue in A8R8G8B8 memory: a pixel cleared
        // to 0xFF0000AA reads back as 0xAA. Rows are stepped by the pitch the lock returned.
        const uint8_t value = static_cast<uint8_t*>(locked.pBits)[y * locked.Pitch + x * 4];
        texture.UnlockRect(0);
        return value;
    }

    // Width and height stay 0, which makes Reset take the client size of the window and write it
    // back into the struct. Tests therefore pass a local copy that Reset can change.
    D3DPRESENT_PARAMETERS WindowedParams() const {
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = true;
        params.EnableAutoDepthStencil = true;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        return params;
    }

    // Holds the reference that keeps the device alive between SetUp and TearDown.
    Ref<Device> device_;
    // The same object as device_, seen as the null device. It is a plain pointer without a
    // reference of its own, so it may be used only while device_ is held.
    null::NullDevice* null_ = nullptr;
};

// Follows the dirty region of the source through three updates. The fills pass
// D3DLOCK_NO_DIRTY_UPDATE, so they change bytes without marking them; only the region a texture is
// born with and the one plain lock decide what is copied.
TEST_F(gfx9_null_device, UpdateTextureCopiesANewTextureWhollyThenOnlyWhatLocksDirtied) {
    Ref<Texture> source = MakeTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    Ref<Texture> dest = MakeTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);

    // The flag shows that the first copy comes from the texture's initial dirty state and not from
    // this lock.
    Fill(*source, 0x11, D3DLOCK_NO_DIRTY_UPDATE);
    ASSERT_EQ(device_->UpdateTexture(source.Get(), dest.Get()), D3D_OK);
    EXPECT_EQ(ByteAt(*dest, 0, 0), 0x11);  // a new texture is dirty all over
    EXPECT_EQ(ByteAt(*dest, 7, 7), 0x11);

    // The first update cleared the dirty region, and this fill adds nothing to it. The source now
    // holds 0x22 everywhere while the destination must stay at 0x11.
    Fill(*source, 0x22, D3DLOCK_NO_DIRTY_UPDATE);
    ASSERT_EQ(device_->UpdateTexture(source.Get(), dest.Get()), D3D_OK);
    EXPECT_EQ(ByteAt(*dest, 0, 0), 0x11);  // nothing dirty, nothing copied

    // Right and bottom are exclusive, so this covers pixels 2 and 3 in both directions: two rows
    // of 2 x 4 = 8 bytes. pBits points at pixel (2, 2), so the loop starts at row 0 of the
    // rectangle.
    const RECT rect{2, 2, 4, 4};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(source->LockRect(0, &locked, &rect, 0), D3D_OK);
    for (int row = 0; row < 2; ++row) std::memset(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, 0x33, 8);
    source->UnlockRect(0);
    ASSERT_EQ(device_->UpdateTexture(source.Get(), dest.Get()), D3D_OK);
    EXPECT_EQ(ByteAt(*dest, 2, 2), 0x33);
    EXPECT_EQ(ByteAt(*dest, 3, 3), 0x33);
    EXPECT_EQ(ByteAt(*dest, 0, 0), 0x11);  // outside the lock: the 0x22 never went over
    EXPECT_EQ(ByteAt(*dest, 4, 4), 0x11);
    EXPECT_TRUE(null_->Diagnostics().empty());
}

// Direct3D 9 refuses Reset while the application holds default-pool objects. Each row takes one
// object, tries Reset, and for a blocking object releases it and tries again on the same device,
// which must then succeed.
TEST_F(gfx9_null_device, ResetIsRefusedWhileADefaultPoolObjectIsHeld) {
    struct Case {
        const char* what;
        // Creates or fetches the object and hands its reference to the test. It takes the device
        // as a parameter because each row runs on a new one.
        std::function<Ref<Unknown>(Device&)> hold;
        bool blocks;
    };
    // Takes over the reference that the creating call gave, without adding another. With an extra
    // one, held.Reset() would not free the object and the second Reset would still be refused.
    auto asUnknown = [](auto* object) { return Ref<Unknown>(object); };
    const Case cases[] = {
        {"render-target texture",
         [&](Device& d) {
             Texture* t = nullptr;
             d.CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t);
             return asUnknown(t);
         },
         true},
        {"level surface of a released default texture",
         [&](Device& d) {
             // This Ref ends with the lambda, so the surface is the only thing held afterwards.
             // The row shows that a level surface alone is enough to block, though nobody holds
             // its texture.
             Ref<Texture> t;
             d.CreateTexture(16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t.Receive());
             Surface* s = nullptr;
             t->GetSurfaceLevel(0, &s);
             return asUnknown(s);
         },
         true},
        {"back buffer",
         [&](Device& d) {
             // The chain's reference is dropped on return and only the back buffer stays held.
             // Holding the implicit chain itself doesn't block, as the last row shows, so here the
             // buffer alone must be the cause.
             Ref<SwapChain> chain;
             d.GetSwapChain(0, chain.Receive());
             Surface* s = nullptr;
             chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s);
             return asUnknown(s);
         },
         true},
        {"automatic depth-stencil surface",
         [&](Device& d) {
             Surface* s = nullptr;
             d.GetDepthStencilSurface(&s);
             return asUnknown(s);
         },
         true},
        {"write-only vertex buffer",
         [&](Device& d) {
             VertexBuffer* vb = nullptr;
             d.CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb);
             return asUnknown(vb);
         },
         true},
        {"additional swap chain",
         [&](Device& d) {
             // Size and format stay 0 here. Unlike the implicit chain, a chain the caller created
             // counts as held and must be released before Reset.
             D3DPRESENT_PARAMETERS p{};
             p.Windowed = true;
             p.SwapEffect = D3DSWAPEFFECT_DISCARD;
             SwapChain* chain = nullptr;
             d.CreateAdditionalSwapChain(&p, &chain);
             return asUnknown(chain);
         },
         true},
        {"managed texture",
         [&](Device& d) {
             Texture* t = nullptr;
             // Zero levels asks for the full chain, 16 x 16 down to 1 x 1. Managed objects survive
             // a Reset, so holding this one must not matter.
             d.CreateTexture(16, 16, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t);
             return asUnknown(t);
         },
         false},
        {"system-memory surface",
         [&](Device& d) {
             Surface* s = nullptr;
             d.CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s);
             return asUnknown(s);
         },
         false},
        {"implicit swap chain",
         [&](Device& d) {
             SwapChain* chain = nullptr;
             d.GetSwapChain(0, &chain);
             return asUnknown(chain);
         },
         false},
    };
    // Each row gets a new device, so the diagnostics count starts at 0 and a refused Reset in one
    // row can't leave the next one in the not-reset state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Ref<Unknown> held = c.hold(*device_);
        ASSERT_TRUE(held);
        D3DPRESENT_PARAMETERS params = WindowedParams();
        if (c.blocks) {
            // A refused Reset isn't free of effect: it adds one diagnostic and leaves the device
            // answering D3DERR_DEVICENOTRESET until a later Reset succeeds.
            EXPECT_EQ(device_->Reset(&params), D3DERR_INVALIDCALL);
            EXPECT_EQ(null_->Diagnostics().size(), 1u);
            EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
            held.Reset();
        }
        // For the rows that don't block, the object is still held at this point, which is what
        // they test. For the others it was released just above.
        EXPECT_EQ(device_->Reset(&params), D3D_OK);
        EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
        // Released before TearDown so the object doesn't outlive the device of its row.
        held.Reset();
        TearDown();
    }
}

// Sets a client size, a managed texture and some state away from the defaults, then resets. The
// state must return to the Direct3D defaults, while the managed texture keeps its bytes even
// though its binding is dropped.
TEST_F(gfx9_null_device, ResetRestoresDefaultsKeepsManagedObjectsAndWritesTheSizeBack) {
    // Has to come before Reset, which reads the client size because the present parameters give 0
    // x 0.
    null::SetClientSize(320, 200);
    Ref<Texture> managed = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    Fill(*managed, 0x5A, 0);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetSamplerState(3, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetTexture(0, managed.Get());

    D3DPRESENT_PARAMETERS params = WindowedParams();
    ASSERT_EQ(device_->Reset(&params), D3D_OK);

    EXPECT_EQ(params.BackBufferWidth, 320u);
    EXPECT_EQ(params.BackBufferHeight, 200u);
    const null::NullDeviceState& state = null_->State();
    EXPECT_EQ(state.renderStates[D3DRS_CULLMODE], D3DCULL_CCW);
    // The depth test is on by default here because the parameters ask for an automatic
    // depth-stencil surface.
    EXPECT_EQ(state.renderStates[D3DRS_ZENABLE], D3DZB_TRUE);
    EXPECT_EQ(state.samplerStates[3][D3DSAMP_MAGFILTER], D3DTEXF_POINT);
    // Stage 0 starts by modulating and the later stages start disabled, so both are checked to
    // catch a reset that gives all stages the same value.
    EXPECT_EQ(state.stageStates[0][D3DTSS_COLOROP], D3DTOP_MODULATE);
    EXPECT_EQ(state.stageStates[1][D3DTSS_COLOROP], D3DTOP_DISABLE);
    EXPECT_FALSE(state.textures[0]);
    // The viewport follows the new back buffer, 320 wide, and not the 64 of the device from SetUp.
    EXPECT_EQ(state.viewport.Width, 320u);
    EXPECT_EQ(ByteAt(*managed, 3, 3), 0x5A);
}

// A discard lock returns memory filled with 0xCD, so code that relies on old contents after a
// discard shows up at once. A lock without the flag must return what was written before.
TEST_F(gfx9_null_device, DiscardLocksGivePoisonedMemoryAndPlainLocksKeepContent) {
    Ref<VertexBuffer> vb = MakeVertexBuffer(32);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memset(data, 0x42, 32);
    vb->Unlock();

    // Locks bytes 8 to 15 only; data then points at byte 8, not at the start of the buffer.
    ASSERT_EQ(vb->Lock(8, 8, &data, 0), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(data)[0], 0x42);  // write-only default buffer keeps its bytes
    vb->Unlock();

    ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(static_cast<uint8_t*>(data)[i], 0xCD) << i;
    vb->Unlock();

    Ref<Texture> texture = MakeTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    Fill(*texture, 0x42, 0);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    // Four pixels of 4 bytes make a pitch of 16, and four such rows are the 64 bytes the next loop
    // checks.
    EXPECT_EQ(locked.Pitch, 16);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(static_cast<uint8_t*>(locked.pBits)[i], 0xCD) << i;
    texture->UnlockRect(0);
}

// Runs one small frame and compares the log text of its calls with a stored file. A change to the
// order or arguments of the calls after the mark, or to how the log writes them, needs the same
// change in that file.
TEST_F(gfx9_null_device, CallLogTextMatchesTheGoldenFrame) {
    Ref<VertexDeclaration> decl;
    // The position takes 12 bytes and the texture coordinates 8, which gives the stride of 20 used
    // for the four-vertex buffer and for SetStreamSource.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    Ref<VertexBuffer> vb = MakeVertexBuffer(20 * 4);
    Ref<IndexBuffer> ib = MakeIndices({0, 1, 2, 2, 1, 3});
    Ref<Texture> texture = MakeTexture(8, 8, 0, 0, D3DFMT_DXT5, D3DPOOL_MANAGED);
    Ref<SwapChain> chain;
    device_->GetSwapChain(0, chain.Receive());

    // Taken after the resources and the swap chain have been fetched, so those calls stay out of
    // the compared text. The vertex declaration is created after it and is part of the frame.
    const uint64_t mark = device_->Log().Mark();
    device_->CreateVertexDeclaration(elements, decl.Receive());
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_ZENABLE, 1);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTexture(0, texture.Get());
    device_->SetVertexDeclaration(decl.Get());
    device_->SetStreamSource(0, vb.Get(), 0, 20);
    device_->SetIndices(ib.Get());
    const float constants[4] = {1.0f, 0.5f, -2.0f, 0.25f};
    device_->SetVertexShaderConstantF(4, constants, 1);
    device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    device_->EndScene();
    chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT);
    // The state number is D3DRS_COUNT, cast to the enum, so the text also covers how the log
    // writes a call with that value.
    device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRS_COUNT), 0);

    // The macro is joined to the path by the compiler, so it has to be defined as a string
    // literal.
    std::ifstream golden(KESTRION_TEST_DATA_DIR "/gfx9/null_device_frame.log");
    ASSERT_TRUE(golden) << "golden file missing";
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(device_->Log().TextSince(mark), want.str());
}

// Walks through loss and recovery. After a loss the first TestCooperativeLevel answers
// D3DERR_DEVICELOST and the following ones D3DERR_DEVICENOTRESET; Present keeps answering
// D3DERR_DEVICELOST until a Reset succeeds.
TEST_F(gfx9_null_device, LostDeviceSkipsFramesUntilAValidReset) {
    Ref<SwapChain> chain;
    device_->GetSwapChain(0, chain.Receive());
    ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);

    null_->SimulateDeviceLoss();
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);
    // This query moves the device on to the not-reset state, so an additional call placed before
    // it would change the expected answer here.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);

    // This is the Ref letting go of the chain, not a device call. The chain is fetched again after
    // the device has been reset.
    chain.Reset();
    D3DPRESENT_PARAMETERS params = WindowedParams();
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    device_->GetSwapChain(0, chain.Receive());
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
}

// Each row makes one wrong call after valid preparation. Exactly one diagnostic is allowed, so a
// preparation step that is itself refused, or a fault reported twice, fails the row.
TEST_F(gfx9_null_device, EachViolationAnswersInvalidCallWithADiagnostic) {
    struct Case {
        const char* what;
        // Takes the fixture so a row can use its helpers, and returns the result of the call under
        // test. Results of the preparing calls are not returned; the diagnostics count covers
        // them.
        std::function<HRESULT(gfx9_null_device&)> call;
    };
    const Case cases[] = {
        {"nested BeginScene",
         [](gfx9_null_device& t) {
             t.device_->BeginScene();
             return t.device_->BeginScene();
         }},
        {"EndScene outside a scene", [](gfx9_null_device& t) { return t.device_->EndScene(); }},
        {"unbinding render target 0", [](gfx9_null_device& t) { return t.device_->SetRenderTarget(0, nullptr); }},
        {"locking a locked level",
         [](gfx9_null_device& t) {
             Ref<Texture> tex = t.MakeTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
             D3DLOCKED_RECT a{}, b{};
             tex->LockRect(1, &a, nullptr, 0);
             // The first lock on level 1 is still open. The result is kept so the level can be
             // unlocked before the texture is released.
             const HRESULT hr = tex->LockRect(1, &b, nullptr, 0);
             tex->UnlockRect(1);
             return hr;
         }},
        {"UpdateTexture from the default pool",
         [](gfx9_null_device& t) {
             Ref<Texture> a = t.MakeTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
             Ref<Texture> b = t.MakeTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
             return t.device_->UpdateTexture(a.Get(), b.Get());
         }},
        {"UpdateTexture across formats",
         [](gfx9_null_device& t) {
             Ref<Texture> a = t.MakeTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
             Ref<Texture> b = t.MakeTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
             return t.device_->UpdateTexture(a.Get(), b.Get());
         }},
        {"UpdateTexture across level counts",
         [](gfx9_null_device& t) {
             // Zero levels of an 8 x 8 texture make four (8, 4, 2, 1), against one in the
             // destination. Size and format match, so only the level count differs.
             Ref<Texture> a = t.MakeTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
             Ref<Texture> b = t.MakeTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
             return t.device_->UpdateTexture(a.Get(), b.Get());
         }},
        {"duplicate usage and index in a declaration",
         [](gfx9_null_device& t) {
             // The two elements sit in different streams, yet both claim texture coordinate 1. A
             // usage and index pair may appear once in the whole declaration.
             const D3DVERTEXELEMENT9 elements[] = {
                 {0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                 {1, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                 D3DDECL_END()};
             Ref<VertexDeclaration> decl;
             return t.device_->CreateVertexDeclaration(elements, decl.Receive());
         }},
        {"stream offset beyond the buffer",
         [](gfx9_null_device& t) {
             Ref<VertexBuffer> vb = t.MakeVertexBuffer(64);
             // One byte past the end of the 64-byte buffer, the smallest offset beyond it.
             return t.device_->SetStreamSource(0, vb.Get(), 65, 16);
         }},
        {"indices beyond the index buffer",
         [](gfx9_null_device& t) {
             Ref<VertexBuffer> vb = t.MakeVertexBuffer(12 * 3);
             Ref<IndexBuffer> ib = t.MakeIndices({0, 1, 2});
             t.device_->SetFVF(D3DFVF_XYZ);
             t.device_->SetStreamSource(0, vb.Get(), 0, 12);
             t.device_->SetIndices(ib.Get());
             // Starting at index 1, one triangle needs indices 1, 2 and 3, and the buffer holds
             // only 0 to 2. All the vertices it could name exist.
             return t.device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 1, 1);
         }},
        {"index value beyond the vertices the stream reaches",
         [](gfx9_null_device& t) {
             Ref<VertexBuffer> vb = t.MakeVertexBuffer(12 * 4);
             Ref<IndexBuffer> ib = t.MakeIndices({0, 1, 2});
             t.device_->SetFVF(D3DFVF_XYZ);
             t.device_->SetStreamSource(0, vb.Get(), 12 * 2, 12);  // vertices 2 and 3 only
             t.device_->SetIndices(ib.Get());
             // The offset skips two of the four vertices, so the stream reaches two and the index
             // value 2 asks for a third. The index buffer itself is long enough, which separates
             // this row from the one before.
             return t.device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 2, 0, 1);
         }},
        {"sampler 16", [](gfx9_null_device& t) { return t.device_->SetSamplerState(16, D3DSAMP_ADDRESSU, 1); }},
        {"stage 8", [](gfx9_null_device& t) { return t.device_->SetTextureStageState(8, D3DTSS_COLOROP, 1); }},
        {"render state 210",
         [](gfx9_null_device& t) { return t.device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(210), 0); }},
        {"vertex constants past register 255",
         [](gfx9_null_device& t) {
             const float data[8] = {};
             // Registers 255 and 256 are asked for. The start is valid, so the check has to look
             // at start plus count.
             return t.device_->SetVertexShaderConstantF(255, data, 2);
         }},
        {"pixel constants past register 223",
         [](gfx9_null_device& t) {
             const float data[4] = {};
             // Here the first register is already outside the range 0 to 223.
             return t.device_->SetPixelShaderConstantF(224, data, 1);
         }},
        {"drawing with the render target bound to a sampler",
         [](gfx9_null_device& t) {
             Ref<Texture> rt = t.MakeTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
             Ref<Surface> level;
             rt->GetSurfaceLevel(0, level.Receive());
             t.device_->SetRenderTarget(0, level.Get());
             // The same texture is now target 0 and the input of sampler 2. Binding it is
             // accepted; the draw is what gets refused, because it would read and write one
             // surface.
             t.device_->SetTexture(2, rt.Get());
             t.device_->SetFVF(D3DFVF_XYZ);
             const float vertices[9] = {};
             const HRESULT hr = t.device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12);
             t.device_->SetTexture(2, nullptr);
             Ref<SwapChain> chain;
             Ref<Surface> back;
             t.device_->GetSwapChain(0, chain.Receive());
             chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Receive());
             // Render target 0 can't be unbound with null, so the back buffer is put in its place
             // to let go of the texture. The draw's result was saved before these calls.
             t.device_->SetRenderTarget(0, back.Get());
             return hr;
         }},
    };
    // A new device for each row means bindings and an open scene from one row can't reach the
    // next, and the diagnostics start empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_EQ(c.call(*this), D3DERR_INVALIDCALL);
        EXPECT_EQ(null_->Diagnostics().size(), 1u);
        TearDown();
    }
}

// The counterpart of the violation table: a frame with a colour texture, a second target, a depth
// surface and two vertex streams, all used correctly, must not be reported.
TEST_F(gfx9_null_device, ARenderTextureFrameLeavesNoDiagnostics) {
    Ref<Texture> rt = MakeTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    Ref<Surface> depth;
    ASSERT_EQ(device_->CreateDepthStencilSurface(32, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, depth.Receive()),
              D3D_OK);
    Ref<Texture> mrt = MakeTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    Ref<VertexBuffer> vb = MakeVertexBuffer(24 * 4, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    Ref<IndexBuffer> ib = MakeIndices({0, 1, 2, 2, 1, 3});
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 1},
                                          D3DDECL_END()};
    Ref<VertexDeclaration> decl;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, decl.Receive()), D3D_OK);

    D3DVIEWPORT9 saved{};
    device_->GetViewport(&saved);
    Ref<Surface> level;
    rt->GetSurfaceLevel(0, level.Receive());
    ASSERT_EQ(device_->SetRenderTarget(0, level.Get()), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 32u);  // a new target 0 resets the viewport
    device_->SetDepthStencilSurface(depth.Get());
    Ref<Surface> mrtLevel;
    mrt->GetSurfaceLevel(0, mrtLevel.Receive());
    ASSERT_EQ(device_->SetRenderTarget(1, mrtLevel.Get()), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    device_->SetVertexDeclaration(decl.Get());
    // Of the 96 bytes, 24 are skipped, which leaves three vertices of 24 bytes. The draw below
    // uses indices 0, 1 and 2, so it reads exactly to the end.
    device_->SetStreamSource(0, vb.Get(), 24, 24);
    // The same buffer feeds the second stream with another stride: 96 / 12 = 8 vertices, more than
    // the draw needs.
    device_->SetStreamSource(1, vb.Get(), 0, 12);
    device_->SetIndices(ib.Get());
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Two vertices of 16 bytes each, a position and a colour, are 8 floats.
    const float line[8] = {};
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, 16), D3D_OK);
    EXPECT_EQ(null_->State().streams[0].buffer.Get(), vb.Get());  // stream 0 stays bound
    EXPECT_EQ(null_->State().streams[0].offset, 24u);
    device_->EndScene();
    // Targets other than 0 may be unbound with null; for target 0 the same call is a violation.
    device_->SetRenderTarget(1, nullptr);
    device_->SetViewport(&saved);

    // gtest evaluates the streamed part only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(null_->Diagnostics().empty()) << null_->Diagnostics().front();
}

// Clears an 8 x 8 target through a viewport, then a scissor rectangle, then a rectangle argument,
// and reads single pixels on both sides of each edge. Later steps build on the contents the
// earlier ones left, so their order matters.
TEST_F(gfx9_null_device, ClearFillsOnlyTheViewportAndTheScissorRectangle) {
    Ref<Texture> rt = MakeTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    Ref<Surface> depth;
    device_->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, depth.Receive());
    Ref<Surface> level;
    rt->GetSurfaceLevel(0, level.Receive());
    device_->SetRenderTarget(0, level.Get());
    device_->SetDepthStencilSurface(depth.Get());

    const D3DVIEWPORT9 viewport{2, 2, 4, 4, 0.0f, 1.0f};
    // Set after the render target, because binding a new target 0 resets the viewport. It covers
    // pixels 2 to 5 in both directions.
    device_->SetViewport(&viewport);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF0000AA, 1.0f, 0x5C);
    EXPECT_EQ(ByteAt(*rt, 2, 2), 0xAA);
    EXPECT_EQ(ByteAt(*rt, 5, 5), 0xAA);
    // Nothing has written to this pixel, so the check relies on a new texture starting out as
    // zeros.
    EXPECT_EQ(ByteAt(*rt, 1, 1), 0x00);
    EXPECT_EQ(ByteAt(*rt, 6, 6), 0x00);

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t word = 0;
    std::memcpy(&word, static_cast<uint8_t*>(locked.pBits) + 3 * locked.Pitch + 3 * 4, 4);
    EXPECT_EQ(word, 0x5CFFFFFFu);  // stencil in the high byte, depth 1.0 in the low 24 bits
    depth->UnlockRect();

    const RECT scissor{4, 4, 8, 8};
    // The scissor covers pixels 4 to 7 and the viewport 2 to 5, so this clear may reach only 4 and
    // 5. It has no effect until the scissor test is switched on in the next call.
    device_->SetScissorRect(&scissor);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000BB, 1.0f, 0);
    EXPECT_EQ(ByteAt(*rt, 4, 4), 0xBB);
    EXPECT_EQ(ByteAt(*rt, 3, 3), 0xAA);
    EXPECT_EQ(ByteAt(*rt, 6, 6), 0x00);  // inside the scissor, outside the viewport

    // A clear of the stencil alone keeps the depth, one of the depth alone keeps the stencil,
    // each only inside the viewport and scissor.
    device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0x12);
    // Switched off so that the viewport and the rectangle passed to Clear are the only limits on
    // the next clear.
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    const RECT lowRight{5, 5, 6, 6};
    // RECT and D3DRECT both hold four longs in the order left, top, right, bottom, which is what
    // the cast relies on. The rectangle is the single pixel (5, 5).
    device_->Clear(1, reinterpret_cast<const D3DRECT*>(&lowRight), D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    // Reads one D24S8 word with a lock of its own and unlocks it again, so it can be called
    // several times in a row.
    const auto depthWord = [&](int x, int y) {
        D3DLOCKED_RECT read{};
        EXPECT_EQ(depth->LockRect(&read, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(read.pBits) + y * read.Pitch + x * 4, 4);
        depth->UnlockRect();
        return value;
    };
    EXPECT_EQ(depthWord(3, 3), 0x5CFFFFFFu) << "outside the scissor";
    EXPECT_EQ(depthWord(4, 4), 0x12FFFFFFu) << "the stencil alone";
    EXPECT_EQ(depthWord(5, 5), 0x12000000u) << "then the depth alone";
    // Next to the cleared pixel but outside the rectangle: it has the new stencil and still the
    // old depth.
    EXPECT_EQ(depthWord(5, 4), 0x12FFFFFFu);

    Ref<SwapChain> chain;
    Ref<Surface> back;
    device_->GetSwapChain(0, chain.Receive());
    chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Receive());
    // Takes the texture off target 0 before its references end; the check after it also covers
    // these last calls.
    device_->SetRenderTarget(0, back.Get());
    EXPECT_TRUE(null_->Diagnostics().empty());
}

// A failure can be queued on one device or for the whole backend, for one call or several. The
// named method then answers with the given code and works again afterwards. These answers are not
// violations, so the diagnostics stay empty.
TEST_F(gfx9_null_device, InjectedFailuresAnswerOnceThenCallsWorkAgain) {
    null_->FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    Ref<Texture> texture;
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(texture);
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()), D3D_OK);

    // The backend-wide form, with a count: the next two Present calls fail and the third goes
    // through.
    null::FailNext("Present", D3DERR_WASSTILLDRAWING, 2);
    Ref<SwapChain> chain;
    device_->GetSwapChain(0, chain.Receive());
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT), D3DERR_WASSTILLDRAWING);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT), D3DERR_WASSTILLDRAWING);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT), D3D_OK);

    // An injected Reset failure has the effect of a real one: the device is left in the not-reset
    // state and the same parameters can be used to try again.
    null_->FailNext("Reset", E_OUTOFMEMORY);
    chain.Reset();
    D3DPRESENT_PARAMETERS params = WindowedParams();
    EXPECT_EQ(device_->Reset(&params), E_OUTOFMEMORY);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Reset(&params), D3D_OK);
    EXPECT_TRUE(null_->Diagnostics().empty());
}

// A call's arguments become text only for an entry the log keeps: with the log off (or without
// room) the device and its objects check and answer every call, count it, and format nothing,
// even for a failure injected or a violation noted; the text is made again once it is on.
TEST_F(gfx9_null_device, ArgumentsAreTurnedIntoTextOnlyForEntriesTheLogKeeps) {
    int made = 0;
    // Stands in for the code that turns a call's arguments into text and counts how often it runs,
    // so made shows directly whether the log asked for it.
    const auto counted = [&] {
        ++made;
        return std::vector<std::string>{"1", "2"};
    };
    CallLog& log = device_->Log();
    for (const bool off : {true, false}) {
        SCOPED_TRACE(off ? "off" : "no room");
        log.SetEnabled(!off);
        // Each pass closes the log in one way only: first disabled with plenty of room, then
        // enabled with room for nothing.
        log.SetCapacity(off ? 65536 : 0);
        const uint64_t mark = log.Mark();
        EXPECT_EQ(null_->Record("Made", counted, D3D_OK), D3D_OK);
        EXPECT_EQ(null_->Violation("Made", counted, "refused"), D3DERR_INVALIDCALL);
        EXPECT_EQ(made, 0);
        // The mark counts calls, kept or not, so it moves on by two although Since has no entries
        // to return.
        EXPECT_EQ(log.Mark(), mark + 2);
        EXPECT_TRUE(log.Since(mark).empty());
    }
    log.SetCapacity(65536);
    log.SetEnabled(true);
    null_->Record("Made", counted, D3D_OK);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(CallLog::Line(log.Records().back()), "Made(1, 2) = 0");

    // The device's own calls, refused ones and injected failures among them, as the log reads
    // them when it keeps them.
    null_->FailNext("SetVertexShaderConstantF", D3DERR_OUTOFVIDEOMEMORY);
    const float constants[8] = {1.0f, 0.5f, -2.0f, 0.25f, 0, 0, 0, 0};
    for (const bool on : {false, true}) {
        log.SetEnabled(on);
        const uint64_t mark = log.Mark();
        // The pass with the log off comes first and uses up the injected failure, so the same call
        // succeeds in the second pass.
        EXPECT_EQ(device_->SetVertexShaderConstantF(4, constants, 1), on ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY);
        // Registers 255 and 256 again pass the end, so this is refused in both passes, but only
        // the second leaves text. Its line shows both vectors, four numbers to a register.
        EXPECT_EQ(device_->SetVertexShaderConstantF(255, constants, 2), D3DERR_INVALIDCALL);
        EXPECT_EQ(log.TextSince(mark), on ? "SetVertexShaderConstantF(4, (1, 0.5, -2, 0.25), 1) = 0\n"
                                            "SetVertexShaderConstantF(255, (1, 0.5, -2, 0.25) (0, 0, 0, 0), 2) = "
                                            "D3DERR_INVALIDCALL\n"
                                          : "");
    }
}

// With a latency of 2 the first two polls answer S_FALSE and the third S_OK. A passed query stays
// passed on further polls, until the device is lost.
TEST_F(gfx9_null_device, EventQueryIsPendingForTheLatencyThenPassed) {
    Ref<Query> fence;
    ASSERT_EQ(device_->CreateQuery(D3DQUERYTYPE_EVENT, fence.Receive()), D3D_OK);
    null_->SetQueryLatency(2);
    ASSERT_EQ(fence->Issue(D3DISSUE_END), D3D_OK);
    EXPECT_EQ(fence->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(fence->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(fence->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(fence->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_OK);

    null_->SimulateDeviceLoss();
    EXPECT_EQ(fence->GetData(nullptr, 0, D3DGETDATA_FLUSH), D3DERR_DEVICELOST);
}

// Since returns the entries made after a mark, so an empty result means no call was logged in
// between. Tests can use this to show that code left the device alone.
TEST_F(gfx9_null_device, MarkAndSinceShowWhetherAnyCallWasMade) {
    const uint64_t before = device_->Log().Mark();
    EXPECT_TRUE(device_->Log().Since(before).empty());
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    const uint64_t after = device_->Log().Mark();
    const std::vector<CallRecord> since = device_->Log().Since(before);
    ASSERT_EQ(since.size(), 1u);
    EXPECT_EQ(since[0].method, "SetRenderState");
    EXPECT_EQ(since[0].args, (std::vector<std::string>{"LIGHTING", "0"}));
    EXPECT_TRUE(device_->Log().Since(after).empty());
    // Count isn't tied to a mark, so a result of 1 also means that creating the device logged no
    // SetRenderState of its own.
    EXPECT_EQ(device_->Log().Count("SetRenderState"), 1u);
}

// The ramp starts as the identity (255 widened to 65535) and keeps what the
// implicit chain was given; another chain has none.
TEST_F(gfx9_null_device, TheGammaRampStartsAsTheIdentityAndKeepsWhatItIsGiven) {
    D3DGAMMARAMP ramp{};
    device_->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[0], 0u);
    // Multiplying by 257 repeats the byte in both halves of the word: 128 becomes 32896 and 255
    // becomes exactly 65535.
    EXPECT_EQ(ramp.green[128], 128u * 257u);
    EXPECT_EQ(ramp.blue[255], 65535u);

    D3DGAMMARAMP dark{};
    // The steepest entry is 255 x 100 = 25500, which fits 16 bits, and the curve differs from the
    // identity at every index above 0.
    for (uint32_t i = 0; i < 256; ++i) dark.red[i] = dark.green[i] = dark.blue[i] = static_cast<uint16_t>(i * 100);
    device_->SetGammaRamp(0, 0, &dark);
    device_->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[200], 20000u);
    EXPECT_TRUE(null_->Diagnostics().empty());

    // Two refused calls, one for a chain that doesn't exist and one without a ramp. Neither
    // returns a result, so the diagnostics are the only sign of the refusal.
    device_->SetGammaRamp(1, 0, &ramp);
    device_->SetGammaRamp(0, 0, nullptr);
    EXPECT_EQ(null_->Diagnostics().size(), 2u);
    device_->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[200], 20000u) << "a refused call changes nothing";
}

TEST_F(gfx9_null_device, MultiplyTransformAppliesTheGivenMatrixFirst) {
    D3DMATRIX scale{};
    scale._11 = 2.0f;
    scale._22 = 2.0f;
    scale._33 = 2.0f;
    scale._44 = 1.0f;
    D3DMATRIX translate{};
    translate._11 = translate._22 = translate._33 = translate._44 = 1.0f;
    translate._41 = 5.0f;

    D3DMATRIX world{};
    ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(world._11, 1.0f);  // identity at first
    EXPECT_EQ(world._41, 0.0f);

    device_->SetTransform(D3DTS_WORLD, &translate);
    // The product is scale x translate. The other order would scale the translation as well and
    // give 10 in _41.
    device_->MultiplyTransform(D3DTS_WORLD, &scale);
    device_->GetTransform(D3DTS_WORLD, &world);
    // Row vectors: scale first, then translate, so the translation stays 5.
    EXPECT_EQ(world._11, 2.0f);
    EXPECT_EQ(world._41, 5.0f);
}

// Two lifetimes that don't follow the caller's references: a bound texture lives on through its
// binding, and an unbound one can still be locked after the fixture has let go of the device.
TEST_F(gfx9_null_device, ObjectsOutliveTheDeviceAndBoundObjectsOutliveTheirCallers) {
    Ref<Texture> texture = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    Ref<Texture> bound = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    device_->SetTexture(1, bound.Get());
    Texture* kept = bound.Get();
    bound.Reset();
    EXPECT_EQ(null_->State().textures[1].Get(), kept);
    EXPECT_EQ(kept->GetLevelCount(), 1u);  // still alive through the binding

    // null_ holds no reference, so it must not be used from here on, and neither must kept, whose
    // binding goes with the device.
    device_.Reset();  // the device goes while a caller still holds a texture
    Fill(*texture, 0x10, 0);
    EXPECT_EQ(ByteAt(*texture, 0, 0), 0x10);
}

TEST_F(gfx9_null_device, GetDepthStencilSurfaceAnswersNotFoundWithoutOne) {
    device_->SetDepthStencilSurface(nullptr);
    // Starts as a value that isn't null, so the last check proves that the failing call wrote null
    // into it. The pointer is only compared, never followed.
    Surface* surface = reinterpret_cast<Surface*>(1);
    EXPECT_EQ(device_->GetDepthStencilSurface(&surface), D3DERR_NOTFOUND);
    EXPECT_EQ(surface, nullptr);
}

// Reads the default adapter first, then changes the settings and asks the same Direct3D object
// again. It must answer from the current settings and not from a copy made when it was created.
TEST(gfx9_null_direct3d, ReportsTheConfiguredAdaptersModesAndCaps) {
    null::ResetSettings();
    Ref<Direct3D> d3d(null::CreateDirect3D());
    ASSERT_TRUE(d3d);
    ASSERT_EQ(d3d->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "Null Device");
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 4u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X1R5G5B5), 0u);
    D3DDISPLAYMODE mode{};
    // Modes are numbered from 0, so 3 is the last of the four and 4 is refused. The mode reports
    // the format it was asked for.
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 3, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 4, &mode), D3DERR_INVALIDCALL);
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
    EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);

    caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    // Configuring caps for a device type is what makes it available: the same query was refused a
    // few lines above.
    null::SetCaps(D3DDEVTYPE_REF, caps);
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
    EXPECT_NE(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);

    EXPECT_EQ(d3d->GetAdapterDedicatedVideoMemory(0), -1);

    null::Adapter broken;
    broken.identifierResult = D3DERR_NOTAVAILABLE;
    // 3 GiB doesn't fit a 32-bit int, so the constant is widened before the shift.
    broken.dedicatedVideoMemory = int64_t{3} << 30;
    null::SetAdapters({null::DefaultAdapter(), broken});
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->GetAdapterDedicatedVideoMemory(1), int64_t{3} << 30);
    // There are two adapters now, so index 2 doesn't exist and gives -1, the same answer as an
    // adapter whose memory size isn't set.
    EXPECT_EQ(d3d->GetAdapterDedicatedVideoMemory(2), -1);
    null::ResetSettings();
}

// Checks the way a program gets its Direct3D object: through Direct3DCreate9 with the null backend
// selected. A wrong version number or a backend marked as unavailable gives null. The object made
// before that goes on to create a device.
TEST(gfx9_backend, NullBackendMakesDirect3DUnlessItIsMissingOrTheVersionIsWrong) {
    null::ResetSettings();
    SetBackend(Backend::Null);
    EXPECT_EQ(CurrentBackend(), Backend::Null);
    Ref<Direct3D> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    EXPECT_TRUE(d3d);
    EXPECT_EQ(Direct3DCreate9(31), nullptr);

    null::SetAvailable(false);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    null::ResetSettings();

    D3DPRESENT_PARAMETERS params{};
    params.Windowed = true;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    Ref<Device> device;
    null::FailNext("CreateDevice", D3DERR_OUTOFVIDEOMEMORY);
    // The injected failure is used up here, so the identical call after it succeeds.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                device.Receive()),
              D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                device.Receive()),
              D3D_OK);
    // The parameters gave no size, so CreateDevice fills it in just as Reset does.
    EXPECT_EQ(params.BackBufferWidth, 800u);  // the client size of the null window
    EXPECT_EQ(params.BackBufferHeight, 600u);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &params, device.Receive()), D3DERR_NOTAVAILABLE);
}

}  // namespace
