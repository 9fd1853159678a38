/*
 * Pins the XML form of two link records, brigade to brigade and brigade to container, as their
 * serializers write and read it. A serializer is bound to a record the caller owns, then either
 * adds a named element under a root or fills the record from attributes. One test reads back the
 * tree it has just written; the other reads partial elements into records that already hold
 * values.
 */
#include "game/session/BrigadeLink.h"

#include <gtest/gtest.h>

#include <string>

#include "../../rv3/types/SznTestSupport.h"
#include "game/session/BrigadeInContainer.h"

namespace {

using szntest::Parse;
using szntest::Xml;

class gameserializersLinkRecordTest : public testing::Test {
protected:
    szntest::EngineStrings m_strings;
};

TEST_F(gameserializersLinkRecordTest, RecordsAreAttributesOfTheirElement) {
    BrigadeLink        link{7, 9, KVFormationManager::LinkDir::Behind};
    BrigadeInContainer carried{7, 31};
    RV3XMLTree         root(L"scenario");
    RV3Serializer<BrigadeInContainer>().Bind(&carried).WriteElementNotify(L"xref-brigade-container", root);
    RV3Serializer<BrigadeLink>().Bind(&link).WriteElementNotify(L"xref-brigade-brigade", root);
    EXPECT_EQ(
        "<scenario><xref-brigade-container brigade-id='7' container-id='31'/>"
        "<xref-brigade-brigade brigade1-id='7' brigade2-id='9' linkdir='behind'/></scenario>",
        Xml(root));

    BrigadeLink        readLink;
    BrigadeInContainer readCarried;
    // Read in the opposite order to the writing: each record is found by its element's name, not
    // by its position under the root.
    RV3Serializer<BrigadeLink>().Bind(&readLink).ReadElementNotify(L"xref-brigade-brigade", root);
    RV3Serializer<BrigadeInContainer>().Bind(&readCarried).ReadElementNotify(L"xref-brigade-container", root);
    EXPECT_EQ(9u, readLink.brigade2Id);
    EXPECT_EQ(KVFormationManager::LinkDir::Behind, readLink.linkDir);
    EXPECT_EQ(31u, readCarried.containerId);
}

TEST_F(gameserializersLinkRecordTest, AnAbsentAttributeLeavesItsFieldAsItWas) {
    BrigadeLink link{1, 2, KVFormationManager::LinkDir::Right};
    // ReadXMLNotify takes the element itself, so its tag does not matter. The record starts with
    // Right, a value the XML does not mention, to show that it is kept.
    RV3Serializer<BrigadeLink>().Bind(&link).ReadXMLNotify(Parse("<x brigade1-id='5' brigade2-id='6'/>"));
    EXPECT_EQ(5u, link.brigade1Id);
    EXPECT_EQ(6u, link.brigade2Id);
    EXPECT_EQ(KVFormationManager::LinkDir::Right, link.linkDir);

    BrigadeInContainer carried{1, 44};
    RV3Serializer<BrigadeInContainer>().Bind(&carried).ReadXMLNotify(Parse("<x brigade-id='3'/>"));
    EXPECT_EQ(3u, carried.brigadeId);
    EXPECT_EQ(44u, carried.containerId);

    EXPECT_EQ("RV3Exception: Unknown name 'up'.", szntest::Raised([&] {
                  RV3Serializer<BrigadeLink>().Bind(&link).ReadXMLNotify(Parse("<x linkdir='up'/>"));
              }));
}

}  // namespace
