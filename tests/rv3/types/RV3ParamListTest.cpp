#include "rv3/types/RV3ParamList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rv3/core/RV3Exception.h"

namespace {

std::vector<std::wstring> Texts(const RV3ParamList& list) {
    std::vector<std::wstring> texts;
    for (const RV3ParamList::Token& token : list.Tokens()) texts.push_back(token.text);
    return texts;
}

std::vector<bool> Availability(const RV3ParamList& list) {
    std::vector<bool> flags;
    for (const RV3ParamList::Token& token : list.Tokens()) flags.push_back(token.available);
    return flags;
}

std::wstring TokenizeError(const std::wstring& text) {
    try {
        RV3ParamList list(text);
    } catch (const RV3Exception& e) {
        return e.WideMessage();
    }
    return L"<nothing raised>";
}

TEST(paramlistTokenizerTest, SplitsTextIntoTokensByItsQuotingAndEscapeRules) {
    struct Case {
        const wchar_t*            text;
        std::vector<std::wstring> tokens;
    };
    const Case cases[] = {
        {L"", {}},
        {L" \t  \t", {}},
        {L" a  \t b\t\tc ", {L"a", L"b\t\tc"}},  // a tab after token text belongs to it
        {L"''", {L""}},
        {L"\"\"", {L""}},
        {L"a '' b", {L"a", L"", L"b"}},
        {L"don't", {L"don't"}},                // single quote inside a word is ordinary
        {L"ab\"cd", {L"ab", L"cd"}},           // double quote ends the word and is dropped
        {L"ab\"c d\"", {L"ab", L"c", L"d"}},  // ...and does not open a quoted section
        {L"'x y'z", {L"x y", L"z"}},           // a closing quote ends its token
        {L"'say \"hi\"' \"it's\"", {L"say \"hi\"", L"it's"}},
        {L"'a\\'b'", {L"a'b"}},  // an escaped quote does not close
        {L"\\ lead", {L" lead"}},
        {L"a\\tb\\nc\\\\d\\\"e", {L"a\tb\nc\\d\"e"}},
        {L"two\\\\", {L"two\\"}},
        {L"line\rfeed\nkept", {L"line\rfeed\nkept"}},  // only space and tab separate
    };
    for (const Case& c : cases) {
        RV3ParamList list(c.text);
        EXPECT_EQ(c.tokens, Texts(list)) << c.text;
        EXPECT_EQ(0u, list.Cursor()) << c.text;
        EXPECT_EQ(c.tokens.empty(), list.AtEnd()) << c.text;
    }
}

TEST(paramlistTokenizerTest, RefusesMalformedTextWithItsMessage) {
    struct Case {
        const wchar_t* text;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"a \\x", L"Invalid escape sequence \\x found."},
        {L"'ok \\q never closed", L"Invalid escape sequence \\q found."},  // raised at once, inside quotes too
        {L"a 'open text", L"Unclosed quote while parsing parameter 'open text'."},
        {L"\"half \\", L"Unclosed quote while parsing parameter 'half '."},  // quote wins over escape
        {L"trailing\\", L"Command ends with unfinished escape sequence."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.message, TokenizeError(c.text)) << c.text;
}

TEST(paramlistTokenizerTest, HasUnfinishedEscapeCountsTrailingBackslashes) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"", false}, {L"a", false}, {L"a\\", true}, {L"a\\\\", false}, {L"\\\\\\", true}, {L"\\a", false},
    };
    for (const auto& [text, unfinished] : cases) EXPECT_EQ(unfinished, HasUnfinishedEscape(text)) << text;
}

TEST(paramlistTokenizerTest, EscapedTextReadsBackAsOneEqualToken) {
    EXPECT_EQ(L"\\t\\n\\ \\\"\\'\\\\:\r", EscapeParam(L"\t\n \"'\\:\r"));

    const std::wstring texts[] = {L"plain", L"two words", L"\ttab", L"'quoted'", L"say \"x\"", L"back\\slash\\",
                                  L"line\nfeed", L"\r\n"};
    for (const std::wstring& text : texts) {
        RV3ParamList list(L" " + EscapeParam(text));
        EXPECT_EQ(std::vector<std::wstring>{text}, Texts(list)) << text;
    }
}

TEST(paramlistTokenizerTest, CursorMovesPastConsumedTokensAndRestoreGivesThemBack) {
    RV3ParamList list(L"a b c d e");
    const RV3ParamList::Mark start = list.GetMark();

    list.SeekFrom(1);
    const RV3ParamList::Mark atB = list.GetMark();
    list.SkipConsumed();
    list.SkipConsumed();
    list.ConsumeFrom(atB);  // b and c
    EXPECT_EQ((std::vector<bool>{true, false, false, true, true}), Availability(list));
    EXPECT_EQ(3u, list.Cursor());

    list.SeekFrom(1);  // skips the consumed b and c
    EXPECT_EQ(L"d", list.CurrentText());
    list.Rewind();
    EXPECT_EQ(L"a", list.CurrentText());
    list.SkipConsumed();  // always leaves the token it stands on
    EXPECT_EQ(L"d", list.CurrentText());

    const RV3ParamList::Mark atD = list.GetMark();
    list.SkipConsumed();
    list.SkipConsumed();
    EXPECT_TRUE(list.AtEnd());
    list.SkipConsumed();
    EXPECT_TRUE(list.AtEnd());
    list.ConsumeFrom(atD);  // d and e
    list.Rewind();
    EXPECT_EQ(L"a", list.CurrentText());

    list.Restore(atD);  // gives back d and e only; cursor exactly on d
    EXPECT_EQ((std::vector<bool>{true, false, false, true, true}), Availability(list));
    EXPECT_EQ(3u, list.Cursor());

    list.Restore(start);
    EXPECT_EQ((std::vector<bool>(5, true)), Availability(list));
    EXPECT_EQ(0u, list.Cursor());
}

TEST(paramlistTokenizerTest, RestoreSetsTheCursorWithoutSkipping) {
    RV3ParamList list(L"a b");
    const RV3ParamList::Mark atA = list.GetMark();
    list.SkipConsumed();
    list.ConsumeFrom(atA);
    const RV3ParamList::Mark afterA = list.GetMark();
    list.Restore(RV3ParamList::Mark{0, afterA.logLength});  // keeps a consumed
    EXPECT_EQ(0u, list.Cursor());
    EXPECT_FALSE(list.Tokens()[0].available);
}

}  // namespace
