/*
 * Checks the string table: how it parses a file's %% lines, numbers its entries, and finds them by
 * name, index, pair or category. A load reads the section of one language; a name line opens an
 * entry and the string line after it supplies the text. Indices start at 1, registered names come
 * first, and names found in files follow in order of appearance. Error messages are taken from the
 * core table when it holds the needed entry, so tests that fill the shared tables create a
 * ScopedLanguageTables first.
 */
#include "rv3/core/RV3Language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ScopedLanguageTables.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// A file of the running test's own under the test home.
std::string WriteTestFile(const std::string& name, const std::string& bytes) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the suite and test name, so tests that use the same file name do not
    // overwrite each other.
    const std::string folder =
        std::string(KESTRION_TEST_HOME) + "/language/" + test->test_suite_name() + "." + test->name();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    // Binary mode keeps carriage returns and line feeds as given. An existing file is replaced,
    // and it is closed when the statement ends, before the path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Repeated calls within a test rewrite one path, so loading again means the same file name with
// possibly different content.
void Load(RV3Language& table, const std::string& bytes, const std::string& language = "English") {
    table.LoadFile(WriteTestFile("strings.str", bytes), language);
}

// The marker keeps a name without an entry apart from an entry whose text is empty.
std::wstring TextOf(const RV3Language& table, const std::string& name) {
    const RV3LanguageEntry* entry = nullptr;
    if (!table.TryGetEntry(name, entry)) return L"<no entry>";
    return entry->text;
}

// Turns the error into a comparable text, with a marker when nothing was raised. An exception of
// another type passes through and fails the test.
std::wstring LanguageError(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3LanguageException& e) {
        return ToWide(e.what());
    }
    return L"<nothing raised>";
}

// Greeting occurs in both sections with different texts, so reading the wrong one shows. Farewell
// exists in the second section alone, which gives the two languages different entry counts.
const char kTwoLanguages[] =
    "%%LANGUAGE=English\n"
    "%%NAME=Greeting\n"
    "%%STRING=Hello\n"
    "%%LANGUAGE=Deutsch\n"
    "%%NAME=Greeting\n"
    "%%STRING=Hallo\n"
    "%%NAME=Farewell\n"
    "%%STRING=Tsch\xC3\xBC\xC3\x9F\n";

}  // namespace

TEST(RV3Language, TakesOnlyTheRequestedLanguageSection) {
    // The last language name is split into two literals because the letter after \xA7 is a
    // hexadecimal digit and would otherwise join the escape.
    const struct {
        const char* language;
        const wchar_t* greeting;
        uint32_t indices;
    } cases[] = {
        {"English", L"Hello", 1},
        {"Deutsch", L"Hallo", 2},
        {"english", L"<no entry>", 0},  // section names compare byte by byte
        {"Fran\xC3\xA7" "ais", L"<no entry>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        RV3Language table;
        Load(table, kTwoLanguages, c.language);
        EXPECT_EQ(c.greeting, TextOf(table, "Greeting"));
        EXPECT_EQ(c.indices, table.IndexCount());
        // The requested name is kept even when the file has no such section and no entry was
        // added.
        EXPECT_EQ(c.language, table.Language());
    }
    RV3Language german;
    Load(german, kTwoLanguages, "Deutsch");
    EXPECT_EQ(L"Tsch\u00FC\u00DF", TextOf(german, "Farewell"));
}

TEST(RV3Language, ReadsPlainAndBlockValues) {
    // A value is what follows the first equals sign, spaces included. "<<" with a word after it
    // opens a block that runs to a line equal to that word, and the lines between are joined with
    // line feeds, with none after the last. In the carriage return row, "a\r" and "b\r" give
    // "a\r\nb\r", because lines are cut at the line feed alone.
    const struct {
        const char* what;
        const char* file;
        const wchar_t* text;
    } cases[] = {
        {"plain value", "%%STRING=Hello\n", L"Hello"},
        {"value keeps its spaces and later equals signs", "%%STRING= a = b \n", L" a = b "},
        {"block joins its lines with line feeds", "%%STRING=<<END\nfirst line\nsecond line\nEND\n",
         L"first line\nsecond line"},
        {"empty block", "%%STRING=<<END\nEND\n", L""},
        {"block keeps blank lines and key-like lines", "%%STRING=<<END\n\n%%NAME=Other\nEND\n", L"\n%%NAME=Other"},
        {"terminator must match the whole line", "%%STRING=<<END\nEND \nEND\n", L"END "},
        {"two angle brackets alone are a plain value", "%%STRING=<<\n", L"<<"},
        {"carriage returns stay in block lines", "%%STRING=<<END\na\r\nb\r\nEND\n", L"a\r\nb\r"},
        {"last line without a line feed", "%%STRING=Hello", L"Hello"},
        {"block without its terminator runs to the end", "%%STRING=<<END\na\nb\n", L"a\nb"},
        {"lines without equals signs are comments", "a comment\n\n%%STRING=Hello\n", L"Hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RV3Language table;
        // The section and name lines are the same for each row, so the rows hold just the string
        // part and any comment lines before it.
        Load(table, std::string("%%LANGUAGE=English\n%%NAME=Greeting\n") + c.file);
        EXPECT_EQ(c.text, TextOf(table, "Greeting"));
    }
}

TEST(RV3Language, CompoundNamesMakeEntriesForTheirPrefixes) {
    RV3Language table;
    Load(table,
         "%%LANGUAGE=English\n"
         "%%NAME=City::NAME\n%%STRING=Abdera\n"
         "%%NAME=Map::Region::TITLE\n%%STRING=North\n");

    // The prefix gets its index before the compound name does, so City is 1 and City::NAME is 2,
    // although the file names just the latter.
    EXPECT_EQ(1u, table.GetIndex("City"));
    EXPECT_EQ(2u, table.GetIndex("City::NAME"));
    EXPECT_EQ(L"", TextOf(table, "City"));
    EXPECT_EQ(L"Abdera", TextOf(table, "City::NAME"));
    // Prefixes are cut at the last "::", recursively.
    EXPECT_EQ(3u, table.GetIndex("Map"));
    // Map::Region::TITLE first needs Map::Region, which first needs Map, hence 3, 4 and 5.
    EXPECT_EQ(4u, table.GetIndex("Map::Region"));
    EXPECT_EQ(5u, table.GetIndex("Map::Region::TITLE"));
    EXPECT_EQ("Map::Region", table.GetName(4));
    // The last parts NAME and TITLE get no entries of their own; with them the count would be 7.
    EXPECT_EQ(5u, table.IndexCount());
}

TEST(RV3Language, RegisteredNamesKeepTheirIndicesAndNewNamesFollow) {
    RV3Language table;
    // Registration numbers the names in array order from 1, so code compiled with these indices
    // finds the same entries whatever order a file uses.
    const char* const names[] = {"City", "NAME", "City::NAME", "Unloaded"};
    table.RegisterNames(names);
    Load(table,
         "%%LANGUAGE=English\n"
         "%%NAME=City::NAME\n%%STRING=Abdera\n"
         "%%NAME=Town::NAME\n%%STRING=Olynthos\n");

    EXPECT_EQ(3u, table.GetIndex("City::NAME"));
    EXPECT_EQ(L"Abdera", table.GetString(3)->text);
    // Four names are registered, so the unknown prefix Town becomes 5 and the compound name 6.
    EXPECT_EQ(5u, table.GetIndex("Town"));
    EXPECT_EQ(6u, table.GetIndex("Town::NAME"));
    EXPECT_EQ(6u, table.IndexCount());

    // A registered name no file supplied answers its name and the empty text.
    EXPECT_EQ("Unloaded", table.GetName(4));
    EXPECT_EQ(L"", table.GetString(4)->text);
    EXPECT_EQ(4u, table.GetString(4)->index);
}

// A file may give a text in parts; loading a table again must not double
// every text, so a later load replaces what an earlier one gave.
TEST(RV3Language, RepeatedNamesAppendAndRepeatedLoadsReplaceTexts) {
    RV3Language table;
    // The second block names Greeting again, and within one load its "lo" is appended to "Hel".
    const std::string file =
        "%%LANGUAGE=English\n"
        "%%NAME=Greeting\n%%CATEGORY=Words\n%%STRING=Hel\n"
        "%%NAME=Greeting\n%%STRING=lo\n";
    Load(table, file);
    EXPECT_EQ(L"Hello", TextOf(table, "Greeting"));
    // The first text of a new load replaces the old one and later parts append again. Without that
    // the result would be "HelloHello".
    Load(table, file);
    EXPECT_EQ(L"Hello", TextOf(table, "Greeting"));
    // This file gives no category, yet the entry stays filed under Words from the earlier loads.
    Load(table, "%%LANGUAGE=English\n%%NAME=Greeting\n%%STRING=Hi\n");
    EXPECT_EQ(L"Hi", TextOf(table, "Greeting"));
    EXPECT_EQ(1u, table.IndexCount());
    EXPECT_EQ(1u, table.GetEntriesInCategory("Words").size()) << "filed once however often it is loaded";
}

TEST(RV3Language, CarriageReturnLineEndsMatchNoPlainLanguageName) {
    // Lines end at the line feed, so the carriage return remains part of the section name, the
    // entry name and the text. This differs from lang.txt, where the loader drops it.
    const std::string crlf = "%%LANGUAGE=English\r\n%%NAME=Greeting\r\n%%STRING=Hello\r\n";
    RV3Language plain;
    Load(plain, crlf, "English");
    // The section is called "English\r", which does not equal "English", so the load adds nothing
    // and raises nothing.
    EXPECT_EQ(0u, plain.IndexCount());

    RV3Language withReturn;
    Load(withReturn, crlf, "English\r");
    EXPECT_EQ(L"Hello\r", TextOf(withReturn, "Greeting\r"));
}

// A string line uses up the pending name. The first orphan comes before any name, and the second
// comes after Greeting has its text, so it is neither added nor appended.
TEST(RV3Language, StringWithoutPendingNameAddsNothing) {
    RV3Language table;
    Load(table,
         "%%LANGUAGE=English\n"
         "%%STRING=orphan\n"
         "%%NAME=Greeting\n%%STRING=Hello\n"
         "%%STRING=second orphan\n");
    EXPECT_EQ(1u, table.IndexCount());
    EXPECT_EQ(L"Hello", TextOf(table, "Greeting"));
}

TEST(RV3Language, CategoriesFileEntriesInLoadOrder) {
    RV3Language table;
    // Olynthos is filed under Cities twice to show that the repeat counts once. It also comes
    // before Abdera, so alphabetical order would give a different list.
    Load(table,
         "%%LANGUAGE=English\n"
         "%%NAME=Olynthos\n%%CATEGORY=Cities\n%%CATEGORY=North\n%%CATEGORY=Cities\n%%STRING=O\n"
         "%%NAME=Abdera\n%%CATEGORY=Cities\n%%STRING=A\n"
         "%%NAME=Plain\n%%STRING=P\n");

    const std::vector<const RV3LanguageEntry*> cities = table.GetEntriesInCategory("Cities");
    // The size is asserted because the next lines index both elements.
    ASSERT_EQ(2u, cities.size());
    EXPECT_EQ("Olynthos", cities[0]->name);
    EXPECT_EQ("Abdera", cities[1]->name);
    const RV3LanguageEntry* olynthos = nullptr;
    ASSERT_TRUE(table.TryGetEntry("Olynthos", olynthos));
    EXPECT_EQ((std::set<std::string>{"Cities", "North"}), olynthos->categories);
    // An unknown category answers with an empty list, unlike an unknown name, for which GetIndex
    // raises.
    EXPECT_TRUE(table.GetEntriesInCategory("South").empty());
    const RV3LanguageEntry* plain = nullptr;
    ASSERT_TRUE(table.TryGetEntry("Plain", plain));
    EXPECT_TRUE(plain->categories.empty());
}

TEST(RV3Language, MalformedUtf8RaisesAndKeepsWhatWasAddedBefore) {
    RV3Language table;
    // The refused bytes are a four-byte sequence, the UTF-8 form of U+1F600, which lies above
    // 0xFFFF.
    EXPECT_THROW(Load(table,
                      "%%LANGUAGE=English\n"
                      "%%NAME=Good\n%%STRING=fine\n"
                      "%%NAME=Bad\n%%STRING=ab\xF0\x9F\x98\x80\n"),
                 RV3UnicodeException);
    // Entries go into the table while the file is being read, and a failure does not take them
    // back.
    EXPECT_EQ(L"fine", TextOf(table, "Good"));
}

TEST(RV3Language, MissingFileRaisesCouldNotOpen) {
    RV3Language table;
    EXPECT_EQ(L"Could not open language file 'no/such/file.str'.",
              LanguageError([&] { table.LoadFile("no/such/file.str", "English"); }));
    EXPECT_EQ("", table.Language());
}

TEST(RV3Language, LookupsOfTheEmptyNameAndIndexZero) {
    RV3Language table;
    const char* const names[] = {"First"};
    table.RegisterNames(names);

    EXPECT_EQ(0u, table.GetIndex(""));
    uint32_t index = 99;
    EXPECT_FALSE(table.TryGetIndex("", index));
    // The Try form reports an unknown name through its result, where GetIndex would raise.
    EXPECT_FALSE(table.TryGetIndex("Unknown", index));
    EXPECT_TRUE(table.TryGetIndex("First", index));
    EXPECT_EQ(1u, index);
    EXPECT_EQ("", table.GetName(0));

    const RV3LanguageEntry* entry = nullptr;
    EXPECT_FALSE(table.TryGetString(0, entry));
    // One name is registered, so 1 is the last valid index and 2 is already outside. The two
    // failed lookups leave the pointer null.
    EXPECT_FALSE(table.TryGetString(2, entry));
    EXPECT_EQ(nullptr, entry);
    EXPECT_TRUE(table.TryGetString(1, entry));
    // Both lookups return the address of the one stored entry.
    EXPECT_EQ(entry, table.GetStringByName("First"));
}

TEST(RV3Language, ErrorsAreWordedByTheCoreTableOrByFixedFallbacks) {
    ScopedLanguageTables tables;
    RV3Language table;
    // Accepts any callable, so the checks below stay on one line each.
    const auto raise = [&](auto&& action) { return LanguageError(action); };

    // No core table yet: the fixed English texts.
    EXPECT_EQ(L"Could not find string with index '0'.", raise([&] { table.GetString(0); }));
    EXPECT_EQ(L"Could not find string with index '7'.", raise([&] { table.GetName(7); }));
    EXPECT_EQ(L"Could not find the specified string.", raise([&] { table.GetIndex("Nope"); }));
    EXPECT_EQ(L"Could not find the specified string.", raise([&] { table.GetStringByName("Nope"); }));
    // The fallback of the search over the tables includes the name, while the fallback of a single
    // table does not.
    EXPECT_EQ(L"Could not find string named 'Nope'.", raise([] { GetLanguageStringByName("Nope"); }));
    EXPECT_EQ(L"No string name found for string with index 7#9.", raise([&] { table.GetPairIndex(7, 9); }));

    // A core table of three entries words the index and pair errors only.
    RV3Language& core = GetLanguage(kLanguageRV3C);
    // The core texts are found by position, not by name: entry 2 words the index error and entry 3
    // the pair error. A merely fills position 1.
    Load(core,
         "%%LANGUAGE=English\n"
         "%%NAME=A\n%%STRING=-\n"
         "%%NAME=B\n%%STRING=No text has index %INDEX%.\n"
         "%%NAME=C\n%%STRING=No pair %INDEX%.\n");
    EXPECT_EQ(L"No text has index 7.", raise([&] { table.GetString(7); }));
    EXPECT_EQ(L"No pair 7#9.", raise([&] { table.GetPairIndex(7, 9); }));
    // The wording for unknown names is entry 4, which this core table does not have yet, so the
    // fixed text still appears.
    EXPECT_EQ(L"Could not find the specified string.", raise([&] { table.GetIndex("Nope"); }));

    // A second load keeps A, B and C, so D becomes entry 4. From here on both kinds of name lookup
    // use its text.
    Load(core, "%%LANGUAGE=English\n%%NAME=D\n%%STRING=Nothing is named '%STRINGNAME%'.\n");
    EXPECT_EQ(L"Nothing is named 'Nope'.", raise([&] { table.GetIndex("Nope"); }));
    EXPECT_EQ(L"Nothing is named 'Nope'.", raise([] { GetLanguageStringByName("Nope"); }));
    // A name that is no UTF-8 (read from a damaged file) is still not found, shown byte by byte.
    EXPECT_EQ(L"Nothing is named 'N\u00ffpe'.", raise([&] { table.GetIndex("N\xffpe"); }));
}

TEST(RV3Language, PairsLeadToTheirCompoundIndex) {
    ScopedLanguageTables tables;
    // A and B just take up positions 1 and 2, so that C becomes entry 3, the text for a missing
    // pair.
    Load(GetLanguage(kLanguageRV3C),
         "%%LANGUAGE=English\n%%NAME=A\n%%STRING=\n%%NAME=B\n%%STRING=\n"
         "%%NAME=C\n%%STRING=Nothing keyed by %INDEX%.\n");

    RV3Language table;
    const char* const names[] = {"Abdera", "NAME", "TOOLTIP", "Abdera::NAME", "Abdera::TOOLTIP", "Olynthos"};
    table.RegisterNames(names);
    // The arguments are the owner, the field and the compound index: Abdera (1) with NAME (2)
    // leads to Abdera::NAME (4).
    table.RegisterPair(1, 2, 4);
    table.RegisterPair(1, 3, 5);
    // Keys count as 16 bits, as the program's pair records hold them.
    EXPECT_TRUE(table.HasPairString(1, 2));
    // The low 16 bits of 0x10001 are 1, so this finds the pair of 1 and 2.
    EXPECT_TRUE(table.HasPairString(0x10001, 2));
    // The order of the keys counts.
    EXPECT_FALSE(table.HasPairString(2, 1));
    EXPECT_EQ(5u, table.GetPairIndex(1, 3));

    // A key is shown by name when a registered pair has it in the same position, and as a number
    // otherwise. Index 3 is TOOLTIP, but it occurs as a field and not as an owner, so 3 with 2
    // reads "3#NAME".
    const struct {
        uint32_t first;
        uint32_t second;
        const wchar_t* message;
    } missing[] = {
        {1, 1, L"Nothing keyed by Abdera#1."},      // the owner is named by a pair that shares it
        {6, 3, L"Nothing keyed by 6#TOOLTIP."},     // the field by a pair that shares it
        {6, 6, L"Nothing keyed by 6#6."},           // neither key is shared
        {3, 2, L"Nothing keyed by 3#NAME."},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(testing::Message() << m.first << "#" << m.second);
        EXPECT_EQ(m.message, LanguageError([&] { table.GetPairIndex(m.first, m.second); }));
    }

    // A pair whose compound index lies outside the table cannot be named.
    table.RegisterPair(9, 9, 99);
    // Owner 9 is shared with the pair just registered, but that pair's compound index 99 leads to
    // no entry, so the message falls back to the number.
    EXPECT_EQ(L"Nothing keyed by 9#8.", LanguageError([&] { table.GetPairIndex(9, 8); }));
}

// The tables are filled in the reverse of the search order, XML first and game last, so the game's
// text does not win by having been loaded first.
TEST(RV3Language, SearchByNameTriesTablesInAscendingModuleId) {
    ScopedLanguageTables tables;
    Load(GetLanguage(kLanguageRV3X), "%%LANGUAGE=English\n%%NAME=Shared\n%%STRING=xml\n");
    Load(GetLanguage(kLanguageRV3), "%%LANGUAGE=English\n%%NAME=Shared\n%%STRING=engine\n");
    // Loading the same table again adds EngineOnly as its second entry and keeps Shared, which the
    // lookup of index 2 below relies on.
    Load(GetLanguage(kLanguageRV3), "%%LANGUAGE=English\n%%NAME=EngineOnly\n%%STRING=e\n");
    Load(GetLanguage(kLanguageKV), "%%LANGUAGE=English\n%%NAME=Shared\n%%STRING=game\n");

    EXPECT_EQ(L"game", GetLanguageStringByName("Shared")->text);
    EXPECT_EQ(L"game", GetLanguageText("Shared"));
    EXPECT_EQ(L"e", GetLanguageText("EngineOnly"));

    const RV3LanguageEntry* entry = nullptr;
    // A failed find returns false, whereas GetLanguageText raises for the same name.
    EXPECT_FALSE(FindLanguageString("Missing", entry));
    EXPECT_TRUE(FindLanguageString("EngineOnly", entry));
    EXPECT_EQ(GetLanguage(kLanguageRV3).GetString(2), entry);
    EXPECT_THROW(GetLanguageText("Missing"), RV3LanguageException);
}

TEST(RV3Language, MovedTablesKeepTheirEntriesInPlace) {
    RV3Language table;
    Load(table, "%%LANGUAGE=English\n%%NAME=Greeting\n%%STRING=Hello\n");
    // Lookups hand out pointers into the table, so callers may hold them while the table is moved.
    // Storing entries in a way that relocates them on a move would leave such pointers dangling.
    const RV3LanguageEntry* before = table.GetString(1);

    RV3Language moved = std::move(table);
    EXPECT_EQ(before, moved.GetString(1));
    // The name index has to move along with the entries and still lead to the same address.
    EXPECT_EQ(before, moved.GetStringByName("Greeting"));
    EXPECT_EQ("English", moved.Language());
}
