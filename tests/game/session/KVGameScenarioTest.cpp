// Scenario fragments read into a game and written back: the game's own
// field list is not here yet, so a small one stands in for it, calling the
// steps and serializers the game's will call, in the game's order.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../../rv3/types/SznTestSupport.h"
#include "KVGameTestSupport.h"
#include "game/session/BrigadeInContainer.h"
#include "game/session/BrigadeLink.h"
#include "game/session/KVGame.h"
#include "rv3/types/RV3SznContainer.h"

namespace {

// The parts of a saved game each fixture holds.
enum Section : unsigned { Options = 1, Time = 2, Tips = 4, QuickSelect = 8, Plates = 16, Links = 32 };

class FakeScenario {
public:
    explicit FakeScenario(unsigned sections) : m_sections(sections), m_world(m_game, {7, 101, 205, 300}) {}

    void Write(RV3XMLTree& scenario) {
        if (Has(Options)) m_game.WriteSessionOptions(scenario);
        if (Has(Time)) MakeBoundSerializer(&m_game.GetGameTime()).WriteElementNotify(L"time", scenario);
        if (Has(Tips)) MakeBoundSerializer(&m_game.GetTipManager()).WriteElementNotify(L"tipmanager", scenario);
        if (Has(QuickSelect)) m_game.WriteQuickSelectGroups(scenario);
        if (Has(Plates))
            MakeBoundSerializer(&m_game.GetPressurePlateManager()).WriteElementNotify(L"pressureplates", scenario);
        if (Has(Links)) {
            RV3SznContainer carried(&m_carried);
            RV3SznContainer links(&m_links);
            MakeBoundSerializer(&carried).WriteElementNotify(L"xref-brigade-container", scenario);
            MakeBoundSerializer(&links).WriteElementNotify(L"xref-brigade-brigade", scenario);
        }
    }

    void Read(const RV3XMLTree& scenario) {
        if (Has(Options)) m_game.ReadSessionOptions(scenario);
        if (Has(Time)) MakeBoundSerializer(&m_game.GetGameTime()).ReadElementNotify(L"time", scenario);
        if (Has(Tips)) MakeBoundSerializer(&m_game.GetTipManager()).ReadElementNotify(L"tipmanager", scenario);
        if (Has(QuickSelect)) m_game.ReadQuickSelectGroups(scenario);
        if (Has(Plates))
            MakeBoundSerializer(&m_game.GetPressurePlateManager()).ReadElementNotify(L"pressureplates", scenario);
        if (Has(Links)) {
            RV3SznContainer carried(&m_carried);
            RV3SznContainer links(&m_links);
            MakeBoundSerializer(&carried).ReadElementNotify(L"xref-brigade-container", scenario);
            MakeBoundSerializer(&links).ReadElementNotify(L"xref-brigade-brigade", scenario);
        }
    }

private:
    bool Has(Section section) const { return (m_sections & section) != 0; }

    unsigned                        m_sections;
    KVGame                          m_game;
    kvtest::FakeWorld               m_world;
    std::vector<BrigadeInContainer> m_carried;
    std::vector<BrigadeLink>        m_links;
};

// The indented text form: one element per line, blank character data gone.
std::string Canonical(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.WriteIndented(out, "", true);
    return out.str();
}

RV3XMLTree ReadAndWrite(unsigned sections, const RV3XMLTree& document) {
    FakeScenario game(sections);
    game.Read(document);
    RV3XMLTree written(L"scenario");
    game.Write(written);
    return written;
}

class gameserializersRoundTripTest : public testing::Test {
protected:
    szntest::EngineStrings m_strings;
};

TEST_F(gameserializersRoundTripTest, FixturesReadBackAsWrittenAsTextAndThroughFastInfoset) {
    struct Case {
        const char* file;
        unsigned    sections;
    };
    const Case cases[] = {
        {"enums.xml", Options | Links},
        {"quickselect.xml", Time | Tips | QuickSelect},
        {"pressureplates.xml", Plates},
    };
    for (const Case& c : cases) {
        RV3XMLTree fixture;
        fixture.LoadFile(ToWide(std::string(KESTRION_TEST_DATA_DIR "/scenario/") + c.file));
        const RV3XMLTree written = ReadAndWrite(c.sections, fixture);
        EXPECT_EQ(Canonical(fixture), Canonical(written)) << c.file;

        std::stringstream binary;
        written.WriteFastInfoset(binary);
        binary.seekg(0);
        RV3XMLTree decoded;
        decoded.ReadFastInfoset(binary);
        EXPECT_TRUE(decoded.IsEqual(written)) << c.file;
        const RV3XMLTree again = ReadAndWrite(c.sections, decoded);
        EXPECT_TRUE(again.IsEqual(written)) << c.file << "\n" << Canonical(again);
    }
}

}  // namespace
