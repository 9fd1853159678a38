// "blockonbrigadeaction": waits until the head of a brigade's group has a
// pending order of a kind, read and written as a line of two words.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../ScriptCommandFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/scripts/KVTutorialScriptCommands.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3SznErrors.h"

namespace {

using Kind = KVEntityCommandType::KVCommand;

// The types outlive the game, whose brigades and orders refer to them.
struct BrigadeTypes {
    // Base classes are destroyed in the reverse of their listed order, and the fixture lists
    // BrigadeTypes ahead of ScriptCommandTest. Swapping the two would destroy these types first.
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::General, 1.0f);
    kvworldtest::TestCommandType moveType{KVEntityCommandType::kMove, "move"};
    kvworldtest::TestCommandType attackType{KVEntityCommandType::kAttack, "attack"};
};

// Three brigades: "head" leads "follower" in group layer 0, "alone" is in no group.
class scriptBlockOnBrigadeAction : protected BrigadeTypes, public scriptstest::ScriptCommandTest {
protected:
    // Registers "record" next to the command under test, so a script can show how far it has run.
    scriptBlockOnBrigadeAction() {
        const KVScriptCommandRow rows[] = {KVLiveRow<scriptstest::RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
        head = Add("head");
        follower = Add("follower");
        alone = Add("alone");
        // The link takes the reference that Add stored, not the raw pointer, so "head" must be
        // added before this line.
        follower->GetGroupLinks().SetLink(KVBrigade::GroupLinkFront, 0, headRef);
    }

    KVBrigade* Add(const std::string& tag) {
        auto ref = host.game->AddBrigade(new kvworldtest::TestBrigade(&host, troops.get(), 4));
        if (tag == "head") headRef = ref;
        ref->SetScriptTag(tag);
        return ref.Get();
    }
    // A null type clears the pending order, which lets a table row say "no order" with nullptr.
    void Pend(KVBrigade* brigade, KVEntityCommandType* type) {
        brigade->SetPendingCommand(type ? new KVEntityCommand(type) : nullptr);
    }
    // The empty script supplies the game in which the command looks up its tag; without a script
    // the command answers kFailed.
    int Run(const std::wstring& line) {
        auto command = CreateCommand(line);
        return command->Execute(33.0f, 33.0f, CreateScript(L""));
    }
    // WriteParam appends the parameters to a string that already holds the command's name, so the
    // result can be compared with the whole line.
    std::wstring Written(const std::wstring& line) {
        auto         command = CreateCommand(line);
        std::wstring written = L"blockonbrigadeaction";
        Scripts().FindCommandFactory(*command)->Bind(command.get())->WriteParam(written);
        return written;
    }

    KVBrigade::BrigadeRef        headRef;
    KVBrigade*                   head = nullptr;
    KVBrigade*                   follower = nullptr;
    KVBrigade*                   alone = nullptr;
};

TEST_F(scriptBlockOnBrigadeAction, AnswersFromThePendingOrderOfTheGroupsHead) {
    constexpr int kDone = RV3ScriptCommand::kDone, kBlocked = RV3ScriptCommand::kBlocked,
                  kFailed = RV3ScriptCommand::kFailed;
    struct Case {
        const char*          what;
        KVEntityCommandType* headOrder;
        KVEntityCommandType* followerOrder;
        const wchar_t*       line;
        int                  answer;
    };
    // The order is read from the group's head, whichever member the line names. With the head idle
    // and the follower moving, "follower move" stays blocked; with the head moving, it is done.
    // The word "unknown" matches the absence of an order, so it is done on an idle head and
    // blocked on a moving one.
    const Case cases[] = {
        {"no order waiting for none", nullptr, nullptr, L"blockonbrigadeaction head unknown", kDone},
        {"no order waiting for a move", nullptr, nullptr, L"blockonbrigadeaction head move", kBlocked},
        {"a move waiting for a move", &moveType, nullptr, L"blockonbrigadeaction head move", kDone},
        {"an attack waiting for a move", &attackType, nullptr, L"blockonbrigadeaction head move", kBlocked},
        {"a move waiting for none", &moveType, nullptr, L"blockonbrigadeaction head unknown", kBlocked},
        {"a follower of a moving head", &moveType, nullptr, L"blockonbrigadeaction follower move", kDone},
        {"a moving follower of an idle head", nullptr, &moveType, L"blockonbrigadeaction follower move", kBlocked},
        {"an idle follower of a moving head", &moveType, nullptr, L"blockonbrigadeaction follower unknown",
         kBlocked},
        {"a brigade in no group", nullptr, nullptr, L"blockonbrigadeaction alone unknown", kDone},
        {"a tag of another case", nullptr, nullptr, L"blockonbrigadeaction Head unknown", kFailed},
        {"an unknown tag", nullptr, nullptr, L"blockonbrigadeaction nobody unknown", kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both orders are set again for each row, null included, so no row inherits an order from
        // the one before.
        Pend(head, c.headOrder);
        Pend(follower, c.followerOrder);
        EXPECT_EQ(Run(c.line), c.answer);
        // This holds for the rows with an unknown tag too: reading a line doesn't look the brigade
        // up, so that failure appears only in Execute.
        EXPECT_EQ(Written(c.line), c.line) << "the line writes back as read";
    }
}

// Only the answer changes: the wait ends the update after the order arrives.
TEST_F(scriptBlockOnBrigadeAction, HoldsItsScriptUntilTheOrderArrives) {
    // The second line runs only once the first stops blocking, so an empty record means the script
    // is still waiting.
    CreateScript(L"blockonbrigadeaction follower move\nrecord after");
    Think();
    Think();
    EXPECT_TRUE(host.record.empty());
    // The script names the follower, yet the order goes to the head. One Think then both ends the
    // wait and runs "record after".
    Pend(head, &moveType);
    Think();
    EXPECT_EQ(host.record, std::vector<std::wstring>{L"after"});
}

TEST_F(scriptBlockOnBrigadeAction, FailsOutsideAGame) {
    auto command = CreateCommand(L"blockonbrigadeaction head unknown");
    EXPECT_EQ(command->Execute(0.0f, 0.0f, nullptr), RV3ScriptCommand::kFailed);
}

TEST_F(scriptBlockOnBrigadeAction, RefusesALineWithoutAKnownKind) {
    // The engine's text carries a %NAME% placeholder for the refused word. Kinds are matched by
    // letter case: "move" is read, "Move" is not.
    std::wstring unknown = scriptstest::EngineText(13);
    ReplaceAll(unknown, L"%NAME%", L"Move");
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"blockonbrigadeaction head Move"); }), ToUTF8(unknown));
    // A missing word raises a different exception from an unknown one, and does so while the line
    // is read, before anything runs.
    EXPECT_THROW(CreateCommand(L"blockonbrigadeaction head"), RV3ExceptionUnexpectedEndOfParams);
    EXPECT_THROW(CreateCommand(L"blockonbrigadeaction"), RV3ExceptionUnexpectedEndOfParams);
}

TEST_F(scriptBlockOnBrigadeAction, ASavedGameMayStartIt) {
    EXPECT_TRUE(CreateCommand(L"blockonbrigadeaction head move")->MayRunFromSavedGame());
}

}  // namespace
