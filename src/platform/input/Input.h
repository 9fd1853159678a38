#pragma once
// Keyboards, mice and controllers, shaped like DirectInput 8: an input
// system lists devices by class and makes a device from an instance GUID; a
// device lists its objects, takes the program's data format, a cooperative
// level and a buffer size, and hands out buffered events in that format.
// InputSystem::Create picks the backend as the window does.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/DirectInput.h"

namespace plat {
class Window;
}

namespace plat::input {

// One device as the system lists it.
struct DeviceInstance {
    GUID         instance{};
    uint32_t     devType = 0;  // DI8DEVTYPE_* in the low byte
    std::wstring name;
};

// One object (axis, hat or button) of a device.
struct DeviceObject {
    GUID         type{};            // GUID_XAxis ... GUID_Button, GUID_Key
    uint32_t     nativeOffset = 0;  // the device's own offset; a key's DIK
    uint32_t     kind = 0;          // DIDFT_* kind with the object's instance number in bits 8-23
    std::wstring name;
};

// The instance number DirectInput keeps in bits 8-23 of an object's type.
constexpr uint32_t DidftMakeInstance(uint32_t n) { return (n & 0xFFFFu) << 8; }

class Device {
public:
    virtual ~Device() = default;

    // The device's type (DI8DEVTYPE_* in the low byte) and name.
    virtual DeviceInstance GetDeviceInfo() const = 0;
    // The objects of the kinds in `kinds` (DIDFT_AXIS, DIDFT_POV, DIDFT_BUTTON; DIDFT_ALL for all), in the device's order.
    virtual std::vector<DeviceObject> EnumObjects(uint32_t kinds) const = 0;
    // Takes the layout events are reported in; objects are matched by their kind word.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT& format) = 0;
    // The window whose focus the device follows, with DISCL_* flags; a null window is always active.
    virtual HRESULT SetCooperativeLevel(Window* window, uint32_t flags) = 0;
    // DIPROP_BUFFERSIZE (device-wide): the number of events the queue holds.
    virtual HRESULT SetBufferSize(uint32_t events) = 0;
    // DIPROP_RANGE of the axis at `dataOffset`.
    virtual HRESULT GetRange(uint32_t dataOffset, int32_t& minimum, int32_t& maximum) const = 0;
    virtual HRESULT Poll() = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // Takes up to `count` events into `data` (null with DIGDD_PEEK only
    // asks); `count` becomes the number given. DI_BUFFEROVERFLOW: events were
    // lost before these.
    virtual HRESULT GetDeviceData(DIDEVICEOBJECTDATA* data, uint32_t& count, uint32_t flags) = 0;
};

class InputSystem {
public:
    virtual ~InputSystem() = default;

    // The input system of the process's backend (SDL2, or the null system
    // when KESTRION_BACKEND=null or SDL is not built in).
    static std::unique_ptr<InputSystem> Create();

    // Devices of class `devClass` (DI8DEVCLASS_*), all known or only the attached (DIEDFL_ATTACHEDONLY).
    virtual std::vector<DeviceInstance> EnumDevices(uint32_t devClass, uint32_t flags) = 0;
    // A device for a listed instance; null for an instance never listed.
    virtual std::unique_ptr<Device> CreateDevice(const GUID& instance) = 0;
};

}  // namespace plat::input
