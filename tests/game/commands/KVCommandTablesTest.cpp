/*
 * Checks the name tables behind commands, command errors and interface sounds, and the helper that
 * picks the first non-zero argument. Names and numbers are looked up in both directions, so a
 * table entry moved out of place shows as a mismatch. The lookups ignore letter case but match
 * whole names.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "CommandFixtures.h"

namespace {

std::string Upper(std::string text) {
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

using namespace kvcommandtest;

TEST(command_names, EveryKindFindsItselfInAnyLetterCase) {
    using Type = KVEntityCommandType;
    for (int kind = 1; kind < Type::kCommandKinds; ++kind) {
        const std::string name = Type::GetCommandName(kind);
        EXPECT_EQ(Type::GetCommandByName(name), kind) << name;
        EXPECT_EQ(Type::GetCommandByName(Upper(name)), kind) << name;
        EXPECT_EQ(Type::GetCommandByName(Lower(name)), kind) << name;
    }
    // Numbers other code relies on.
    EXPECT_EQ(Type::GetCommandByName("MoveDrag"), 4);
    EXPECT_EQ(Type::GetCommandByName("BuildBrigade"), 82);
    EXPECT_EQ(Type::GetCommandByName("Destruct"), 78);
}

TEST(command_names, NamesThatAreNoKindGiveZeroAndKindsOutsideTheTableGiveUnknown) {
    using Type = KVEntityCommandType;
    // Neither blanks nor prefixes are forgiven: "Move " and "Mov" both give 0, the number of
    // "Unknown" itself.
    for (const char* name : {"Unknown", "unknown", "", "Move ", " Move", "Mov", "Moves"})
        EXPECT_EQ(Type::GetCommandByName(name), 0) << '"' << name << '"';
    EXPECT_EQ(Type::GetCommandName(0), "Unknown");
    EXPECT_EQ(Type::GetCommandName(93), "SelectGroup");
    // The lower-case "unknown" is the answer for numbers outside the table, distinct from entry 0,
    // "Unknown"; 93 is the last number with a name.
    EXPECT_EQ(Type::GetCommandName(94), "unknown");
    EXPECT_EQ(Type::GetCommandName(-1), "unknown");
}

TEST(command_names, InterfaceSoundsByName) {
    EXPECT_EQ(GetGUISoundByName("COMMANDERROR"), 15);
    EXPECT_EQ(GetGUISoundByName("CommandError"), 15);
    EXPECT_EQ(GetGUISoundByName("buttondefault"), 0);
    EXPECT_EQ(GetGUISoundByName("commanddefault"), 12);
    // An unmatched name cannot give 0 here, since 0 belongs to buttondefault.
    EXPECT_EQ(GetGUISoundByName("trumpet"), 17);
    EXPECT_EQ(GetGUISoundByName(""), 17);
}

TEST(command_errors, KeysNameTheirCodesIgnoringCaseAndCodeThreeHasNone) {
    using Type = KVEntityCommandType;
    EXPECT_EQ(Type::GetCommandErrorByName("CMDERRPATHNOTFOUND"), 4);
    EXPECT_EQ(Type::GetCommandErrorByName("cmderrunknown"), 64);
    EXPECT_EQ(Type::GetCommandErrorByName("cmderrinsufficientnatives"), 11);
    EXPECT_EQ(Type::GetCommandErrorByName("cmderrinsufficientnonnatives"), 12);
    EXPECT_EQ(Type::GetCommandErrorByName("cmderrnone"), 0);
    for (int code = 0; code < Type::kErrorCodes; ++code) {
        const std::string key = Type::GetCommandErrorKey(code);
        // Code 3 has to skip the reverse lookup, because looking up an empty key raises, as the
        // checks after the loop show.
        if (code == 3) {
            EXPECT_EQ(key, "");
            continue;
        }
        EXPECT_EQ(Type::GetCommandErrorByName(key), code) << key;
    }
    EXPECT_EQ(Raised([] { Type::GetCommandErrorByName(""); }), "Uknown command error: ");
    EXPECT_EQ(Raised([] { Type::GetCommandErrorByName("cmderrnone "); }), "Uknown command error: cmderrnone ");
}

TEST(command_errors, FirstNonZeroArgStopsAtTheEndMark) {
    EXPECT_EQ(FirstNonZeroArg(0, 0, 7, 64, -1), 7);
    EXPECT_EQ(FirstNonZeroArg(0, -1), 0);
    EXPECT_EQ(FirstNonZeroArg(5, -1), 5);
    // Values after the end mark are not read.
    EXPECT_EQ(FirstNonZeroArg(0, -1, 9), 0);
    // This compiles only while the function can be evaluated at compile time.
    static_assert(FirstNonZeroArg(0, 3, -1) == 3);
}
