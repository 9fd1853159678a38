/*
 * Checks that threat class values and their text keys convert both ways, and that a key must match
 * exactly or the lookup throws.
 */
#include <gtest/gtest.h>

#include "FormationTestSupport.h"

namespace {

TEST(brigadestatics, FindsThreatClassesByTheirExactKey) {
    for (int32_t value = 0; value < KVBrigade::kThreatClassCount; ++value)
        EXPECT_EQ(KVBrigade::FindThreatClass(KVBrigade::ThreatClassKey(value)), value);
    EXPECT_EQ(KVBrigade::FindThreatClass("none"), 0);
    EXPECT_EQ(KVBrigade::FindThreatClass("trireme"), 9);
    // An out-of-range value gives null, not an exception.
    EXPECT_EQ(KVBrigade::ThreatClassKey(10), nullptr);
    for (const char* key : {"Heavy", "heavy ", "", "triremes"})
        EXPECT_EQ(kvworldtest::ThrownMessage([&] { KVBrigade::FindThreatClass(key); }),
                  std::string("Unknown threat class ") + key);
}

}  // namespace
