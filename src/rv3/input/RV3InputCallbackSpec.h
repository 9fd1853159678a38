#pragma once
// What a registrant asks of a binding name: the window whose turn in the
// input walk it waits for (null: the global layer), and the handlers called
// when the binding fires, ends, moves or is offered an event.

#include <cstdint>
#include <functional>

#include "rv3/input/RV3InputCallbackBinding.h"
#include "rv3/input/RV3WindowIterator.h"

class RV3EntityGUIWindow;

class RV3InputCallbackSpec {
public:
    using PressHandler   = std::function<bool(const RV3InputCallbackBinding&, RV3InputCallbackSpec&)>;
    using ReleaseHandler = std::function<void(const RV3InputCallbackBinding&, RV3InputCallbackSpec&)>;
    using AxisHandler =
        std::function<void(const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis&, float)>;
    using AcceptHandler =
        std::function<bool(const RV3InputCallbackBinding&, RV3InputCallbackSpec&, RV3WindowIteratorPhase)>;

    explicit RV3InputCallbackSpec(RV3EntityGUIWindow* owner = nullptr) : owner(owner) {}

    // Called when the binding fires; false declines.
    RV3InputCallbackSpec& SetHandler1(PressHandler handler);
    // Called when a fired binding ends.
    RV3InputCallbackSpec& SetHandler2(ReleaseHandler handler);
    // Receives axis values.
    RV3InputCallbackSpec& SetHandler3(AxisHandler handler);
    // Asked before the callback is considered for an event; false passes it over.
    RV3InputCallbackSpec& SetHandler4(AcceptHandler handler);

    RV3EntityGUIWindow* owner = nullptr;
    bool                cursorDriven = false;
    PressHandler        pressHandler;
    ReleaseHandler      releaseHandler;
    AxisHandler         axisHandler;
    AcceptHandler       acceptHandler;
    int32_t             id = 0;      // tells apart callbacks whose handlers have the same types
    bool                active = false;  // between firing and finishing
};

// Spec order: owner, the handlers' target types, id, cursorDriven.
bool operator<(const RV3InputCallbackSpec& a, const RV3InputCallbackSpec& b);
bool SameSpec(const RV3InputCallbackSpec& a, const RV3InputCallbackSpec& b);
