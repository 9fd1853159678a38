#include "platform/gfx9/null/NullObjectLink.h"

#include "platform/gfx9/null/NullDevice.h"

namespace gfx9::null {

NullObjectLink::NullObjectLink(NullDevice& device, Unknown* owner, std::string label, bool blocksReset)
    : device_(&device), label_(std::move(label)), id_(device.Track(owner, label_, blocksReset)) {}

NullObjectLink::~NullObjectLink() { device_->Untrack(id_); }

HRESULT NullObjectLink::Injected(std::string_view method) const { return device_->TakeInjected(method); }

HRESULT NullObjectLink::Record(std::string_view method, const ArgTexts& args, HRESULT hr) const {
    return device_->Record(
        method, [&] { return Labelled(args); }, hr);
}

HRESULT NullObjectLink::Violation(std::string_view method, const ArgTexts& args, const std::string& why) const {
    return device_->Violation(
        method, [&] { return Labelled(args); }, label_ + ": " + why);
}

std::vector<std::string> NullObjectLink::Labelled(const ArgTexts& args) const {
    std::vector<std::string> texts = args.Make();
    texts.insert(texts.begin(), label_);
    return texts;
}

}  // namespace gfx9::null
