#pragma once
// One direction of an axis as bindings name it: the device, what drives it
// (the axis's data offset, its object-type GUID, or a button by virtual key
// or number), the direction, and the sensitivity and id its callback gets.
//
// Controls-file form (children of an "axis" element, all optional; the first
// source element that applies decides the kind):
//   device        as for a button
//   sensitivity   float, default 1
//   positive      bool, default true
//   offset        signed; 0 or more: kind 0, the axis's data offset
//   guid          "GUID_XAxis" ... "GUID_Slider" or GUID text: kind 1
//   buttonvkey    a key name or decimal code: kind 2
//   buttonoffset  signed; 0 or more: kind 3, a button number
//   axisid        the direction the callbacks read, 1 to 4 (up, down, left,
//                 right); default 0, any other value given is refused
// Writing leaves out values at their defaults.

#include <cstdint>

#include "base/RV3Guid.h"
#include "rv3/input/RV3InputButton.h"
#include "rv3/types/RV3BoundSerializer.h"

enum RV3InputAxisKind : int32_t {
    AxisKindOffset       = 0,
    AxisKindGuid         = 1,
    AxisKindButtonVKey   = 2,
    AxisKindButtonOffset = 3,
};

struct RV3InputAxis {
    GUID     device{};
    GUID     source{};  // kind 1: the type GUID; else the number in Data1
    bool     positive = true;
    float    sensitivity = 1.0f;
    int32_t  kind = AxisKindOffset;
    uint32_t axisId = 0;

    RV3InputAxis() = default;
    // An axis of kind 1 with the object type `type`.
    RV3InputAxis(const GUID& device, const GUID& type, bool positive, float sensitivity, uint32_t axisId);
    // The axis a button drives: kind 2 for a virtual key, 3 for a button number.
    RV3InputAxis(const RV3InputButton& button, float sensitivity, uint32_t axisId);
    // An axis of kind 0, 2 or 3 with the number `number`.
    static RV3InputAxis Numbered(const GUID& device, int32_t kind, uint32_t number, bool positive);

    uint32_t SourceNumber() const { return source.Data1; }
};

// Axis order: positive, kind, device, then the source; sensitivity and axisId take no part.
bool operator<(const RV3InputAxis& a, const RV3InputAxis& b);
bool SameAxis(const RV3InputAxis& a, const RV3InputAxis& b);

template <>
class RV3BoundSerializer<RV3InputAxis> : public RV3BoundSerializerBase<RV3InputAxis> {
public:
    using RV3BoundSerializerBase<RV3InputAxis>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;

private:
    // The kind and source from the first source element that applies.
    void ReadSource(const RV3XMLTree& tree);
};

extern template class RV3BoundSerializerBase<RV3InputAxis>;
