// The campaign list read into its tree: keys in any order, the first of a
// name counting, sub-lists at any depth with their parent links, deep
// copies, the picture's sprite type and a text key the game lacks.

#include <gtest/gtest.h>

#include <string>

#include "../app/settings/SettingsTestSupport.h"
#include "../session/TestSession.h"
#include "game/dialogs/KVEntityCampaignBox.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"

namespace {

// Reads lists from text inside a session, since text keys are looked up in the game's language and
// pictures are turned into entity types of the session's manager.
class CampaignList : public settingstest::SettingsFixture {
protected:
    CampaignList() {
        // Set before the session is made from the spec on the next line.
        spec.configuration = true;
        session = std::make_unique<kvtest::TestSession>(spec);
        // Has to come before any list is read, because reading a picture adds a sprite type to
        // this manager.
        RegisterEngineEntityClasses(Entities());
    }
    RV3EntityManager& Entities() { return dynamic_cast<RV3EntityManager&>(*session->GetEntityManager()); }
    // The tree read from the list's text, as the chooser reads its file.
    KVCampaignEntry ReadList(const std::string& text) {
        // The parsed text hangs below this helper node, so the list itself is its first child. The
        // node ends with the function, while the tree is returned by value with its parent links
        // still matching.
        RV3ConfigNode root(session.get(), "campaignlist", 0);
        root.ParseText(text.c_str(), text.size());
        KVCampaignEntry tree;
        tree.Read(*root.Children().front());
        return tree;
    }
    // Gives the language's own entry, so the tests compare which entry was found and not how its
    // text reads.
    static const RV3LanguageEntry* Text(const char* key) { return GetLanguage(kLanguageKV).GetStringByName(key); }

    // Declared before the session and therefore destroyed after it.
    kvtest::SessionSpec                  spec;
    std::unique_ptr<kvtest::TestSession> session;
};

// The name attribute identifies an entry, while the name element is the key of its title. The
// second name element of the first campaign is there to be ignored, and the two twins share one
// name.
const char kList[] =
    "<campaignlist name=\"root\">"
    "  <campaign name=\"first\"><campaignfile>resources\\entities\\campaigns\\first.xml</campaignfile>"
    "    <factionnum>2</factionnum><name>Abdera</name><numcities>4</numcities><desc>TITLE</desc>"
    "    <name>TOOLTIP</name><showheader>true</showheader><capital>Abdera::TITLE</capital></campaign>"
    "  <campaign name=\"set\"><name>TITLE</name>"
    "    <campaign name=\"inner\"><disabled>true</disabled>"
    "      <campaign name=\"deep\"/><campaign name=\"deeper\"/></campaign>"
    "    <campaign name=\"twin\"/><campaign name=\"twin\"/></campaign>"
    "</campaignlist>";

TEST_F(CampaignList, EntriesReadTheirKeysInAnyOrderAndTheirSubListsAtAnyDepth) {
    const KVCampaignEntry tree = ReadList(kList);
    EXPECT_EQ(tree.name, L"root");
    ASSERT_EQ(tree.children.size(), 2u);
    const KVCampaignEntry& first = tree.children.front();
    EXPECT_EQ(first.name, L"first");
    EXPECT_EQ(first.title, Text("Abdera")) << "the first of a key counts";
    EXPECT_EQ(first.description, Text("TITLE"));
    EXPECT_EQ(first.capital, Text("Abdera::TITLE"));
    // A key that is not in the list leaves null here, and further down a missing disabled leaves
    // false.
    EXPECT_EQ(first.location, nullptr);
    EXPECT_EQ(first.cityCount, 4);
    EXPECT_EQ(first.factionNumber, 2);
    EXPECT_TRUE(first.showHeader);
    EXPECT_FALSE(first.disabled);
    EXPECT_EQ(first.campaignFile, L"resources\\entities\\campaigns\\first.xml");
    EXPECT_TRUE(first.children.empty());

    const KVCampaignEntry& set = tree.children.back();
    ASSERT_EQ(set.children.size(), 3u);
    const KVCampaignEntry& inner = set.children.front();
    EXPECT_TRUE(inner.disabled);
    ASSERT_EQ(inner.children.size(), 2u);
    EXPECT_EQ(inner.children.back().name, L"deeper");
    // Every entry names its holder, at every depth.
    EXPECT_EQ(first.parent, &tree);
    EXPECT_EQ(inner.parent, &set);
    EXPECT_EQ(inner.children.front().parent, &inner);

    // The search goes by name: the last child stands at 2, but the twin at 1 is found before it.
    EXPECT_EQ(set.IndexOfChild(set.children.back()), 1u) << "of two with one name, the first";
    KVCampaignEntry stranger;
    stranger.name = L"nobody";
    // A name that is not found gives 0, the same answer as for the first child.
    EXPECT_EQ(set.IndexOfChild(stranger), 0u);
    EXPECT_EQ(tree.IndexOfChild(set), 1u);
}

TEST_F(CampaignList, ACopyIsDeepAndItsEntriesNameTheirNewHolders) {
    const KVCampaignEntry tree = ReadList(kList);
    KVCampaignEntry copy = tree;
    const KVCampaignEntry& set = copy.children.back();
    EXPECT_EQ(copy.children.front().parent, &copy);
    EXPECT_EQ(set.children.front().parent, &set);
    EXPECT_EQ(set.children.front().children.front().parent, &set.children.front());
    // Different addresses show that the copy has entries of its own two levels down.
    EXPECT_NE(&set.children.front(), &tree.children.back().children.front());

    KVCampaignEntry moved = std::move(copy);
    // The moved tree lives at a new address, so its children's parent links have to be set again,
    // just as after a copy.
    EXPECT_EQ(moved.children.front().parent, &moved);
    KVCampaignEntry assigned;
    assigned = tree;
    EXPECT_EQ(assigned.children.back().children.front().parent, &assigned.children.back());
}

TEST_F(CampaignList, APictureBecomesASpriteTypeOfItsOwnSizedForTheHeader) {
    const KVCampaignEntry tree = ReadList(
        "<campaignlist><campaign name=\"a\"><image>pictures\\a.dds</image></campaign>"
        "<campaign name=\"b\"><image>pictures\\b.dds</image></campaign></campaignlist>");
    const KVCampaignEntry& a = tree.children.front();
    const KVCampaignEntry& b = tree.children.back();
    EXPECT_EQ(a.pictureClass, "guisprite");
    EXPECT_FALSE(a.pictureType.empty());
    EXPECT_NE(a.pictureType, b.pictureType) << "each picture its own type";
    // The type is found under the class and the name noted in the entry, so the entry alone is
    // enough to reach its picture.
    auto* sprite = dynamic_cast<RV3EntityGUISpriteType*>(
        Entities().FindEntityType(a.pictureClass, a.pictureType, kRV3ClassGSPR));
    ASSERT_NE(sprite, nullptr);
    // The header's shape of 256 by 160, which is 1.6.
    EXPECT_FLOAT_EQ(sprite->GetAspect(), 256.0f / 160.0f);
}

TEST_F(CampaignList, ATextKeyTheGameLacksRaises) {
    // Unlike a key left out, which gives null, a key with no text behind it stops the reading of
    // the whole list.
    EXPECT_THROW(ReadList("<campaignlist><campaign><name>NoSuchCampaignText</name></campaign></campaignlist>"),
                 RV3LanguageException);
}

}  // namespace
