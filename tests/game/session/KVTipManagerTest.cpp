/*
 * Checks that a KVTipManager writes an element for each topic already shown and that reading them
 * back gives the same set.
 */
#include "game/session/KVTipManager.h"

#include <gtest/gtest.h>

#include <string>

#include "../../rv3/types/SznTestSupport.h"

namespace {

using szntest::Xml;

TEST(gameserializersTipManagerTest, OnlyShownTopicsAreWrittenEachUnderItsKey) {
    KVTipManager tips;
    RV3XMLTree   none(L"scenario");
    MakeBoundSerializer(&tips).WriteElementNotify(L"tipmanager", none);
    EXPECT_EQ("<scenario><tipmanager/></scenario>", Xml(none));

    // Topics 0, 18 and 23 give the three elements expected below, in that order.
    tips.SetShown(0, true);
    tips.SetShown(18, true);
    tips.SetShown(23, true);
    RV3XMLTree tree(L"scenario");
    MakeBoundSerializer(&tips).WriteElementNotify(L"tipmanager", tree);
    EXPECT_EQ(
        "<scenario><tipmanager><merginggenerals>true</merginggenerals><fires>true</fires><raiding>true</raiding>"
        "</tipmanager></scenario>",
        Xml(tree));

    // Reading sets every topic: the ones without an element become unshown.
    KVTipManager read;
    // Topic 5 has no element in the text, so a reader that merely set the topics it found would
    // leave it shown and fail the comparison.
    read.SetShown(5, true);
    RV3XMLTree text;
    text.LoadTextFromMemory(Xml(tree));
    MakeBoundSerializer(&read).ReadElementNotify(L"tipmanager", text);
    for (std::size_t topic = 0; topic < KVTipManager::kTopicCount; ++topic)
        EXPECT_EQ(tips.IsShown(topic), read.IsShown(topic)) << KVTipManager::TopicKeys[topic];
}

}  // namespace
