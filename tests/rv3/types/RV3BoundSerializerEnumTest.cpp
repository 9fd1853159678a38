/*
 * Checks that enumerations are serialized through their registered names, in both directions and
 * in text, element and attribute form. Season supplies a value with two names, while FakeMode
 * supplies values that have none. Names are matched exactly, and a failed lookup raises an
 * exception that quotes the text or number and leaves the target as it was.
 */
#include "rv3/types/RV3BoundSerializerEnum.h"

#include <gtest/gtest.h>

#include <string>

#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace {

enum Season : int32_t { Spring = 0, Summer = 1, Autumn = 2 };

}  // namespace

// "fall" is registered after "autumn" for the same value.
RV3_ENUM_NAMES(Season, {"spring", Spring}, {"summer", Summer}, {"autumn", Autumn}, {"fall", Autumn});

namespace {

using szntest::Raised;

class enumSerializerTest : public szntest::EngineStringsTest {};

TEST_F(enumSerializerTest, AValueWithSeveralNamesReadsFromAnyAndWritesTheLast) {
    for (const wchar_t* name : {L"autumn", L"fall"}) {
        Season season = Spring;
        // The temporary wstring lives until the end of the full expression, so the string
        // reference stays valid for the whole FromString call.
        MakeBoundSerializer(&season).FromString(RV3StringRef(std::wstring(name)));
        EXPECT_EQ(Autumn, season);
    }
    // Two names share the value 2, so writing has to pick one, and the later registration wins.
    // Text is therefore not preserved: "autumn" read and written again comes out as "fall".
    Season season = Autumn;
    std::wstring text;
    MakeBoundSerializer(&season).ToString(text);
    EXPECT_EQ(L"fall", text);
}

TEST_F(enumSerializerTest, UnknownNamesAndNamelessValuesRaiseTheEngineMessages) {
    // A different case, a leading space, a number and an empty text are each refused, and the
    // message repeats the text unchanged. A number is not accepted in place of a name.
    const std::pair<const wchar_t*, const char*> names[] = {
        {L"Retreat", "RV3Exception: Unknown name 'Retreat'."},
        {L" retreat", "RV3Exception: Unknown name ' retreat'."},
        {L"1", "RV3Exception: Unknown name '1'."},
        {L"", "RV3Exception: Unknown name ''."},
    };
    for (const auto& [name, message] : names) {
        FakeMode mode = FakeMode::Patrol;
        EXPECT_EQ(message, Raised([&mode, &name = name] { MakeBoundSerializer(&mode).FromString(RV3StringRef(std::wstring(name))); }));
        EXPECT_EQ(FakeMode::Patrol, mode);
    }

    // The message shows the value as an unsigned 32-bit number, so a negative one wraps: -1 would
    // appear as 2^32 - 1, which is 4294967295.
    const std::pair<FakeMode, const char*> values[] = {
        {FakeMode::Unnamed, "RV3Exception: No name for the value 7."},
        {FakeMode::Negative, "RV3Exception: No name for the value 4294967295."},
    };
    for (const auto& [value, message] : values) {
        FakeMode mode = value;
        // Filling the text beforehand shows that a failed ToString neither clears nor overwrites
        // its output.
        std::wstring text = L"kept";
        EXPECT_EQ(message, Raised([&] { MakeBoundSerializer(&mode).ToString(text); }));
        EXPECT_EQ(L"kept", text);
        RV3XMLTree tree(L"p");
        EXPECT_EQ(message, Raised([&] { MakeBoundSerializer(&mode).WriteElement(L"mode", tree); }));
        // At its default a nameless value is not written, so nothing fails.
        EXPECT_EQ("<nothing raised>", Raised([&mode, &tree, value = value] { MakeBoundSerializer(&mode, value).WriteElement(L"mode", tree); }));
    }
}

TEST_F(enumSerializerTest, EnumerationsAreTextInEveryForm) {
    FakeMode mode = FakeMode::Retreat;
    RV3XMLTree tree(L"p");
    MakeBoundSerializer(&mode).WriteElement(L"mode", tree);
    MakeBoundSerializer(&mode).WriteAttribute(L"m", tree);
    EXPECT_EQ("<p m='retreat'><mode>retreat</mode></p>", szntest::Xml(tree));

    // Both targets start at a value other than the one written, so a read that stored nothing
    // would fail the checks.
    FakeMode fromElement = FakeMode::Patrol, fromAttribute = FakeMode::Patrol;
    MakeBoundSerializer(&fromElement).ReadElement(L"mode", tree);
    MakeBoundSerializer(&fromAttribute).ReadAttribute(L"m", tree);
    EXPECT_EQ(FakeMode::Retreat, fromElement);
    EXPECT_EQ(FakeMode::Retreat, fromAttribute);
}

}  // namespace
