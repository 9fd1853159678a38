/*
 * Exercises the scanner for the legacy "key = value" text format. A test loads text from memory,
 * moves to a key with FindKey and reads its value through the typed readers, the list and block
 * functions or ScanFormat. FindKey goes forward from the current key, so the order of searches
 * matters until Rewind is called. Loading also expands _include lines and acts on _requires lines
 * before any key is read; those tests add an in-memory archive and watch which files are opened
 * and which types become known.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XntTestSupport.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigScanner.h"
#include "rv3/entities/RV3ConfigString.h"

namespace {

class RV3ConfigScannerTest : public XntTest {
protected:
    // A scanner over text, positioned on the first key named name.
    std::unique_ptr<RV3ConfigScanner> At(const std::string& text, const std::string& name = "") {
        // Callers often pass a literal, so text dies before the returned scanner does. The tests
        // therefore rely on LoadFromMemory keeping its own copy of the bytes. An empty name stops
        // at the first key, whatever it is called.
        auto scanner = std::make_unique<RV3ConfigScanner>(&app, 0);
        EXPECT_TRUE(scanner->LoadFromMemory(text.data(), text.size()));
        EXPECT_TRUE(scanner->FindKey(name)) << text;
        return scanner;
    }
    static std::string StringOf(RV3ConfigScanner& scanner) {
        std::string text;
        EXPECT_TRUE(scanner.ReadString(text));
        return text;
    }
};

TEST_F(RV3ConfigScannerTest, FindKeyNeedsABlankAfterTheKeyAndAnEqualsSignBeforeTheValue) {
    // Names are compared whole and without regard to case, while GetKey returns the spelling found
    // in the text: "radius" finds "Radius", but "key" does not stop at "keys". Keys inside a block
    // are passed over, so the block row yields 2 and not 1, and a stray "}" before a key hides it.
    // Rows that expect no match leave key and value empty, as these are not compared.
    struct Case {
        const char* text;
        const char* name;
        bool found;
        const char* key;
        const char* value;
    } cases[] = {
        {"Radius = 4.5", "radius", true, "Radius", "4.5"},
        {"key=value\nkey = 2", "key", true, "key", "2"},  // joined to its value: not a key line
        {"key =value", "key", true, "key", "value"},
        {"key= value\nkey = 3", "key", false, "", ""},   // the "=" lies before the blank
        {"  indented = 7", "indented", true, "indented", "7"},
        {"key 7", "key", false, "", ""},
        {"# key = 1\nkey = 2 # note", "key", true, "key", "2"},
        {"other = 1\nKEY_2 = two", "key_2", true, "KEY_2", "two"},
        {"keys = 1\nkey = 2", "key", true, "key", "2"},
        {"block = @\n{\n  key = 1\n}\nkey = 2", "key", true, "key", "2"},
        {"} key = 1", "key", false, "", ""},
        {"first = 1\nsecond = 2", "", true, "first", "1"},
        {"a\r\nb = crlf", "b", true, "b", "crlf"},
        {"", "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RV3ConfigScanner scanner(&app, 0);
        // The result is not checked because the last row loads empty text, which is refused;
        // FindKey must then report false as well.
        scanner.LoadFromMemory(c.text, std::string(c.text).size());
        EXPECT_EQ(scanner.FindKey(c.name), c.found);
        if (!c.found) continue;
        EXPECT_EQ(scanner.GetKey(), c.key);
        EXPECT_EQ(StringOf(scanner), c.value);
    }
}

TEST_F(RV3ConfigScannerTest, KeysLongerThanTheLimitAreNotKeys) {
    // The limit lies between the two keys: 255 characters are too many and 254 are accepted, so
    // the search for any key passes the first line and reads 2.
    const std::string longKey(255, 'k');
    const std::string text = longKey + " = 1\n" + std::string(254, 'k') + " = 2\n";
    RV3ConfigScanner scanner(&app, 0);
    scanner.LoadFromMemory(text.data(), text.size());
    ASSERT_TRUE(scanner.FindKey(""));
    EXPECT_EQ(StringOf(scanner), "2");
}

TEST_F(RV3ConfigScannerTest, FindKeyVisitsKeysInOrderAndRewindStartsOver) {
    auto scanner = At("a = 1\nb = 2\n\na = 3\n", "a");
    EXPECT_EQ(StringOf(*scanner), "1");
    // The search goes on behind the current key, so it passes b and finds the second a. The next
    // search for a fails because nothing before the current position is looked at again.
    ASSERT_TRUE(scanner->FindKey("A"));
    EXPECT_EQ(StringOf(*scanner), "3");
    EXPECT_FALSE(scanner->FindKey("a"));
    scanner->Rewind();
    ASSERT_TRUE(scanner->FindKey(""));
    EXPECT_EQ(scanner->GetKey(), "a");
}

TEST_F(RV3ConfigScannerTest, ValuesContinueOverLinesInBlocksAndAfterAnAtSign) {
    auto scanner = At("shape = @\n{\n\tsides = 3\n\tname = tri # note\n}\nnext = 1\n");
    EXPECT_TRUE(scanner->IsBlock());
    // Extracting the block does not move the outer scanner: the next FindKey below goes to "next"
    // and not to a key inside the braces.
    std::unique_ptr<RV3ConfigScanner> block = scanner->ExtractBlock();
    ASSERT_TRUE(block);
    ASSERT_TRUE(block->FindKey("sides"));
    EXPECT_EQ(StringOf(*block), "3");
    ASSERT_TRUE(scanner->FindKey(""));
    EXPECT_EQ(scanner->GetKey(), "next");
    EXPECT_FALSE(scanner->IsBlock());
}

TEST_F(RV3ConfigScannerTest, ExtractBlockNeedsAPairOfBracesAroundTwoBytesOrMore) {
    // The shortest block holds two bytes: {ab} gives "ab", while {a} and {} give none. With {{x}}
    // only the outer pair is removed, which leaves "{x}". A closing brace ahead of the opening one
    // means no block.
    struct Case {
        const char* text;
        const char* inner;  // null: no block
    } cases[] = {
        {"v = @ {ab}", "ab"},
        {"v = @ {{x}}", "{x}"},
        {"v = @ {a}", nullptr},
        {"v = @ {}", nullptr},
        {"v = @ } {ab}", nullptr},
        {"v = plain", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto scanner = At(c.text);
        std::unique_ptr<RV3ConfigScanner> block = scanner->ExtractBlock();
        if (!c.inner) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_TRUE(block);
        EXPECT_EQ(std::string(block->Text(), block->Length()), c.inner);
        // The extracted text counts its depth from 0 again, so keys that were nested in the outer
        // text are top-level keys for the block's own scanner.
        EXPECT_EQ(block->Depth(), 0);
    }
}

TEST_F(RV3ConfigScannerTest, NumbersAreDigitsSignsAndPointsWithSpacesSkipped) {
    float floats[4] = {};
    auto scanner = At("v = 1.5, -2 ,3\n");
    // The result is the number of values read, here 3 although there is room for 4. The blank
    // between -2 and the comma does no harm.
    EXPECT_EQ(scanner->ReadFloats(floats, 4), 3);
    EXPECT_FLOAT_EQ(floats[0], 1.5f);
    EXPECT_FLOAT_EQ(floats[1], -2.0f);
    EXPECT_FLOAT_EQ(floats[2], 3.0f);
    // A blank does not end a number, so "1 2" is read as the single value 12.
    EXPECT_EQ(At("v = 1 2")->ReadFloats(floats, 4), 1);
    EXPECT_FLOAT_EQ(floats[0], 12.0f);
    // The capacity passed in bounds the read: the third number is left alone and the result is 2.
    EXPECT_EQ(At("v = 1, 2, 3")->ReadFloats(floats, 2), 2);

    int32_t ints[3] = {};
    // The three places go to 10, 0 and 1, so reading stops before -4.
    EXPECT_EQ(At("v = 010, 0x1F; -4")->ReadInts(ints, 3), 3);
    EXPECT_EQ(ints[0], 10);  // decimal only
    EXPECT_EQ(ints[1], 0);  // "x" and "F" end numbers: 0x1F reads as 0 and 1
    EXPECT_EQ(ints[2], 1);
    int16_t shorts[2] = {};
    EXPECT_EQ(At("v = 70000, @{ 5 }")->ReadShorts(shorts, 2), 2);
    // 70000 does not fit in 16 bits and wraps: 70000 - 65536 = 4464. For the second value "@" and
    // the braces are skipped like other characters that are not part of a number.
    EXPECT_EQ(shorts[0], 4464);
    EXPECT_EQ(shorts[1], 5);

    // From the current item on, not just within it.
    auto list = At("v = a, 7");
    // The current item "a" holds no digit, so reading runs on past the comma and finds 7.
    EXPECT_EQ(list->ReadInts(ints, 1), 1);
    EXPECT_EQ(ints[0], 7);
}

TEST_F(RV3ConfigScannerTest, ReadStringReadsTheCurrentItem) {
    // Quotes are removed only when the value begins with one; text behind the closing quote is
    // dropped, and commas and "#" between the quotes are kept. Blanks before a "#" note are cut
    // off, but blanks at the end of a value without a note stay. A tab vanishes outside quotes and
    // becomes five spaces inside them. Of the escapes, a doubled backslash gives one, "\n" gives a
    // line break and "\q" just loses its backslash. A block value keeps its inner braces.
    struct Case {
        const char* value;
        const char* text;
    } cases[] = {
        {"\"a, b\", c", "a, b"},
        {"\"quoted\" ignored", "quoted"},
        {"abc # note", "abc"},
        {"abc\t # note", "abc"},
        {"   lead", "lead"},
        {"say \"hi\" there", "say \"hi\" there"},
        {"x\\\\y\\nz\\q", "x\\y\nz\\q"},
        {"a\tb", "ab"},
        {"\"a\tb\"", "a     b"},
        {"trail   ", "trail   "},
        {"first, second", "first"},
        {"@ { inner, text }", " inner, text "},
        {"@ {a {b} c} tail", "a {b} c"},
        {"\"# kept\"", "# kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(StringOf(*At(std::string("v = ") + c.value)), c.text);
    }
}

TEST_F(RV3ConfigScannerTest, ListItemsAreSeparatedByCommasOutsideTheFirstQuotes) {
    auto scanner = At("names = first, \"second, with comma\",third , \"x,y\"\nnext = 1\n");
    // FindKey already stands on the first item, so it has to be read before the first NextListItem
    // or it would be lost.
    std::vector<std::string> items = {StringOf(*scanner)};
    while (scanner->NextListItem()) items.push_back(StringOf(*scanner));
    EXPECT_EQ(items, (std::vector<std::string>{"first", "second, with comma", "third ", "x,y"}));

    // Only the first pair of quotes from the current item on keeps its
    // commas; a stray quote then opens a pair that hides the rest.
    auto pairs = At("v = \"a,b\" \"c,d\", e\n");
    items = {StringOf(*pairs)};
    while (pairs->NextListItem()) items.push_back(StringOf(*pairs));
    // The pair around a,b hides its comma, so the list is cut at the one between c and d. The
    // second item then starts at d, where the quote hides the last comma from NextListItem;
    // reading the string still stops at that comma.
    EXPECT_EQ(items, (std::vector<std::string>{"a,b", "d\""}));

    auto single = At("v = only\n");
    // A failed NextListItem leaves the position as it was, so the only item can still be read.
    EXPECT_FALSE(single->NextListItem());
    EXPECT_EQ(StringOf(*single), "only");
}

TEST_F(RV3ConfigScannerTest, ReadBoolTakesTheFirstDecidingCharacter) {
    // For a value that decides, start is the opposite of expected, so a read that left the
    // variable alone would be noticed. "-" decides nothing: the variable keeps its value and the
    // result is true all the same.
    struct Case {
        const char* value;
        bool start;
        bool expected;
    } cases[] = {
        {"yes", false, true}, {"No", true, false},  {"  0", true, false}, {"True", false, true},
        {"7", false, true},   {"off", true, false}, {"-", true, true},    {"-", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bool out = c.start;
        EXPECT_TRUE(At(std::string("v = ") + c.value)->ReadBool(out));
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(RV3ConfigScannerTest, ScanFormatReadsOneItemPerConversion) {
    std::string name;
    int32_t count = 0;
    float scale = 0.0f;
    bool on = false;
    // The arguments are untyped pointers to the scanner, so each must match its conversion: %s a
    // std::string, %D an int32_t, %f a float and %B a bool. The letter's case counts, as the
    // refusal of "%d" below shows.
    EXPECT_TRUE(At("v = spear, 7, 2.5, yes")->ScanFormat("%s %D %f %B", &name, &count, &scale, &on));
    EXPECT_EQ(name, "spear");
    EXPECT_EQ(count, 7);
    EXPECT_FLOAT_EQ(scale, 2.5f);
    EXPECT_TRUE(on);

    std::string a;
    std::string b;
    std::string c = "unchanged";
    // Two items cannot serve three conversions, so the result is false, yet a and b have been
    // written by then. A caller must not take false to mean that its variables are untouched.
    EXPECT_FALSE(At("v = one, two")->ScanFormat("%s %s %s", &a, &b, &c));
    EXPECT_EQ(b, "two");
    EXPECT_EQ(c, "unchanged");
    EXPECT_THROW(At("v = 1")->ScanFormat("%d", &scale), RV3Exception);
}

TEST_F(RV3ConfigScannerTest, IncludesExpandUpToTenLevelsDeep) {
    CountingFileSystem& disk = MountMemory();
    // Each file includes the next one before its own key, so the keys come out deepest first and
    // show that included text takes the place of its include line.
    for (int level = 1; level <= 12; ++level)
        disk.AddText("level" + std::to_string(level) + ".txt",
                     "_include = level" + std::to_string(level + 1) + ".txt\nkey" + std::to_string(level) + " = " +
                         std::to_string(level) + "\n");
    const std::string text = "first = 0\n_include =  level1.txt \n_include = missing.txt\nlast = 13\n";
    RV3ConfigScanner scanner(&app, 0);
    ASSERT_TRUE(scanner.LoadFromMemory(text.data(), text.size()));

    std::vector<std::string> keys;
    while (scanner.FindKey("")) keys.push_back(scanner.GetKey() + "=" + StringOf(scanner));
    // The files level1.txt to level11.txt are expanded. The include of level12.txt stays behind as
    // an ordinary entry, and so does the include of a file that can't be found; neither is an
    // error.
    const std::vector<std::string> expected = {
        "first=0", "_include=level12.txt", "key11=11", "key10=10", "key9=9", "key8=8", "key7=7", "key6=6",
        "key5=5",  "key4=4",  "key3=3",  "key2=2",  "key1=1",  "_include=missing.txt", "last=13",
    };
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(disk.opens["level11.txt"], 1);
    // count is used rather than opens["level12.txt"] because the index operator would add the
    // entry itself.
    EXPECT_EQ(disk.opens.count("level12.txt"), 0u);
}

// A file that includes itself eight times would grow eight-fold on each of
// ten levels; the includes of one load stop at 16 MB of text.
TEST_F(RV3ConfigScannerTest, IncludesThatMultiplyTheTextAreRefused) {
    CountingFileSystem& disk = MountMemory();
    std::string bomb;
    // The file has 264 bytes and includes itself eight times, so the first level adds 8 x 264 =
    // 2112 bytes and each further level eight times as much. The sixth alone would add about 69
    // MB, so the size limit acts before the depth limit.
    for (int i = 0; i < 8; ++i) bomb += "_include = bomb.ent\nkey" + std::to_string(i) + " = value\n";
    disk.AddText("bomb.ent", bomb);
    RV3ConfigScanner scanner(&app, 0);
    try {
        scanner.LoadFromMemory(bomb.data(), bomb.size());
        FAIL() << "the text grew to " << scanner.Length() << " bytes";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Configuration includes add more than 16 MB of text.");
    }
    // The allowance is the load's own: a file that includes less reads whole afterwards.
    const std::string small = "_include = bomb.ent\n";
    disk.AddText("bomb.ent", "key = value\n");
    ASSERT_TRUE(scanner.LoadFromMemory(small.data(), small.size()));
    ASSERT_TRUE(scanner.FindKey("key"));
}

TEST_F(RV3ConfigScannerTest, AFileThatIncludesItselfInABlockStopsNesting) {
    CountingFileSystem& disk = MountMemory();
    const std::string text = "class = loop\nnested = @\n{\n\t_include = self.txt\n}\n";
    disk.AddText("self.txt", text);
    RV3ConfigScanner scanner(&app, 0);
    ASSERT_TRUE(scanner.LoadFromMemory(text.data(), text.size()));
    RV3ConfigNode root(&app, "legacy", 0);
    // Each nested block becomes a child node with entries of its own. The file includes itself
    // inside the block, so without a limit this would never end.
    root.ParseLegacyEntries(scanner);

    int depth = 0;
    RV3ConfigNode* at = &root;
    while (RV3ConfigNode* nested = Child(*at, "nested")) {
        at = nested;
        ++depth;
    }
    EXPECT_GE(depth, 10);
    EXPECT_LE(depth, 13);
    // The deepest block keeps its include line as a plain entry.
    ASSERT_NE(Child(*at, "_include"), nullptr);
    EXPECT_EQ(Strings(*Child(*at, "_include")), std::vector<std::string>{"self.txt"});
}

TEST_F(RV3ConfigScannerTest, EveryRequirementLineIsProcessedAndEveryDefinitionLoaded) {
    CountingFileSystem& disk = MountMemory();
    disk.AddText("arms.xnt",
                 "<entity><class>weapon</class><type>spear</type></entity>\n"
                 "<entity><class>weapon</class><type>axe</type></entity>\n"
                 "<legacy><class>weapon</class><type>sling</type></legacy>\n"
                 "<other><class>weapon</class><type>bow</type></other>\n");
    entities.Define("unit", "hoplite");
    // The five lines are five cases: a type known already, so units.xnt is not opened; a file that
    // must be loaded; a type that came in with that file, so arms.xnt is opened just once; a file
    // that is missing; and a line with too few fields. The last two do not make the load fail,
    // whereas ProcessRequires on a node throws when a required file is missing.
    const std::string text =
        "_requires = unit, hoplite, units.xnt\n"
        "_requires = weapon, spear, arms.xnt\n"
        "_requires = weapon, axe, arms.xnt\n"
        "_requires = beast, bear, missing.xnt\n"
        "_requires = incomplete, line\n"
        "class = unit\n";
    RV3ConfigScanner scanner(&app, 0);
    ASSERT_TRUE(scanner.LoadFromMemory(text.data(), text.size()));
    EXPECT_TRUE(entities.Knows("weapon", "spear"));
    EXPECT_TRUE(entities.Knows("weapon", "axe"));
    EXPECT_TRUE(entities.Knows("weapon", "sling"));
    // Elements named entity and legacy are loaded as definitions; one named other is passed over.
    EXPECT_FALSE(entities.Knows("weapon", "bow"));
    EXPECT_EQ(disk.opens["arms.xnt"], 1);
    EXPECT_EQ(disk.opens.count("units.xnt"), 0u);
    EXPECT_EQ(disk.opens["missing.xnt"], 1);
    for (uint32_t tag : entities.kindTags) EXPECT_EQ(tag, 0x554E4B4Eu);
    // Loading leaves the scanner at the start.
    ASSERT_TRUE(scanner.FindKey(""));
    EXPECT_EQ(scanner.GetKey(), "_requires");
}

TEST_F(RV3ConfigScannerTest, RequirementLinesNeedAnEntityManager) {
    CountingFileSystem& disk = MountMemory();
    disk.AddText("arms.xnt", "<entity><class>weapon</class><type>spear</type></entity>\n");
    app.SetEntityManager(nullptr);
    const std::string text = "_requires = weapon, spear, arms.xnt\n";
    RV3ConfigScanner scanner(&app, 0);
    ASSERT_TRUE(scanner.LoadFromMemory(text.data(), text.size()));
    EXPECT_EQ(disk.opens.count("arms.xnt"), 0u);
}

TEST_F(RV3ConfigScannerTest, LoadingNeedsText) {
    RV3ConfigScanner scanner(&app, 0);
    EXPECT_FALSE(scanner.LoadFromMemory("", 0));
    // A null pointer is refused even with a length other than zero. After a refused load the
    // scanner can still be called: it finds no key and GetKey is empty.
    EXPECT_FALSE(scanner.LoadFromMemory(nullptr, 4));
    EXPECT_FALSE(scanner.FindKey(""));
    EXPECT_EQ(scanner.GetKey(), "");
}

}  // namespace
