/*
 * Checks how a bound bool travels as a word, as a command-line switch, as a positional argument
 * and as an XML element. The tests bind a serializer to a local variable with MakeBoundSerializer,
 * call it, and then look at the result or exception text and mostly at the variable too, so side
 * effects of a failed read show up. The switch form stands apart: the presence of the name carries
 * the value, so its test also follows which tokens stay available and where the cursor rests.
 */
#include "rv3/types/RV3BoundSerializerBool.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace {

using szntest::Raised;
using szntest::Xml;

TEST(paramlistBoolWordsTest, ReadsSixWordsInAnyCaseAndNothingElse) {
    const std::pair<const wchar_t*, std::optional<bool>> cases[] = {
        {L"1", true},          {L"true", true},     {L"TRUE", true},         {L"On", true},
        {L"0", false},         {L"false", false},   {L"oFF", false},         {L"yes", std::nullopt},
        {L" true", std::nullopt}, {L"true ", std::nullopt}, {L"", std::nullopt}, {L"2", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // Both starting values are needed: with one start, a read that stores nothing would pass
        // whenever the expected result happened to equal it. For rejected words they show that the
        // old value survives, whichever it was.
        for (bool start : {false, true}) {
            bool value = start;
            // The init-capture `&text = text` is there because C++17 does not let a lambda capture
            // a structured binding by its plain name.
            const std::string raised = Raised([&value, &text = text] { MakeBoundSerializer(&value).FromString(RV3StringRef(std::wstring(text))); });
            if (expected) {
                EXPECT_EQ("<nothing raised>", raised) << ToUTF8(text);
                EXPECT_EQ(*expected, value) << ToUTF8(text);
            } else {
                EXPECT_EQ("std: Bad lexical cast.", raised) << ToUTF8(text);
                EXPECT_EQ(start, value) << ToUTF8(text);
            }
        }
    }
    bool value = true;
    std::wstring text;
    MakeBoundSerializer(&value).ToString(text);
    EXPECT_EQ(L"true", text);
}

TEST(paramlistBoolWordsTest, NamedParameterIsASwitch) {
    struct Write {
        bool                value;
        std::optional<bool> defaultValue;
        const wchar_t*      line;
    };
    // True writes the name unless the default is true as well: with default false the line becomes
    // " -loop", with default true it stays empty.
    const Write writes[] = {
        {true, false, L" -loop"}, {false, false, L""}, {true, std::nullopt, L" -loop"},
        {false, std::nullopt, L""}, {true, true, L""},
    };
    for (const Write& w : writes) {
        bool value = w.value;
        std::wstring line;
        (w.defaultValue ? MakeBoundSerializer(&value, *w.defaultValue) : MakeBoundSerializer(&value))
            .WriteNamedParam(L"-loop", line);
        EXPECT_EQ(w.line, line) << w.value;
    }

    struct Read {
        const wchar_t*      line;
        std::optional<bool> defaultValue;
        bool                result;
        bool                value;
        std::vector<bool>   available;
    };
    // The last column holds one flag per token. For "a -loop b" it is true, false, true, since the
    // switch takes its own name and leaves "b" for others. An absent switch returns false without
    // a default and true with one.
    const Read reads[] = {
        {L"a -loop b", std::nullopt, true, true, {true, false, true}},  // only the name is taken
        {L"a b", std::nullopt, false, false, {true, true}},             // absent: false, no error
        {L"a b", false, true, false, {true, true}},
        {L"a b", true, true, true, {true, true}},
        {L"-LOOP", std::nullopt, false, false, {true}},                 // names compare exactly
    };
    for (const Read& r : reads) {
        RV3ParamList list(r.line);
        list.SkipConsumed();
        const RV3ParamList::Position cursor = list.Cursor();
        // Starting from the opposite of the expected result means the check below passes only if
        // the read stored something, so an absent switch must actively write false or its default.
        bool value = !r.value;
        EXPECT_EQ(r.result, (r.defaultValue ? MakeBoundSerializer(&value, *r.defaultValue) : MakeBoundSerializer(&value))
                                .ReadNamedParam(L"-loop", list))
            << ToUTF8(r.line);
        EXPECT_EQ(r.value, value) << ToUTF8(r.line);
        std::vector<bool> available;
        for (const auto& token : list.Tokens()) available.push_back(token.available);
        EXPECT_EQ(r.available, available) << ToUTF8(r.line);
        // The cursor has to stay put only while the token under it is still available. In "a -loop
        // b" it stands on "a" and remains there although a later token was taken. AtEnd is tested
        // first because the cursor then indexes no token.
        if (!list.AtEnd() && list.Tokens()[cursor].available) {
            EXPECT_EQ(cursor, list.Cursor()) << ToUTF8(r.line);
        }
    }

    // After the switch, the cursor moves on past the name it took.
    RV3ParamList list(L"a -loop b");
    list.SkipConsumed();
    bool value = false;
    MakeBoundSerializer(&value).ReadNamedParam(L"-loop", list);
    EXPECT_EQ(L"b", list.CurrentText());
}

TEST(paramlistBoolWordsTest, PositionalAndXMLFormsAreTheGenericOnes) {
    bool on = true;
    std::wstring line;
    MakeBoundSerializer(&on).WriteParam(line);
    EXPECT_EQ(L" true", line);

    RV3XMLTree tree(L"p");
    MakeBoundSerializer(&on).WriteElement(L"on", tree);
    // Steps from the root to the <on> element and on to its first child, which must be a typed
    // bool node. The printed text below would read "true" for a plain text node too.
    EXPECT_NE(nullptr, tree.GetChildren().front()->AsTree()->GetChildren().front()->AsBool());
    EXPECT_EQ("<p><on>true</on></p>", Xml(tree));
}

}  // namespace
