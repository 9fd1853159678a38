// The SDL input system driven without a display: a virtual game pad of SDL's
// own and events pushed into SDL's queue.

#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "platform/input/DirectInput.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlMessages.h"

using namespace plat;
using namespace plat::input;

namespace {

// A device with the program's layout: axes, then hats, 4 bytes each, then buttons.
struct Formatted {
    std::unique_ptr<Device>         device;
    std::vector<DIOBJECTDATAFORMAT> objects;
    // Objects are numbered in the order they are laid out, so tests can find the offset of, say,
    // the third axis without knowing the sizes before it.
    std::map<uint32_t, uint32_t>    offsetOfObject;  // object number -> data offset
    uint32_t                        size = 0;

    // Builds the layout, then makes the device ready to read. On a keyboard, with buttons only,
    // each key takes one byte and its offset equals its index in the button list.
    explicit Formatted(std::unique_ptr<Device> d) : device(std::move(d)) {
        uint32_t n = 0;
        for (uint32_t kind : {DIDFT_AXIS, DIDFT_POV, DIDFT_BUTTON})
            for (const DeviceObject& o : device->EnumObjects(kind)) {
                offsetOfObject[n++] = size;
                objects.push_back({&GUID_Button, size, o.kind, 0});
                size += kind == DIDFT_BUTTON ? 1 : 4;
            }
        DIDATAFORMAT format;
        // The total is rounded up to a multiple of 4, so 39 bytes become 40.
        format.dwDataSize = (size + 3) & ~3u;
        format.dwNumObjs = static_cast<uint32_t>(objects.size());
        // The format only points at the list of objects, which is a member and so stays in place
        // during the call.
        format.rgodf = objects.data();
        EXPECT_EQ(device->SetDataFormat(format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        // As in DirectInput, the format, cooperative level and buffer size are settled before the
        // device is acquired. Without a buffer size there would be no buffered events to read.
        device->SetBufferSize(64);
        EXPECT_EQ(device->Acquire(), DI_OK);
    }
    std::vector<DIDEVICEOBJECTDATA> Read() {
        // SDL gathers pending device changes first, so that they are in the buffer when it is
        // read.
        SDL_PumpEvents();
        std::vector<DIDEVICEOBJECTDATA> data(64);
        // The count goes in as the capacity and comes back as the number of entries delivered, to
        // which the vector is then cut. Any non-negative result is accepted as success.
        uint32_t count = 64;
        EXPECT_GE(device->GetDeviceData(data.data(), count, 0), 0);
        data.resize(count);
        return data;
    }
};

class SdlInputTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        system = SdlInputSystem::Create(why);
        ASSERT_TRUE(system) << why;
    }
    void TearDown() override {
        // A pad is detached only if one is still attached; -1 means none. This happens while the
        // input system is still alive.
        if (pad >= 0) SDL_JoystickDetachVirtual(pad);
        system.reset();
    }
    void AttachPad(const char* name = "Test pad") {
        // The pad has every standard controller axis and button plus one hat. The returned device
        // index is kept in the fixture for opening and detaching it.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.nhats = 1;
        desc.name = name;
        pad = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad, 0) << SDL_GetError();
    }

    std::unique_ptr<SdlInputSystem> system;
    int                             pad = -1;
};

TEST_F(SdlInputTest, VirtualPadIsAControllerWithFullRangeHatsAndRestingTriggers) {
    AttachPad();
    const std::vector<DeviceInstance> pads = system->EnumDevices(DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(pads.size(), 1u);
    // The low byte of the device type holds the kind of device; the rest is masked off.
    EXPECT_EQ(pads[0].devType & 0xFF, DI8DEVTYPE_GAMEPAD);
    Formatted device(system->CreateDevice(pads[0].instance));
    int32_t minimum = 0;
    int32_t maximum = 0;
    ASSERT_EQ(device.device->GetRange(0, minimum, maximum), DI_OK);
    EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(-32768, 32767));

    // The test opens its own handle, because virtual axes and hats are set through an open
    // joystick.
    SDL_Joystick* joystick = SDL_JoystickOpen(pad);
    // Both triggers pressed, then let go.
    for (const int16_t trigger : {int16_t(32767), int16_t(-32768)}) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, trigger);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, trigger);
        // An update after each setting makes the press and the release two separate changes
        // instead of only the final state.
        SDL_JoystickUpdate();
    }
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickUpdate();
    bool sawHat = false;
    bool sawZ = false;
    // Starts at a value other than the expected 0, and each Z event overwrites it, so the check
    // below sees the last reported position.
    int32_t z = -1;
    for (const DIDEVICEOBJECTDATA& e : device.Read()) {
        // Object 5 is the hat, after five axes of 4 bytes each, at offset 20. Up and right is 45
        // degrees clockwise from up, or 4500 in hundredths of a degree.
        if (e.dwOfs == device.offsetOfObject[5]) {
            EXPECT_EQ(e.dwData, 4500u);
            sawHat = true;
        }
        // Object 2 is the third axis, at offset 8.
        if (e.dwOfs == device.offsetOfObject[2]) {
            sawZ = true;
            z = static_cast<int32_t>(e.dwData);
        }
    }
    EXPECT_TRUE(sawHat);
    EXPECT_TRUE(sawZ);
    // Both triggers at rest: Z in the middle of its range, so no axis is held.
    EXPECT_EQ(z, 0);
    SDL_JoystickClose(joystick);
}

// SDL gives names in UTF-8; a byte-by-byte widening would turn "é" into two characters.
TEST_F(SdlInputTest, PadNamesAreDecodedFromUTF8InTheListAndOnTheDevice) {
    AttachPad("Man\xC3\xA9tte \xF0\x9F\x8E\xAE");
    // Names are held as UTF-16 units: the two bytes C3 A9 give the single unit E9, and the
    // four-byte character U+1F3AE gives the pair D83C DFAE.
    const std::wstring expected = {L'M', L'a', L'n', 0xE9, L't', L't', L'e', L' ', 0xD83C, 0xDFAE};
    const std::vector<DeviceInstance> pads = system->EnumDevices(DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(pads[0].name, expected);
    EXPECT_EQ(system->CreateDevice(pads[0].instance)->GetDeviceInfo().name, expected);
}

TEST_F(SdlInputTest, PushedKeyReachesTheKeyboardAndTheMessageSource) {
    // The keyboard is acquired before any key is pushed, so that both changes fall within its
    // buffer.
    Formatted keyboard(system->CreateDevice(SdlInputSystem::kKeyboardInstance));
    // The window number 0 matches the one put in the events below; events for another window would
    // not be translated.
    SdlMessages messages(0);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = 0;
    event.key.keysym.scancode = SDL_SCANCODE_A;
    // SDL copies the event when it is pushed, so the same structure can be changed and pushed
    // again.
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    SDL_PushEvent(&event);
    std::deque<Msg> out;
    // This loop empties SDL's queue before the keyboard is read. The keyboard must still report
    // both changes, so the two readers do not take events from each other.
    for (SDL_Event e; SDL_PollEvent(&e);) messages.Translate(e, out);
    const std::vector<DIDEVICEOBJECTDATA> data = keyboard.Read();
    ASSERT_EQ(data.size(), 2u);
    // A pressed key has the high bit set, 0x80, and a released one is 0.
    EXPECT_EQ(data[0].dwData, 0x80u);
    EXPECT_EQ(data[1].dwData, 0u);
    const std::vector<DeviceObject> keys = keyboard.device->EnumObjects(DIDFT_BUTTON);
    // The data offset serves directly as an index into the button list, which holds for a layout
    // of one-byte keys only. The key A has scan code 0x1E.
    EXPECT_EQ(keys[data[0].dwOfs].nativeOffset, 0x1Eu);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message, WM_KEYDOWN);
    EXPECT_EQ(out[1].message, WM_KEYUP);
}

TEST_F(SdlInputTest, AttachingAndDetachingAPadPostDeviceChanges) {
    SdlMessages messages(0);
    std::deque<Msg> out;
    // Events left over from starting SDL are thrown away, so only those caused by the pad are
    // translated.
    for (SDL_Event e; SDL_PollEvent(&e);) {}
    AttachPad();
    // SDL withdraws the arrival of a pad that leaves before the arrival was read.
    for (SDL_Event e; SDL_PollEvent(&e);) messages.Translate(e, out);
    SDL_JoystickDetachVirtual(pad);
    // Marks the pad as gone so that TearDown does not detach it a second time.
    pad = -1;
    SDL_PumpEvents();
    for (SDL_Event e; SDL_PollEvent(&e);) messages.Translate(e, out);
    std::vector<uintptr_t> changes;
    // Other messages are passed over; only the device changes and their order matter.
    for (const Msg& m : out)
        if (m.message == WM_DEVICECHANGE) changes.push_back(m.wParam);
    EXPECT_EQ(changes, (std::vector<uintptr_t>{DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE}));
}

}  // namespace
