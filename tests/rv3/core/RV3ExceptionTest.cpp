/*
 * Checks the engine's exception family: conversion between wide and UTF-8 messages, copying, the
 * text built by Describe, and which handlers catch which type. A message is given in one form and
 * the constructor derives the other, so text that is not UTF-8 already fails during construction.
 * RV3LanguageException stands apart, since handlers for RV3Exception do not see it.
 */
#include "rv3/core/RV3Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rv3/core/RV3Base.h"

namespace {

// Widens byte by byte, which is right for ASCII alone. It is used here for type names.
std::wstring AsciiToWide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(RV3Exception, WideMessageGetsItsUTF8FormAndBack) {
    // U+00E9 becomes the two bytes C3 A9, and what() returns that UTF-8 form whichever form was
    // given.
    const RV3Exception fromWide(std::wstring(L"\u00E9"), "RV3Test", 7);
    EXPECT_EQ("\xC3\xA9", fromWide.NarrowMessage());
    EXPECT_STREQ("\xC3\xA9", fromWide.what());

    const RV3Exception fromNarrow(std::string("\xC3\xA9"), "RV3Test", 7);
    EXPECT_EQ(L"\u00E9", fromNarrow.WideMessage());
    EXPECT_STREQ("\xC3\xA9", fromNarrow.what());
}

TEST(RV3Exception, CopyKeepsBothMessagesSourceAndLine) {
    static const char kSource[] = "RV3Copy";
    // The target starts with a different text, source and line, so the assignment has to replace
    // them all. The original dies with the inner block, so the copy's messages must not point into
    // it.
    RV3Exception copy(std::string("x"), "other", 1);
    {
        const RV3Exception original(std::wstring(L"caf\u00E9 \u20AC"), kSource, 42);
        copy = original;
    }
    EXPECT_EQ(L"caf\u00E9 \u20AC", copy.WideMessage());
    EXPECT_STREQ("caf\xC3\xA9 \xE2\x82\xAC", copy.what());
    EXPECT_EQ(kSource, copy.SourceFile());  // the pointer itself, not a copy of the text
    EXPECT_EQ(42, copy.Line());
}

TEST(RV3Exception, NarrowMessageThatIsNotUTF8RaisesUnicodeErrorInstead) {
    // FF cannot occur in UTF-8. The conversion throws inside the constructor, so the exception
    // asked for never comes into being.
    EXPECT_THROW(RV3Exception(std::string("bad \xFF byte"), "RV3Test", 1), RV3UnicodeException);
    // C3 opens a two-byte sequence that the text does not finish, and a derived type reacts in the
    // same way.
    EXPECT_THROW(RV3ScriptException(std::string("\xC3"), "RV3Test", 1), RV3UnicodeException);
}

TEST(RV3Exception, DescribeJoinsTypeMessageSourceAndUnsignedLine) {
    const struct {
        // The line is stored signed but printed as an unsigned 32-bit number, so -1 shows as
        // 4294967295.
        int32_t line;
        const wchar_t* expected;
    } cases[] = {
        {12, L"RV3Exception: it broke (RV3File:12)"},
        {0, L"RV3Exception: it broke (RV3File:0)"},
        {-1, L"RV3Exception: it broke (RV3File:4294967295)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, RV3Exception(std::wstring(L"it broke"), "RV3File", c.line).Describe()) << c.line;
}

TEST(RV3Exception, ThrowMacroRecordsLiteralSourceAndLine) {
    int expectedLine = 0;
    try {
        // The macro must stay on the line directly after this one. The variable lives outside the
        // try block so that the handler can read it.
        expectedLine = __LINE__ + 1;
        RV3_THROW(RV3Exception, L"thrown", "rv3\\files\\RV3FileSystem");
    } catch (const RV3Exception& e) {
        EXPECT_STREQ("rv3\\files\\RV3FileSystem", e.SourceFile());
        EXPECT_EQ(expectedLine, e.Line());
        EXPECT_EQ(L"RV3Exception: thrown (rv3\\files\\RV3FileSystem:" + std::to_wstring(expectedLine) + L")",
                  e.Describe());
    }
}

// Every member of the family reaches an RV3Exception handler and reports its
// own type name, except the parsing error, which shows its base's name.
TEST(RV3Exception, EveryFamilyMemberIsCaughtAsRV3ExceptionWithItsTypeName) {
    const struct {
        const char* typeName;
        // Each function throws its concrete type, and the handler below catches by reference, so
        // the type name is that of the thrown object and not of a sliced base.
        std::function<void()> raise;
    } family[] = {
        {"RV3Exception", [] { throw RV3Exception(std::wstring(L"m"), "S", 3); }},
        {"RV3UnicodeException", [] { throw RV3UnicodeException(std::wstring(L"m"), "S", 3); }},
        {"RV3XMLException", [] { throw RV3XMLException(std::string("m"), "S", 3); }},
        {"RV3XMLException", [] { throw RV3XMLParsingException(L"m", 17, "S", 3); }},
        {"RV3ScriptException", [] { throw RV3ScriptException(std::wstring(L"m"), "S", 3); }},
        {"RV3ExceptionUnexpectedEndOfParams", [] { throw RV3ExceptionUnexpectedEndOfParams(std::wstring(L"m"), "S", 3); }},
        {"RV3FontManagerException", [] { throw RV3FontManagerException(std::string("m"), "S", 3); }},
        {"RV3SavedGameException", [] { throw RV3SavedGameException(std::wstring(L"m"), "S", 3); }},
        {"KVScenarioLoadRecoverableException",
         [] { throw KVScenarioLoadRecoverableException(std::wstring(L"m"), "S", 3); }},
        {"Win32Exception", [] { throw Win32Exception(std::string("m"), "S", 3); }},
    };
    for (const auto& member : family) {
        SCOPED_TRACE(member.typeName);
        try {
            member.raise();
            // Reached when the call returns normally; without it a row that throws nothing would
            // pass.
            ADD_FAILURE() << "nothing raised";
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(member.typeName, e.TypeName());
            EXPECT_EQ(L"m", e.WideMessage());
            EXPECT_EQ(AsciiToWide(member.typeName) + L": m (S:3)", e.Describe());
        }
    }
}

TEST(RV3Exception, ParsingErrorKeepsPositionAndIsAnXMLException) {
    try {
        throw RV3XMLParsingException(L"bad tag", 123, "RV3XMLTree", 9);
    } catch (const RV3XMLException& e) {
        // The handler names the base type, but the caught object is still the parsing error, so
        // the cast finds it and its position.
        const auto* parsing = dynamic_cast<const RV3XMLParsingException*>(&e);
        ASSERT_NE(nullptr, parsing);
        EXPECT_EQ(123, parsing->Position());
        EXPECT_EQ(L"RV3XMLException: bad tag (RV3XMLTree:9)", e.Describe());
    }
}

TEST(RV3LanguageException, IsNotCaughtAsRV3ExceptionAndGivesUTF8Text) {
    bool caughtAsEngineError = false;
    try {
        // If the inner handler caught the exception, the outer checks would be skipped without
        // notice. The flag tested at the end turns that case into a failure.
        try {
            throw RV3LanguageException(L"Could not find string named '\u00E9'.");
        } catch (const RV3Exception&) {
            caughtAsEngineError = true;
        }
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Could not find string named '\xC3\xA9'.", e.what());
        const RV3LanguageException copy(dynamic_cast<const RV3LanguageException&>(e));
        EXPECT_STREQ(e.what(), copy.what());
    }
    EXPECT_FALSE(caughtAsEngineError);
}

}  // namespace
