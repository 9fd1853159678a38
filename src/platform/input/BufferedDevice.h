#pragma once
// What every backend's device shares: the object list, the data format's
// offsets, the acquisition rules and the bounded event queue. A backend
// posts events by object; they queue only while the device is acquired. The
// queue is locked because SDL may deliver events on another thread.

#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "platform/input/Input.h"

namespace plat::input {

// The object lists every backend gives its mice and game controllers.
// Buttons are named "Button 0" on; a mouse has its X, Y and wheel axes and
// `buttons` buttons. A controller's objects are its axes, hats and buttons in
// that order, four bytes of native data each except the buttons (one byte
// each from 0x30); axes take the types X, Y, Z, X rotation, Y rotation,
// Z rotation, and every one past those is a slider.
DeviceObject MakeObject(const GUID& type, uint32_t kind, uint32_t index, uint32_t nativeOffset, std::wstring name);
std::vector<DeviceObject> MouseObjects(uint32_t buttons);
std::vector<DeviceObject> ControllerObjects(uint32_t axes, uint32_t hats, uint32_t buttons);

class BufferedDevice : public Device {
public:
    BufferedDevice(DeviceInstance info, std::vector<DeviceObject> objects);

    DeviceInstance GetDeviceInfo() const override { return info_; }
    std::vector<DeviceObject> EnumObjects(uint32_t kinds) const override;
    HRESULT SetDataFormat(const DIDATAFORMAT& format) override;
    HRESULT SetCooperativeLevel(Window* window, uint32_t flags) override;
    HRESULT SetBufferSize(uint32_t events) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT Poll() override { return DI_OK; }
    HRESULT GetDeviceData(DIDEVICEOBJECTDATA* data, uint32_t& count, uint32_t flags) override;

    // Queues an event of the object whose kind word is `kind`, when the
    // device is acquired and the format holds the object.
    void Post(uint32_t kind, uint32_t value, uint32_t time);
    // The device is gone: every read and peek answers DIERR_INPUTLOST.
    void MarkGone();
    // The next read answers `result` (with no data) instead of reading.
    void ForceNextRead(HRESULT result);
    bool IsAcquired() const;
    uint32_t CooperativeFlags() const { return coopFlags_; }

protected:
    const std::vector<DeviceObject>& Objects() const { return objects_; }
    // The kind word of the object at data offset `dataOffset`, if the format places one there.
    std::optional<uint32_t> KindAtOffset(uint32_t dataOffset) const;

private:
    bool WindowActive() const;

    DeviceInstance                  info_;
    std::vector<DeviceObject>       objects_;
    std::map<uint32_t, uint32_t>    offsetOfKind_;  // object kind word -> data offset
    Window*                         window_    = nullptr;
    uint32_t                        coopFlags_ = 0;
    mutable std::mutex              mutex_;     // guards what follows
    std::deque<DIDEVICEOBJECTDATA>  queue_;
    size_t                          capacity_  = 0;
    bool                            acquired_  = false;
    bool                            overflow_  = false;
    bool                            gone_      = false;
    uint32_t                        sequence_  = 0;
    std::optional<HRESULT>          forced_;
};

}  // namespace plat::input
