/*
 * Checks how pressure plates are stored as XML elements and as command lines, in both directions.
 * The XML tests fill a manager's plate list or parse a document, pass it through the manager's
 * bound serializer and compare the resulting text. The command line tests bind a serializer to a
 * single plate and leave the manager out. Results are compared through one-line descriptions, so a
 * field the description leaves out is not checked on reading.
 */
#include "game/nav/KVPressurePlateManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "../../rv3/types/SznTestSupport.h"
#include "game/nav/KVPressurePlateDynamic.h"
#include "game/nav/KVPressurePlateStatic.h"
#include "rv3/types/RV3ParamList.h"

namespace platetest {

// A plate of a class the manager does not know.
struct ForeignPlate : KVPressurePlate {};

}  // namespace platetest

namespace {

using szntest::Raised;
using szntest::Xml;

RV3XMLTree Parse(const std::string& text) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(text);
    return tree;
}

// One plate's class and fields on one line.
std::string Describe(const KVPressurePlate& plate) {
    // Needs both casts because a dynamic plate also passes the cast to the static class. The
    // dynamic test therefore has to come first, or a dynamic plate would be labelled "static".
    std::ostringstream out;
    const auto* fixed   = dynamic_cast<const KVPressurePlateStatic*>(&plate);
    const auto* dynamic = dynamic_cast<const KVPressurePlateDynamic*>(&plate);
    out << (dynamic ? "dynamic " : fixed ? "static " : "plate ") << plate.GetName();
    if (dynamic) out << " unit=" << dynamic->GetUnitTag();
    if (fixed) {
        out << " radius=" << fixed->GetRadius();
        // A dynamic plate's text ends after the radius. Its regions, city and origin, which its
        // XML does not carry either, stay out of the comparison.
        if (dynamic) return out.str();
        out << " regions=";
        for (uint32_t region : fixed->GetRegions()) out << region << ',';
        out << " city=" << fixed->GetCity() << " origin=" << fixed->GetOrigin().x << ',' << fixed->GetOrigin().y;
    }
    return out.str();
}

std::string Describe(KVPressurePlateManager& manager) {
    std::string text;
    for (KVPressurePlate& plate : manager.Plates()) text += Describe(plate) + "; ";
    return text;
}

class pressureplateSerializerTest : public testing::Test {
protected:
    template <class Plate>
    Plate& Add(const std::string& name) {
        // The list takes a pointer, so the returned reference stays usable for setting further
        // fields after the plate has been added.
        auto* plate = new Plate();
        plate->SetName(name);
        m_manager.Plates().PushBack(plate);
        return *plate;
    }

    // Starts from a new root on each call, so a second write in the same test shows the manager's
    // present plates and no elements from the first.
    RV3XMLTree Write() {
        RV3XMLTree scenario(L"scenario");
        MakeBoundSerializer(&m_manager).WriteElementNotify(L"pressureplates", scenario);
        return scenario;
    }

    // Declared before the manager, so it is constructed first and destroyed last.
    szntest::EngineStrings m_strings;
    KVPressurePlateManager m_manager;
};

TEST_F(pressureplateSerializerTest, EachPlateWritesItsOwnFieldsUnlessAtTheirDefaults) {
    // An empty list still writes its own element.
    EXPECT_EQ("<scenario><pressureplates/></scenario>", Xml(Write()));

    // Left at its defaults, a static plate writes just its name and origin. The origin appears
    // even at 0 0, while the infinite radius, the empty city and the empty region list are
    // omitted.
    Add<KVPressurePlateStatic>("gate");
    auto& ring = Add<KVPressurePlateStatic>("ring");
    ring.AddRegion(12);
    ring.AddRegion(15);
    ring.SetRadius(25.5f);
    ring.SetCity("Abdera");
    ring.SetOrigin(RV3Vector(10.5f, -3.0f));
    auto& follow = Add<KVPressurePlateDynamic>("follow");
    follow.SetUnitTag("hero");
    follow.SetRadius(KVPressurePlateDynamic::kDefaultRadius);
    // City and regions can be set on a dynamic plate, but they must not reach its element.
    follow.SetCity("ignored");
    follow.AddRegion(3);
    // The unit tag was never set, yet its empty element is expected: unlike the radius, it has no
    // default that leaves it out.
    Add<KVPressurePlateDynamic>("wide").SetRadius(8.0f);
    EXPECT_EQ(
        "<scenario><pressureplates>"
        "<static><name>gate</name><origin>0 0</origin></static>"
        "<static><name>ring</name><region>12</region><region>15</region><radius>25.5</radius><city>Abdera</city>"
        "<origin>10.5 -3</origin></static>"
        "<dynamic><name>follow</name><unittag>hero</unittag></dynamic>"
        "<dynamic><name>wide</name><unittag></unittag><radius>8</radius></dynamic>"
        "</pressureplates></scenario>",
        Xml(Write()));
}

TEST_F(pressureplateSerializerTest, ReadingReplacesThePlatesWithOnePerStaticOrDynamicElement) {
    // Must be gone after the read, which shows that reading replaces the list and does not append
    // to it.
    Add<KVPressurePlateStatic>("old");
    // Element names are case-sensitive, so "Static" yields no plate. The static element has no
    // name, which is why two spaces follow "static" in the expected text.
    const RV3XMLTree scenario = Parse(
        "<scenario><pressureplates>"
        "<dynamic><name>a</name><unittag>hero</unittag></dynamic>"
        "<Static><name>skipped</name></Static>"
        "<static><region>12</region><region>15</region><origin>1 2</origin></static>"
        "<dynamic><name>c</name><unittag>scout</unittag><radius>8</radius><origin>5 5</origin></dynamic>"
        "</pressureplates></scenario>");
    EXPECT_TRUE(MakeBoundSerializer(&m_manager).ReadElementNotify(L"pressureplates", scenario));
    EXPECT_EQ(
        "dynamic a unit=hero radius=6; static  radius=inf regions=12,15, city= origin=1,2; dynamic c unit=scout radius=8; ",
        Describe(m_manager));

    // An element without children empties the list. The root is called "s" here, so its name plays
    // no part.
    MakeBoundSerializer(&m_manager).ReadElementNotify(L"pressureplates", Parse("<s><pressureplates/></s>"));
    EXPECT_EQ("", Describe(m_manager));
}

TEST_F(pressureplateSerializerTest, APlateOfAnotherClassStopsTheWriteAfterTheOnesBeforeIt) {
    Add<KVPressurePlateStatic>("gate");
    Add<platetest::ForeignPlate>("foreign");
    // Writes straight into a local element, so the part finished before the exception can still be
    // examined afterwards.
    RV3XMLTree element(L"pressureplates");
    EXPECT_EQ(
        "RV3Exception: RV3PtrList<T> contains a type (platetest::ForeignPlate) that is not mapped in the serializer.",
        Raised([&] { MakeBoundSerializer(&m_manager).WriteXMLNotify(element); }));
    EXPECT_EQ("<pressureplates><static><name>gate</name><origin>0 0</origin></static></pressureplates>", Xml(element));
}

// Reads line as a plate of the class, as the "addpressureplate" command does.
template <class Plate>
std::string ReadLine(const std::wstring& line) {
    // Starts from a default plate, so options missing from the line show up as defaults: radius
    // inf for a static plate, 6 for a dynamic one.
    Plate        plate;
    RV3ParamList params(line);
    RV3Serializer<Plate>().Bind(&plate).ReadParamNotify(params);
    return Describe(plate);
}

TEST_F(pressureplateSerializerTest, CommandLinesTakeTheOptionsFirstAndThenTheName) {
    struct Case {
        const wchar_t* line;
        std::string    plate;
    };
    // Options are also accepted after the name: both -region 4 and -region 9 reach the plate.
    // Single quotes keep a city with a space in one piece.
    const Case statics[] = {
        {L"-region 4 gate -region 9", "static gate radius=inf regions=4,9, city= origin=0,0"},
        {L"ring -radius 30 -origin 1.5 2 -city 'Nea Polis'", "static ring radius=30 regions= city=Nea Polis origin=1.5,2"},
    };
    for (const Case& c : statics) EXPECT_EQ(c.plate, ReadLine<KVPressurePlateStatic>(c.line)) << c.line;
    // A dynamic plate has no -region option, so in the last line that word itself is taken as the
    // name, and the unit tag is still found further on.
    const Case dynamics[] = {
        {L"-unittag hero -radius 8 follow", "dynamic follow unit=hero radius=8"},
        {L"follow -unittag hero", "dynamic follow unit=hero radius=6"},
        {L"-region 4 follow -unittag hero", "dynamic -region unit=hero radius=6"},
    };
    for (const Case& c : dynamics) EXPECT_EQ(c.plate, ReadLine<KVPressurePlateDynamic>(c.line)) << c.line;

    // The unit tag is required for a dynamic plate and the name for a static one; running out of
    // words before either is found throws.
    EXPECT_THROW(ReadLine<KVPressurePlateDynamic>(L"follow"), RV3ExceptionUnexpectedEndOfParams);
    EXPECT_THROW(ReadLine<KVPressurePlateStatic>(L"-region 4 -city x"), RV3ExceptionUnexpectedEndOfParams);
}

TEST_F(pressureplateSerializerTest, CommandLinesAreWrittenOptionsFirstWithoutDefaultsAndReadBackAlike) {
    KVPressurePlateStatic gate("gate");
    KVPressurePlateStatic ring("the ring", 30.0f);
    ring.AddRegion(4);
    ring.AddRegion(9);
    ring.SetCity("Abdera");
    ring.SetOrigin(RV3Vector(1.5f, 2.0f));
    KVPressurePlateDynamic follow("follow", "hero", KVPressurePlateDynamic::kDefaultRadius);
    KVPressurePlateDynamic wide("wide", "scout", 8.0f);

    struct Case {
        std::wstring line;
        std::wstring expected;
        std::string  plate;
        std::string  readBack;
    };
    // With an auto& parameter decltype(plate) is a reference type, which has to be stripped before
    // it can name the serializer's plate class.
    auto write = [](auto& plate) {
        std::wstring line;
        RV3Serializer<std::remove_reference_t<decltype(plate)>>().Bind(&plate).WriteParamNotify(line);
        return line;
    };
    // Each word is preceded by a space, the name comes last, and a space inside it is escaped with
    // a backslash. Unlike in XML, an origin at 0 0 is omitted, so the gate's line is just its
    // name.
    const Case cases[] = {
        {write(gate), L" gate", Describe(gate), ReadLine<KVPressurePlateStatic>(write(gate))},
        {write(ring), L" -region 4 -region 9 -city Abdera -origin 1.5 2 -radius 30 the\\ ring", Describe(ring),
         ReadLine<KVPressurePlateStatic>(write(ring))},
        {write(follow), L" -unittag hero follow", Describe(follow), ReadLine<KVPressurePlateDynamic>(write(follow))},
        {write(wide), L" -unittag scout -radius 8 wide", Describe(wide), ReadLine<KVPressurePlateDynamic>(write(wide))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.line);
        // Comparing descriptions proves that whatever the line omitted comes back as the same
        // default.
        EXPECT_EQ(c.plate, c.readBack) << ToUTF8(c.line);
    }
}

}  // namespace
