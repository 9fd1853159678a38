/*
 * Fills in a spec's handlers and gives specs an order. std::function targets have no general
 * comparison, so the order uses their types and leaves id to separate specs whose types agree.
 */
#include "rv3/input/RV3InputCallbackSpec.h"

#include <typeinfo>

namespace {

// -1, 0 or 1 by the platform's type order; an empty handler is typeid(void).
template <class F>
int CompareTargets(const F& a, const F& b) {
    const std::type_info& ta = a ? a.target_type() : typeid(void);
    const std::type_info& tb = b ? b.target_type() : typeid(void);
    // The order of type_info::before may change between runs of the program, so it must not be
    // stored.
    if (ta.before(tb)) return -1;
    if (tb.before(ta)) return 1;
    return 0;
}

}  // namespace

RV3InputCallbackSpec& RV3InputCallbackSpec::SetHandler1(PressHandler handler) {
    pressHandler = std::move(handler);
    return *this;
}

RV3InputCallbackSpec& RV3InputCallbackSpec::SetHandler2(ReleaseHandler handler) {
    releaseHandler = std::move(handler);
    return *this;
}

RV3InputCallbackSpec& RV3InputCallbackSpec::SetHandler3(AxisHandler handler) {
    axisHandler = std::move(handler);
    return *this;
}

RV3InputCallbackSpec& RV3InputCallbackSpec::SetHandler4(AcceptHandler handler) {
    acceptHandler = std::move(handler);
    return *this;
}

bool operator<(const RV3InputCallbackSpec& a, const RV3InputCallbackSpec& b) {
    // Compared as integers, since < on unrelated pointers has no guaranteed order.
    const auto pa = reinterpret_cast<uintptr_t>(a.owner);
    const auto pb = reinterpret_cast<uintptr_t>(b.owner);
    if (pa != pb) return pa < pb;
    // The first differing handler decides. Plain function pointers of one signature tie here even
    // when they point to different functions.
    for (int c : {CompareTargets(a.pressHandler, b.pressHandler), CompareTargets(a.releaseHandler, b.releaseHandler),
                  CompareTargets(a.axisHandler, b.axisHandler), CompareTargets(a.acceptHandler, b.acceptHandler)})
        if (c != 0) return c < 0;
    if (a.id != b.id) return a.id < b.id;
    return a.cursorDriven < b.cursorDriven;
}

bool SameSpec(const RV3InputCallbackSpec& a, const RV3InputCallbackSpec& b) { return !(a < b) && !(b < a); }
