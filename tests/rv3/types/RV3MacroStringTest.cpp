/*
 * A macro string refers to a text by index and module and carries an ordered list of arguments,
 * whose names are replaced by their values when it expands. It is an argument itself, so macro
 * strings nest. Each test loads the same four texts into the game table first, since expansion
 * looks texts up there. The later tests cover replacing arguments, equality and assignment.
 * Assignment relies on the checksum, which reflects the names and kinds of the arguments but not
 * their values, to choose between updating in place and rebuilding.
 */
#include "rv3/types/RV3MacroString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ScopedLanguageTables.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The macro string takes its module as a plain int32_t, so the table's constant is converted once
// here.
const int32_t kGame = static_cast<int32_t>(kLanguageKV);

// Texts of the game table for these tests: index 1 to 4.
const char kGameTexts[] =
    "%%LANGUAGE=English\n"
    "%%NAME=Value\n%%STRING=Value: %V%!\n"
    "%%NAME=Twice\n%%STRING=%A% and %A%, not %B%\n"
    "%%NAME=Greeting\n%%STRING=Hello, %WHO%.\n"
    "%%NAME=Who\n%%STRING=%TITLE% %NAME%\n";

class RV3MacroStringTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets a folder of its own, so tests running in parallel processes do not
        // overwrite each other's table.
        const std::string folder = std::string(KESTRION_TEST_HOME) + "/macro/" + test->name();
        std::filesystem::create_directories(folder);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before LoadFile opens it. Binary mode keeps the line ends as they are written.
        std::ofstream(folder + "/game.str", std::ios::binary) << kGameTexts;
        GetLanguage(kLanguageKV).LoadFile(folder + "/game.str", "English");
    }

    ScopedLanguageTables m_tables;
};

// Returns the message with a prefix for the type that was raised, so one comparison checks both.
// The marker at the end turns a missing exception into a readable mismatch. Exceptions of other
// types pass through.
std::wstring ExpandError(const RV3MacroString& macro) {
    try {
        macro.Expand();
    } catch (const RV3LanguageException& e) {
        return L"language: " + ToWide(e.what());
    } catch (const RV3Exception& e) {
        return L"engine: " + e.WideMessage();
    }
    return L"<nothing raised>";
}

// Also checks the source name the exception carries. The target stays as the failed assignment
// left it, so the caller can look at it afterwards.
std::wstring AssignError(RV3MacroString& target, const RV3MacroString& source) {
    try {
        target.Assign(source);
    } catch (const RV3Exception& e) {
        EXPECT_STREQ("RV3MacroString", e.SourceFile());
        return e.WideMessage();
    }
    return L"<nothing raised>";
}

// Applied to a reference to a polymorphic object, typeid gives the actual class of the argument.
// The name's spelling depends on the compiler, so expected messages are built from it and not
// written out.
std::wstring ClassName(const RV3MacroArgumentBase& argument) { return ToWide(typeid(argument).name()); }

TEST_F(RV3MacroStringTest, DefaultMacroStringIsEmpty) {
    const RV3MacroString macro;
    EXPECT_EQ(L"", macro.Expand());
    // The index -1 means no text: expanding gives an empty string and does not raise the way an
    // unknown index does.
    EXPECT_EQ(-1, macro.StringIndex());
    EXPECT_EQ(-1, macro.ModuleId());
    EXPECT_EQ(0, macro.Checksum());
    EXPECT_TRUE(macro.Equals(RV3MacroString()));
    EXPECT_FALSE(macro.NotEquals(RV3MacroString()));
    // Neither side has a name or arguments, so the index and the module alone make them differ.
    EXPECT_FALSE(macro.Equals(RV3MacroString(L"", 1, kGame)));
}

TEST_F(RV3MacroStringTest, ExpandsEveryKindOfArgument) {
    // Static storage lets the lambda below use the array without capturing it, and keeps the text
    // alive for the argument, which borrows it.
    static const wchar_t kBorrowed[] = L"borrowed";
    // Plain floats show six significant digits, so 1234.5678 becomes 1234.57 and 0.0000001
    // switches to an exponent. The unsigned long row expects the 32-bit text 4294967295 whatever
    // the width of long. A nested text without arguments keeps its own placeholders, and a name
    // that does not occur in the text changes nothing.
    const struct {
        const char* what;
        std::function<void(RV3MacroString&)> set;
        const wchar_t* text;
    } cases[] = {
        {"int", [](RV3MacroString& m) { m.SetArgument(L"%V%", -3); }, L"Value: -3!"},
        {"unsigned int", [](RV3MacroString& m) { m.SetArgument(L"%V%", 4000000000u); }, L"Value: 4000000000!"},
        {"long", [](RV3MacroString& m) { m.SetArgument(L"%V%", -5L); }, L"Value: -5!"},
        {"unsigned long, 32 bits", [](RV3MacroString& m) { m.SetArgument(L"%V%", static_cast<unsigned long>(-1)); },
         L"Value: 4294967295!"},
        {"float, six digits", [](RV3MacroString& m) { m.SetArgument(L"%V%", 1234.5678f); }, L"Value: 1234.57!"},
        {"small float", [](RV3MacroString& m) { m.SetArgument(L"%V%", 0.0000001f); }, L"Value: 1e-07!"},
        {"wide string", [](RV3MacroString& m) { m.SetArgument(L"%V%", std::wstring(L"\u03B1\u03B2")); },
         L"Value: \u03B1\u03B2!"},
        {"wide C string", [](RV3MacroString& m) { m.SetArgument(L"%V%", kBorrowed); }, L"Value: borrowed!"},
        {"float with decimals", [](RV3MacroString& m) { m.SetFloatArgument(L"%V%", 2.5f, 2); }, L"Value: 2.50!"},
        {"float rounded to decimals", [](RV3MacroString& m) { m.SetFloatArgument(L"%V%", 2.71828f, 3); },
         L"Value: 2.718!"},
        {"nested text", [](RV3MacroString& m) { m.SetTextArgument(L"%V%", 4, kGame); }, L"Value: %TITLE% %NAME%!"},
        {"unused argument", [](RV3MacroString& m) { m.SetArgument(L"%OTHER%", 1); }, L"Value: %V%!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new macro string for each row, so arguments of earlier rows cannot take part in the
        // replacement.
        RV3MacroString macro(L"m", 1, kGame);
        c.set(macro);
        EXPECT_EQ(c.text, macro.Expand());
    }
}

TEST_F(RV3MacroStringTest, ReplacesEveryOccurrenceInArgumentOrder) {
    RV3MacroString macro(L"m", 2, kGame);
    macro.SetArgument(L"%A%", std::wstring(L"x%B%"));
    // The %B% brought in by the value stays, because no argument of that name exists yet.
    EXPECT_EQ(L"x%B% and x%B%, not %B%", macro.Expand());
    // Later arguments see the text earlier ones produced.
    macro.SetArgument(L"%B%", std::wstring(L"y"));
    // %A% is replaced first and brings in two more %B%, and then all three become y. Set in the
    // opposite order, the result would be "x%B% and x%B%, not y".
    EXPECT_EQ(L"xy and xy, not y", macro.Expand());
}

TEST_F(RV3MacroStringTest, NestedMacroStringsExpandWithTheirOwnArguments) {
    RV3MacroString who(L"who", 4, kGame);
    who.SetArgument(L"%TITLE%", std::wstring(L"General"));
    who.SetArgument(L"%NAME%", std::wstring(L"Brasidas"));

    RV3MacroString greeting(L"greeting", 3, kGame);
    greeting.SetMacroArgument(L"%WHO%", who);
    // The inner string is expanded first with its own two arguments, and its finished text then
    // takes the place of %WHO%.
    EXPECT_EQ(L"Hello, General Brasidas.", greeting.Expand());

    // The argument is a copy: changing the original changes nothing.
    who.SetArgument(L"%NAME%", std::wstring(L"Kleon"));
    EXPECT_EQ(L"Hello, General Brasidas.", greeting.Expand());
    // Setting the argument again is what carries the change over, as the outer string holds its
    // own copy.
    greeting.SetMacroArgument(L"%WHO%", who);
    EXPECT_EQ(L"Hello, General Kleon.", greeting.Expand());
    // The copy goes by the name of the argument and no longer by "who", since this name is what
    // gets replaced in the text.
    EXPECT_EQ(L"%WHO%", greeting.Arguments()[0]->Name());

    const std::unique_ptr<RV3MacroArgumentBase> clone = greeting.Clone();
    EXPECT_EQ(L"greeting", clone->Name());
    EXPECT_TRUE(clone->Equals(greeting));
    // Seen as an argument, a macro string has its expansion as its value. The clone gives the same
    // text, so the nested arguments were copied too.
    EXPECT_EQ(L"Hello, General Kleon.", clone->ValueText());
}

TEST_F(RV3MacroStringTest, ArgumentOfAnotherKindIsReplacedAtTheEnd) {
    RV3MacroString macro(L"m", 1, kGame);
    macro.SetArgument(L"%A%", 3);
    macro.SetArgument(L"%B%", 1);
    // Kept to show below which changes alter the checksum: a new kind does, a new value does not.
    const int32_t shapeWithInt = macro.Checksum();
    EXPECT_NE(0, shapeWithInt);

    // A new value of the same kind changes neither the order nor the checksum.
    macro.SetArgument(L"%A%", 4);
    EXPECT_EQ(L"%A%", macro.Arguments()[0]->Name());
    EXPECT_EQ(shapeWithInt, macro.Checksum());

    macro.SetArgument(L"%A%", 3UL);
    ASSERT_EQ(2u, macro.Arguments().size());
    // Setting %A% as unsigned long removed the int and added the new argument at the end, so %B%
    // moved to the front. Since arguments are replaced in list order, a change of kind can also
    // change what a text expands to.
    EXPECT_EQ(L"%B%", macro.Arguments()[0]->Name());
    EXPECT_EQ(L"%A%", macro.Arguments()[1]->Name());
    EXPECT_NE(nullptr, dynamic_cast<const RV3MacroDataArgument<unsigned long>*>(macro.Arguments()[1].get()));
    EXPECT_NE(shapeWithInt, macro.Checksum());

    macro.ClearArguments();
    EXPECT_TRUE(macro.Arguments().empty());
    // An empty list has the checksum 0, the same as a macro string that never had arguments.
    EXPECT_EQ(0, macro.Checksum());
}

TEST_F(RV3MacroStringTest, EqualityNeedsTheSameKindAndValue) {
    // Two named arrays are distinct objects with different addresses, whereas two equal literals
    // might share one. The comparison of pointers needs that difference.
    static const wchar_t kFirst[] = L"same";
    static const wchar_t kSecond[] = L"same";
    // Builds a string with the same name, index and module each time, so that two sides of a row
    // differ only in what set does.
    const auto one = [](auto&& set) {
        RV3MacroString macro(L"m", 1, kGame);
        set(macro);
        return macro;
    };
    // A kind belongs to the value, so 3 as int, as long and as unsigned long are three different
    // arguments. The number of decimals does not count: 2.5 shown as 2.5 and as 2.500 is equal.
    const struct {
        const char* what;
        RV3MacroString a;
        RV3MacroString b;
        bool equal;
    } cases[] = {
        {"int and unsigned long of one number", one([](auto& m) { m.SetArgument(L"%V%", 3); }),
         one([](auto& m) { m.SetArgument(L"%V%", 3UL); }), false},
        {"int and long of one number", one([](auto& m) { m.SetArgument(L"%V%", 3); }),
         one([](auto& m) { m.SetArgument(L"%V%", 3L); }), false},
        {"different ints", one([](auto& m) { m.SetArgument(L"%V%", 3); }),
         one([](auto& m) { m.SetArgument(L"%V%", 4); }), false},
        {"floats that differ in decimals only", one([](auto& m) { m.SetFloatArgument(L"%V%", 2.5f, 1); }),
         one([](auto& m) { m.SetFloatArgument(L"%V%", 2.5f, 3); }), true},
        {"C strings compare as pointers", one([](auto& m) { m.SetArgument(L"%V%", kFirst); }),
         one([](auto& m) { m.SetArgument(L"%V%", kSecond); }), false},
        {"one C string", one([](auto& m) { m.SetArgument(L"%V%", kFirst); }),
         one([](auto& m) { m.SetArgument(L"%V%", kFirst); }), true},
        {"wide strings compare as text", one([](auto& m) { m.SetArgument(L"%V%", std::wstring(L"t")); }),
         one([](auto& m) { m.SetArgument(L"%V%", std::wstring(L"t")); }), true},
        {"another module", RV3MacroString(L"m", 1, kGame), RV3MacroString(L"m", 1, 7), false},
        {"names of the macro strings do not count", RV3MacroString(L"m", 1, kGame), RV3MacroString(L"n", 1, kGame),
         true},
        {"argument order counts", one([](auto& m) { m.SetArgument(L"%A%", 1); m.SetArgument(L"%B%", 2); }),
         one([](auto& m) { m.SetArgument(L"%B%", 2); m.SetArgument(L"%A%", 1); }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.equal, c.a.Equals(c.b));
        // Both methods are asked about each pair, so the two cannot drift apart.
        EXPECT_EQ(!c.equal, c.a.NotEquals(c.b));
    }
    // Name and number agree here, but a plain value and a macro string are different classes and
    // so not equal.
    EXPECT_FALSE(RV3MacroDataArgument<int>(L"%V%", 3).Equals(RV3MacroString(L"%V%", 3, kGame)));
}

TEST_F(RV3MacroStringTest, NewStringIndexDropsTheArguments) {
    RV3MacroString macro(L"m", 1, kGame);
    macro.SetTextArgument(L"%V%", 4, kGame);
    // The reference points into the argument list of macro. It stays valid below because setting a
    // text argument over an existing one updates that object in place; a replacement would leave
    // it dangling. The cast holds because a text argument is stored as a macro string.
    auto& nested = static_cast<RV3MacroString&>(*macro.Arguments()[0]);
    nested.SetArgument(L"%NAME%", std::wstring(L"Kleon"));

    // The same index in another module keeps the nested string's arguments.
    macro.SetTextArgument(L"%V%", 4, 99);
    EXPECT_EQ(99, nested.ModuleId());
    EXPECT_EQ(1u, nested.Arguments().size());

    macro.SetTextArgument(L"%V%", 3, kGame);
    // The index changed from 4 to 3. Arguments belong to the text they were made for, so they go
    // together with the old index.
    EXPECT_EQ(3, nested.StringIndex());
    EXPECT_TRUE(nested.Arguments().empty());
    EXPECT_EQ(0, nested.Checksum());

    // The same rule on the outer string: index 1 stays and only the module changes, so its
    // argument survives. Index 2 in the next call removes it.
    macro.SetStringRef(1, 99);
    EXPECT_EQ(1u, macro.Arguments().size());
    macro.SetStringRef(2, kGame);
    EXPECT_TRUE(macro.Arguments().empty());
    EXPECT_EQ(2, macro.StringIndex());
    EXPECT_EQ(kGame, macro.ModuleId());
}

TEST_F(RV3MacroStringTest, AssignRebuildsAnotherShapeAndUpdatesOneShapeInPlace) {
    RV3MacroString source(L"source", 3, kGame);
    source.SetArgument(L"%WHO%", std::wstring(L"Kleon"));

    RV3MacroString target(L"target", 1, kGame);
    target.SetArgument(L"%V%", 5);
    target.Assign(source);
    // Assignment takes over the text and the arguments but leaves the target its own name.
    EXPECT_EQ(L"target", target.Name());
    EXPECT_EQ(3, target.StringIndex());
    EXPECT_TRUE(target.Equals(source));
    // The arguments were cloned, so each string owns its list and later changes to one do not
    // reach the other.
    EXPECT_NE(source.Arguments()[0].get(), target.Arguments()[0].get());
    EXPECT_EQ(L"Hello, Kleon.", target.Expand());

    // Same shape: the argument object stays, its value changes.
    const RV3MacroArgumentBase* kept = target.Arguments()[0].get();
    source.SetArgument(L"%WHO%", std::wstring(L"Nikias"));
    target.Assign(source);
    // Pointers to arguments remain usable after an assignment of the same shape, which updates the
    // values alone.
    EXPECT_EQ(kept, target.Arguments()[0].get());
    EXPECT_EQ(L"Hello, Nikias.", target.Expand());

    // Assigning from one of its own arguments.
    RV3MacroString outer(L"outer", 3, kGame);
    outer.SetMacroArgument(L"%WHO%", source);
    // The source lives inside the list that this call rebuilds: outer holds a macro string under
    // %WHO%, the source a wide string. Its contents therefore have to be secured before the old
    // list is released.
    outer.Assign(static_cast<const RV3MacroString&>(*outer.Arguments()[0]));
    EXPECT_EQ(L"Hello, Nikias.", outer.Expand());
    EXPECT_EQ(L"outer", outer.Name());
}

TEST_F(RV3MacroStringTest, AssignRefusesListsThatOnlyShareAChecksum) {
    // Anagram names sum to the same code units, so the checksums match.
    RV3MacroString target(L"target", 1, kGame);
    target.SetArgument(L"%P%", 1);
    target.SetArgument(L"%AB%", 1);
    RV3MacroString source(L"source", 2, kGame);
    source.SetArgument(L"%P%", 2);
    source.SetArgument(L"%BA%", 1);
    // The equal checksum is the condition for what follows. With different sums the list would be
    // rebuilt and the names would not be compared.
    ASSERT_EQ(target.Checksum(), source.Checksum());

    EXPECT_EQ(L"Error copying MacroStrings. Arguments have different macro names. (target / source)",
              AssignError(target, source));
    // What came before the mismatch has been assigned.
    EXPECT_EQ(2, target.StringIndex());
    // The failure does not roll back. The first argument already has the new value 2 when the
    // second pair, %AB% against %BA%, raises, so the target is a mix of both strings afterwards.
    EXPECT_EQ(2, static_cast<const RV3MacroDataArgument<int>&>(*target.Arguments()[0]).Value());

    // One argument against two, with a first name chosen to match the sum.
    RV3MacroString two(L"two", 1, kGame);
    two.SetArgument(L"%Y%", 1);
    two.SetArgument(L"%Z%", 1);
    RV3MacroString one(L"one", 1, kGame);
    // Tries one character after another as the name until its sum matches that of the two
    // arguments. The search ends below 0xD800, where the surrogates begin.
    for (wchar_t unit = 0x21; unit < 0xD800 && one.Checksum() != two.Checksum(); ++unit) {
        // Each try has another name and would otherwise be added to the earlier ones.
        one.ClearArguments();
        one.SetArgument(std::wstring(L"%") + unit + L"%", 1);
    }
    // If the search ended without a match, the test stops here and does not go on to compare a
    // wrong message.
    ASSERT_EQ(two.Checksum(), one.Checksum());
    EXPECT_EQ(L"Error copying MacroStrings. MacroStrings have different numbers of arguments. (one - 1) (two - 2)",
              AssignError(one, two));

    // Same name, another kind, with the second name making up the difference.
    RV3MacroString ints(L"ints", 1, kGame);
    ints.SetArgument(L"%A%", 1);
    ints.SetArgument(L"%B%", 1);
    RV3MacroString mixed(L"mixed", 1, kGame);
    // The first argument differs only in its kind, so the second name has to make up for that
    // difference. Printable ASCII is enough for the search.
    for (wchar_t unit = 0x21; unit < 0x7F && mixed.Checksum() != ints.Checksum(); ++unit) {
        mixed.ClearArguments();
        mixed.SetArgument(L"%A%", 1UL);
        mixed.SetArgument(std::wstring(L"%") + unit + L"%", 1);
    }
    ASSERT_EQ(ints.Checksum(), mixed.Checksum());
    // The pairs are compared from the front, so the message names the types of the first
    // arguments. The target's type stands before that of the source.
    EXPECT_EQ(L"Error copying MacroStrings. Arguments have different types. (" + ClassName(*ints.Arguments()[0]) +
                  L" / " + ClassName(*mixed.Arguments()[0]) + L")",
              AssignError(ints, mixed));
}

TEST_F(RV3MacroStringTest, ExpansionErrorsOfTheTablesPassThrough) {
    const RV3MacroString missing(L"m", 99, kGame);
    EXPECT_EQ(L"language: Could not find string with index '99'.", ExpandError(missing));

    // The outer text exists and only the nested one does not, so the message with index 0 has to
    // come out of the inner expansion.
    RV3MacroString nested(L"outer", 3, kGame);
    nested.SetTextArgument(L"%WHO%", 0, kGame);
    EXPECT_EQ(L"language: Could not find string with index '0'.", ExpandError(nested));

    // A borrowed text that is not there cannot be shown.
    RV3MacroString nullText(L"m", 1, kGame);
    nullText.SetArgument(L"%V%", static_cast<const wchar_t*>(nullptr));
    // Setting a null pointer is accepted; only expanding it fails. ExpandError is no use here, as
    // std::bad_cast is neither of the types it catches.
    EXPECT_THROW(nullText.Expand(), std::bad_cast);
}

}  // namespace
