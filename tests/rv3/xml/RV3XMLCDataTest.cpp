#include "rv3/xml/RV3XMLCData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>

#include "XMLTestSupport.h"
#include "rv3/core/RV3Exception.h"

namespace {

// What a getter gave: its value as text, or the error's message.
template <class F>
std::string Outcome(F&& getter) {
    try {
        const auto value = getter();
        if constexpr (std::is_same_v<decltype(value), const bool>) return value ? "true" : "false";
        else return std::to_string(value);
    } catch (const RV3Exception& e) {
        return "error: " + std::string(e.what());
    } catch (const std::bad_cast& e) {
        return "error: " + std::string(e.what());
    }
}

TEST(RV3XMLCDataTest, GettersConvertTheWholeTextOrOneWord) {
    struct Case {
        const wchar_t* text;
        std::function<std::string(const RV3XMLCData&)> get;
        std::string expected;
    };
    auto getInt = [](const RV3XMLCData& d) { return Outcome([&] { return d.GetInt(); }); };
    auto getInt1 = [](const RV3XMLCData& d) { return Outcome([&] { return d.GetInt(1u); }); };
    auto getInt0 = [](const RV3XMLCData& d) { return Outcome([&] { return d.GetInt(0u); }); };
    auto getShort = [](const RV3XMLCData& d) { return Outcome([&] { return d.GetShort(); }); };
    auto getLong = [](const RV3XMLCData& d) { return Outcome([&] { return d.GetLong(); }); };
    auto getDouble = [](const RV3XMLCData& d) { return Outcome([&] { return d.GetDouble(); }); };
    auto getFloat = [](const RV3XMLCData& d) { return Outcome([&] { return d.GetFloat(); }); };
    auto getBool = [](const RV3XMLCData& d) { return Outcome([&] { return d.GetBool(); }); };
    auto getBool0 = [](const RV3XMLCData& d) { return Outcome([&] { return d.GetBool(0u); }); };
    const std::string bad = "error: Bad lexical cast.";
    const Case cases[] = {
        {L" 42", getInt, "42"},
        {L"\t\n42", getInt, "42"},
        {L"42 ", getInt, bad},
        {L"42 43", getInt, bad},
        {L"42 43", getInt1, "43"},
        {L"+7", getInt, "7"},
        {L"-", getInt, bad},
        {L"0x10", getInt, bad},
        {L"4.0", getInt, bad},
        {L"", getInt0, bad},
        {L"", getInt1, "error: Could not find word with index '1' in string ''."},
        {L"a b ", getInt1, bad},
        {L"a b ", [](const RV3XMLCData& d) { return Outcome([&] { return d.GetInt(2u); }); },
         "error: Could not find word with index '2' in string 'a b '."},
        {L"70000", getShort, bad},
        {L"70000", getInt, "70000"},
        {L"-32768", getShort, "-32768"},
        {L"2147483648", getInt, bad},
        {L"-9223372036854775808", getLong, "-9223372036854775808"},
        {L"9223372036854775808", getLong, bad},
        {L"1.5e3", getDouble, "1500.000000"},
        {L".5", getDouble, "0.500000"},
        {L"-2.", getDouble, "-2.000000"},
        {L"1e", getDouble, bad},
        {L"e5", getDouble, bad},
        {L"nan", getDouble, bad},
        {L"1e400", getDouble, bad},
        {L"1e39", getFloat, bad},
        {L"1e-400", getDouble, "0.000000"},
        {L"TRUE", getBool, "true"},
        {L"fAlSe", getBool, "false"},
        {L" true", getBool,
         "error: Expected values 'true' or 'false' when converting RV3XMLCData to bool.  Received:  true"},
        {L" true", getBool0, "true"},
        {L"yes", getBool0,
         "error: Expected values 'true' or 'false' when converting RV3XMLCData word to bool.  Received: yes"},
    };
    for (const Case& c : cases) {
        const RV3XMLCData data(c.text);
        EXPECT_EQ(c.get(data), c.expected) << "text '" << std::string(c.text, c.text + wcslen(c.text)) << "'";
    }
}

TEST(RV3XMLCDataTest, CountsWordsSeparatedByAsciiWhitespace) {
    const struct {
        const wchar_t* text;
        uint32_t words;
    } cases[] = {
        {L"", 0}, {L" \t\r\n\v\f", 0}, {L"one", 1}, {L" a  b\vc\fd ", 4}, {L"a\u00A0b", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RV3XMLCData(c.text).Count(), c.words);
    EXPECT_EQ(RV3XMLCData(L" a  b\vc\fd ").GetWord(3), L"d");
    EXPECT_EQ(RV3XMLCData(L"  ").GetWord(0), L"");
}

TEST(RV3XMLCDataTest, GetStringLendsTheNodesOwnText) {
    RV3XMLCData data(L"abc");
    const RV3StringRef ref = data.GetString();
    EXPECT_FALSE(ref.IsOwned());
    EXPECT_EQ(ref.Get().data(), data.text.data());
    EXPECT_EQ(ref.Get().size(), data.text.size());
}

TEST(RV3XMLCDataTest, WritersEscapeMarkupAndIndentedFormTrims) {
    const RV3XMLCData markup(L"a < b && c > d 'q' \"r\"");
    EXPECT_EQ(xmltest::CompactText(markup), "a &lt; b &amp;&amp; c &gt; d 'q' \"r\"");

    struct Case {
        const wchar_t* text;
        bool ownLine;
        const char* expected;
    };
    const Case cases[] = {
        {L" \r\n\t ", true, ""},
        {L"", true, ""},
        {L"\n  x y \t", true, ">>x y\n"},
        {L"\n  x y \t", false, "x y"},
        {L"\vx\v", false, "\vx\v"},  // only tab, line feed, carriage return and space are trimmed
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        RV3XMLCData(c.text).WriteIndented(out, ">>", c.ownLine);
        EXPECT_EQ(out.str(), c.expected);
    }
}

}  // namespace
