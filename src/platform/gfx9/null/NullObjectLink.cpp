#include "platform/gfx9/null/NullObjectLink.h"

#include "platform/gfx9/null/NullDevice.h"

namespace gfx9::null {

NullObjectLink::NullObjectLink(NullDevice& device, Unknown* owner, std::string label, bool blocksReset)
    : device_(&device), label_(std::move(label)), id_(device.Track(owner, label_, blocksReset)) {}

NullObjectLink::~NullObjectLink() { device_->Untrack(id_); }

HRESULT NullObjectLink::Injected(const std::string& method) const { return device_->TakeInjected(method); }

HRESULT NullObjectLink::Record(const std::string& method, std::vector<std::string> args, HRESULT hr) const {
    args.insert(args.begin(), label_);
    return device_->Record(method, std::move(args), hr);
}

HRESULT NullObjectLink::Violation(const std::string& method, std::vector<std::string> args,
                                  const std::string& why) const {
    args.insert(args.begin(), label_);
    return device_->Violation(method, std::move(args), label_ + ": " + why);
}

}  // namespace gfx9::null
