/*
 * Drives the null input system through the DirectInput style calls: devices are added, listed,
 * opened, acquired and read. Events are pushed into the system by object number and come back from
 * the device at the offsets its data format gave those objects. The tests share a reader that does
 * the setup but leaves acquiring to them, since several results depend on whether and when the
 * device was acquired.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/input/NullInput.h"
#include "platform/null/NullWindow.h"

using namespace plat;
using namespace plat::input;

namespace {

bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// A device formatted with each object at 10 + 4 * its number, read through a queue of `events`.
struct Reader {
    // The instance must come from a device the system holds, as the created device is used without
    // a null check.
    std::unique_ptr<Device>         device;
    std::vector<DIOBJECTDATAFORMAT> objects;

    Reader(NullInputSystem& system, const GUID& instance, uint32_t events, Window* window = nullptr)
        : device(system.CreateDevice(instance)) {
        // The size is read before the push, so object 0 lands at 10, object 1 at 14 and object 3
        // at 22. An offset therefore never equals its object's number, and a mix-up of the two
        // shows.
        for (const DeviceObject& o : device->EnumObjects(DIDFT_ALL))
            objects.push_back({&GUID_Button, 10 + 4 * static_cast<uint32_t>(objects.size()), o.kind, 0});
        DIDATAFORMAT format;
        format.dwDataSize = 10 + 4 * static_cast<uint32_t>(objects.size());
        format.dwNumObjs = static_cast<uint32_t>(objects.size());
        // Set after the loop, because a growing vector may move its elements.
        format.rgodf = objects.data();
        // EXPECT, since ASSERT returns on failure and can't be used in a constructor.
        EXPECT_EQ(device->SetDataFormat(format), DI_OK);
        device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
        device->SetBufferSize(events);
    }
    HRESULT Read(std::vector<std::pair<uint32_t, uint32_t>>& got) {
        std::vector<DIDEVICEOBJECTDATA> data(16);
        // Goes in as the room in the buffer and is used afterwards as the number of events
        // delivered.
        uint32_t count = 16;
        const HRESULT result = device->GetDeviceData(data.data(), count, 0);
        got.clear();
        for (uint32_t i = 0; i < count; ++i) got.push_back({data[i].dwOfs, data[i].dwData});
        return result;
    }
};

TEST(NullInputTest, ListsDevicesByClassAndAttachment) {
    NullInputSystem system;
    const GUID keyboard = system.AddKeyboard();
    const GUID mouse = system.AddMouse();
    const GUID pad = system.AddJoystick(2, 1, 4);
    EXPECT_EQ(system.EnumDevices(DI8DEVCLASS_ALL, DIEDFL_ALLDEVICES).size(), 3u);
    const auto pointers = system.EnumDevices(DI8DEVCLASS_POINTER, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_TRUE(Same(pointers[0].instance, mouse));
    // Detaching hides the pad from the attached-only listing but keeps it in the full one, while
    // Remove below drops a device from both.
    system.SetAttached(pad, false);
    EXPECT_TRUE(system.EnumDevices(DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY).empty());
    EXPECT_EQ(system.EnumDevices(DI8DEVCLASS_GAMECTRL, DIEDFL_ALLDEVICES).size(), 1u);
    system.Remove(keyboard);
    EXPECT_TRUE(system.EnumDevices(DI8DEVCLASS_KEYBOARD, DIEDFL_ALLDEVICES).empty());
    EXPECT_EQ(system.CreateDevice(GUID{}), nullptr);
}

TEST(NullInputTest, ReadsEventsInOrderAtTheirFormatOffsetsOnlyWhileAcquired) {
    NullInputSystem system;
    const GUID pad = system.AddJoystick(2, 1, 4, 0, 100);
    Reader reader(system, pad, 8);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    EXPECT_EQ(reader.Read(got), DIERR_NOTACQUIRED);
    // Pushed before Acquire, so it is lost: no pair {10, 5} turns up in the read below.
    system.Push(pad, 0, 5);
    EXPECT_EQ(reader.device->Acquire(), DI_OK);
    system.Push(pad, 1, 7);
    system.Push(pad, 3, 0x80);
    EXPECT_EQ(reader.Read(got), DI_OK);
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{14, 7}, {22, 0x80}}));
    int32_t minimum = 0;
    int32_t maximum = 0;
    EXPECT_EQ(reader.device->GetRange(14, minimum, maximum), DI_OK);
    EXPECT_EQ(maximum, 100);
    // Object 3, at offset 22, has no range, so the call must fail with a negative HRESULT.
    EXPECT_LT(reader.device->GetRange(22, minimum, maximum), 0);
}

TEST(NullInputTest, FullQueueOverflowsForcedResultsAndRemovalAnswerTheNextRead) {
    NullInputSystem system;
    const GUID pad = system.AddJoystick(1, 0, 2);
    Reader reader(system, pad, 2);
    reader.device->Acquire();
    // Three events meet a queue of two. The first two are kept and delivered along with the
    // overflow result, the third is dropped, and the next read is back to DI_OK.
    for (uint32_t v = 1; v <= 3; ++v) system.Push(pad, 1, v);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    EXPECT_EQ(reader.Read(got), DI_BUFFEROVERFLOW);
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{14, 1}, {14, 2}}));
    EXPECT_EQ(reader.Read(got), DI_OK);
    // A forced result answers one read only.
    system.ForceNextRead(pad, DIERR_INPUTLOST);
    EXPECT_EQ(reader.Read(got), DIERR_INPUTLOST);
    EXPECT_EQ(reader.Read(got), DI_OK);
    system.Remove(pad);
    EXPECT_EQ(reader.Read(got), DIERR_INPUTLOST);
    uint32_t count = 4;
    EXPECT_LT(reader.device->GetDeviceData(nullptr, count, DIGDD_PEEK), 0);
}

TEST(NullInputTest, InactiveWindowRefusesAcquisitionAndLosesTheDevice) {
    NullInputSystem system;
    const GUID mouse = system.AddMouse();
    NullWindow window(WindowDesc{L"w", 0, 0, 100, 100});
    Reader reader(system, mouse, 8, &window);
    EXPECT_EQ(reader.device->Acquire(), DI_OK);
    // Losing the active window also takes away a device already acquired. Once the window is
    // active again, the device has to be acquired anew.
    window.SetActive(false);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    EXPECT_EQ(reader.Read(got), DIERR_INPUTLOST);
    EXPECT_LT(reader.device->Acquire(), 0);
    window.SetActive(true);
    EXPECT_EQ(reader.device->Acquire(), DI_OK);
}

}  // namespace
