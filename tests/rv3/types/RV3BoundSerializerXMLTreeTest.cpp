/*
 * Pins down how a bound serializer behaves when the bound value is itself an XML tree. As an
 * element the value is copied whole in both directions, taking the field's name on writing and the
 * stored element's name on reading. Attributes and parameters would need a text form, which a tree
 * does not have, so converting one raises an exception. The tests run one binding at a time and
 * compare the printed XML or the error.
 */
#include "rv3/types/RV3BoundSerializerXMLTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SznTestSupport.h"
#include "rv3/types/RV3ParamList.h"

namespace {

using szntest::Parse;
using szntest::Raised;
using szntest::Xml;

class gameserializersXMLTreeTest : public szntest::EngineStringsTest {};

TEST_F(gameserializersXMLTreeTest, AnElementOfTheFieldsNameHoldsACopyOfTheValue) {
    RV3XMLTree value = Parse("<move brigadeid='12'><target>4 5</target><speed>2</speed></move>");
    RV3XMLTree root(L"scenario");
    MakeBoundSerializer(&value).WriteElementNotify(L"brigade-command", root);
    // Clearing the source before the comparison shows that root holds its own copy; a node still
    // tied to value would lose its attribute and children here.
    value.Clear();
    EXPECT_EQ("<scenario><brigade-command brigadeid='12'><target>4 5</target><speed>2</speed></brigade-command></scenario>",
              Xml(root));

    // Reading copies everything, the element's name included.
    RV3XMLTree read = Parse("<old a='1'><x/></old>");
    // Reads the element written above, so this step depends on root still holding it. The old
    // attribute a and child x must vanish, since a read replaces instead of merging.
    EXPECT_TRUE(MakeBoundSerializer(&read).ReadElementNotify(L"brigade-command", root));
    EXPECT_EQ("<brigade-command brigadeid='12'><target>4 5</target><speed>2</speed></brigade-command>", Xml(read));

    // Two elements of the name leave the copy of the second.
    const RV3XMLTree twice = Parse("<s><brigade-command a='1'><x/></brigade-command><brigade-command/></s>");
    MakeBoundSerializer(&read).ReadElementNotify(L"brigade-command", twice);
    EXPECT_EQ("<brigade-command/>", Xml(read));
}

TEST_F(gameserializersXMLTreeTest, EveryTextFormFailsButAnAbsentAttributeOrParameterIsNoText) {
    const RV3XMLTree withAttribute = Parse("<p messages='x'/>");
    const RV3XMLTree without       = Parse("<p/>");
    struct Case {
        const char*                                 what;
        std::function<void(RV3BoundSerializerABC&)> action;
        const char*                                 raised;
    };
    const Case cases[] = {
        {"WriteAttribute", [](RV3BoundSerializerABC& b) { RV3XMLTree t(L"p"); b.WriteAttribute(L"messages", t); },
         "RV3Exception: Could not serialize"},
        {"ReadAttribute present", [&](RV3BoundSerializerABC& b) { b.ReadAttribute(L"messages", withAttribute); },
         "RV3Exception: Could not serialize"},
        {"ReadAttribute absent",
         [&](RV3BoundSerializerABC& b) { EXPECT_FALSE(b.ReadAttribute(L"messages", without)); }, "<nothing raised>"},
        {"WriteParam", [](RV3BoundSerializerABC& b) { std::wstring line; b.WriteParam(line); },
         "RV3Exception: Could not serialize"},
        {"WriteNamedParam", [](RV3BoundSerializerABC& b) { std::wstring line; b.WriteNamedParam(L"-m", line); },
         "RV3Exception: Could not serialize"},
        {"ReadParam", [](RV3BoundSerializerABC& b) { RV3ParamList p(L"x"); b.ReadParam(p); },
         "RV3Exception: Could not serialize"},
        {"ReadNamedParam present", [](RV3BoundSerializerABC& b) { RV3ParamList p(L"-m x"); b.ReadNamedParam(L"-m", p); },
         "RV3Exception: Could not serialize"},
    };
    for (const Case& c : cases) {
        RV3XMLTree value(L"messages");
        RV3BoundSerializer<RV3XMLTree> bound = MakeBoundSerializer(&value);
        // The absent-attribute row expects the marker that stands for a normal return; its false
        // result is checked inside the lambda.
        EXPECT_EQ(c.raised, Raised([&] { c.action(bound); })) << c.what;
    }

    // Without a value and without a default the reads end the parameters.
    RV3XMLTree value;
    RV3ParamList empty(L"");
    // With no parameter left the reads fail before any conversion, hence another exception type
    // than in the table.
    EXPECT_THROW(MakeBoundSerializer(&value).ReadParam(empty), RV3ExceptionUnexpectedEndOfParams);
    EXPECT_THROW(MakeBoundSerializer(&value).ReadNamedParam(L"-m", empty), RV3ExceptionUnexpectedEndOfParams);
}

}  // namespace
