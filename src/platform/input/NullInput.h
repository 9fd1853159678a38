#pragma once
// The input system of tests and headless runs: it starts with no devices;
// tests add keyboards, mice and joysticks, attach, detach and remove them,
// push events by object and force a device's next read result.

#include <memory>
#include <string>

#include "platform/input/Input.h"

namespace plat::input {

class NullInputSystem final : public InputSystem {
public:
    NullInputSystem();
    ~NullInputSystem() override;

    std::vector<DeviceInstance> EnumDevices(uint32_t devClass, uint32_t flags) override;
    std::unique_ptr<Device> CreateDevice(const GUID& instance) override;

    // Adds a keyboard with every key of the keyboard table, in DIK order.
    GUID AddKeyboard();
    // Adds a mouse: X, Y and the wheel, then `buttons` buttons.
    GUID AddMouse(uint32_t buttons = 5);
    // Adds a joystick with the first `axes` of X, Y, Z, Rx, Ry, Rz, then
    // hats and buttons, each axis ranging over [minimum, maximum], under the product name `name`.
    GUID AddJoystick(uint32_t axes, uint32_t hats, uint32_t buttons, int32_t minimum = -32768, int32_t maximum = 32767,
                     std::wstring name = L"Joystick");
    // Plugged in or not: detached devices are listed only without DIEDFL_ATTACHEDONLY.
    void SetAttached(const GUID& instance, bool attached);
    // The device is gone: it is no longer listed and its devices' reads fail.
    void Remove(const GUID& instance);

    // Queues an event of object number `object` (its place in the device's
    // object list) on every acquired device of the instance.
    void Push(const GUID& instance, uint32_t object, uint32_t value);
    // A key press (value 0x80) or release (0) by DIK code.
    void PushKey(const GUID& keyboard, uint32_t dik, bool down);
    // The next read of every device of the instance answers `result`.
    void ForceNextRead(const GUID& instance, HRESULT result);

private:
    struct Record;
    class NullDevice;

    GUID Add(uint32_t devType, std::wstring name, std::vector<DeviceObject> objects, int32_t minimum, int32_t maximum);
    Record* Find(const GUID& instance) const;

    std::vector<std::shared_ptr<Record>> records_;
    uint32_t                             next_ = 1;
};

}  // namespace plat::input
