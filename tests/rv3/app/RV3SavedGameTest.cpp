/*
 * Checks the saved-game header byte for byte and the lookup of the game id in an embedded XML
 * resource. A file is a fixed 8232-byte header, then the thumbnail, then the scenario body; after
 * a successful read the stream must stand at the body. Fixture files supply good and damaged
 * headers, and a sentinel header shows that a failed read changes nothing. The game id tests
 * replace the resource with texts of their own and clear that override afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/EmbeddedResource.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3Exception.h"

namespace {

const std::string kFixtures = std::string(KESTRION_TEST_DATA_DIR) + "/savedgame/";
// Stands for what follows the header in a real file; WriteHeader does not write it, so the tests
// append it.
const std::string kBody = "<scenario><vermajor>1</vermajor></scenario>";

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, which the golden test notices by its size check.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

GUID ProjectGameId() { return GUID{0x4D64964F, 0xEF15, 0x4126, {0xB4, 0x28, 0x4D, 0x1B, 0x05, 0xB7, 0xD0, 0x3E}}; }

// The members of a GUID take 4 + 2 + 2 + 8 = 16 bytes with no padding between them, so comparing
// the memory compares just the values.
bool SameId(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The header the fixtures were written from.
RV3SavedGame FixtureHeader() {
    // The comments stay empty here, which is what the golden read expects back.
    RV3SavedGame header;
    header.thumbnail = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    header.gameId = ProjectGameId();
    header.gameName = L"Kestrion";
    header.saveName = L"Test";
    header.levelName = L"Level 1";
    return header;
}

// A header whose fields all differ from the fixtures', to see what a failed read leaves.
RV3SavedGame Sentinel() {
    RV3SavedGame header;
    header.thumbnail = {1, 2, 3};
    header.gameName = L"before";
    header.comments = L"kept";
    header.gameId.Data1 = 7;
    return header;
}

// Covers a vector, two texts and the id, so a reader that stores fields as it goes, before a later
// check fails, is caught.
void ExpectSentinel(const RV3SavedGame& header) {
    EXPECT_EQ(header.thumbnail, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(header.gameName, L"before");
    EXPECT_EQ(header.comments, L"kept");
    EXPECT_EQ(header.gameId.Data1, 7u);
}

std::string Written(const RV3SavedGame& header) {
    std::ostringstream out(std::ios::binary);
    header.WriteHeader(out);
    return out.str();
}

TEST(savedgame_header, WritesTheGoldenBytesAndReadsThemBackLeavingTheStreamAtTheBody) {
    const std::string golden = ReadFile(kFixtures + "golden.KestrionSaveGame");
    // 8 is the size of the fixture's thumbnail, which lies between the header and the body.
    ASSERT_EQ(golden.size(), 8232u + 8u + kBody.size());
    EXPECT_EQ(Written(FixtureHeader()) + kBody, golden);

    std::istringstream in(golden, std::ios::binary);
    RV3SavedGame header;
    ASSERT_TRUE(header.ReadHeader(in));
    EXPECT_EQ(header.thumbnail, FixtureHeader().thumbnail);
    EXPECT_TRUE(SameId(header.gameId, ProjectGameId()));
    EXPECT_EQ(header.gameName, L"Kestrion");
    EXPECT_EQ(header.saveName, L"Test");
    EXPECT_EQ(header.levelName, L"Level 1");
    EXPECT_EQ(header.comments, L"");
    // Reads from wherever ReadHeader stopped; leftover thumbnail bytes or a swallowed part of the
    // body would show here.
    const std::string rest(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(rest, kBody);
}

TEST(savedgame_header, EmptyThumbnailWritesSizeZeroAndTheBodyStartsAtTheHeaderEnd) {
    RV3SavedGame header;
    // The bytes 28 20 checked below are 0x2028 = 8232 with the low byte first, the same length the
    // size check uses. The explicit count of 24 is needed because the literal contains zero bytes.
    const std::string bytes = Written(header) + "body";
    ASSERT_EQ(bytes.size(), 8232u + 4u);
    EXPECT_EQ(bytes.substr(0, 24), std::string("RGMH\x01\0\0\0\x28\x20\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24));

    std::istringstream in(bytes, std::ios::binary);
    // Starts from a filled header to show that a successful read also empties the old thumbnail
    // and comments.
    RV3SavedGame read = Sentinel();
    ASSERT_TRUE(read.ReadHeader(in));
    EXPECT_TRUE(read.thumbnail.empty());
    EXPECT_EQ(read.comments, L"");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "body");
}

TEST(savedgame_header, TextsKeepAtMost1023UnitsAndNeverHalfAPair) {
    // Built from two separate units, because a wide literal would hold a single unit where wchar_t
    // has 32 bits, and the limits below count 16-bit units.
    const std::wstring pair = {wchar_t(0xD83C), wchar_t(0xDFDB)};  // one character outside the BMP
    // With 1022 units before it, the pair would take units 1023 and 1024. The limit falls between
    // its halves, so the whole pair goes and 1022 units remain. With 1021 before it, the pair ends
    // exactly at 1023 and just the q is lost.
    const struct {
        const char* what;
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {"empty", L"", L""},
        {"pair inside", L"a" + pair + L"b", L"a" + pair + L"b"},
        {"1023 units whole", std::wstring(1023, L'x'), std::wstring(1023, L'x')},
        {"2000 units cut", std::wstring(2000, L'y'), std::wstring(1023, L'y')},
        {"pair across the limit", std::wstring(1022, L'z') + pair, std::wstring(1022, L'z')},
        {"pair just inside", std::wstring(1021, L'z') + pair + L"q", std::wstring(1021, L'z') + pair},
    };
    for (const auto& c : cases) {
        RV3SavedGame header;
        header.levelName = c.text;
        // The level name starts at byte 4136 and has two bytes per unit, so its last unit is at
        // 4136 + 2046 = 6182. The comments field follows at 6184.
        const std::string bytes = Written(header);
        // Unit 1024 of the field is always zero.
        EXPECT_EQ(bytes.substr(4136 + 2046, 2), std::string(2, '\0')) << c.what;
        std::istringstream in(bytes, std::ios::binary);
        RV3SavedGame read;
        ASSERT_TRUE(read.ReadHeader(in)) << c.what;
        EXPECT_EQ(read.levelName, c.expected) << c.what;
    }
}

TEST(savedgame_header, AFieldWithoutAZeroUnitReadsAll1024Units) {
    std::string bytes = Written(RV3SavedGame());
    // The writer keeps the last unit zero, so a full field has to be patched in by hand. 1024
    // units of two bytes from 6184 end at 8232, the end of the header, and the reader must stop
    // there without finding a terminator.
    for (std::size_t i = 0; i < 1024; ++i) bytes.replace(6184 + 2 * i, 2, "c\0", 2);
    std::istringstream in(bytes, std::ios::binary);
    RV3SavedGame read;
    ASSERT_TRUE(read.ReadHeader(in));
    EXPECT_EQ(read.comments, std::wstring(1024, L'c'));
}

TEST(savedgame_header, WithoutTheMagicNothingChangesAndTheStreamIsWhereItWas) {
    for (const char* file : {"plain.KestrionSaveGame", "nomagic.KestrionSaveGame"}) {
        const std::string prefix = "prefix";
        std::istringstream in(prefix + ReadFile(kFixtures + file), std::ios::binary);
        // Starting away from position 0 tells a true restore apart from a rewind to the beginning.
        // The tellg check also needs a stream that is not in a failed state, since tellg would
        // answer -1 there.
        in.seekg(static_cast<std::streamoff>(prefix.size()));
        RV3SavedGame header = Sentinel();
        EXPECT_FALSE(header.ReadHeader(in)) << file;
        ExpectSentinel(header);
        EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), static_cast<std::streamoff>(prefix.size())) << file;
    }
}

TEST(savedgame_header, RefusedHeadersRaiseTheirMessageAndChangeNothing) {
    // Unlike a missing magic, which answers false, these files raise an exception. In the last
    // case the thumbnail's stated size goes beyond the data, so the header must stay untouched
    // even when the fault is found after the fixed part.
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"version2.KestrionSaveGame", "Invalid saved game; saved game header is not version 1."},
        {"size8000.KestrionSaveGame", "Invalid saved game; saved game header is an invalid size."},
        {"offset1.KestrionSaveGame",
         "Invalid saved game; only saved games with a screenshot-offset of zero are supported."},
        {"truncated100.KestrionSaveGame", "Invalid saved game; saved game header is incomplete."},
        {"thumbsize4g.KestrionSaveGame", "Invalid saved game; the screenshot is incomplete."},
    };
    for (const auto& c : cases) {
        std::istringstream in(ReadFile(kFixtures + c.file), std::ios::binary);
        RV3SavedGame header = Sentinel();
        try {
            header.ReadHeader(in);
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const RV3SavedGameException& e) {
            EXPECT_STREQ(e.what(), c.message) << c.file;
            EXPECT_STREQ(e.TypeName(), "RV3SavedGameException");
        }
        ExpectSentinel(header);
    }
}

class savedgame_game_id : public ::testing::Test {
protected:
    // An override stays in force until it is cleared, and the first test below needs the resource
    // that is built into the program.
    void TearDown() override { plat::ClearEmbeddedResourceOverrides(); }

    // No value means that the resource does not exist; an empty text means that it exists with
    // zero bytes.
    static void Override(std::optional<std::string> text) {
        if (!text) {
            plat::OverrideEmbeddedResource("__GDF_XML", "DATA", std::nullopt);
            return;
        }
        plat::OverrideEmbeddedResource("__GDF_XML", "DATA", std::vector<uint8_t>(text->begin(), text->end()));
    }
};

TEST_F(savedgame_game_id, TheProgramCarriesTheProjectsGameId) {
    RV3SavedGame header;
    ASSERT_TRUE(header.ReadGameIdFromResource());
    EXPECT_TRUE(SameId(header.gameId, ProjectGameId()));
}

TEST_F(savedgame_game_id, ReadsTheIdOfTheRootsOwnGameDefinitionChild) {
    // Two different ids keep two outcomes apart: the sentinel means the field was not touched,
    // zero means it was written without a usable id.
    const GUID sentinel{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const GUID zero{};
    const GUID id{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    // The answer tells whether a gameID attribute was found, not whether it could be parsed: the
    // malformed id answers true and stores zero. Without the attribute, or with the element one
    // level too deep, the answer is false and the old id stays.
    const struct {
        const char* what;
        std::optional<std::string> document;
        bool answer;
        GUID expected;
    } cases[] = {
        {"braces", "<g><GameDefinition gameID=\"{12345678-9ABC-DEF0-0123-456789ABCDEF}\"/></g>", true, id},
        {"no braces", "<g><GameDefinition gameID=\"12345678-9abc-def0-0123-456789abcdef\"/></g>", true, id},
        {"malformed id", "<g><GameDefinition gameID=\"{12345678-9ABC}\"/></g>", true, zero},
        {"no gameID", "<g><GameDefinition id=\"{12345678-9ABC-DEF0-0123-456789ABCDEF}\"/></g>", false, sentinel},
        {"only deeper", "<g><x><GameDefinition gameID=\"{12345678-9ABC-DEF0-0123-456789ABCDEF}\"/></x></g>",
         false, sentinel},
        {"empty resource", "", false, sentinel},
        {"no resource", std::nullopt, false, sentinel},
    };
    for (const auto& c : cases) {
        Override(c.document);
        RV3SavedGame header;
        header.gameId = sentinel;
        EXPECT_EQ(header.ReadGameIdFromResource(), c.answer) << c.what;
        EXPECT_TRUE(SameId(header.gameId, c.expected)) << c.what;
    }
}

TEST_F(savedgame_game_id, ADocumentThatIsNotXmlRaisesTheParsersError) {
    // The parser's messages come from the XML string table.
    static const RV3LanguageModule* const modules[] = {&RV3XMLLanguageModule()};
    LoadStringTables(KESTRION_TEST_DATA_DIR "/lang", "English", modules);
    // The GameDefinition element is never closed, so the end tag of g does not match. The odd id
    // is not the reason for the error, since a malformed id alone raises nothing.
    Override("<g><GameDefinition gameID=\"{x}\"></g>");
    RV3SavedGame header;
    EXPECT_THROW(header.ReadGameIdFromResource(), RV3XMLException);
}

}  // namespace
