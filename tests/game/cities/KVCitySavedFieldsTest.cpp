// A city's saved fields and the commandable object's under them: each away from its default, read
// in, saved, read into a fresh city and saved again, they come back the same and so does the text.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "CityFixture.h"
#include "game/cities/KVCity.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

using namespace kvcitytest;

namespace citysavedtest {

using savedtext::Element;
using savedtext::Text;

// Works on KVCity itself, so that loading and saving run without a test subclass in between.
class CitySavedFields : public CityTest {
protected:
    // A real city listed in the world, read from the element.
    KVCity& Read(const RV3XMLTree& element, uint32_t id) {
        // The city is listed under its id and given its own reference before Load runs.
        KVCity& city = world.Add(new KVCity(app), id);
        city.SetListRef(world.Ref(id));
        city.Load(element);
        return city;
    }
};

TEST_F(CitySavedFields, EveryFieldAwayFromItsDefaultComesBackInAFreshCity) {
    // The text serves twice, as the input and as the exact output expected from a save; the check
    // reads the value through the city's getter.
    struct Field {
        const char* name;
        const char* text;
        std::function<void(const KVCity&)> check;
    };
    // The fractions are exact in binary, so they compare equal and print back unchanged. Natives
    // of 6 under a most of 8, and recruits of 33.5 rather than 6 times 10, differ from what a read
    // fills in by itself, so a field that was ignored would show. Faction names are read into
    // indices and must be saved as names again.
    const Field fields[] = {
        {"scripttag", "Abdera", [](const KVCity& c) { EXPECT_EQ(c.GetScriptTag(), "Abdera"); }},
        {"id", "40", [](const KVCity& c) { EXPECT_EQ(c.GetID(), 40u); }},
        {"faction", "athens", [](const KVCity& c) { EXPECT_EQ(c.GetOwnFactionIndex(), 1); }},
        {"captorfaction", "sparta", [](const KVCity& c) { EXPECT_EQ(c.GetCaptorFaction(), 2); }},
        {"walls", "0.5", [](const KVCity& c) { EXPECT_EQ(c.GetWalls(), 0.5f); }},
        {"wallsdefensemult", "1.5", [](const KVCity& c) { EXPECT_EQ(c.GetWallsDefenseMult(), 1.5f); }},
        {"maxpop", "8", [](const KVCity& c) { EXPECT_EQ(c.GetMaxPopulation(), 8u); }},
        {"totnatpop", "6", [](const KVCity& c) { EXPECT_EQ(c.GetNativePopulation(), 6.0f); }},
        {"availablerecruits", "33.5", [](const KVCity& c) { EXPECT_EQ(c.GetAvailableRecruits(), 33.5f); }},
        {"burnlevel", "0.25", [](const KVCity& c) { EXPECT_EQ(c.GetBurnLevel(), 0.25f); }},
        {"activeburnlevel", "0.125", [](const KVCity& c) { EXPECT_EQ(c.GetActiveBurnLevel(), 0.125f); }},
        {"hitpoints", "12.5", [](const KVCity& c) { EXPECT_EQ(c.GetHitPoints(), 12.5f); }},
        {"dontrebel", "true", [](const KVCity& c) { EXPECT_TRUE(c.GetDontRebel()); }},
        {"rebelling", "true", [](const KVCity& c) { EXPECT_TRUE(c.GetRebelling()); }},
        {"capital", "true", [](const KVCity& c) { EXPECT_TRUE(c.IsCapital()); }},
        {"unrest", "0.375", [](const KVCity& c) { EXPECT_EQ(c.GetUnrest(), 0.375f); }},
        {"supplies", "40", [](const KVCity& c) { EXPECT_EQ(c.GetSupplies(), 40.0f); }},
        {"supplylevel", "2", [](const KVCity& c) { EXPECT_EQ(c.GetStockpileLevel(), 2u); }},
    };
    std::string row = "<city>";
    for (const Field& f : fields) row += std::string("<") + f.name + ">" + f.text + "</" + f.name + ">";
    row += "</city>";
    const auto checkEvery = [&](const KVCity& city, const char* which) {
        SCOPED_TRACE(which);
        for (const Field& f : fields) {
            SCOPED_TRACE(f.name);
            f.check(city);
        }
    };

    KVCity& first = Read(*Element(row), 40);
    checkEvery(first, "read");
    RV3XMLTree saved(L"city");
    first.Save(saved);
    const std::string text = Text(saved);
    // The search runs from the opening tag to the next angle bracket, so a saved 400 would not
    // pass for 40.
    for (const Field& f : fields)
        EXPECT_NE(text.find(std::string("<") + f.name + ">" + f.text + "<"), std::string::npos) << f.name;

    // Frees id 40 for the second city. The reference to the first must not be used after this;
    // only its saved tree and text are.
    world.Destroy(40);
    KVCity& fresh = Read(saved, 40);
    checkEvery(fresh, "fresh");
    RV3XMLTree again(L"city");
    fresh.Save(again);
    // Comparing the whole text also covers the order of the elements and anything saved that the
    // table does not list.
    EXPECT_EQ(Text(again), text);
}

// Left out, the natives are the city's most and its recruits ten for each native; walls above
// whole are held whole.
TEST_F(CitySavedFields, AReadFillsTheNativesAndRecruitsAndHoldsTheWalls) {
    // With a most of 7, the natives become 7 and the recruits 7 times 10, while walls of 3 are cut
    // to 1.
    KVCity& city = Read(*Element("<city><id>42</id><walls>3</walls><maxpop>7</maxpop></city>"), 42);
    EXPECT_EQ(city.GetNativePopulation(), 7.0f);
    EXPECT_EQ(city.GetAvailableRecruits(), 70.0f);
    EXPECT_EQ(city.GetWalls(), 1.0f);
    RV3XMLTree saved(L"city");
    city.Save(saved);
    // Values equal to what a read would fill in are not written, so the saved city stays as short
    // as the one read and the next read derives them again.
    EXPECT_EQ(saved.FindChild(L"totnatpop", false), nullptr);
    EXPECT_EQ(saved.FindChild(L"availablerecruits", false), nullptr);
}

}  // namespace citysavedtest
