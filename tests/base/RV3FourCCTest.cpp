#include "base/RV3FourCC.h"

#include <gtest/gtest.h>

// The same four characters give byte-reversed values in the two orders.
TEST(RV3FourCC, EngineIdsPutTheFirstCharacterHighestFourCCsLowest) {
    static_assert(RV3MakeId("DDS ") == 0x44445320u);
    static_assert(RV3MakeFourCC("DDS ") == 0x20534444u);
    static_assert(RV3MakeFourCC('D', 'X', 'T', '1') == 0x31545844u);
    static_assert(RV3MakeFourCC("RIFF") == RV3MakeFourCC('R', 'I', 'F', 'F'));
    static_assert(RV3MakeFourCC("\xFF\x80\x01\x7F") == 0x7F0180FFu);
    SUCCEED();
}
