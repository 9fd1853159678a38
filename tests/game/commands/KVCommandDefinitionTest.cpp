/*
 * Loads command definitions from markup and checks the command types that result: the defaults for
 * absent keys, the conversion of given ones, and which bad values are refused or tolerated. Each
 * test fills its own CommandFiles, loads a definition, makes a command from it by name and reads
 * the type through that command. Load returns the error text, so an empty string means success and
 * has to be checked before Make.
 */
#include <gtest/gtest.h>

#include <string>

#include "CommandFixtures.h"

using namespace kvcommandtest;

// The article is the one key given here, because a definition without it is refused. The values
// below are the baseline that the other tests depart from.
TEST(command_definitions, AbsentKeysTakeTheirDefaults) {
    CommandFiles files;
    ASSERT_EQ(files.Load(Definition("plain", "<article>MoveArticle</article>")), "");
    auto command = files.Make("plain");
    const KVEntityCommandType& type = *command->GetCommandType();
    // The outer GetCommandType gave the definition, while this one gives its numeric kind. Leaving
    // the key out yields 0, but writing "Unknown" in it is an error.
    EXPECT_EQ(type.GetCommandType(), 0);
    EXPECT_EQ(type.GetArticle(), GetLanguage(kLanguageKV).GetIndex("MoveArticle"));
    EXPECT_FALSE(type.IsLastCommand());
    EXPECT_FALSE(type.IsParentMenu());
    EXPECT_EQ(type.GetCursor(), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(type.GetColour()[i], 1.0f);
    EXPECT_TRUE(type.ShowsRunningProgress());
    EXPECT_TRUE(type.ShowsTargetTag());
    EXPECT_FALSE(type.ShowsPendingProgress());
    EXPECT_FALSE(type.IsInterruptable());
    EXPECT_TRUE(type.ChangesActiveCommand());
    EXPECT_FALSE(type.UsesPath());
    EXPECT_FALSE(type.UsesOffset());
    EXPECT_FLOAT_EQ(type.GetMinTargetDistance(), 0.0f);
    EXPECT_FALSE(type.IsWork());
    EXPECT_TRUE(type.MustExitContainer());
    EXPECT_FALSE(type.TracksExperience());
    EXPECT_EQ(type.GetSiegeFormationUse(), KVEntityCommandType::kSiegeNever);
    EXPECT_EQ(type.GetFormationDisplay(), KVEntityCommandType::kFormationAlways);
    EXPECT_EQ(type.GetTargetMethod(), KVEntityCommandType::kTargetPosition);
    EXPECT_EQ(type.GetButtonIconSlot(), 0u);
    EXPECT_EQ(type.GetButtonTexture(), "resources\\images\\gui\\buttons01.tga");
    EXPECT_EQ(type.GetQueueIconSlot(), 32);
    // The default sound is 12, which differs from the 17 that an unrecognised sound name gives.
    EXPECT_EQ(type.GetExecuteSound(), 12);
    EXPECT_EQ(type.GetTargetMesh().typeName, "");
    EXPECT_EQ(type.GetAckMesh().className, "");
    // A command type answers to its own class and to the general UNKN one, but not to an unrelated
    // class such as BRGD.
    EXPECT_TRUE(type.IsA(KVEntityCommand::kClassId));
    EXPECT_TRUE(type.IsA(RV3MakeId("UNKN")));
    EXPECT_FALSE(type.IsA(RV3MakeId("BRGD")));
}

// Most values here are chosen to differ from the defaults, so a key that is skipped shows up as a
// failure: the queue icon slot is 7 and not 32, and the last-command flag is true and not false.
TEST(command_definitions, KeysAreReadByTheirTypes) {
    CommandFiles files;
    ASSERT_EQ(files.Load(Definition("siege", "<command>SIEGE</command><targetmethod>MOUSE</targetmethod>"
                                             "<mintargetdist>12.5</mintargetdist><article>SiegeArticle</article>"
                                             "<colour type=\"float\" numvals=\"4\">0.5, 0.25, 1, 0.75</colour><btniconslot>63</btniconslot>"
                                             "<btnicontexture>resources\\images\\gui\\buttons02.tga</btnicontexture>"
                                             "<queueiconslot>7</queueiconslot><lastcommand>true</lastcommand>"
                                             "<usesiegeformation>Information</usesiegeformation>"
                                             "<showformation>TargetChosen</showformation>"
                                             "<showprogress>false</showprogress><showactivetag>true</showactivetag>"
                                             "<work>true</work><trackxp>true</trackxp>"
                                             "<executesound>CommandSprint</executesound>"
                                             "<targetmesh><class>mesh</class><type>siegetarget</type></targetmesh>")),
              "");
    auto command = files.Make("siege");
    const KVEntityCommandType& type = *command->GetCommandType();
    EXPECT_EQ(type.GetCommandType(), KVEntityCommandType::kSiege);
    EXPECT_EQ(type.GetTargetMethod(), KVEntityCommandType::kTargetMouse);
    EXPECT_FLOAT_EQ(type.GetMinTargetDistance(), 12.5f);
    // Indices 1 and 3 pick 0.25 and 0.75 out of "0.5, 0.25, 1, 0.75", two different values, so a
    // shifted or repeated component is noticed.
    EXPECT_FLOAT_EQ(type.GetColour()[1], 0.25f);
    EXPECT_FLOAT_EQ(type.GetColour()[3], 0.75f);
    EXPECT_EQ(type.GetButtonIconSlot(), 63u);
    EXPECT_EQ(type.GetButtonTexture(), "resources\\images\\gui\\buttons02.tga");
    EXPECT_EQ(type.GetQueueIconSlot(), 7);
    EXPECT_TRUE(type.IsLastCommand());
    EXPECT_EQ(type.GetSiegeFormationUse(), KVEntityCommandType::kSiegeInformation);
    EXPECT_EQ(type.GetFormationDisplay(), KVEntityCommandType::kFormationTargetChosen);
    EXPECT_FALSE(type.ShowsRunningProgress());
    // The key behind this getter is showactivetag, while showprogress feeds ShowsRunningProgress
    // above. Both are set against their defaults, so swapping the two keys would fail here.
    EXPECT_TRUE(type.ShowsPendingProgress());
    EXPECT_TRUE(type.IsWork());
    EXPECT_TRUE(type.TracksExperience());
    EXPECT_EQ(type.GetExecuteSound(), 13);
    EXPECT_EQ(type.GetTargetMesh().className, "mesh");
    EXPECT_EQ(type.GetTargetMesh().typeName, "siegetarget");
}

// Bad values are handled in two ways. An unknown formation choice leaves the field at its default,
// while an unknown sound replaces the default 12 with 17. Neither stops the load, unlike an
// unknown command or target method.
TEST(command_definitions, UnknownChoicesKeepTheFieldAndUnknownSoundsAreSilent) {
    CommandFiles files;
    ASSERT_EQ(files.Load(Definition("odd", "<article>MoveArticle</article><usesiegeformation>sometimes"
                                           "</usesiegeformation><showformation>rarely</showformation>"
                                           "<executesound>trumpet</executesound>")),
              "");
    auto command = files.Make("odd");
    EXPECT_EQ(command->GetCommandType()->GetSiegeFormationUse(), KVEntityCommandType::kSiegeNever);
    EXPECT_EQ(command->GetCommandType()->GetFormationDisplay(), KVEntityCommandType::kFormationAlways);
    EXPECT_EQ(command->GetCommandType()->GetExecuteSound(), 17);
}

// Each case has one bad or lacking key, so the message can be tied to it. The target method case
// names a valid command and an article, which leaves "click" as the only thing to refuse.
TEST(command_definitions, RefusedDefinitionsSayWhy) {
    struct Case {
        const char* keys;
        const char* message;
    };
    const Case cases[] = {
        {"<command>Unknown</command><article>MoveArticle</article>", "Unknown command type: Unknown."},
        {"<command>Teleport</command><article>MoveArticle</article>", "Unknown command type: Teleport."},
        {"<command>Move</command><targetmethod>click</targetmethod><article>MoveArticle</article>",
         "Unknown target method: click"},
        {"<command>Move</command>", "All commands must have a valid article defined."},
    };
    for (const Case& c : cases) {
        // Fresh files for each case, so a definition or error left by the previous load cannot
        // affect the next one, which uses the same name.
        CommandFiles files;
        const std::string error = files.Load(Definition("bad", c.keys));
        // Looks for the message inside the error, so further text around it does not matter.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.keys << " -> " << error;
    }
}

// The definitions are read by data tools and windowless sessions too, which have no pointer to
// change: there a named cursor is the ordinary one (a game's pointer refuses a name it lacks).
TEST(command_definitions, ACursorReadWithoutAPointerIsTheOrdinaryOne) {
    // No application or window is set up here, so the cursor name has nothing to be looked up in.
    // It loads without an error and reads as 0, the same as when the key is absent.
    CommandFiles files;
    ASSERT_EQ(files.Load(Definition("pointed", "<command>Move</command><article>MoveArticle</article>"
                                               "<cursor>hand</cursor>")),
              "");
    EXPECT_EQ(files.Make("pointed")->GetCommandType()->GetCursor(), 0u);
}

// An article element that is present but empty is accepted and gives index 0. Leaving the element
// out altogether is what raises the error in the refusal test.
TEST(command_definitions, AnEmptyArticleLoadsAsNoText) {
    CommandFiles files;
    ASSERT_EQ(files.Load(Definition("blank", "<command>Move</command><article></article>")), "");
    EXPECT_EQ(files.Make("blank")->GetCommandType()->GetArticle(), 0u);
}
