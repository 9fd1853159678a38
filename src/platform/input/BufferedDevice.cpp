#include "platform/input/BufferedDevice.h"

#include <algorithm>

#include "platform/Window.h"

namespace plat::input {

DeviceObject MakeObject(const GUID& type, uint32_t kind, uint32_t index, uint32_t nativeOffset, std::wstring name) {
    return {type, nativeOffset, kind | DidftMakeInstance(index), std::move(name)};
}

std::vector<DeviceObject> MouseObjects(uint32_t buttons) {
    std::vector<DeviceObject> objects = {
        MakeObject(GUID_XAxis, DIDFT_RELAXIS, 0, 0, L"X Axis"),
        MakeObject(GUID_YAxis, DIDFT_RELAXIS, 1, 4, L"Y Axis"),
        MakeObject(GUID_ZAxis, DIDFT_RELAXIS, 2, 8, L"Wheel"),
    };
    for (uint32_t i = 0; i < buttons; ++i)
        objects.push_back(MakeObject(GUID_Button, DIDFT_PSHBUTTON, 3 + i, 12 + i, L"Button " + std::to_wstring(i)));
    return objects;
}

std::vector<DeviceObject> ControllerObjects(uint32_t axes, uint32_t hats, uint32_t buttons) {
    static constexpr const GUID* kAxisTypes[] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis, &GUID_RxAxis,
                                                 &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider};
    static constexpr const wchar_t* kAxisNames[] = {L"X Axis",     L"Y Axis",     L"Z Axis", L"X Rotation",
                                                    L"Y Rotation", L"Z Rotation", L"Slider"};
    std::vector<DeviceObject> objects;
    uint32_t n = 0;
    for (uint32_t a = 0; a < axes; ++a, ++n) {
        const uint32_t t = std::min<uint32_t>(a, 6);
        objects.push_back(MakeObject(*kAxisTypes[t], DIDFT_ABSAXIS, n, n * 4, kAxisNames[t]));
    }
    for (uint32_t h = 0; h < hats; ++h, ++n)
        objects.push_back(MakeObject(GUID_POV, DIDFT_POV, n, n * 4, L"Hat " + std::to_wstring(h)));
    for (uint32_t b = 0; b < buttons; ++b, ++n)
        objects.push_back(MakeObject(GUID_Button, DIDFT_PSHBUTTON, n, 0x30 + b, L"Button " + std::to_wstring(b)));
    return objects;
}

namespace {

bool KindMatches(uint32_t objectKind, uint32_t wanted) {
    return wanted == DIDFT_ALL || (objectKind & wanted & 0xFFu) != 0;
}

}  // namespace

BufferedDevice::BufferedDevice(DeviceInstance info, std::vector<DeviceObject> objects)
    : info_(std::move(info)), objects_(std::move(objects)) {}

std::vector<DeviceObject> BufferedDevice::EnumObjects(uint32_t kinds) const {
    std::vector<DeviceObject> out;
    for (const DeviceObject& o : objects_)
        if (KindMatches(o.kind, kinds)) out.push_back(o);
    return out;
}

HRESULT BufferedDevice::SetDataFormat(const DIDATAFORMAT& format) {
    if (format.dwNumObjs > 0 && !format.rgodf) return DIERR_INVALIDPARAM;
    std::map<uint32_t, uint32_t> offsets;
    for (uint32_t i = 0; i < format.dwNumObjs; ++i) {
        const DIOBJECTDATAFORMAT& f = format.rgodf[i];
        if (f.dwOfs >= format.dwDataSize) return DIERR_INVALIDPARAM;
        offsets[f.dwType] = f.dwOfs;
    }
    std::lock_guard lock(mutex_);
    offsetOfKind_ = std::move(offsets);
    return DI_OK;
}

HRESULT BufferedDevice::SetCooperativeLevel(Window* window, uint32_t flags) {
    window_ = window;
    coopFlags_ = flags;
    return DI_OK;
}

HRESULT BufferedDevice::SetBufferSize(uint32_t events) {
    std::lock_guard lock(mutex_);
    capacity_ = events;
    while (queue_.size() > capacity_) queue_.pop_front();
    return DI_OK;
}

bool BufferedDevice::WindowActive() const { return !window_ || window_->IsActive(); }

HRESULT BufferedDevice::Acquire() {
    std::lock_guard lock(mutex_);
    if (gone_) return DIERR_INPUTLOST;
    if (!WindowActive()) return DIERR_OTHERAPPHASPRIO;
    acquired_ = true;
    return DI_OK;
}

HRESULT BufferedDevice::Unacquire() {
    std::lock_guard lock(mutex_);
    acquired_ = false;
    queue_.clear();
    overflow_ = false;
    return DI_OK;
}

bool BufferedDevice::IsAcquired() const {
    std::lock_guard lock(mutex_);
    return acquired_;
}

HRESULT BufferedDevice::GetDeviceData(DIDEVICEOBJECTDATA* data, uint32_t& count, uint32_t flags) {
    std::lock_guard lock(mutex_);
    const uint32_t wanted = count;
    count = 0;
    if (gone_) return DIERR_INPUTLOST;
    if (forced_) {
        const HRESULT result = *forced_;
        forced_.reset();
        return result;
    }
    if (acquired_ && !WindowActive()) {
        acquired_ = false;
        queue_.clear();
        overflow_ = false;
        return DIERR_INPUTLOST;
    }
    if (!acquired_) return DIERR_NOTACQUIRED;
    const bool peek = (flags & DIGDD_PEEK) != 0;
    if (data) {
        while (count < wanted && count < queue_.size()) {
            data[count] = queue_[count];
            ++count;
        }
        if (!peek) queue_.erase(queue_.begin(), queue_.begin() + count);
    } else {
        count = static_cast<uint32_t>(queue_.size() < wanted ? queue_.size() : wanted);
        if (!peek) queue_.erase(queue_.begin(), queue_.begin() + count);
    }
    const HRESULT result = overflow_ ? DI_BUFFEROVERFLOW : DI_OK;
    if (!peek) overflow_ = false;
    return result;
}

std::optional<uint32_t> BufferedDevice::KindAtOffset(uint32_t dataOffset) const {
    std::lock_guard lock(mutex_);
    for (const auto& [kind, offset] : offsetOfKind_)
        if (offset == dataOffset) return kind;
    return std::nullopt;
}

void BufferedDevice::Post(uint32_t kind, uint32_t value, uint32_t time) {
    std::lock_guard lock(mutex_);
    if (!acquired_ || gone_) return;
    const auto it = offsetOfKind_.find(kind);
    if (it == offsetOfKind_.end()) return;
    if (queue_.size() >= capacity_) {
        overflow_ = true;
        return;
    }
    queue_.push_back({it->second, value, time, sequence_++, 0});
}

void BufferedDevice::MarkGone() {
    std::lock_guard lock(mutex_);
    gone_ = true;
    acquired_ = false;
    queue_.clear();
}

void BufferedDevice::ForceNextRead(HRESULT result) {
    std::lock_guard lock(mutex_);
    forced_ = result;
}

}  // namespace plat::input
