#pragma once
// A device button as bindings name it: the device, the button's number on
// it or a virtual-key code, and whether the binding wants a double press.
// Devices are GUIDs; three all-zero GUIDs ending in 1, 2 and 3 stand for the
// input manager's keyboard, mouse and controller.
//
// Controls-file form (children of a "button" element, all optional):
//   device  "keyboard" | "mouse" | "controller" | GUID text, braces optional
//   vkey    a key name ("VK_SPACE") or an unsigned decimal code; wins over offset
//   offset  the button number (unsigned)
//   double  bool, written only when true

#include <compare>
#include <cstdint>
#include <span>
#include <string>

#include "base/RV3Guid.h"
#include "rv3/types/RV3BoundSerializer.h"

inline constexpr GUID RV3KeyboardDeviceId   = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr GUID RV3MouseDeviceId      = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr GUID RV3ControllerDeviceId = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};

// GUID order as a three-way result (Data1, Data2, Data3, then Data4's bytes).

// A GUID the controls file writes as a word.
struct RV3NamedGuid {
    const char* name;
    GUID        id;
};
// The GUID of a word of `names`, else of GUID text (braces optional), else all zero.
GUID GuidFromName(std::span<const RV3NamedGuid> names, const std::string& text);
// The word of a GUID of `names`, else its GUID text.
std::string GuidName(std::span<const RV3NamedGuid> names, const GUID& id);

// The device of a controls file's "device" text: one of the three words, else GUID text, else all zero.
GUID InputDeviceFromText(const std::string& text);
// The "device" text of a device: the word of a standard device, else GUID text.
std::string InputDeviceToText(const GUID& device);
// The code of a "vkey" text: a key name or an unsigned decimal number; false when neither.
bool VKeyCodeFromText(const std::string& text, uint32_t& code);
// The "vkey" text of a code: its name, else the decimal number.
std::string VKeyCodeToText(uint32_t code);
// Reads every child element `name` of `tree` as a switch ("1", "true", "on",
// "0", "false", "off", any case; the last wins) into value; absent leaves it.
// Other text raises "Bad lexical cast.".
void ReadSwitchElement(const std::wstring& name, const RV3XMLTree& tree, bool& value);

struct RV3InputButton {
    GUID     device{};
    uint32_t code = 0;     // virtual key when isVKey is 1, else the button number
    int32_t  isVKey = 0;
    bool     isDouble = false;

    // The same button with isDouble set to `twice`.
    RV3InputButton WithDouble(bool twice) const;
};

// Button order: code, isVKey, device, then isDouble.
bool operator<(const RV3InputButton& a, const RV3InputButton& b);
bool operator==(const RV3InputButton& a, const RV3InputButton& b);

template <>
class RV3BoundSerializer<RV3InputButton> : public RV3BoundSerializerBase<RV3InputButton> {
public:
    using RV3BoundSerializerBase<RV3InputButton>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<RV3InputButton>;
