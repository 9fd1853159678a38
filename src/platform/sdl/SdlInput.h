#pragma once
// The input system over SDL2: one keyboard (a button per key of the keyboard
// table, in DIK order), one mouse (relative X and Y, the wheel as Z, five
// buttons) and one device per joystick. A game controller gives its sticks
// as X/Y and Rx/Ry and both triggers as one Z axis (left negative, right
// positive), as DirectInput presents such pads; other joysticks give their
// axes in SDL's order. Hats report hundredths of a degree.
//
// Events reach the devices through an SDL event watch, which may run on the
// thread that pushes events; the devices' queues are locked.

#include <SDL.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/input/Input.h"

namespace plat::input {

class SdlInputSystem final : public InputSystem {
public:
    // Starts SDL's joystick and game-controller parts; null with the reason in `why` when SDL refuses.
    static std::unique_ptr<SdlInputSystem> Create(std::string& why);
    ~SdlInputSystem() override;

    std::vector<DeviceInstance> EnumDevices(uint32_t devClass, uint32_t flags) override;
    std::unique_ptr<Device> CreateDevice(const GUID& instance) override;

    // The fixed instances of the keyboard and the mouse.
    static const GUID kKeyboardInstance;
    static const GUID kMouseInstance;

    class SdlDevice;

private:
    SdlInputSystem() = default;
    static int Watch(void* self, SDL_Event* event);
    void Deliver(const SDL_Event& event);
    void Forget(SdlDevice* device);

    std::mutex               mutex_;  // guards devices_
    std::vector<SdlDevice*>  devices_;
};

}  // namespace plat::input
