#include "rv3/types/RV3BoundSerializerString.h"

#include <gtest/gtest.h>

#include <string>

#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace {

using szntest::Raised;

TEST(RV3BoundSerializerStringTest, NarrowStringsCrossAsUTF8AndWideOnesUnchanged) {
    const std::string narrow[] = {"", "plain", "\xce\xb1\xce\xb2", "\xe2\x82\xac 5"};
    for (const std::string& text : narrow) {
        std::string value = text;
        RV3XMLTree tree(L"p");
        MakeBoundSerializer(&value).WriteElement(L"s", tree);
        std::string back = "?";
        MakeBoundSerializer(&back).ReadElement(L"s", tree);
        EXPECT_EQ(text, back);
    }

    std::string alpha = "\xce\xb1";
    std::wstring wide;
    MakeBoundSerializer(&alpha).ToString(wide);
    EXPECT_EQ(L"\u03b1", wide);

    std::wstring surrogates = L"\xd83d\xde00 x";
    std::wstring copy;
    MakeBoundSerializer(&copy).FromString(RV3StringRef(surrogates));
    EXPECT_EQ(surrogates, copy);
}

TEST(RV3BoundSerializerStringTest, MalformedUTF8FailsToWrite) {
    std::string broken = "\xff";
    std::wstring text;
    EXPECT_EQ("RV3UnicodeException", Raised([&] { MakeBoundSerializer(&broken).ToString(text); }).substr(0, 19));
}

}  // namespace
