#pragma once
// What every object of a null device carries: a hold on the device (so the
// device outlives it), its label in the call log and its place in the
// device's list of objects that the reset rule looks at.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"

namespace gfx9::null {

class NullDevice;

class NullObjectLink {
public:
    // `owner` is the object carrying this link; `blocksReset` objects must be
    // released before the device can be reset.
    NullObjectLink(NullDevice& device, Unknown* owner, std::string label, bool blocksReset);
    ~NullObjectLink();
    NullObjectLink(const NullObjectLink&) = delete;
    NullObjectLink& operator=(const NullObjectLink&) = delete;

    NullDevice& Device() const { return *device_.Get(); }
    const std::string& Label() const { return label_; }

    // A pending injected failure of `method`, or D3D_OK.
    HRESULT Injected(std::string_view method) const;
    // Logs `method(label, args...)` and answers hr.
    HRESULT Record(std::string_view method, const ArgTexts& args, HRESULT hr) const;
    // Logs the call, notes the violation and answers D3DERR_INVALIDCALL.
    HRESULT Violation(std::string_view method, const ArgTexts& args, const std::string& why) const;

private:
    // The label, then the arguments.
    std::vector<std::string> Labelled(const ArgTexts& args) const;

    Held<NullDevice> device_;
    std::string label_;
    uint64_t id_;
};

}  // namespace gfx9::null
