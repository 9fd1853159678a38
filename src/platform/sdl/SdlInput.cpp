/*
 * Turns SDL events into DirectInput-style data for a keyboard, a mouse and joysticks. An event
 * watch hands each SDL event, under the system's mutex, to the registered devices; each device
 * picks out its own events and posts them as object values to its BufferedDevice base.
 * CreateDevice registers a device and the device's destructor takes it off the list again, so the
 * input system must outlive the devices it made. Enumeration and creation are tied together only
 * by the instance GUID, which is fixed for keyboard and mouse and computed for joysticks.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "base/RV3UTF8.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"
#include "platform/input/BufferedDevice.h"

namespace plat::input {

const GUID SdlInputSystem::kKeyboardInstance = {0x6B657962, 0x6F61, 0x7264, {0x4B, 0x45, 0x53, 0x54, 0x52, 0x49, 0x4F, 0x4E}};
const GUID SdlInputSystem::kMouseInstance = {0x6D6F7573, 0x6500, 0x0000, {0x4B, 0x45, 0x53, 0x54, 0x52, 0x49, 0x4F, 0x4E}};

namespace {

enum class Source { Keyboard, Mouse, Joystick };

// Pads name themselves in UTF-8; one without a name gets the class's.
std::wstring PadName(const char* name) { return RV3WideFromStandardUTF8(name ? name : "Joystick"); }

// SDL's GUID with a hash of the device path folded into its last eight
// bytes, so two pads of one model stay apart and keep their ids across runs.
GUID JoystickInstance(int index) {
    const SDL_JoystickGUID sdl = SDL_JoystickGetDeviceGUID(index);
    const char* path = SDL_JoystickPathForIndex(index);
    uint64_t hash = 1469598103934665603ull;
    // Each byte is xored in and then multiplied, so the order of the path's characters counts; a
    // null path is hashed as empty text.
    for (const char* p = path ? path : ""; *p; ++p) hash = (hash ^ static_cast<uint8_t>(*p)) * 1099511628211ull;
    uint8_t bytes[16];
    std::memcpy(bytes, sdl.data, 16);
    // The hash goes in low byte first, over bytes 8 to 15; the first eight bytes stay as SDL gave
    // them.
    for (int i = 0; i < 8; ++i) bytes[8 + i] ^= static_cast<uint8_t>(hash >> (8 * i));
    GUID id{};
    // The fields are put together low byte first whatever the machine's byte order: bytes 01 02 03
    // 04 give 0x04030201. The fourth byte is widened to unsigned first, as a value from 0x80 up
    // would reach the sign bit of an int.
    id.Data1 = static_cast<uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    id.Data2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    id.Data3 = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    std::memcpy(id.Data4, bytes + 8, 8);
    return id;
}


// Lists one button per key, numbered in rising order of its dik code, which is also its offset;
// Deliver finds the object again by that offset. Only pointers are sorted, so the shared table
// keeps its order. A row's usage serves directly as the SDL scancode, here for the name and in
// Deliver for the match.
std::vector<DeviceObject> KeyboardObjects() {
    std::vector<const KeyRow*> rows;
    for (const KeyRow& row : KeyboardTable()) rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [](const KeyRow* a, const KeyRow* b) { return a->dik < b->dik; });
    std::vector<DeviceObject> objects;
    for (uint32_t i = 0; i < rows.size(); ++i)
        objects.push_back(MakeObject(GUID_Key, DIDFT_PSHBUTTON, i, rows[i]->dik,
                                     RV3WideFromStandardUTF8(SDL_GetScancodeName(static_cast<SDL_Scancode>(rows[i]->usage)))));
    return objects;
}

// A controller reports X, Y, Rx, Ry and its two triggers together as Z.
constexpr uint32_t kControllerAxes = 5;

// The object number of an SDL controller axis, or -1 for the triggers (one Z together).
int ControllerAxisObject(int axis) {
    // Number 2 is left out because it is the Z object, which Deliver posts itself from both
    // triggers.
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return 0;
    case SDL_CONTROLLER_AXIS_LEFTY: return 1;
    case SDL_CONTROLLER_AXIS_RIGHTX: return 3;
    case SDL_CONTROLLER_AXIS_RIGHTY: return 4;
    default: return -1;
    }
}

}  // namespace

// One device of any of the three sources. The source decides which events it reads, and only a
// joystick has SDL handles to close. The window is borrowed, and is used only to capture the
// mouse.
class SdlInputSystem::SdlDevice final : public BufferedDevice {
public:
    SdlDevice(SdlInputSystem* system, Source source, DeviceInstance info, std::vector<DeviceObject> objects)
        : BufferedDevice(std::move(info), std::move(objects)), system_(system), source_(source) {}
    ~SdlDevice() override {
        // Leaving the list comes first: Forget waits for an event being delivered, and after it no
        // event can reach this object while its handles close.
        system_->Forget(this);
        // The joystick of an opened controller belongs to that controller, so just one of the two
        // is closed.
        if (controller_) SDL_GameControllerClose(controller_);
        else if (joystick_) SDL_JoystickClose(joystick_);
    }

    // Only joystick axes have a range. It is the full span of the 16-bit values SDL reports, which
    // Deliver passes on unscaled.
    HRESULT GetRange(uint32_t dataOffset, int32_t& minimum, int32_t& maximum) const override {
        const std::optional<uint32_t> kind = KindAtOffset(dataOffset);
        if (source_ != Source::Joystick || !kind || (*kind & DIDFT_AXIS) == 0) return DIERR_UNSUPPORTED;
        minimum = -32768;
        maximum = 32767;
        return DI_OK;
    }
    HRESULT Acquire() override {
        const HRESULT result = BufferedDevice::Acquire();
        // The mouse is captured only once the base reports DI_OK, and only for exclusive use, so a
        // failed acquire leaves the pointer free.
        if (result == DI_OK && source_ == Source::Mouse && window_ && (CooperativeFlags() & DISCL_EXCLUSIVE))
            window_->CaptureRelativeMouse(true);
        return result;
    }
    HRESULT Unacquire() override {
        // Release does not look at the flags, so the pointer is freed even if the cooperative
        // level has changed since Acquire.
        if (source_ == Source::Mouse && window_) window_->CaptureRelativeMouse(false);
        return BufferedDevice::Unacquire();
    }
    HRESULT SetCooperativeLevel(Window* window, uint32_t flags) override {
        window_ = window;
        return BufferedDevice::SetCooperativeLevel(window, flags);
    }

    // Takes the pad opened for it; one that could not be opened reads as lost.
    void Adopt(SDL_Joystick* joystick, SDL_GameController* controller) {
        // Runs before the device is registered, so the id that joystick events are matched against
        // is in place when the first event arrives.
        joystick_ = joystick;
        controller_ = controller;
        if (!joystick_) MarkGone();
        else id_ = SDL_JoystickInstanceID(joystick_);
    }

    void Deliver(const SDL_Event& e);

private:
    void PostObject(uint32_t object, uint32_t value, uint32_t time) {
        // An object number past the end is dropped. FirstOf returns the list's size when it finds
        // nothing, so a button or hat event on a device without such objects ends here.
        if (object < Objects().size()) Post(Objects()[object].kind, value, time);
    }
    // The first object of a kind, by its place in the object list.
    uint32_t FirstOf(uint32_t kind) const {
        for (uint32_t i = 0; i < Objects().size(); ++i)
            if (Objects()[i].kind & kind) return i;
        return static_cast<uint32_t>(Objects().size());
    }

    SdlInputSystem*     system_;
    Source              source_;
    Window*             window_ = nullptr;
    SDL_Joystick*       joystick_ = nullptr;
    SDL_GameController* controller_ = nullptr;
    // SDL's id for this opened joystick, not its index in the device list, which can shift as pads
    // come and go; -1 matches no joystick.
    SDL_JoystickID      id_ = -1;
    // Last values of the left and right trigger. An event brings only one of them, while Z needs
    // both.
    int16_t             triggers_[2] = {0, 0};
};

void SdlInputSystem::SdlDevice::Deliver(const SDL_Event& e) {
    switch (source_) {
    case Source::Keyboard:
        // Repeats made by holding a key are skipped, so a held key posts one press and one
        // release.
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !e.key.repeat) {
            for (const KeyRow& row : KeyboardTable())
                if (row.usage == e.key.keysym.scancode) {
                    const uint32_t dik = row.dik;
                    for (uint32_t i = 0; i < Objects().size(); ++i)
                        if (Objects()[i].nativeOffset == dik) PostObject(i, e.type == SDL_KEYDOWN ? 0x80 : 0, e.key.timestamp);
                }
        }
        return;
    case Source::Mouse:
        if (e.type == SDL_MOUSEMOTION) {
            // Objects 0, 1 and 2 are the two movements and the wheel. Negative steps keep their
            // bits in the unsigned value: -3 is posted as 0xFFFFFFFD.
            PostObject(0, static_cast<uint32_t>(e.motion.xrel), e.motion.timestamp);
            PostObject(1, static_cast<uint32_t>(e.motion.yrel), e.motion.timestamp);
        } else if (e.type == SDL_MOUSEWHEEL && e.wheel.y != 0) {
            // A wheel step counts 120. Flipped scrolling has its sign turned back, so y = 2 with
            // the flipped direction posts -240.
            const int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            PostObject(2, static_cast<uint32_t>(e.wheel.y * 120 * sign), e.wheel.timestamp);
        } else if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.button >= 1 &&
                   e.button.button <= 5) {
            // SDL numbers left, middle, right, X1, X2; DirectInput left, right, middle, X1, X2.
            static constexpr uint32_t kOrder[] = {0, 2, 1, 3, 4};
            // Buttons start at object 3. SDL's right button is 3, so kOrder[2] = 1 gives object 4.
            PostObject(3 + kOrder[e.button.button - 1], e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0, e.button.timestamp);
        }
        return;
    case Source::Joystick: break;
    }
    // A pad opened as a controller also produces raw joystick events; its axes and buttons are
    // read from the controller events alone, or each move would be posted twice. Hats and removal,
    // further down, use joystick events for both sorts.
    if (controller_) {
        if (e.type == SDL_CONTROLLERAXISMOTION && e.caxis.which == id_) {
            const int object = ControllerAxisObject(e.caxis.axis);
            if (object >= 0) return PostObject(static_cast<uint32_t>(object), static_cast<uint32_t>(int32_t(e.caxis.value)), e.caxis.timestamp);
            triggers_[e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1] = e.caxis.value;
            // Right minus left: left at 20000 and right at 5000 give -15000, and two triggers
            // pressed equally cancel out to 0.
            const int32_t z = std::clamp<int32_t>(triggers_[1] - triggers_[0], -32768, 32767);
            return PostObject(2, static_cast<uint32_t>(z), e.caxis.timestamp);
        }
        if ((e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) && e.cbutton.which == id_)
            return PostObject(FirstOf(DIDFT_BUTTON) + e.cbutton.button, e.cbutton.state ? 0x80 : 0, e.cbutton.timestamp);
    } else {
        if (e.type == SDL_JOYAXISMOTION && e.jaxis.which == id_)
            return PostObject(e.jaxis.axis, static_cast<uint32_t>(int32_t(e.jaxis.value)), e.jaxis.timestamp);
        if ((e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP) && e.jbutton.which == id_)
            return PostObject(FirstOf(DIDFT_BUTTON) + e.jbutton.button, e.jbutton.state ? 0x80 : 0, e.jbutton.timestamp);
    }
    if (e.type == SDL_JOYHATMOTION && e.jhat.which == id_) {
        // Directions are in hundredths of a degree, clockwise from up, so right and down together
        // are 13500.
        static constexpr std::pair<uint8_t, uint32_t> kHat[] = {
            {SDL_HAT_UP, 0},        {SDL_HAT_RIGHTUP, 4500},  {SDL_HAT_RIGHT, 9000}, {SDL_HAT_RIGHTDOWN, 13500},
            {SDL_HAT_DOWN, 18000},  {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500}};
        // Stays in force when no row matches, as when the hat is let go.
        uint32_t position = POV_CENTERED;
        for (const auto& [hat, degrees] : kHat)
            if (hat == e.jhat.value) position = degrees;
        PostObject(FirstOf(DIDFT_POV) + e.jhat.hat, position, e.jhat.timestamp);
    }
    if (e.type == SDL_JOYDEVICEREMOVED && e.jdevice.which == id_) MarkGone();
}

std::unique_ptr<SdlInputSystem> SdlInputSystem::Create(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlInputSystem> system(new SdlInputSystem());
    // The watch gets a bare pointer to the system, which therefore must stay at this address until
    // its destructor removes the watch.
    SDL_AddEventWatch(&SdlInputSystem::Watch, system.get());
    return system;
}

SdlInputSystem::~SdlInputSystem() {
    // The watch goes before the subsystems and the members, so that SDL no longer calls in with a
    // pointer to a dying object.
    SDL_DelEventWatch(&SdlInputSystem::Watch, this);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

int SdlInputSystem::Watch(void* self, SDL_Event* event) {
    static_cast<SdlInputSystem*>(self)->Deliver(*event);
    // SDL ignores what an event watch returns; the event stays in the queue for the rest of the
    // program.
    return 0;
}

void SdlInputSystem::Deliver(const SDL_Event& event) {
    // Held for the whole round, so no device can join or leave the list while it is being walked.
    std::lock_guard lock(mutex_);
    for (SdlDevice* device : devices_) device->Deliver(event);
}

void SdlInputSystem::Forget(SdlDevice* device) {
    std::lock_guard lock(mutex_);
    std::erase(devices_, device);
}

// The second argument is ignored. Keyboard and mouse are listed without asking whether they are
// present.
std::vector<DeviceInstance> SdlInputSystem::EnumDevices(uint32_t devClass, uint32_t) {
    std::vector<DeviceInstance> out;
    if (devClass == DI8DEVCLASS_ALL || devClass == DI8DEVCLASS_KEYBOARD)
        out.push_back({kKeyboardInstance, DI8DEVTYPE_KEYBOARD, L"Keyboard"});
    if (devClass == DI8DEVCLASS_ALL || devClass == DI8DEVCLASS_POINTER)
        out.push_back({kMouseInstance, DI8DEVTYPE_MOUSE, L"Mouse"});
    if (devClass != DI8DEVCLASS_ALL && devClass != DI8DEVCLASS_GAMECTRL) return out;
    // SDL lists only the joysticks plugged in, so every one is attached.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const char* name = SDL_IsGameController(i) ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i);
        out.push_back({JoystickInstance(i), SDL_IsGameController(i) ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK, PadName(name)});
    }
    return out;
}

// Does not return null for an unknown or unplugged instance: a GUID that is neither keyboard nor
// mouse is taken for a joystick, and one that cannot be opened gives a device already marked as
// gone. The caller owns the result; the list keeps only a plain pointer.
std::unique_ptr<Device> SdlInputSystem::CreateDevice(const GUID& instance) {
    std::unique_ptr<SdlDevice> device;
    if (instance == kKeyboardInstance) {
        device = std::make_unique<SdlDevice>(this, Source::Keyboard, DeviceInstance{instance, DI8DEVTYPE_KEYBOARD, L"Keyboard"},
                                             KeyboardObjects());
    } else if (instance == kMouseInstance) {
        device = std::make_unique<SdlDevice>(this, Source::Mouse, DeviceInstance{instance, DI8DEVTYPE_MOUSE, L"Mouse"},
                                             MouseObjects(5));
    } else {
        int index = -1;
        // SDL's indices may have changed since enumeration, so the ids are computed afresh and the
        // first match wins.
        for (int i = 0; i < SDL_NumJoysticks() && index < 0; ++i)
            if (JoystickInstance(i) == instance) index = i;
        // One open serves both the object list and the device, which keeps it.
        const bool pad = index >= 0 && SDL_IsGameController(index);
        // A pad that fails to open as a controller is not tried again as a plain joystick; both
        // handles stay null and Adopt marks the device.
        SDL_GameController* controller = pad ? SDL_GameControllerOpen(index) : nullptr;
        SDL_Joystick* joystick = controller ? SDL_GameControllerGetJoystick(controller)
                                 : !pad && index >= 0 ? SDL_JoystickOpen(index)
                                                      : nullptr;
        // SDL returns a negative count on error, which would turn into a huge unsigned number
        // without the lower limit of 0.
        const uint32_t axes = pad ? kControllerAxes : joystick ? static_cast<uint32_t>(std::max(SDL_JoystickNumAxes(joystick), 0)) : 0;
        const uint32_t hats = joystick ? static_cast<uint32_t>(std::max(SDL_JoystickNumHats(joystick), 0)) : 0;
        const uint32_t buttons = pad ? static_cast<uint32_t>(SDL_CONTROLLER_BUTTON_MAX)
                                     : joystick ? static_cast<uint32_t>(std::max(SDL_JoystickNumButtons(joystick), 0)) : 0;
        const char* name = controller ? SDL_GameControllerName(controller) : joystick ? SDL_JoystickName(joystick) : nullptr;
        device = std::make_unique<SdlDevice>(this, Source::Joystick,
                                             DeviceInstance{instance, pad ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK, PadName(name)},
                                             ControllerObjects(axes, hats, buttons));
        device->Adopt(joystick, controller);
    }
    // Registration comes last, so events reach only a device that is fully set up.
    std::lock_guard lock(mutex_);
    devices_.push_back(device.get());
    return device;
}

}  // namespace plat::input
