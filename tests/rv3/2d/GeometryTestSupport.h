#pragma once
// Shared by the geometry tests: segment builders, vector comparison and a
// way to show what an action raised.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/core/RV3Exception.h"

namespace geomtest {

inline std::unique_ptr<RV3LineSegment> Line(float x0, float y0, float x1, float y1) {
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(x0, y0, x1, y1);
    return line;
}

inline std::unique_ptr<RV3ArcSegment> ArcFromCentre(RV3Vector centre, float radius, RV3Vector start, RV3Vector end,
                                                    bool invertedY = false) {
    auto arc = std::make_unique<RV3ArcSegment>();
    arc->SetFromCentre(centre, radius, start, end, invertedY);
    return arc;
}

// A chain of the given segments in order, start distances running on.
inline std::unique_ptr<RV3PathSegment> Chain(std::unique_ptr<RV3PathSegment> head) { return head; }

template <class... Rest>
std::unique_ptr<RV3PathSegment> Chain(std::unique_ptr<RV3PathSegment> head, std::unique_ptr<RV3PathSegment> next,
                                      Rest&&... rest) {
    head->GetLast()->AttachNext(std::move(next));
    return Chain(std::move(head), std::forward<Rest>(rest)...);
}

inline testing::AssertionResult Near(const RV3Vector& expected, const RV3Vector& actual, float tolerance = 1e-4f) {
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ") but got ("
                                       << actual.x << ", " << actual.y << ")";
}

// The message of the RV3Exception the action raises, "<other: ...>" for
// another exception, or "<nothing raised>".
inline std::string Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("<other: ") + e.what() + ">";
    }
    return "<nothing raised>";
}

}  // namespace geomtest
