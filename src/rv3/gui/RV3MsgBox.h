#pragma once
// The buttons and options of a message box as one 16-bit set of flags: the
// set a box shows, the answer it records, and the value a script's "if"
// compares with the script's answer word. Its text form joins the names of
// the named flags with "|" (OK|Cancel|Modal); the two unnamed flags never
// appear in text.

#include <cstdint>
#include <string>

#include "rv3/types/RV3BoundSerializerBase.h"

struct MsgBox {
    static constexpr uint16_t kOK        = 1;
    static constexpr uint16_t kCancel    = 2;
    static constexpr uint16_t kYes       = 4;
    static constexpr uint16_t kNo        = 8;
    static constexpr uint16_t kNext      = 16;
    static constexpr uint16_t kAutoClose = 32;   // no name: the box closes itself once answered
    static constexpr uint16_t kModal     = 64;
    static constexpr uint16_t kClose     = 128;
    static constexpr uint16_t kHalfPage  = 256;  // no name: the message takes at most half the parent's height

    uint16_t flags = 0;

    bool operator==(const MsgBox&) const = default;
};

// Reading ORs the named flags of every "|"-separated piece into the value
// (empty pieces skipped, names exact and with case) and raises on a piece
// that names nothing, keeping the flags added before it. Writing gives the
// set names in the order Yes, No, OK, Cancel, Next, Close, Modal.
template <>
class RV3BoundSerializer<MsgBox> : public RV3BoundSerializerBase<MsgBox> {
public:
    using RV3BoundSerializerBase<MsgBox>::RV3BoundSerializerBase;

    void ToString(std::wstring& out) override;
    void FromString(const RV3StringRef& text) override;
};

extern template class RV3BoundSerializerBase<MsgBox>;
