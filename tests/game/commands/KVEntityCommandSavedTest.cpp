/*
 * Saves commands to XML and loads them back, checking which parts are written, which are left out
 * and what an absent part reads as. The fixture's Write and Read go through a serializer bound to
 * a command pointer, and RoundTrip joins the two. A successful read puts a newly created command
 * into that pointer, which the test must then own; a failed read reports its message and leaves
 * the pointer alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../rv3/types/SznTestSupport.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/commands/KVEntityCommandSaved.h"

using namespace kvworldtest;

namespace kvcommandtest {

using Var = KVEntityCommandType::KVCommandVariableType;

// Commands written to XML text and read back in a game that knows object 7.
class SavedCommandTest : public testing::Test {
protected:
    std::string Write(KVEntityCommand& command) {
        // The serializer binds to the address of a pointer, so a local one is used to wrap the
        // caller's reference.
        KVEntityCommand* bound = &command;
        RV3XMLTree       tree(L"command");
        Binder().Bind(&bound).WriteXML(tree);
        return szntest::Xml(tree);
    }
    // Reads the text into the pointer; the error raised, or "".
    std::string Read(const std::string& text, KVEntityCommand*& into) {
        // Parsing stays outside the try block, so malformed XML is not mistaken for an error of
        // the command reader.
        RV3XMLTree tree = szntest::Parse(text.c_str());
        try {
            Binder().Bind(&into).ReadXML(tree);
        } catch (const RV3Exception& error) {
            return error.NarrowMessage();
        }
        return {};
    }
    // The command read back from its own written text.
    std::unique_ptr<KVEntityCommand> RoundTrip(KVEntityCommand& command) {
        KVEntityCommand* read = nullptr;
        // An ASSERT cannot be used in a function that returns a value, so a failed read only
        // records the failure here and may return null; callers that need the command check for
        // that.
        EXPECT_EQ(Read(Write(command), read), "");
        return std::unique_ptr<KVEntityCommand>(read);
    }
    std::unique_ptr<KVEntityCommand> Make(const KVTarget& target) {
        return KVEntityCommand::Create(host.registry, "Siege", target);
    }
    // The registry and the game are both supplied because a saved command names its type and
    // refers to its target by id.
    RV3Serializer<KVEntityCommand*> Binder() { return RV3Serializer<KVEntityCommand*>(&host.registry, &host.game); }

    szntest::EngineStrings strings;
    TestApp                host;
    TestWorld              world{host.game};
    // Must follow world, since members are initialised in the order of declaration and this one is
    // added through it.
    TestObject&            keep = world.Add(new TestObject(&host.app), 7);
};

}  // namespace kvcommandtest

using namespace kvcommandtest;

TEST_F(SavedCommandTest, TargetsComeBackAsTheirIdAndOffsetAllow) {
    world.Add(new TestObject(&host.app), 8);
    // Both targets are made while object 8 still exists and is then destroyed, leaving them with
    // references to something that is gone.
    KVTarget deadWithOffset(world.Ref(8), RV3Vector(2.0f, 3.0f));
    KVTarget dead(world.Ref(8));
    world.Destroy(8);
    struct Case {
        const char* what;
        KVTarget    target;
        int32_t     kind;       // read back
        uint32_t    id;         // read back
        bool        writesId;
        bool        writesOffset;
    };
    // A zero offset is not written, so a point at the origin comes back as no target at all. A
    // dead object loses its id but keeps its offset, and therefore returns as a plain point.
    const Case cases[] = {
        {"point at the origin", KVTarget(RV3Vector()), KVTarget::kKindNone, 0, false, false},
        {"point", KVTarget(RV3Vector(4.0f, -1.0f)), KVTarget::kKindPoint, 0, false, true},
        {"object", KVTarget(world.Ref(7)), KVTarget::kKindObject, 7, true, false},
        {"object, zero offset", KVTarget(world.Ref(7), RV3Vector()), KVTarget::kKindObject, 7, true, false},
        {"object with offset", KVTarget(world.Ref(7), RV3Vector(1.0f, 2.0f)), KVTarget::kKindObjectOffset, 7, true,
         true},
        {"dead object", dead, KVTarget::kKindNone, 0, false, false},
        {"dead object with offset", deadWithOffset, KVTarget::kKindPoint, 0, false, true},
        {"nothing", KVTarget(), KVTarget::kKindNone, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto command = Make(c.target);
        const std::string text = Write(*command);
        EXPECT_EQ(text.find("<targetid>") != std::string::npos, c.writesId) << text;
        EXPECT_EQ(text.find("<targetoffset>") != std::string::npos, c.writesOffset) << text;
        auto read = RoundTrip(*command);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetTarget().GetKind(), c.kind);
        EXPECT_EQ(read->GetTargetId(), c.id);
        // The x value is expected back only for kinds that contain the point bit; for the others
        // the point must read as 0.
        EXPECT_FLOAT_EQ(read->GetTarget().GetPoint().x, c.kind & KVTarget::kKindPoint ? c.target.GetPoint().x : 0.0f);
        EXPECT_EQ(read->IsTargetChosen(), command->IsTargetChosen());
        EXPECT_EQ(read->GetCommandKind(), KVEntityCommandType::kSiege);
    }
}

TEST_F(SavedCommandTest, AnIdTheGameDoesNotKnowReadsAsAnObjectTargetWithNoObject) {
    KVEntityCommand* read = nullptr;
    ASSERT_EQ(Read("<command><type>Siege</type><targetid>99</targetid><targetoffset>1 1</targetoffset></command>",
                   read),
              "");
    std::unique_ptr<KVEntityCommand> owned(read);
    // The kind records what the text held, an id and an offset, even though id 99 resolves to
    // nothing. The id reported afterwards is 0, not the 99 that was read.
    EXPECT_EQ(read->GetTarget().GetKind(), KVTarget::kKindObjectOffset);
    EXPECT_FALSE(read->GetTarget().GetObject().IsValid());
    EXPECT_EQ(read->GetTargetId(), 0u);
}

// A new command starts at -5, yet a missing key reads as 0. That is why 0 can be left out while -5
// has to be written.
TEST_F(SavedCommandTest, TheProgressDayIsWrittenUnlessZero) {
    auto fresh = Make(KVTarget());
    EXPECT_NE(Write(*fresh).find("<lastprogressday>-5</lastprogressday>"), std::string::npos) << Write(*fresh);
    EXPECT_FLOAT_EQ(RoundTrip(*fresh)->GetLastProgressDay(), -5.0f);
    fresh->SetLastProgressDay(0.0f);
    EXPECT_EQ(Write(*fresh).find("lastprogressday"), std::string::npos);
    EXPECT_FLOAT_EQ(RoundTrip(*fresh)->GetLastProgressDay(), 0.0f);
    fresh->SetLastProgressDay(12.25f);
    EXPECT_FLOAT_EQ(RoundTrip(*fresh)->GetLastProgressDay(), 12.25f);
}

TEST_F(SavedCommandTest, EveryVariableKindRoundTripsBitForBit) {
    auto command = Make(KVTarget());
    for (int32_t kind = 0; kind <= 36; ++kind) {
        KVEntityCommandType::KVCommandVariableData data{};
        // The patterns differ by kind and word, so swapped entries show up. The high bit in the
        // second word and all bits in the third catch a reader limited to signed numbers.
        data.words[0] = static_cast<uint32_t>(kind) * 1000u + 1u;
        data.words[1] = 0x80000000u | static_cast<uint32_t>(kind);
        // 0.1 has no exact binary form, which makes it a demanding value to carry through text.
        data.f = kind == 8 ? 0.1f : data.f;
        data.words[2] = 0xFFFFFFFFu;
        command->SetVariable(static_cast<Var>(kind), data);
    }
    const std::string text = Write(*command);
    for (const char* key : {"workrate", "workbonus", "formationtype", "formationwidth", "brigadeindex"})
        EXPECT_NE(text.find(std::string("type='") + key + "'"), std::string::npos) << key;
    auto read = RoundTrip(*command);
    ASSERT_NE(read, nullptr);
    // Equal sizes come first, because the loop below walks only the original's variables and would
    // miss extra ones.
    ASSERT_EQ(read->GetVariables().size(), command->GetVariables().size());
    for (const auto& [kind, data] : command->GetVariables()) {
        KVEntityCommandType::KVCommandVariableData back{};
        ASSERT_TRUE(read->GetVariable(kind, back)) << kind;
        // Compared as integers: read as a float, 0xFFFFFFFF is a NaN, which is not equal even to
        // itself.
        for (int w = 0; w < 3; ++w) EXPECT_EQ(back.words[w], data.words[w]) << kind << " word " << w;
    }
}

TEST_F(SavedCommandTest, ASingleNumberFillsTheFirstWord) {
    KVEntityCommand* read = nullptr;
    ASSERT_EQ(Read("<command><type>Siege</type><variable type=\"dir\">5</variable></command>", read), "");
    std::unique_ptr<KVEntityCommand> owned(read);
    KVEntityCommandType::KVCommandVariableData data{};
    ASSERT_TRUE(read->GetVariable(Var::kDir, data));
    // The words the text does not mention are zero, not left unset.
    EXPECT_EQ(data.words[0], 5u);
    EXPECT_EQ(data.words[1], 0u);
    EXPECT_EQ(data.words[2], 0u);
    EXPECT_EQ(read->GetErrorCode(), 0);
    EXPECT_TRUE(read->GetAllPathSearches().empty());
}

TEST_F(SavedCommandTest, AFailedReadLeavesThePointerAndAGoodOneReplacesIt) {
    auto earlier = Make(KVTarget(world.Ref(7)));
    // A second pointer to a command that earlier still owns, so the failing reads must neither
    // replace nor free it.
    KVEntityCommand* pending = earlier.get();
    struct Case {
        const char* text;
        const char* message;
    };
    // Variable names are case sensitive, since "Dir" is refused where "dir" is accepted. A command
    // without a type fails as a lookup of an empty name.
    const Case cases[] = {
        {"<command><type>Siege</type><variable>1 2 3</variable></command>",
         "Key named 'variable' was expected to have an attribute named 'type'."},
        {"<command><type>Siege</type><variable type=\"dir\">1</variable><variable type=\"dir\">2</variable>"
         "</command>",
         "Key named 'variable' with attribute type='dir' is a duplicate!"},
        {"<command><type>Siege</type><variable type=\"Dir\">1</variable></command>", "Dir"},
        {"<command><type>Teleport</type></command>", "Entity not found: command(Teleport)"},
        {"<command/>", "Entity not found: command()"},
    };
    for (const Case& c : cases) {
        const std::string error = Read(c.text, pending);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(pending, earlier.get());
    }
    // The earlier command goes when a good read replaces it.
    KVEntityCommand* released = earlier.release();
    ASSERT_EQ(Read("<command><type>Camp</type></command>", pending), "");
    std::unique_ptr<KVEntityCommand> owned(pending);
    EXPECT_NE(pending, released);
    EXPECT_EQ(pending->GetCommandKind(), KVEntityCommandType::kCamp);
}
