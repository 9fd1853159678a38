#pragma once
// The DirectInput 8 constants and records the engine's input code reads,
// with the values the public documentation gives them. Property ids, which
// DirectInput passes as small integers cast to GUID pointers, are plain
// numbers here.

#include <cstdint>

#include "base/RV3Guid.h"

namespace plat {

using HRESULT = int32_t;

inline constexpr HRESULT DI_OK             = 0;
inline constexpr HRESULT DI_BUFFEROVERFLOW = 1;
inline constexpr HRESULT DIERR_INPUTLOST    = static_cast<HRESULT>(0x8007001Eu);
inline constexpr HRESULT DIERR_NOTACQUIRED  = static_cast<HRESULT>(0x8007000Cu);
inline constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT DIERR_UNSUPPORTED  = static_cast<HRESULT>(0x80004001u);

// Device classes of EnumDevices and its flags.
inline constexpr uint32_t DI8DEVCLASS_ALL      = 0;
inline constexpr uint32_t DI8DEVCLASS_DEVICE   = 1;
inline constexpr uint32_t DI8DEVCLASS_POINTER  = 2;
inline constexpr uint32_t DI8DEVCLASS_KEYBOARD = 3;
inline constexpr uint32_t DI8DEVCLASS_GAMECTRL = 4;
inline constexpr uint32_t DIEDFL_ALLDEVICES    = 0x00000000;
inline constexpr uint32_t DIEDFL_ATTACHEDONLY  = 0x00000001;

// Device types (low byte of the device info's type).
inline constexpr uint32_t DI8DEVTYPE_MOUSE    = 0x12;
inline constexpr uint32_t DI8DEVTYPE_KEYBOARD = 0x13;
inline constexpr uint32_t DI8DEVTYPE_JOYSTICK = 0x14;
inline constexpr uint32_t DI8DEVTYPE_GAMEPAD  = 0x15;

// Object kinds of EnumObjects and of an object's type.
inline constexpr uint32_t DIDFT_ALL       = 0x00000000;
inline constexpr uint32_t DIDFT_RELAXIS   = 0x00000001;
inline constexpr uint32_t DIDFT_ABSAXIS   = 0x00000002;
inline constexpr uint32_t DIDFT_AXIS      = 0x00000003;
inline constexpr uint32_t DIDFT_PSHBUTTON = 0x00000004;
inline constexpr uint32_t DIDFT_TGLBUTTON = 0x00000008;
inline constexpr uint32_t DIDFT_BUTTON    = 0x0000000C;
inline constexpr uint32_t DIDFT_POV       = 0x00000010;

// Data format flags.
inline constexpr uint32_t DIDF_ABSAXIS = 0x00000001;
inline constexpr uint32_t DIDF_RELAXIS = 0x00000002;

// Cooperative levels.
inline constexpr uint32_t DISCL_EXCLUSIVE    = 0x00000001;
inline constexpr uint32_t DISCL_NONEXCLUSIVE = 0x00000002;
inline constexpr uint32_t DISCL_FOREGROUND   = 0x00000004;
inline constexpr uint32_t DISCL_BACKGROUND   = 0x00000008;
inline constexpr uint32_t DISCL_NOWINKEY     = 0x00000010;

// Properties and how they address their object.
inline constexpr uint32_t DIPROP_BUFFERSIZE = 1;
inline constexpr uint32_t DIPROP_RANGE      = 4;
inline constexpr uint32_t DIPH_DEVICE       = 0;
inline constexpr uint32_t DIPH_BYOFFSET     = 1;

// GetDeviceData: look at the buffer without taking from it.
inline constexpr uint32_t DIGDD_PEEK = 0x00000001;

// A hat at rest.
inline constexpr uint32_t POV_CENTERED = 0xFFFFFFFFu;

// Object type GUIDs.
inline constexpr GUID GUID_XAxis   = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_YAxis   = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_ZAxis   = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RxAxis  = {0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RyAxis  = {0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RzAxis  = {0xA36D02E3, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Slider  = {0xA36D02E4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Button  = {0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Key     = {0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_POV     = {0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// One object of the program's data format.
struct DIOBJECTDATAFORMAT {
    const GUID* pguid = nullptr;  // object type, or null for any
    uint32_t    dwOfs = 0;        // byte offset in the format
    uint32_t    dwType = 0;       // DIDFT_* kind, instance bits of the object
    uint32_t    dwFlags = 0;
};

// The program's data format of a device.
struct DIDATAFORMAT {
    uint32_t                  dwSize = 24;
    uint32_t                  dwObjSize = 16;
    uint32_t                  dwFlags = 0;
    uint32_t                  dwDataSize = 0;
    uint32_t                  dwNumObjs = 0;
    const DIOBJECTDATAFORMAT* rgodf = nullptr;
};

// One buffered event: the object's offset in the data format and its value.
struct DIDEVICEOBJECTDATA {
    uint32_t  dwOfs = 0;
    uint32_t  dwData = 0;
    uint32_t  dwTimeStamp = 0;
    uint32_t  dwSequence = 0;
    uintptr_t uAppData = 0;
};

}  // namespace plat
