/*
 * Turns an event query into a GL sync object held in fence_. Issue replaces the fence, and GetData
 * polls it without blocking and drops it once GL is past it, so later polls answer S_OK without
 * asking GL. A query with no fence takes that same path. Both calls let link_ inject a failure
 * before they touch GL.
 */
#include "platform/gfx9/gl/GlQuery.h"

#include <cstring>

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/gl/GlDevice.h"

namespace gfx9::gl {

GlQuery::GlQuery(GlDevice& device) : device_(device), link_(device, this, device.NewLabel("query"), false) {}

GlQuery::~GlQuery() { DropFence(); }

void GlQuery::DropFence() {
    if (!fence_) return;
    device_.MakeCurrent();
    glDeleteSync(fence_);
    fence_ = nullptr;
}

HRESULT GlQuery::Issue(uint32_t flags) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(flags)}; };
    if (HRESULT hr = link_.Injected("Issue"); hr != D3D_OK) return link_.Record("Issue", callArgs, hr);
    if (flags != D3DISSUE_END) return link_.Violation("Issue", callArgs, "an event query takes D3DISSUE_END only");
    // One fence is held at a time, so the old sync object is deleted before its handle is
    // overwritten.
    DropFence();
    device_.MakeCurrent();
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return link_.Record("Issue", callArgs, D3D_OK);
}

HRESULT GlQuery::GetData(void* data, uint32_t size, uint32_t flags) {
    const auto callArgs = [&] {
        return std::vector<std::string>{data ? "data" : "NULL", args::Num(size), args::Num(flags)};
    };
    if (HRESULT hr = link_.Injected("GetData"); hr != D3D_OK) return link_.Record("GetData", callArgs, hr);
    if (device_.IsLost()) return link_.Record("GetData", callArgs, D3DERR_DEVICELOST);
    if (fence_) {
        device_.MakeCurrent();
        const GLbitfield wait = (flags & D3DGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0;
        // A timeout of 0 makes this a poll. Without the flush bit, a fence still sitting in unsent
        // commands can stay unsignalled however often it is polled.
        const GLenum status = glClientWaitSync(fence_, wait, 0);
        if (status == GL_TIMEOUT_EXPIRED) return link_.Record("GetData", callArgs, S_FALSE);
        DropFence();
    }
    if (data && size >= sizeof(uint32_t)) {
        const uint32_t passed = 1;
        std::memcpy(data, &passed, sizeof passed);
    }
    return link_.Record("GetData", callArgs, S_OK);
}

}  // namespace gfx9::gl
