/*
 * Hands RaisePositionedXMLError parsing errors that carry a character offset and checks that it
 * raises an RV3XMLException giving the line, the column and up to 32 characters of text from that
 * offset. The wording comes from entry 4 of the XML language table, and the expected message is
 * built from the same entry, so the two agree whatever text the table holds. Offsets outside the
 * text must bring back the RV3XMLParsingException as it was, with the end of the text accepted
 * only when the last argument says so.
 */
#include "rv3/core/RV3XMLErrorPosition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// Gives the XML table an entry 4 with all four placeholders, unless the
// process already loaded one; expectations are built from whichever text the
// entry holds.
std::wstring EntryFourTemplate() {
    RV3Language& table = GetLanguage(kLanguageRV3X);
    const RV3LanguageEntry* entry = nullptr;
    if (!table.TryGetString(4, entry) || LanguageEntryText(entry).empty()) {
        static const char* const kNames[] = {"HACK", "XMLCannotIterateEmptyTree", "XMLChildIsNotCDATA",
                                             "XMLErrorAtChar"};
        // XMLErrorAtChar stands fourth in the list, to match the 4 that is looked up; a table that
        // already counts four or more names keeps them.
        if (table.IndexCount() < 4) table.RegisterNames(kNames);
        // Named after the test: CTest runs the tests of this file side by side.
        const auto file = std::filesystem::path(KESTRION_TEST_HOME) /
                          (std::string("xml-error-position-") +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".str");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LoadFile opens the file.
        std::ofstream(file, std::ios::binary) << "%%LANGUAGE=English\n%%NAME=XMLErrorAtChar\n"
                                                 "%%STRING=Line %LINE%, column %COLUMN% near '%NEAR%': %ERROR%\n";
        table.LoadFile(file.string(), "English");
    }
    return LanguageEntryText(table.GetString(4));
}

std::wstring Expected(uint32_t line, uint32_t column, const std::wstring& near, const std::wstring& error) {
    std::wstring text = EntryFourTemplate();
    ReplaceAll(text, L"%LINE%", std::to_wstring(line));
    ReplaceAll(text, L"%COLUMN%", std::to_wstring(column));
    ReplaceAll(text, L"%NEAR%", near);
    ReplaceAll(text, L"%ERROR%", error);
    return text;
}

TEST(XMLErrorPosition, ReportsLineColumnAndNearbyText) {
    const std::wstring text = L"<root>\n\t<a x='1'/>\r\n<b>0123456789012345678901234567890123456789</b>\n</root>";
    const struct {
        int32_t position;
        uint32_t line, column;
        std::wstring near;
    } cases[] = {
        {0, 1, 1, text.substr(0, 32)},
        {7, 2, 1, text.substr(7, 32)},
        {8, 2, 2, text.substr(8, 32)},
        {18, 2, 12, text.substr(18, 32)},  // the carriage return before the line feed is a column
        {20, 3, 1, text.substr(20, 32)},
        {static_cast<int32_t>(text.size() - 3), 4, 5, L"ot>"},
    };
    // The entry has to be in the table before the first error is raised, because the message is
    // worded from it; Expected would load it too late.
    EntryFourTemplate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        try {
            RaisePositionedXMLError(RV3XMLParsingException(L"Invalid character", c.position, "RV3XMLTree", 1), text,
                                    "RV3XMLTree", 77);
        } catch (const RV3XMLParsingException&) {
            ADD_FAILURE() << "raised the parsing error again";
        } catch (const RV3XMLException& e) {
            EXPECT_EQ(Expected(c.line, c.column, c.near, L"Invalid character"), e.WideMessage());
            EXPECT_STREQ("RV3XMLTree", e.SourceFile());
            EXPECT_EQ(77, e.Line());
        }
    }
}

TEST(XMLErrorPosition, PositionOutsideTheTextRaisesTheParsingErrorUnchanged) {
    // Valid offsets are 0 to 2. Offset 3, the end, is outside only without the flag, so the cases
    // that set the flag use 4 and -1.
    const std::wstring text = L"<a>";
    const struct {
        int32_t position;
        bool    endIsPosition;
    } cases[] = {{3, false}, {4, false}, {-1, false}, {4, true}, {-1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        try {
            RaisePositionedXMLError(RV3XMLParsingException(L"Unexpected end", c.position, "RV3XMLTree", 5), text,
                                    "RV3XMLTree", 77, c.endIsPosition);
            ADD_FAILURE() << "raised nothing";
        } catch (const RV3XMLParsingException& e) {
            EXPECT_EQ(c.position, e.Position());
            EXPECT_EQ(L"Unexpected end", e.WideMessage());
            EXPECT_EQ(5, e.Line());
        }
    }
}

// An error about the end of the input itself still tells where that is.
TEST(XMLErrorPosition, TheEndOfTheTextIsAPlaceWhenTheErrorIsAboutIt) {
    const std::wstring text = L"<a>\n\t<b>";
    EntryFourTemplate();
    try {
        RaisePositionedXMLError(RV3XMLParsingException(L"Ends inside b", 8, "RV3XMLTree", 5), text, "RV3XMLTree", 77,
                                true);
    } catch (const RV3XMLParsingException&) {
        ADD_FAILURE() << "raised the parsing error again";
    } catch (const RV3XMLException& e) {
        EXPECT_EQ(Expected(2, 5, L"", L"Ends inside b"), e.WideMessage());
    }
}

}  // namespace
