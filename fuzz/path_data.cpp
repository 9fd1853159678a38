// Path data (the short text form of drawn paths) built into a chain of
// segments, measured, and collected into a polygon.

#include <memory>
#include <string_view>

#include "FuzzTargets.h"
#include "rv3/2d/RV3PathData.h"
#include "rv3/2d/RV3Poly.h"

int FuzzPathData(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RV3PathChainBuilder chain;
    ParsePathData(text, [&](char command, RV3Vector& current, const float* values, int count) {
        return AppendPathCommand(command, current, values, count, &chain);
    });
    if (chain.last != nullptr && chain.head->GetLast() != chain.last) fuzz::Fail("the builder lost the chain's end");
    GetChainBounds(chain.head.get(), 4);

    std::unique_ptr<RV3Poly> polygon;
    ParsePathData(text, [&](char command, RV3Vector& point, const float* values, int count) {
        return RV3Poly::ParsePathCommand(command, point, values, count, &polygon);
    });
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzPathData(data, size); }
#endif
