#include "platform/gfx9/null/NullQuery.h"

#include <cstring>

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/null/NullDevice.h"

namespace gfx9::null {

NullQuery::NullQuery(NullDevice& device) : link_(device, this, device.NewLabel("query"), false) {}

HRESULT NullQuery::Issue(uint32_t flags) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(flags)}; };
    if (HRESULT hr = link_.Injected("Issue"); hr != D3D_OK) return link_.Record("Issue", callArgs, hr);
    if (flags != D3DISSUE_END) return link_.Violation("Issue", callArgs, "an event query takes D3DISSUE_END only");
    pendingPolls_ = link_.Device().QueryLatency();
    return link_.Record("Issue", callArgs, D3D_OK);
}

HRESULT NullQuery::GetData(void* data, uint32_t size, uint32_t flags) {
    const auto callArgs = [&] {
        return std::vector<std::string>{data ? "data" : "NULL", args::Num(size), args::Num(flags)};
    };
    if (HRESULT hr = link_.Injected("GetData"); hr != D3D_OK) return link_.Record("GetData", callArgs, hr);
    if (link_.Device().IsLost()) return link_.Record("GetData", callArgs, D3DERR_DEVICELOST);
    if (pendingPolls_ > 0) {
        --pendingPolls_;
        return link_.Record("GetData", callArgs, S_FALSE);
    }
    if (data && size >= sizeof(uint32_t)) {
        const uint32_t passed = 1;
        std::memcpy(data, &passed, sizeof passed);
    }
    return link_.Record("GetData", callArgs, S_OK);
}

}  // namespace gfx9::null
