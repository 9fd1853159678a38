/*
 * Checks the way from lang.txt to filled language tables. The first line of lang.txt names the
 * language, and the loader then reads that language's texts from the string files into tables that
 * GetLanguage hands out by module id. Those tables are shared, so tests that fill them create a
 * ScopedLanguageTables first. The inputs are a fixture tree, small folders written by the tests,
 * and the files made by the build, which are compared with the names compiled into the program.
 */
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3LanguageLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScopedLanguageTables.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The fixture tree keeps its files in "resources/entities", so loading the
// program's "Resources/Entities/..." names also shows case-insensitive lookup.
const std::string kFixtureFolder = std::string(KESTRION_TEST_DATA_DIR) + "/lang";
// Where the build writes the language files made from data/strings.
const std::string kGeneratedFolder = std::string(KESTRION_TOOLS_DIR) + "/../data";

// Must be called inside a running test, since the folder is named after it. Emptying the folder on
// each call gives every table row a fresh start, without the lang.txt of the row before.
std::string TestFolder() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string folder =
        std::string(KESTRION_TEST_HOME) + "/language-loader/" + test->test_suite_name() + "." + test->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::wstring Text(uint32_t module, uint32_t index) {
    return GetLanguage(module).GetString(index)->text;
}

}  // namespace

TEST(RV3LanguageLoader, LoadsTheFourTablesOfTheLanguageNamedByLangTxt) {
    ScopedLanguageTables tables;
    // The module list passed here adds the game's table to the core, engine and XML ones, and the
    // language name read from lang.txt is returned.
    EXPECT_EQ("English", LoadLanguages(kFixtureFolder, KVGameLanguageModules()));

    EXPECT_EQ(L"HACK", Text(kLanguageRV3C, 1));  // given in two parts
    EXPECT_EQ(L"No text is named\n'%STRINGNAME%'.", Text(kLanguageRV3C, 4));
    EXPECT_EQ(L"Unknown name '%NAME%'.", Text(kLanguageRV3, 13));
    EXPECT_EQ(L"A command is missing an argument.", Text(kLanguageRV3, 51));
    EXPECT_EQ(L"Line %LINE%, column %COLUMN%, near '%NEAR%': %ERROR%", Text(kLanguageRV3X, 4));
    EXPECT_EQ(L"In '%FILE%':\n%ERROR%", Text(kLanguageRV3X, 5));

    RV3Language& game = GetLanguage(kLanguageKV);
    EXPECT_EQ("English", game.Language());
    EXPECT_EQ(L"A harbour city.\nIt trades in grain.", game.GetStringByName("Abdera::TOOLTIP")->text);
    EXPECT_EQ(L"\u03A7\u03B1\u1FD6\u03C1\u03B5", game.GetStringByName("Greeting")->text);
    // Names the program registered keep their index, pairs included.
    const uint32_t abdera = game.GetIndex("Abdera");
    const uint32_t title = game.GetIndex("TITLE");
    // The compound name and the pair of its two parts must lead to the same index.
    EXPECT_EQ(game.GetIndex("Abdera::TITLE"), game.GetPairIndex(abdera, title));
    // This name is not among the compiled-in ones, so the file added it, and added names are
    // numbered after the registered ones.
    EXPECT_GT(game.GetIndex("Olynthos::TITLE"), KVLanguageModule().names.size());

    // The core table now words the tables' errors.
    try {
        // The message expected below is core entry 4, checked above, with %STRINGNAME% replaced by
        // the name asked for.
        GetLanguageStringByName("Nowhere");
        ADD_FAILURE() << "no error raised";
    } catch (const RV3LanguageException& e) {
        EXPECT_STREQ("No text is named\n'Nowhere'.", e.what());
    }
}

TEST(RV3LanguageLoader, ReadsTheLanguageNameFromTheFirstLine) {
    const struct {
        const char* what;
        const char* langTxt;
        const char* name;
    } cases[] = {
        {"line feed", "English\n", "English"},
        {"carriage return and line feed", "English\r\n", "English"},
        {"no line end", "Deutsch", "Deutsch"},
        {"only the first line", "Deutsch\nEnglish\n", "Deutsch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = TestFolder();
        // Binary mode writes the line ends exactly as the table gives them, which the carriage
        // return row depends on.
        std::ofstream(folder + "/lang.txt", std::ios::binary) << c.langTxt;
        EXPECT_EQ(c.name, ReadLanguageName(folder));
    }
    EXPECT_EQ("English", ReadLanguageName(kFixtureFolder + "/crlf"));
}

// The four failures are not told apart: a missing file and a file whose first line holds no name
// raise the same error. A name on the second line is not used instead.
TEST(RV3LanguageLoader, UnreadableOrEmptyLangTxtStopsStartUp) {
    const struct {
        const char* what;
        const char* langTxt;  // nullptr: no file
    } cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"empty first line", "\nEnglish\n"},
        {"carriage return only", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = TestFolder();
        // For the missing file nothing is written, and the folder exists but is empty.
        if (c.langTxt) std::ofstream(folder + "/lang.txt", std::ios::binary) << c.langTxt;
        try {
            LoadLanguages(folder);
            ADD_FAILURE() << "no error raised";
        } catch (const RV3Exception& e) {
            EXPECT_STREQ("Could not load lang.txt.", e.what());
            EXPECT_STREQ("KVApp", e.SourceFile());
        }
    }
}

TEST(RV3LanguageLoader, MissingLanguageFileStopsStartUp) {
    ScopedLanguageTables tables;
    const std::string folder = TestFolder();
    // The folder holds lang.txt and no string files, so the load gets past the language name and
    // stops at the core table's file, which the message names with its full path.
    std::ofstream(folder + "/lang.txt", std::ios::binary) << "English\n";
    try {
        LoadLanguages(folder);
        ADD_FAILURE() << "no error raised";
    } catch (const RV3LanguageException& e) {
        EXPECT_EQ("Could not open language file '" + folder + "/Resources/Entities/rv3corestrings.str'.",
                  std::string(e.what()));
    }
}

// The program's own language files come from the same lists as the names it
// registers; a name spelt differently in a list would add an index.
TEST(RV3LanguageLoader, BuiltLanguageFilesMatchTheCompiledInNames) {
    ScopedLanguageTables tables;
    LoadStringTables(kGeneratedFolder, "English");
    LoadStringTables(kGeneratedFolder, "English", KVGameLanguageModules());

    const struct {
        const RV3LanguageModule& module;
        // The literal counts have to change together with the name lists. For the game's table the
        // count comes from the list itself, so the comparison with IndexCount is the one that
        // tells something.
        std::size_t names;
    } modules[] = {
        {RV3CoreLanguageModule(), 5},
        {RV3EngineLanguageModule(), 57},
        {RV3XMLLanguageModule(), 18},
        {KVLanguageModule(), KVLanguageModule().names.size()},
    };
    for (const auto& m : modules) {
        SCOPED_TRACE(m.module.file);
        const RV3Language& table = GetLanguage(m.module.id);
        ASSERT_EQ(m.names, m.module.names.size());
        // A name in the file that is not registered would be added at the end and raise this
        // count. A registered name the file lacks keeps the count and shows up below as an entry
        // without text.
        EXPECT_EQ(m.names, table.IndexCount());
        // Indices start at 1, so the loop includes the count itself.
        for (uint32_t index = 1; index <= table.IndexCount(); ++index) {
            const RV3LanguageEntry* entry = table.GetString(index);
            // Two kinds of entry may lack a text: LangSuffix, and names that begin with
            // "Unassigned".
            const bool mayBeEmpty = entry->name == "LangSuffix" || entry->name.rfind("Unassigned", 0) == 0;
            EXPECT_TRUE(mayBeEmpty || !entry->text.empty()) << entry->name;
        }
        for (const RV3LanguagePair& pair : m.module.pairs) {
            EXPECT_EQ(pair.compound, table.GetPairIndex(pair.owner, pair.field));
            // Each pair record holds three indices, and the name at the compound index has to be
            // the owner's and the field's names joined by "::".
            EXPECT_EQ(table.GetName(pair.owner) + "::" + table.GetName(pair.field), table.GetName(pair.compound));
        }
    }
    // One index may serve as owner and field at once: here 1 with 1 leads to 5, and in the
    // engine's table 16 with 16 leads to 55.
    EXPECT_EQ(5u, GetLanguage(kLanguageRV3C).GetPairIndex(1, 1));
    EXPECT_EQ(55u, GetLanguage(kLanguageRV3).GetPairIndex(16, 16));
    EXPECT_EQ(17u, GetLanguage(kLanguageRV3X).GetPairIndex(1, 1));
    EXPECT_EQ("UnexpectedEndOfParams", GetLanguage(kLanguageRV3).GetName(51));
    EXPECT_EQ("XMLUnexpectedEOSPI", GetLanguage(kLanguageRV3X).GetName(16));
    EXPECT_EQ("XMLUnexpectedEOSElement", GetLanguage(kLanguageRV3X).GetName(18));
}

// The console names its text for a failure that carries none; the engine's
// own table must hold it, or the console falls back to another entry.
TEST(RV3LanguageLoader, TheEngineTableHoldsTheConsolesTextOfAnUnknownFailure) {
    ScopedLanguageTables tables;
    LoadStringTables(kGeneratedFolder, "English");
    const RV3LanguageEntry* entry = nullptr;
    // The entry is set on success, so the test stops here rather than read a null pointer.
    ASSERT_TRUE(GetLanguage(kLanguageRV3).TryGetEntry("RV3Strings::UnknownException", entry));
    EXPECT_EQ(L"An unknown error occurred.", LanguageEntryText(entry));
    // The engine's table has 57 names, so this pair leads to its last entry.
    EXPECT_EQ(57u, GetLanguage(kLanguageRV3).GetPairIndex(56, 52));
}
