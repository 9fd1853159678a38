// The tip manager over a game scene: reading the two tip lists, showing a
// tutorial tip once per game as news, the loading tips' rotation through
// the settings, and the data set's lists against the game's texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../gamescene/GameSceneTestSupport.h"
#include "ScopedLanguageTables.h"
#include "TestHome.h"
#include "game/KVLanguageModule.h"
#include "game/session/KVTipManager.h"
#include "game/present/KVExplicitNewsTag.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using gamescenetest::GameSceneFixture;

// Two articles of our own on top of the build's texts: one with a heading
// and two paragraphs, one without a paragraph; and three loading tips.
const char kArticles[] =
    "%%LANGUAGE=English\n"
    "%%NAME=TipFires\n"
    "%%STRING=<h1>Fire</h1><p>Burning fields feed nobody.</p><p>Second paragraph.</p>\n"
    "%%NAME=TipFires::ARTICLETITLE\n"
    "%%STRING=Fires\n"
    "%%NAME=TipBare\n"
    "%%STRING=No paragraph here.\n"
    "%%NAME=TipBare::ARTICLETITLE\n"
    "%%STRING=Bare\n"
    "%%NAME=TipUntitled\n"
    "%%STRING=<p>Nobody named me.</p>\n"
    "%%NAME=LoadA\n"
    "%%STRING=Tip A\n"
    "%%NAME=LoadB\n"
    "%%STRING=Tip B\n"
    "%%NAME=LoadC\n"
    "%%STRING=Tip C\n";

class TipTables {
public:
    // m_saved is a member and so is constructed before this body touches the language tables. The
    // test's own articles are loaded last, on top of the build's texts.
    TipTables() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        const std::string path = std::string(KESTRION_TEST_HOME) + "/tiptexts.str";
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before LoadFile reads it.
        std::ofstream(path, std::ios::binary) << kArticles;
        GetLanguage(kLanguageKV).LoadFile(path, "English");
    }

private:
    ScopedLanguageTables m_saved;
};

class TipManagerTest : public GameSceneFixture {
protected:
    // The lists a test writes lie over the data set's own.
    TipManagerTest() : GameSceneFixture(SessionOf()) {}
    void Write(const wchar_t* path, const std::string& text) { session.memoryFiles->Add(path, text); }
    // Wraps the tips in the root element that the loader expects. A test that needs another root
    // calls Write directly.
    void WriteTutorialTips(const std::string& tips) {
        Write(L"resources\\data\\tutorialtips.xnt", "<tutorialtips>" + tips + "</tutorialtips>");
    }
    KVTipManager& Tips() { return game->GetTipManager(); }
    // The explicit news the scene lists.
    std::vector<KVExplicitNewsTag*> News() {
        // Collects afresh on each call and skips tags of other kinds. The pointers are borrowed
        // from the scene's tag list.
        std::vector<KVExplicitNewsTag*> out;
        for (auto it = scene->tags.Begin(); it.IsValid(); ++it)
            if (auto* news = dynamic_cast<KVExplicitNewsTag*>(it.Get())) out.push_back(news);
        return out;
    }
    static std::wstring Tooltip(KVExplicitNewsTag& news) { return news.GetTooltip().text.Expand(); }

    // Declared in the derived fixture, so the texts are loaded once the base fixture is up and are
    // dropped before it is torn down.
    TipTables tables;
};

// Turns the outcome into a string, so that a call that fails to raise shows up as a plain mismatch
// with the expected message. Exceptions not derived from RV3Exception pass through.
std::string Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& error) {
        return error.what();
    }
    return "nothing raised";
}

TEST_F(TipManagerTest, ATipShowsOnceAsNewsWithItsTitleFirstParagraphAndArticleScript) {
    WriteTutorialTips("<tip id=\"fires\">TipFires</tip>");
    ASSERT_EQ(1, Tips().LoadTips());
    game->SetGameScene(scene.get());

    // Topic 18 is the one that the key "fires" stands for. Both calls are the same on purpose: the
    // first marks the topic as shown, and the second must find that mark and add no news.
    Tips().ShowTip(18, scene.get());
    Tips().ShowTip(18, scene.get());
    const std::vector<KVExplicitNewsTag*> news = News();
    ASSERT_EQ(1u, news.size()) << "the second call shows nothing";
    EXPECT_TRUE(Tips().IsShown(18));
    const std::wstring tooltip = Tooltip(*news[0]);
    EXPECT_NE(std::wstring::npos, tooltip.find(L"Fires")) << ToUTF8(tooltip);
    EXPECT_NE(std::wstring::npos, tooltip.find(L"<p>Burning fields feed nobody.</p>")) << ToUTF8(tooltip);
    EXPECT_EQ(std::wstring::npos, tooltip.find(L"Second paragraph")) << ToUTF8(tooltip);
    EXPECT_EQ(std::wstring::npos, tooltip.find(L"<h1>")) << ToUTF8(tooltip);
    game->SetGameScene(nullptr);
}

TEST_F(TipManagerTest, WithoutASceneOrATipNothingShowsAndTheTopicStaysUnshown) {
    WriteTutorialTips("<tip id=\"fires\">TipFires</tip>");
    Tips().LoadTips();
    // Without a scene the topic must not be marked as shown, otherwise the tip would be lost for
    // the rest of the game. The same call with a scene then succeeds.
    Tips().ShowTip(18, nullptr);
    EXPECT_FALSE(Tips().IsShown(18)) << "shown later, once there is a scene";
    Tips().ShowTip(18, scene.get());
    EXPECT_TRUE(Tips().IsShown(18));

    Tips().ShowTip(15, scene.get());
    EXPECT_FALSE(Tips().IsShown(15)) << "no tip names an article for the topic";
    EXPECT_EQ(1u, News().size());
}

TEST_F(TipManagerTest, AnArticleWithoutParagraphShowsTheStandardBodyAndOneWithoutTitleRaisesBeforeShowing) {
    WriteTutorialTips("<tip id=\"winter\">TipBare</tip><tip id=\"walls\">TipUntitled</tip>");
    Tips().LoadTips();
    Tips().ShowTip(15, scene.get());
    ASSERT_EQ(1u, News().size());
    // TipBare has a title but no <p> element, so the body is taken from text 4518 of the game.
    EXPECT_NE(std::wstring::npos, Tooltip(*News()[0]).find(GetLanguage(kLanguageKV).GetString(4518)->text));

    // TipUntitled loads without complaint, because its title is looked up only when the tip is
    // shown. The exception has to come before the topic is marked and before a tag is added, so
    // both checks after it find the state unchanged.
    EXPECT_THROW(Tips().ShowTip(17, scene.get()), RV3LanguageException);
    EXPECT_FALSE(Tips().IsShown(17));
    EXPECT_EQ(1u, News().size());
}

TEST_F(TipManagerTest, AShownTopicStaysShownThroughTheSavedGame) {
    WriteTutorialTips("<tip id=\"fires\">TipFires</tip>");
    Tips().LoadTips();
    Tips().ShowTip(18, scene.get());
    RV3XMLTree saved(L"scenario");
    MakeBoundSerializer(&Tips()).WriteElementNotify(L"tipmanager", saved);
    // The one topic shown is written under its key, and topics not yet shown leave no element.
    EXPECT_EQ("<scenario><tipmanager><fires>true</fires></tipmanager></scenario>", gamescenetest::Text(saved));

    // A second manager on the same session starts with nothing shown and learns about the topic
    // only from the saved element. It shares the scene with the first manager, so the one piece of
    // news counted below is the one shown before saving.
    KVTipManager loaded(&session);
    WriteTutorialTips("<tip id=\"fires\">TipFires</tip>");
    loaded.LoadTips();
    MakeBoundSerializer(&loaded).ReadElementNotify(L"tipmanager", saved);
    loaded.ShowTip(18, scene.get());
    EXPECT_EQ(1u, News().size()) << "the loaded game had shown it already";
}

TEST(TipParagraph, TheFirstParagraphIsCutFromItsOpeningTagToTheNextClosingOne) {
    // The paragraph includes its tags, and the search for the closing tag starts from the opening
    // one. In "a</p>b<p>One</p>" the opening tag is at index 6, so the closing tag at index 1 is
    // passed over and the result is "<p>One</p>".
    struct Case {
        const wchar_t* article;
        bool           found;
        const wchar_t* paragraph;
    } const cases[] = {
        {L"<h1>T</h1><p>One</p><p>Two</p>", true, L"<p>One</p>"},
        {L"<p>Only", false, L""},
        {L"No paragraph", false, L""},
        // A closing tag before the first paragraph is not its end.
        {L"a</p>b<p>One</p>", true, L"<p>One</p>"},
        {L"a</p>b<p>One", false, L""},
        {L"<p></p>", true, L"<p></p>"},
    };
    for (const Case& c : cases) {
        // Starts with old content so that the failing cases prove the output is emptied and not
        // just left alone.
        std::wstring paragraph = L"stale";
        EXPECT_EQ(c.found, KVTipManager::FirstParagraph(c.article, paragraph)) << ToUTF8(c.article);
        EXPECT_EQ(c.paragraph, paragraph) << ToUTF8(c.article);
    }
}

TEST_F(TipManagerTest, ListsAreReadInFileOrderAndBadOrMissingOnesAddNothing) {
    EXPECT_EQ(0, KVTipManager().LoadTips()) << "nothing read without an application";
    // Neither file: nothing, and no error.
    kvtest::TestSession bare({.files = kvtest::SessionFiles::MemoryOverData});
    KVTipManager none(&bare);
    // Missing files still count as a successful load, with the result 1. The result 0 belongs to
    // the manager without an application above.
    ASSERT_EQ(1, none.LoadTips());
    for (std::size_t topic = 0; topic < KVTipManager::kTopicCount; ++topic) EXPECT_EQ(nullptr, none.GetTip(topic));
    EXPECT_TRUE(none.GetLoadingTipKeys().empty());

    // A later tip of a topic replaces the earlier; a tip without a key is passed over.
    WriteTutorialTips("<tip id=\"fires\">TipBare</tip><tip id=\"fires\">TipFires</tip><tip id=\"winter\"/>");
    Write(L"resources\\data\\loadingtips.xnt", "<loadingtips><tip>LoadB</tip><tip/><tip>LoadA</tip></loadingtips>");
    ASSERT_EQ(1, Tips().LoadTips());
    ASSERT_NE(nullptr, Tips().GetTip(18));
    EXPECT_EQ("TipFires", Tips().GetTip(18)->name);
    EXPECT_EQ(nullptr, Tips().GetTip(15));
    EXPECT_EQ((std::vector<std::string>{"LoadB", "LoadA"}), Tips().GetLoadingTipKeys());

    // A new manager is used so that nothing read before can hide the outcome. The two root
    // elements are swapped between the files, and each list is then ignored as a whole although
    // its tips are well formed.
    KVTipManager wrongRoot(&session);
    Write(L"resources\\data\\tutorialtips.xnt", "<loadingtips><tip id=\"fires\">TipFires</tip></loadingtips>");
    Write(L"resources\\data\\loadingtips.xnt", "<tutorialtips><tip>LoadA</tip></tutorialtips>");
    wrongRoot.LoadTips();
    EXPECT_EQ(nullptr, wrongRoot.GetTip(18));
    EXPECT_TRUE(wrongRoot.GetLoadingTipKeys().empty());
}

TEST_F(TipManagerTest, AnUnknownTopicOrArticleRaisesOutOfLoading) {
    WriteTutorialTips("<tip id=\"Fires\">TipFires</tip>");
    EXPECT_EQ("Unknown tip: Fires", Raised([&] { Tips().LoadTips(); })) << "topic keys are case-sensitive";
    WriteTutorialTips("<tip>TipFires</tip>");
    // A tip without an id is treated as one with an empty name, so the message ends after the
    // colon. This differs from a tip without a key, which is passed over silently.
    EXPECT_EQ("Unknown tip: ", Raised([&] { Tips().LoadTips(); }));
    WriteTutorialTips("<tip id=\"fires\">NoSuchArticle</tip>");
    EXPECT_THROW(Tips().LoadTips(), RV3LanguageException);
    EXPECT_EQ(23, KVTipManager::TopicFromName("raiding"));
}

TEST_F(TipManagerTest, LoadingTipsComeInRotationAndTheSettingKeepsThePlace) {
    EXPECT_EQ(nullptr, Tips().GetNextLoadingTip()) << "no tips";
    EXPECT_EQ(0u, session.settings.NextLoadingTip);

    Write(L"resources\\data\\loadingtips.xnt",
          "<loadingtips><tip>LoadA</tip><tip>LoadB</tip><tip>LoadC</tip></loadingtips>");
    Tips().LoadTips();
    std::string shown;
    std::vector<uint32_t> places;
    for (int i = 0; i < 5; ++i) {
        const RV3LanguageEntry* tip = Tips().GetNextLoadingTip();
        ASSERT_NE(nullptr, tip);
        shown += tip->name.back();
        places.push_back(session.settings.NextLoadingTip);
    }
    EXPECT_EQ("ABCAB", shown);
    // The setting holds the place after the tip just given. With three tips it reaches 3, which is
    // past the last index 2; the next call starts again at LoadA and stores 1. The wrap thus
    // happens when a tip is asked for, not when the place is stored.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 1, 2}), places);

    // Place 7 can be left over from a longer list. It is treated like any place past the end: the
    // first tip is given and 1 is stored.
    session.settings.NextLoadingTip = 7;
    EXPECT_EQ("LoadA", Tips().GetNextLoadingTip()->name) << "a place past a shorter list starts again";
    EXPECT_EQ(1u, session.settings.NextLoadingTip);
}

// The data set's lists, through the game's own start: every topic has an
// article with a title and a first paragraph, and there are five loading
// tips, each a text of the game.
TEST(TipData, TheDataSetNamesAnArticleForEveryTopicAndFiveLoadingTips) {
    TipTables tables;
    kvtest::TestSession session(
        {.files = kvtest::SessionFiles::DataFolder, .dataFolder = KESTRION_BUILD_DATA_DIR, .settings = true});
    KVTipManager& tips = session.game->GetTipManager();
    ASSERT_EQ(1, tips.LoadTips());
    const RV3Language& texts = GetLanguage(kLanguageKV);
    for (std::size_t topic = 0; topic < KVTipManager::kTopicCount; ++topic) {
        const RV3LanguageEntry* article = tips.GetTip(topic);
        ASSERT_NE(nullptr, article) << KVTipManager::TopicKeys[topic];
        const RV3LanguageEntry* title = nullptr;
        // ShowTip raises for an article without this title entry, so a data set that lacks one
        // would fail only when the tip came up in play.
        EXPECT_TRUE(texts.TryGetEntry(article->name + "::ARTICLETITLE", title)) << article->name;
        std::wstring paragraph;
        EXPECT_TRUE(KVTipManager::FirstParagraph(article->text, paragraph)) << article->name;
    }
    ASSERT_EQ(5u, tips.GetLoadingTipKeys().size());
    // Five calls go once round a list of five from whatever place the settings hold, so each tip's
    // text is checked once.
    for (int i = 0; i < 5; ++i) {
        const RV3LanguageEntry* tip = tips.GetNextLoadingTip();
        ASSERT_NE(nullptr, tip);
        EXPECT_FALSE(tip->text.empty()) << tip->name;
    }
    for (int32_t text : {4517, 4518}) EXPECT_FALSE(texts.GetString(static_cast<uint32_t>(text))->text.empty());
}

}  // namespace
