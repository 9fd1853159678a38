#include "rv3/xml/RV3XMLBasicType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "XMLTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLListType.h"

namespace {

std::string Text(const RV3XMLDataAny& node) {
    const std::wstring text(node.GetString().Get());
    return std::string(text.begin(), text.end());
}

TEST(RV3XMLBasicTypeTest, ValuesWriteTheirDefaultStreamText) {
    const struct {
        std::shared_ptr<RV3XMLDataAny> node;
        const char* text;
    } cases[] = {
        {std::make_shared<RV3XMLInt>(5), "5"},
        {std::make_shared<RV3XMLInt>(-2147483647 - 1), "-2147483648"},
        {std::make_shared<RV3XMLShort>(-12), "-12"},
        {std::make_shared<RV3XMLLong>(int64_t{4294967297}), "4294967297"},
        {std::make_shared<RV3XMLFloat>(0.5f), "0.5"},
        {std::make_shared<RV3XMLFloat>(100.0f), "100"},
        {std::make_shared<RV3XMLFloat>(1234567.0f), "1.23457e+06"},
        {std::make_shared<RV3XMLDouble>(0.0001), "0.0001"},
        {std::make_shared<RV3XMLDouble>(0.00001), "1e-05"},
        {std::make_shared<RV3XMLDouble>(3.14159265358979), "3.14159"},
        {std::make_shared<RV3XMLDouble>(-0.0), "-0"},
        {std::make_shared<RV3XMLBool>(true), "true"},
        {std::make_shared<RV3XMLBool>(false), "false"},
        {std::make_shared<RV3XMLFloatList>(std::vector<float>{1.0f, 0.5f, -2.25f}), "1 0.5 -2.25"},
        {std::make_shared<RV3XMLBoolList>(std::vector<bool>{true, false, true}), "true false true"},
        {std::make_shared<RV3XMLIntList>(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(*c.node), c.text);
        EXPECT_TRUE(c.node->GetString().IsOwned());
        EXPECT_EQ(xmltest::CompactText(*c.node), c.text);
    }
}

TEST(RV3XMLBasicTypeTest, AMovedCarrierStillSeesTheTextItOwns) {
    // A text this short lies inside its string object, so a view into a
    // string that moved with the carrier would dangle.
    RV3StringRef first = RV3XMLInt(7).GetString();
    RV3StringRef second(std::move(first));
    RV3StringRef third;
    third = std::move(second);
    EXPECT_TRUE(third.IsOwned());
    EXPECT_EQ(third.Get(), L"7");
}

TEST(RV3XMLBasicTypeTest, ScalarGettersTruncateAndTakeLowBits) {
    const RV3XMLFloat negative(-2.75f);
    EXPECT_EQ(negative.GetInt(), -2);
    EXPECT_EQ(negative.GetShort(), -2);
    EXPECT_EQ(negative.GetLong(), -2);
    EXPECT_TRUE(negative.GetBool());

    EXPECT_EQ(RV3XMLLong(int64_t{4294967297}).GetInt(), 1);
    EXPECT_EQ(RV3XMLInt(70000).GetShort(), 4464);
    EXPECT_EQ(RV3XMLShort(-1).GetLong(), -1);
    EXPECT_EQ(RV3XMLBool(true).GetDouble(), 1.0);
    EXPECT_FALSE(RV3XMLDouble(0.0).GetBool());
    EXPECT_TRUE(RV3XMLDouble(std::nan("")).GetBool()) << "NaN is not equal to zero";

    const RV3XMLInt five(5);
    EXPECT_EQ(five.Count(), 1u);
    EXPECT_EQ(five.GetDouble(), 5.0);
    EXPECT_EQ(five.GetInt(0u), 5);
    EXPECT_TRUE(five.GetBool());
}

// C++ leaves these conversions undefined; the getters saturate and map NaN to 0.
TEST(RV3XMLBasicTypeTest, OutOfRangeFloatingValuesSaturate) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RV3XMLDouble(1e10).GetInt(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(RV3XMLDouble(-1e10).GetInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RV3XMLFloat(-1e30f).GetShort(), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(RV3XMLDouble(inf).GetLong(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(RV3XMLDouble(9.2233720368547758e18).GetLong(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(RV3XMLDouble(std::nan("")).GetInt(), 0);
    EXPECT_EQ(RV3XMLDouble(32767.9).GetShort(), 32767);
}

TEST(RV3XMLBasicTypeTest, IndexedGettersRefuseItemsPastTheEnd) {
    xmltest::LoadXMLStrings();
    const RV3XMLInt scalar(5);
    const struct {
        std::function<void()> call;
        const char* message;
    } scalarCases[] = {
        {[&] { scalar.GetShort(1u); }, "XML type does not support GetShort(ndx > 0)."},
        {[&] { scalar.GetInt(1u); }, "XML type does not support GetInt(ndx > 0)."},
        {[&] { scalar.GetLong(2u); }, "XML type does not support GetLong(ndx > 0)."},
        {[&] { scalar.GetFloat(1u); }, "XML type does not support GetFloat(ndx > 0)."},
        {[&] { scalar.GetDouble(1u); }, "XML type does not support GetDouble(ndx > 0)."},
        {[&] { scalar.GetBool(1u); }, "XML type does not support GetBool(ndx > 0)."},
    };
    for (const auto& c : scalarCases) {
        try {
            c.call();
            ADD_FAILURE() << "expected " << c.message;
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }

    const RV3XMLBoolList bools(std::vector<bool>{true, false, true});
    EXPECT_EQ(bools.Count(), 3u);
    EXPECT_EQ(bools.GetInt(2u), 1);
    EXPECT_FALSE(bools.GetBool(1u));
    try {
        bools.GetBool(3u);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<bool> subscript");
    }
    const RV3XMLIntList empty;
    try {
        empty.GetInt();
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    const RV3XMLDoubleList doubles(std::vector<double>{-1.5, 2e9});
    EXPECT_EQ(doubles.GetInt(0u), -1);
    EXPECT_EQ(doubles.GetShort(1u), std::numeric_limits<int16_t>::max());
    EXPECT_EQ(doubles.GetDouble(), -1.5);
}

TEST(RV3XMLBasicTypeTest, ListsEqualOnlyWithTheSameClassAndItems) {
    const RV3XMLShortList shorts(std::vector<int16_t>{1, 2});
    EXPECT_TRUE(shorts.IsEqual(RV3XMLShortList(std::vector<int16_t>{1, 2})));
    EXPECT_FALSE(shorts.IsEqual(static_cast<const RV3XMLElement&>(RV3XMLIntList(std::vector<int32_t>{1, 2}))));
    EXPECT_FALSE(shorts.IsEqual(RV3XMLShortList(std::vector<int16_t>{1, 2, 3})));
    EXPECT_FALSE(RV3XMLFloatList(std::vector<float>{NAN}).IsEqual(RV3XMLFloatList(std::vector<float>{NAN})));
    EXPECT_TRUE(RV3XMLFloatList(std::vector<float>{0.0f}).IsEqual(RV3XMLFloatList(std::vector<float>{-0.0f})));
    EXPECT_TRUE(RV3XMLDouble(0.0).IsEqual(static_cast<const RV3XMLElement&>(RV3XMLDouble(-0.0))));

    std::unique_ptr<RV3XMLElement> copy(shorts.Clone());
    ASSERT_NE(copy->AsShortList(), nullptr);
    copy->AsShortList()->items.push_back(3);
    EXPECT_EQ(shorts.items.size(), 2u) << "a clone is independent";
    EXPECT_NE(copy->AsList(), nullptr);
    EXPECT_EQ(copy->AsIntList(), nullptr);
    EXPECT_NE(copy->AsDataAny(), nullptr);
}

}  // namespace
