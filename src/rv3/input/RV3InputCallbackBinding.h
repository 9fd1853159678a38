#pragma once
// What a binding name stands for: buttons pressed together, axes whose
// movement is reported, and a sustain time that turns the binding into a tap.
//
// Controls-file form (a "binding" element, its name in the attribute "name"):
//   button   any number, see RV3InputButton.h
//   axis     any number, see RV3InputAxis.h
//   sustain  milliseconds, default 0

#include <cstdint>
#include <set>

#include "rv3/input/RV3InputAxis.h"
#include "rv3/input/RV3InputButton.h"
#include "rv3/types/RV3BoundSerializer.h"

struct RV3InputCallbackBinding {
    std::set<RV3InputButton> buttons;
    std::set<RV3InputAxis>   axes;
    uint32_t                 sustain = 0;  // milliseconds
};

// Binding order: sustain, then the axis sets (count first), then the button sets.
bool operator<(const RV3InputCallbackBinding& a, const RV3InputCallbackBinding& b);
bool SameBinding(const RV3InputCallbackBinding& a, const RV3InputCallbackBinding& b);

template <>
class RV3BoundSerializer<RV3InputCallbackBinding> : public RV3BoundSerializerBase<RV3InputCallbackBinding> {
public:
    using RV3BoundSerializerBase<RV3InputCallbackBinding>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<RV3InputCallbackBinding>;
