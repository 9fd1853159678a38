/*
 * Checks how command arguments are written to a line and read from it, using test commands whose
 * fields cover the kinds of argument. The fixture registers EveryKindCommand as "every"; Written
 * turns such a command into its line and Read turns a line back into a command, so the tests can
 * compare both text and fields. Further tests read hand-written lines, expect errors for values
 * that do not read, and place an option between two positional values.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "../ScriptCommandFixture.h"
#include "EveryKindCommand.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3ParamList.h"

using scriptstest::EveryKindCommand;
using scriptstest::Raised;

class scriptCommandArguments : public scriptstest::ScriptCommandTest {
protected:
    // Gtest builds a new fixture for each test, so "every" is registered before each test body
    // begins. Written and Read both depend on it.
    scriptCommandArguments() {
        const KVScriptCommandRow rows[] = {KVLiveRow<EveryKindCommand>(L"every")};
        KVRegisterScriptCommandRows(Scripts(), rows);
    }

    // WriteParam appends only the arguments, so the line starts as the command's name.
    std::wstring Written(EveryKindCommand& command) {
        std::wstring line = L"every";
        Scripts().FindCommandFactory(command)->Bind(&command)->WriteParam(line);
        return line;
    }
    // The command the line makes; never null.
    std::unique_ptr<EveryKindCommand> Read(const std::wstring& line) {
        std::unique_ptr<RV3ScriptCommand> command = CreateCommand(line);
        EXPECT_NE(command, nullptr) << ToUTF8(line);
        // The cast gives null both for a missing command and for one of another type. A default
        // command is returned then, because EXPECT does not stop the test and callers dereference
        // the result at once.
        if (!dynamic_cast<EveryKindCommand*>(command.get())) return std::make_unique<EveryKindCommand>();
        // Ownership moves to the derived pointer only after the type has been checked, so
        // release() cannot leave the object without an owner.
        return std::unique_ptr<EveryKindCommand>(static_cast<EveryKindCommand*>(command.release()));
    }
};

// Written and read back, every combination of arguments at and away from their
// defaults gives the same fields; a value at its default before one that is not
// keeps its place.
TEST_F(scriptCommandArguments, EveryKindOfArgumentWrittenAndReadBackGivesEqualFields) {
    struct Case {
        // The setters are plain function pointers, so the lambdas below must not capture anything.
        const char*    what;
        void           (*set)(EveryKindCommand&);
        const wchar_t* written;  // null: only the round trip is checked
    };
    // Positional values stand in the order pause, type, title, channel, on, name class, names.
    // Changing only "on" therefore writes the four defaults before it, false user '' all, and then
    // false; the name class after it is left out. Options carry their own name and force no
    // defaults into the line.
    const Case cases[] = {
        {"all at their defaults", [](EveryKindCommand&) {}, L"every"},
        {"a default before another value", [](EveryKindCommand& c) { c.type = KVScriptCommandPause::kPauseSystem; },
         L"every false sys"},
        {"defaults before a list",
         [](EveryKindCommand& c) { c.names = {"x"}; }, L"every false user '' all true name x"},
        {"an empty text between two values",
         [](EveryKindCommand& c) {
             c.pause = true;
             c.channel = SoundScripts::kMusic;
         },
         L"every true user '' music"},
        {"the last positional value alone", [](EveryKindCommand& c) { c.on = false; },
         L"every false user '' all false"},
        {"every option",
         [](EveryKindCommand& c) {
             // A list option is written once for each element, in list order.
             c.points = {RV3Vector(1, 2), RV3Vector(3.5f, -4)};
             c.count = 5;
             c.action = KVUnitAction::RunAttackMelee;
             c.dontCenter = true;
         },
         L"every -move 1 2 -move 3.5 -4 -count 5 -action RunAttackMelee -dontcenter"},
        {"no unit action", [](EveryKindCommand& c) { c.action = KVUnitAction::NoType; }, L"every -action ''"},
        {"classes with awkward names",
         [](EveryKindCommand& c) {
             c.nameClass = kNameClassClass;
             // The names hold a space, nothing at all, and the text of an option. Each has to come
             // back as one name, and "-move" must not be taken for the option.
             c.names = {"two words", "", "-move"};
         },
         nullptr},
        {"a name that is a name class word", [](EveryKindCommand& c) { c.names = {"class", "name"}; }, nullptr},
        {"a title that looks like an option",
         [](EveryKindCommand& c) {
             // The real -count option is set as well, so the reader has to tell the title from the
             // option of the same text.
             c.title = L"-count";
             c.count = 0;
             c.points = {RV3Vector(0, 0)};
         },
         nullptr},
        {"everything away from its default",
         [](EveryKindCommand& c) {
             c.points = {RV3Vector(-1, 0.25f)};
             c.count = -2;
             c.action = KVUnitAction::Dance;
             c.dontCenter = true;
             c.pause = true;
             c.type = KVScriptCommandPause::kPauseAll;
             // The outer spaces belong to the title and have to survive.
             c.title = L" gate ";
             c.channel = SoundScripts::kCutscene;
             c.on = false;
             c.nameClass = kNameClassClass;
             c.names = {"battle", "drums"};
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EveryKindCommand command;
        c.set(command);
        const std::wstring line = Written(command);
        SCOPED_TRACE(ToUTF8(line));
        if (c.written) {
            EXPECT_EQ(line, c.written);
        }
        std::unique_ptr<EveryKindCommand> again = Read(line);
        // Comparing fields catches what comparing text cannot: if the writer left out the title,
        // both lines would still be equal, but the fields would differ.
        EXPECT_TRUE(*again == command);
        EXPECT_EQ(Written(*again), line);
    }
}

// What a reader makes of lines a person wrote: options anywhere, the tokens a
// repeated option took kept from the positional values after it, and the
// errors of the values that do not read.
TEST_F(scriptCommandArguments, ALineReadsOptionsWhereverTheyStandAndRefusesWhatDoesNotRead) {
    {
        // Given back, "-move" would be the first positional value, which no bool reads.
        const std::unique_ptr<EveryKindCommand> read = Read(L"every -move 100 200 true");
        // The owning pointer has a name because this reference would dangle if it were bound to
        // the temporary Read returns.
        const EveryKindCommand& command = *read;
        EXPECT_EQ(command.points, (std::list<RV3Vector>{RV3Vector(100, 200)}));
        EXPECT_TRUE(command.pause);
        EXPECT_EQ(command.names, std::list<std::string>{});
    }
    {
        // With the options and their values taken out, 1 all '' objects off class a b remains,
        // which fills pause, type, title, channel, on, name class and names in turn. The -count 3
        // between a and b does not split the list of names.
        const std::unique_ptr<EveryKindCommand> read =
            Read(L"every 1 all -move 1 2 -dontcenter '' objects off class a -count 3 b");
        const EveryKindCommand& command = *read;
        EXPECT_TRUE(command.pause);
        EXPECT_EQ(command.type, KVScriptCommandPause::kPauseAll);
        EXPECT_EQ(command.points, (std::list<RV3Vector>{RV3Vector(1, 2)}));
        EXPECT_TRUE(command.dontCenter);
        EXPECT_EQ(command.title, L"");
        EXPECT_EQ(command.channel, SoundScripts::kObjects);
        EXPECT_FALSE(command.on);
        EXPECT_EQ(command.nameClass, kNameClassClass);
        EXPECT_EQ(command.count, 3);
        EXPECT_EQ(command.names, (std::list<std::string>{"a", "b"}));
    }
    // The expected text has to occur in the raised message letter for letter; an empty text
    // accepts any error. Case matters for the channel: Music is refused here, while music is what
    // the writer produces.
    const struct {
        const wchar_t* line;
        const char*    raised;
    } refused[] = {
        {L"every -count x", "Bad lexical cast."},
        {L"every -action Undefined", "Unrecognized unit action: Undefined."},
        {L"every 0 user title Music", "Unnown Sound Engine"},
        {L"every maybe", "Bad lexical cast."},
        {L"every 0 nobody", ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        const std::string raised = Raised([&] { Scripts().CreateCommand(c.line); });
        // An empty text is found in every string, so searching for it would pass even when nothing
        // was raised. That case is checked against the marker instead.
        if (*c.raised) {
            EXPECT_NE(raised.find(c.raised), std::string::npos) << raised;
        } else {
            EXPECT_NE(raised, "<nothing raised>");
        }
    }
}

namespace {

// "late [COUNT] [-x N] WORD": an option declared between two positional values.
class LateOptionCommand : public RV3ScriptCommand {
public:
    int Execute(float, float, RV3Script*) override { return kDone; }
    bool MayRunFromSavedGame() const override { return true; }
    // The order of these calls sets the order of the positional values, COUNT before WORD, for
    // reading and writing alike.
    void BindArguments(RV3ScriptArguments& args) {
        args.Optional(count, 0);
        args.Option(L"-x", x, 0);
        args.Required(word);
    }
    int32_t      count = 0;
    int32_t      x = 0;
    std::wstring word;
};

}  // namespace

// A value held back at its default is put in its own place when a later one
// is written, before an option written after it, where a reader finds it.
TEST_F(scriptCommandArguments, AHeldBackValueKeepsItsPlaceBeforeALaterOption) {
    const KVScriptCommandRow rows[] = {KVLiveRow<LateOptionCommand>(L"late")};
    KVRegisterScriptCommandRows(Scripts(), rows);
    // The count stays at 0, its default, so it is held back until a later positional value needs
    // it.
    LateOptionCommand command;
    command.x = 5;
    command.word = L"z";
    std::wstring line = L"late";
    Scripts().FindCommandFactory(command)->Bind(&command)->WriteParam(line);
    // Writing the required z forces the held-back 0 into the line, ahead of -x 5. Without it the
    // line would be "late -x 5 z", and z would stand where the reader expects COUNT.
    EXPECT_EQ(line, L"late 0 -x 5 z");
    auto again = CreateCommand(line);
    ASSERT_NE(again, nullptr);
    // A cast to a reference throws on a wrong type, so no null check is needed.
    const auto& read = dynamic_cast<LateOptionCommand&>(*again);
    EXPECT_EQ(read.count, 0);
    EXPECT_EQ(read.x, 5);
    EXPECT_EQ(read.word, L"z");
}
