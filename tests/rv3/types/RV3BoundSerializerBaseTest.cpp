#include "rv3/types/RV3BoundSerializerBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3PropertySerializer.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

using szntest::Raised;
using szntest::Xml;

// Binds a mode field, with or without the default "patrol".
RV3BoundSerializer<FakeMode> BindMode(FakeMode* mode, bool withDefault) {
    return withDefault ? MakeBoundSerializer(mode, FakeMode::Patrol) : MakeBoundSerializer(mode);
}

class RV3BoundSerializerBaseTest : public szntest::EngineStringsTest {};

TEST_F(RV3BoundSerializerBaseTest, WritesNothingForTheDefaultExceptThroughToStringAndWriteXML) {
    struct Write {
        const char*                                                    operation;
        std::function<void(RV3BoundSerializerABC&, RV3XMLTree&, std::wstring&)> run;
        const char*                                                    xmlAtDefault;
        const wchar_t*                                                 lineAtDefault;
        const char*                                                    xmlOtherwise;
        const wchar_t*                                                 lineOtherwise;
    };
    const Write writes[] = {
        {"WriteElement", [](auto& b, auto& t, auto&) { b.WriteElement(L"mode", t); },
         "<p/>", L"", "<p><mode>retreat</mode></p>", L""},
        {"WriteAttribute", [](auto& b, auto& t, auto&) { b.WriteAttribute(L"mode", t); },
         "<p/>", L"", "<p mode='retreat'/>", L""},
        {"WriteParam", [](auto& b, auto&, auto& l) { b.WriteParam(l); }, "<p/>", L"", "<p/>", L" retreat"},
        {"WriteNamedParam", [](auto& b, auto&, auto& l) { b.WriteNamedParam(L"-mode", l); },
         "<p/>", L"", "<p/>", L" -mode retreat"},
        {"WriteXML", [](auto& b, auto& t, auto&) { b.WriteXML(t); }, "<p>patrol</p>", L"", "<p>retreat</p>", L""},
        {"ToString", [](auto& b, auto&, auto& l) { b.ToString(l); }, "<p/>", L"patrol", "<p/>", L"retreat"},
    };
    for (const Write& write : writes) {
        for (FakeMode value : {FakeMode::Patrol, FakeMode::Retreat}) {
            RV3XMLTree tree(L"p");
            std::wstring line;
            auto bound = BindMode(&value, true);
            write.run(bound, tree, line);
            const bool atDefault = value == FakeMode::Patrol;
            EXPECT_EQ(atDefault ? write.xmlAtDefault : write.xmlOtherwise, Xml(tree)) << write.operation;
            EXPECT_EQ(atDefault ? write.lineAtDefault : write.lineOtherwise, line) << write.operation;
        }
    }
}

TEST_F(RV3BoundSerializerBaseTest, ReadElementTakesTheDefaultFirstThenReadsEveryMatchInOrder) {
    struct Case {
        const char*           name;
        const char*           document;
        bool                  withDefault;
        bool                  result;
        FakeMode              value;
    };
    const Case cases[] = {
        {"absent, default", "<p/>", true, true, FakeMode::Patrol},
        {"absent, no default", "<p/>", false, false, FakeMode::Unnamed},
        {"two elements: the later wins", "<p><mode>retreat</mode><x/><mode>patrol</mode></p>", false, true,
         FakeMode::Patrol},
        {"first child a tree: nothing read", "<p><mode><q/>retreat</mode></p>", false, true, FakeMode::Unnamed},
        {"empty element: nothing read, default kept", "<p><mode/></p>", true, true, FakeMode::Patrol},
        {"names compare exactly", "<p><Mode>retreat</Mode></p>", false, false, FakeMode::Unnamed},
    };
    for (const Case& c : cases) {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(c.document);
        FakeMode value = FakeMode::Unnamed;
        EXPECT_EQ(c.result, BindMode(&value, c.withDefault).ReadElement(L"mode", tree)) << c.name;
        EXPECT_EQ(c.value, value) << c.name;
    }
}

TEST_F(RV3BoundSerializerBaseTest, ReadXMLLooksOnlyAtTheFirstChildWhenItIsData) {
    RV3XMLTree tree(L"mode", new RV3XMLCData(L"retreat"), new RV3XMLCData(L"bogus"));
    FakeMode value = FakeMode::Patrol;
    MakeBoundSerializer(&value).ReadXML(tree);
    EXPECT_EQ(FakeMode::Retreat, value);
}

TEST_F(RV3BoundSerializerBaseTest, ReadAttributeTakesTheDefaultFirstAndThenTheAttribute) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory("<p mode='retreat'/>");
    FakeMode value = FakeMode::Unnamed;
    EXPECT_TRUE(BindMode(&value, true).ReadAttribute(L"mode", tree));
    EXPECT_EQ(FakeMode::Retreat, value);
    EXPECT_TRUE(BindMode(&value, true).ReadAttribute(L"other", tree));
    EXPECT_EQ(FakeMode::Patrol, value);
    value = FakeMode::Unnamed;
    EXPECT_FALSE(BindMode(&value, false).ReadAttribute(L"other", tree));
    EXPECT_EQ(FakeMode::Unnamed, value);
}

TEST_F(RV3BoundSerializerBaseTest, FailedWritesLeaveWhatWasAddedBeforeTheText) {
    FakeOpaque opaque{3};
    RV3XMLTree tree(L"p");
    RV3BoundSerializer<FakeOpaque> bound = MakeBoundSerializer(&opaque, FakeOpaque{});

    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { bound.WriteAttribute(L"a", tree); }));
    EXPECT_EQ("<p a=''/>", Xml(tree));
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { bound.WriteElement(L"e", tree); }));
    ASSERT_EQ(1u, tree.GetChildren().size());  // the child stays, unnamed
    EXPECT_EQ(L"", tree.GetChildren().front()->AsTree()->GetName());
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] {
                  std::wstring line;
                  bound.WriteParam(line);
              }));
    opaque.id = 0;  // at its default nothing is attempted
    EXPECT_EQ("<nothing raised>", Raised([&] { bound.WriteElement(L"e", tree); }));
}

TEST_F(RV3BoundSerializerBaseTest, WriteAttributeReplacesAnAttributeOfThatName) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory("<p mode='patrol' z='1'/>");
    FakeMode value = FakeMode::Retreat;
    MakeBoundSerializer(&value).WriteAttribute(L"mode", tree);
    EXPECT_EQ("<p mode='retreat' z='1'/>", Xml(tree));
}

TEST_F(RV3BoundSerializerBaseTest, ReadParamAtTheEndTakesTheDefaultOrRaisesWithTheListUnchanged) {
    RV3ParamList list(L"retreat");
    FakeMode first = FakeMode::Unnamed;
    BindMode(&first, false).ReadParam(list);
    EXPECT_EQ(FakeMode::Retreat, first);
    EXPECT_TRUE(list.AtEnd());

    FakeMode second = FakeMode::Unnamed;
    BindMode(&second, true).ReadParam(list);
    EXPECT_EQ(FakeMode::Patrol, second);
    EXPECT_EQ(
        "RV3ExceptionUnexpectedEndOfParams: A command is missing an argument.",
        Raised([&] { BindMode(&second, false).ReadParam(list); }));
    EXPECT_TRUE(list.AtEnd());
    EXPECT_FALSE(list.Tokens()[0].available);
}

TEST_F(RV3BoundSerializerBaseTest, ConversionErrorsLeaveTheTokenUnderTheCursor) {
    RV3ParamList list(L"sideways retreat");
    FakeMode value = FakeMode::Unnamed;
    EXPECT_EQ("RV3Exception: Unknown name 'sideways'.", Raised([&] { BindMode(&value, true).ReadParam(list); }));
    EXPECT_EQ(FakeMode::Unnamed, value);
    EXPECT_EQ(0u, list.Cursor());
    EXPECT_TRUE(list.Tokens()[0].available);

    // Named: the error passes on with nothing consumed and the cursor on the value.
    RV3ParamList named(L"-mode sideways");
    EXPECT_EQ("RV3Exception: Unknown name 'sideways'.",
              Raised([&] { BindMode(&value, true).ReadNamedParam(L"-mode", named); }));
    EXPECT_EQ(1u, named.Cursor());
    EXPECT_TRUE(named.Tokens()[0].available && named.Tokens()[1].available);
}

// One command line read by a sequence of named and positional reads.
struct NamedCase {
    const char*                name;
    const wchar_t*             line;
    std::vector<const wchar_t*> reads;  // "-x" reads named, "" positional
    std::vector<const char*>   results;  // per read: value name, "end" when it raised
    std::vector<bool>          available;
};

TEST_F(RV3BoundSerializerBaseTest, NamedReadsFindTheirNameAnywhereAndPositionalReadsSkipThem) {
    const NamedCase cases[] = {
        {"named after positional", L"retreat -mode patrol", {L"-mode", L""}, {"patrol", "retreat"},
         {false, false, false}},
        {"named before positional", L"-mode retreat patrol", {L"", L"-mode", L""}, {"-mode?", "retreat", "patrol"},
         {false, false, false}},
        {"name twice: first, then second", L"-mode retreat -mode patrol", {L"-mode", L"-mode"},
         {"retreat", "patrol"}, {false, false, false, false}},
        {"missing name without default", L"retreat", {L"-mode", L""}, {"end", "retreat"}, {false}},
        {"name is the last token, no default", L"retreat -mode", {L"", L"-mode"}, {"retreat", "end"},
         {false, true}},
    };
    for (const NamedCase& c : cases) {
        RV3ParamList list(c.line);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            FakeMode value = FakeMode::Unnamed;
            std::string got;
            try {
                auto bound = BindMode(&value, false);
                if (*c.reads[i])
                    EXPECT_TRUE(bound.ReadNamedParam(c.reads[i], list));
                else
                    bound.ReadParam(list);
                got = value == FakeMode::Unnamed ? "?" : ToUTF8(value == FakeMode::Patrol ? L"patrol" : L"retreat");
            } catch (const RV3ExceptionUnexpectedEndOfParams&) {
                got = "end";
            } catch (const RV3Exception&) {
                got = ToUTF8(list.CurrentText()) + "?";
            }
            EXPECT_EQ(c.results[i], got) << c.name << ", read " << i;
        }
        std::vector<bool> available;
        for (const auto& token : list.Tokens()) available.push_back(token.available);
        EXPECT_EQ(c.available, available) << c.name;
    }
}

TEST_F(RV3BoundSerializerBaseTest, NamedReadsWithADefaultAnswerTrueWhenTheNameOrItsValueIsMissing) {
    RV3ParamList list(L"retreat -mode");
    list.SkipConsumed();  // the cursor stands on the name: it must come back here
    FakeMode value = FakeMode::Unnamed;
    EXPECT_TRUE(BindMode(&value, true).ReadNamedParam(L"-other", list));
    EXPECT_EQ(FakeMode::Patrol, value);
    EXPECT_EQ(1u, list.Cursor());

    value = FakeMode::Unnamed;
    EXPECT_TRUE(BindMode(&value, true).ReadNamedParam(L"-mode", list));
    EXPECT_EQ(FakeMode::Patrol, value);
    EXPECT_FALSE(list.Tokens()[1].available);  // the name token is taken
    EXPECT_TRUE(list.AtEnd());                  // the cursor moved on past it

    EXPECT_EQ("RV3ExceptionUnexpectedEndOfParams: A command is missing an argument.",
              Raised([&] { BindMode(&value, false).ReadNamedParam(L"-other", list); }));
}

// A pair read as two consecutive parameters, the way script commands read
// their arguments through nested bound serializers.
struct FakePair {
    int  first  = 0;
    int  second = 0;
    bool operator==(const FakePair&) const = default;
};

}  // namespace

template <>
class RV3BoundSerializer<FakePair> : public RV3BoundSerializerBase<FakePair> {
public:
    using RV3BoundSerializerBase<FakePair>::RV3BoundSerializerBase;

    void ReadParam(RV3ParamList& params) override {
        ReadWithRollback(params, [&] {
            MakeBoundSerializer(&m_value->first).ReadParam(params);
            MakeBoundSerializer(&m_value->second).ReadParam(params);
        });
    }
};

namespace {

TEST_F(RV3BoundSerializerBaseTest, EndOfParamsInsideANestedReadGivesBackWhatTheNestedReadsTook) {
    RV3ParamList list(L"-pair 4 7 5");
    list.SkipConsumed();  // on "4"

    FakePair withDefault;
    MakeBoundSerializer(&withDefault, FakePair{1, 2}).ReadNamedParam(L"-pair", list);  // takes -pair 4 7
    EXPECT_EQ((FakePair{4, 7}), withDefault);
    EXPECT_EQ(L"5", list.CurrentText());

    MakeBoundSerializer(&withDefault, FakePair{1, 2}).ReadParam(list);  // "5" then the end
    EXPECT_EQ((FakePair{1, 2}), withDefault);
    EXPECT_EQ(3u, list.Cursor());
    EXPECT_TRUE(list.Tokens()[3].available);  // "5" was given back

    FakePair without;
    EXPECT_EQ("RV3ExceptionUnexpectedEndOfParams: A command is missing an argument.",
              Raised([&] { MakeBoundSerializer(&without).ReadParam(list); }));
    EXPECT_EQ(3u, list.Cursor());
    EXPECT_TRUE(list.Tokens()[3].available);
}

// The arguments of a made-up command, written and read the way script
// commands do it.
struct PlainCommand {
    std::wstring text;
    float        speed = 1.0f;
    std::string  label;
    FakeMode     mode  = FakeMode::Patrol;
    int          count = 0;
    bool         loop  = false;

    void Write(std::wstring& line) {
        MakeBoundSerializer(&text).WriteParam(line);
        MakeBoundSerializer(&speed).WriteParam(line);
        MakeBoundSerializer(&label).WriteParam(line);
        MakeBoundSerializer(&mode, FakeMode::Patrol).WriteNamedParam(L"-mode", line);
        MakeBoundSerializer(&count, 0).WriteNamedParam(L"-count", line);
        MakeBoundSerializer(&loop, false).WriteNamedParam(L"-loop", line);
    }
    void Read(RV3ParamList& params) {
        MakeBoundSerializer(&text).ReadParam(params);
        MakeBoundSerializer(&mode, FakeMode::Patrol).ReadNamedParam(L"-mode", params);
        MakeBoundSerializer(&speed).ReadParam(params);
        MakeBoundSerializer(&count, 0).ReadNamedParam(L"-count", params);
        MakeBoundSerializer(&loop, false).ReadNamedParam(L"-loop", params);
        MakeBoundSerializer(&label).ReadParam(params);
    }
    bool operator==(const PlainCommand&) const = default;
};

TEST_F(RV3BoundSerializerBaseTest, CommandLinesReadBackAsWritten) {
    struct Case {
        PlainCommand  command;
        const wchar_t* line;
    };
    const Case cases[] = {
        {{L"go", 2.5f, "north", FakeMode::Patrol, 0, false}, L" go 2.5 north"},
        {{L"two words", 1.0f, "it's \"x\"", FakeMode::Retreat, 3, true},
         L" two\\ words 1 it\\'s\\ \\\"x\\\" -mode retreat -count 3 -loop"},
        {{L"tab\there\nline", 0.1f, "back\\slash:\r", FakeMode::Patrol, -2, true},
         L" tab\\there\\nline 0.1 \"back\\\\slash:\r\" -count -2 -loop"},
        // A line's trimming would take a blank or carriage return at a text's
        // end or start, so such a text is quoted.
        {{L" lead", 1.0f, "trail ", FakeMode::Patrol, 0, false}, L" \"\\ lead\" 1 \"trail\\ \""},
        // An empty text keeps its place, so the arguments after it do too.
        {{L"", 3.0f, "", FakeMode::Retreat, 0, false}, L" '' 3 '' -mode retreat"},
        {{L"caf\u00e9", 1234.5f, "\xce\xb1", FakeMode::Patrol, 0, false}, L" caf\u00e9 1234.5 \u03b1"},
    };
    for (const Case& c : cases) {
        PlainCommand written = c.command;
        std::wstring line;
        written.Write(line);
        EXPECT_EQ(c.line, line);

        RV3ParamList params(line);
        PlainCommand read{L"?", -1.0f, "?", FakeMode::Unnamed, 99, true};
        read.Read(params);
        EXPECT_EQ(c.command, read) << ToUTF8(line);
        for (const auto& token : params.Tokens()) EXPECT_FALSE(token.available) << ToUTF8(line);
    }
}

// A property binder that records what the bound serializer asked of it.
struct NotifyLog {
    std::vector<std::string> calls;
};

class LoggingProperty final : public RV3PropertySerializerBase<FakeMode, NotifyLog> {
public:
    explicit LoggingProperty(NotifyLog& log, FakeMode current) : m_log(log), m_current(current) {}
    ~LoggingProperty() override { m_log.calls.push_back("deleted"); }
    void BeforeWrite() override {
        value = m_current;
        m_log.calls.push_back("before");
    }
    void AfterRead() override { m_log.calls.push_back(value == FakeMode::Retreat ? "after retreat" : "after patrol"); }

private:
    NotifyLog& m_log;
    FakeMode   m_current;
};

TEST_F(RV3BoundSerializerBaseTest, NotifyWrappersCallTheBinderAroundWritesAndSuccessfulReads) {
    using Calls = std::vector<std::string>;
    struct Case {
        const char*                                                         name;
        bool                                                                withDefault;
        std::function<void(RV3BoundSerializerABC&, RV3XMLTree&)>             run;
        Calls                                                               calls;
    };
    const Case cases[] = {
        {"element written", false, [](auto& b, auto& t) { b.WriteElementNotify(L"mode", t); },
         {"before", "deleted"}},
        {"element read", false,
         [](auto& b, auto& t) { EXPECT_TRUE(b.ReadElementNotify(L"mode", t)); },
         {"after retreat", "deleted"}},
        {"element missing, no default", false,
         [](auto& b, auto& t) { EXPECT_FALSE(b.ReadElementNotify(L"none", t)); }, {"deleted"}},
        {"element missing, default", true,
         [](auto& b, auto& t) { EXPECT_TRUE(b.ReadElementNotify(L"none", t)); }, {"after patrol", "deleted"}},
        {"param", false,
         [](auto& b, auto&) {
             RV3ParamList list(L"retreat");
             b.ReadParamNotify(list);
             std::wstring line;
             b.WriteNamedParamNotify(L"-m", line);
             EXPECT_EQ(L" -m retreat", line);
         },
         {"after retreat", "before", "deleted"}},
        {"failed read", false,
         [](auto& b, auto&) {
             RV3ParamList list(L"bogus");
             EXPECT_THROW(b.ReadParamNotify(list), RV3Exception);
         },
         {"deleted"}},
    };
    for (const Case& c : cases) {
        NotifyLog log;
        RV3XMLTree tree;
        tree.LoadTextFromMemory("<p><mode>retreat</mode></p>");
        {
            RV3Serializer<FakeMode> serializer;
            if (c.withDefault) serializer.SetDefault(std::make_unique<FakeMode>(FakeMode::Patrol));
            auto bound = serializer.BindProperty(std::make_unique<LoggingProperty>(log, FakeMode::Retreat));
            c.run(bound, tree);
        }
        EXPECT_EQ(c.calls, log.calls) << c.name;
    }
}

}  // namespace
