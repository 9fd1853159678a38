#pragma once
// Numbers the building panels show: rounded halves away from zero; a value
// no 32-bit integer holds is refused with the engine's exception rather than
// wrapped.

#include <boost/math/special_functions/round.hpp>

#include <cstdint>

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

inline int32_t KVShownNumber(float value) {
    try {
        return boost::math::iround(value);
    } catch (const boost::math::rounding_error&) {
        RV3_THROW(RV3Exception,
                  FormatString("Value %g can not be represented in the target integer type.", static_cast<double>(value)),
                  "KVEntityBuilding");
    }
}
