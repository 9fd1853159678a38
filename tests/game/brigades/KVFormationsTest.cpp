/*
 * Tests what the box, wedge and circle formations share: kind names, type keys, random jitter,
 * creation through the game's class rows, equality, cloning, reversal, the footprint test against
 * the map, and saving. Types are made from XML text and formations from types, and a type has to
 * outlive its formations, which is why types are declared first throughout. The footprint test
 * wraps the game's navigation in a counter to tell a fresh question from a remembered answer. The
 * saving tests share a fixture whose brigade type lists three kinds; they write a formation to
 * XML, read it back through the brigade and compare the two.
 */
#include <gtest/gtest.h>

#include "../session/NavigationFixture.h"
#include "FormationTestSupport.h"
#include "game/app/KVEntityClasses.h"
#include "game/nav/KVNavigationHost.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "platform/CrtRand.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace {

using namespace kvformationtest;

TEST(formation_kinds, NamesMatchIgnoringCaseAndUnknownsAreNone) {
    EXPECT_EQ(FormationKindFromString("wedge"), FormationKind::Wedge);
    EXPECT_EQ(FormationKindFromString("ECHELONLEFT"), FormationKind::EchelonLeft);
    EXPECT_EQ(FormationKindFromString("Rout"), FormationKind::Rout);
    // The whole name has to match: a known name with one more letter is no kind.
    EXPECT_EQ(FormationKindFromString("wedges"), FormationKind::None);
    EXPECT_EQ(FormationKindFromString(""), FormationKind::None);
    EXPECT_STREQ(FormationKindName(9), "Circle");
    // The name lookup takes plain numbers, so values that stand for no formation, negative ones
    // included, must still give a text.
    EXPECT_STREQ(FormationKindName(18), "None");
    EXPECT_STREQ(FormationKindName(-1), "None");
}

TEST(formation_kinds, TypeKeysTakeTheirDefaultsWhenAbsent) {
    auto plain = MakeType<KVEntityFormationWedgeType>();
    // The kind comes from the formationtype key and not from the class, so a wedge type without
    // the key is a Line.
    EXPECT_EQ(plain->GetFormationKind(), FormationKind::Line);
    EXPECT_FLOAT_EQ(plain->GetMinColSpacing(), 0.4f);
    EXPECT_FLOAT_EQ(plain->GetMaxColSpacing(), 0.4f);
    EXPECT_FLOAT_EQ(plain->GetRowSpaceRatio(), 1.2f);
    EXPECT_EQ(plain->GetRandom(), RV3Vector());
    // A type answers to its own id and to those of its bases, but not to that of a sibling class
    // such as the box.
    EXPECT_TRUE(plain->IsA(RV3MakeId("FWDG")) && plain->IsA(RV3MakeId("FORM")) && plain->IsA(RV3MakeId("UNKN")));
    EXPECT_FALSE(plain->IsA(RV3MakeId("FBOX")));

    auto set = MakeType<KVEntityFormationCircleType>(
        "<formationtype>ring</formationtype><mincolspacing>0.3</mincolspacing><maxcolspacing>0.6</maxcolspacing>"
        "<rowspaceratio>2</rowspaceratio><random type='vector2d'>0.5,0.25</random><minradius>1.5</minradius>");
    EXPECT_EQ(set->GetFormationKind(), FormationKind::Ring);
    EXPECT_FLOAT_EQ(set->GetMinColSpacing(), 0.3f);
    EXPECT_EQ(set->GetRandom(), RV3Vector(0.5f, 0.25f));
    EXPECT_FLOAT_EQ(set->GetMinRadius(), 1.5f);
    EXPECT_FLOAT_EQ(set->GetMaxAngle(), 6.28338f);
    auto circle = Make<KVEntityFormationCircle>(*set, 1);
    // A new formation starts at the largest column spacing, 0.6 here rather than 0.3, and its rows
    // follow from the ratio: 0.6 x 2 = 1.2.
    EXPECT_FLOAT_EQ(circle->GetColSpace(), 0.6f);
    EXPECT_FLOAT_EQ(circle->GetRowSpace(), 1.2f);
}

// Each place draws its jitter as it is added: y first, then x, each from
// the C library's sequence; an axis without amplitude draws nothing.
TEST(formation_kinds, JitterIsDrawnPerPlaceInOrderYThenX) {
    auto type = MakeType<KVEntityFormationBoxType>("<random type='vector2d'>0.5,0.25</random>");
    // The type is made before seeding, so that only the layout draws from the sequence. Seeding
    // again with the same number afterwards replays those draws for the expected values; any other
    // call to rand in between would shift them.
    plat::crt::srand(7);
    auto box = Make<KVEntityFormationBox>(*type, 3);
    plat::crt::srand(7);
    for (const auto& place : box->GetPositions()) {
        const float y = (static_cast<float>(plat::crt::rand() % 200) / 100.0f - 1.0f) * 0.25f;
        const float x = (static_cast<float>(plat::crt::rand() % 200) / 100.0f - 1.0f) * 0.5f;
        EXPECT_EQ(place.jitter, RV3Vector(x, y));
    }

    // With no amplitude on y, the first number drawn must go to x. Were y to draw and throw its
    // number away, x would get the second one and the comparison would fail.
    auto sideways = MakeType<KVEntityFormationWedgeType>("<random type='vector2d'>0.5,0</random>");
    plat::crt::srand(7);
    auto wedge = Make<KVEntityFormationWedge>(*sideways, 2);
    plat::crt::srand(7);
    for (const auto& place : wedge->GetPositions()) {
        // The remainder runs from 0 to 199, so the factor runs from -1 to 0.99 and x from -0.5 to
        // 0.495; the positive amplitude itself is not reached.
        const float x = (static_cast<float>(plat::crt::rand() % 200) / 100.0f - 1.0f) * 0.5f;
        EXPECT_EQ(place.jitter, RV3Vector(x, 0.0f));
        EXPECT_GE(x, -0.5f);
        EXPECT_LE(x, 0.495f);
    }
}

TEST(formation_kinds, TheGameClassesMakeTheThreeLayouts) {
    RV3ConfigNode root(nullptr, std::string(), 0);
    const std::string text = "<entity><class>c</class><type>t</type><formationtype>Ring</formationtype></entity>";
    root.ParseText(text.c_str(), text.size());
    // The same definition goes through each row. The class name inside it plays no part, since the
    // test picks the row itself, and all three types must report Ring because the kind is read
    // from the key.
    const std::pair<const char*, uint32_t> rows[] = {
        {"formationbox", RV3MakeId("FBOX")}, {"formationwedge", RV3MakeId("FWDG")}, {"formationcircle", RV3MakeId("FCRL")}};
    for (const auto& [name, classId] : rows) {
        SCOPED_TRACE(name);
        const KVEntityClass* row = nullptr;
        for (const KVEntityClass& entry : GetGameEntityClasses())
            if (std::string(entry.className) == name) row = &entry;
        ASSERT_TRUE(row && row->prototype);
        std::unique_ptr<RV3EntityBaseType> type = row->prototype()->CreateType(nullptr, root.Children().front().get());
        // CreateType returns the common base type, so the cast also proves that the row makes a
        // formation type at all.
        auto* formations = dynamic_cast<KVEntityFormationType*>(type.get());
        ASSERT_NE(formations, nullptr);
        EXPECT_TRUE(formations->IsA(classId));
        EXPECT_EQ(formations->GetFormationKind(), FormationKind::Ring);
        EXPECT_EQ(formations->CreateFormation(3)->GetPositions().size(), 3u);
    }
}

// Every formation type of the data set is made by its class row and lays out a brigade.
TEST(formation_kinds, TheDataSetFormationsLayOutABrigade) {
    std::ifstream file(std::string(KESTRION_DATA_DIR) + "/resources/data/brigadeformations.xnt");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that can't be opened reads as empty text and stops the test here, instead of showing
    // up later as a list of missing kinds.
    ASSERT_FALSE(text.empty());
    RV3ConfigNode root(nullptr, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    std::vector<FormationKind> kinds;
    for (const auto& definition : root.Children()) {
        if (definition->GetName() != "entity") continue;
        std::string className;
        definition->Rewind();
        ASSERT_TRUE(definition->FindChild("class") && definition->Scan("%s", &className));
        const KVEntityClass* row = nullptr;
        for (const KVEntityClass& entry : GetGameEntityClasses())
            if (className == entry.className) row = &entry;
        ASSERT_TRUE(row && row->prototype) << className;
        std::unique_ptr<RV3EntityBaseType> type = row->prototype()->CreateType(nullptr, definition.get());
        // A class that makes something other than a formation type throws std::bad_cast here,
        // which fails the test.
        auto& formations = dynamic_cast<KVEntityFormationType&>(*type);
        kinds.push_back(formations.GetFormationKind());
        // Whatever its shape, a layout must hand out one place for each unit.
        EXPECT_EQ(formations.CreateFormation(24)->GetPositions().size(), 24u) << className;
    }
    // The kinds stand in the order of the file, and Line and Column occur twice. Adding, removing
    // or moving an entity in the data means changing this list too.
    EXPECT_EQ(kinds, (std::vector<FormationKind>{FormationKind::Line, FormationKind::Column, FormationKind::Open,
                                                 FormationKind::Camp, FormationKind::Wedge, FormationKind::Circle,
                                                 FormationKind::Chevron, FormationKind::Ring, FormationKind::Convex,
                                                 FormationKind::Concave, FormationKind::Line, FormationKind::Column,
                                                 FormationKind::Siege, FormationKind::Rout}));
}

// A box whose width a test sets, to compare formations.
struct WidthBox : KVEntityFormationBox {
    WidthBox(KVEntityFormationBoxType* type, float width) : KVEntityFormationBox(type) {
        // Destroying a formation takes one off its type's instance count, as the clone test below
        // shows. This box is constructed directly, so it adds its own instance to keep the count
        // balanced.
        type->AddInstance();
        m_width = width;
    }
};

TEST(formation_kinds, EqualityAllowsAHundredthOfWidth) {
    auto type = MakeType<KVEntityFormationBoxType>();
    // The limit itself already counts as different. As a float 10.01 lies slightly above its
    // decimal value, so the difference comes to about 0.0100002, while 10.009 stays inside. The
    // boxes are declared after the type and so are destroyed before it.
    WidthBox base(type.get(), 10.0f), near(type.get(), 10.009f), far(type.get(), 10.01f);
    EXPECT_TRUE(base.IsEqual(near));
    EXPECT_FALSE(base.IsDifferent(near));
    EXPECT_FALSE(base.IsEqual(far));
    EXPECT_TRUE(base.IsDifferent(far));
}

TEST(formation_kinds, ACloneCopiesTheLayoutAndCountsAsAnInstance) {
    auto type = MakeType<KVEntityFormationWedgeType>();
    auto wedge = Make<KVEntityFormationWedge>(*type, 10);
    EXPECT_EQ(type->GetInstanceCount(), 1);
    std::unique_ptr<KVEntityFormation> copy = wedge->CloneFormation();
    EXPECT_EQ(type->GetInstanceCount(), 2);
    EXPECT_TRUE(copy->IsEqual(*wedge));
    // Equality lets small differences in width pass, so the rows and the last place are compared
    // as well.
    EXPECT_EQ(static_cast<KVEntityFormationWedge&>(*copy).GetRowUnits(), wedge->GetRowUnits());
    EXPECT_EQ(copy->GetPosition(9).offset, wedge->GetPosition(9).offset);
    copy.reset();
    EXPECT_EQ(type->GetInstanceCount(), 1);
}

TEST(formation_kinds, ReversingMirrorsXAndTurnsOnlyABoxFrontToBack) {
    auto boxType = MakeType<KVEntityFormationBoxType>("<random type='vector2d'>0.5,0.25</random>");
    auto box = Make<KVEntityFormationBox>(*boxType, 5);
    box->ChangeDepth(1);  // rows of 2, 2 and 1 at y -0.24, -0.72 and -1.2
    // A copy, because Reverse changes the places inside the formation.
    const auto before = box->GetPositions();
    box->Reverse();
    // Each place keeps its index, so a unit finds its mirrored place under the same number.
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto& place = box->GetPosition(static_cast<uint32_t>(i));
        EXPECT_FLOAT_EQ(place.offset.x, -before[i].offset.x);
        EXPECT_EQ(place.jitter, RV3Vector(-before[i].jitter.x, -before[i].jitter.y));
        // The box is 3 x 0.48 = 1.44 deep, so y turns into -1.44 - y: -0.24 and -1.2 change places
        // and -0.72 stays. The bounds -0.5 and -1.0 lie between the rows, which keeps rounding
        // from picking the wrong one.
        const float mirrored = before[i].offset.y > -0.5f ? -1.2f : before[i].offset.y < -1.0f ? -0.24f : -0.72f;
        EXPECT_NEAR(place.offset.y, mirrored, 1e-5f);
    }

    auto wedgeType = MakeType<KVEntityFormationWedgeType>();
    auto wedge = Make<KVEntityFormationWedge>(*wedgeType, 10);
    const auto places = wedge->GetPositions();
    // A wedge keeps y, so its point stays in front and only left and right are exchanged: the
    // tenth unit goes from x 1.2 to -1.2 at the same depth.
    wedge->Reverse();
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(wedge->GetPosition(static_cast<uint32_t>(i)).offset, RV3Vector(-places[i].offset.x, places[i].offset.y));
}

// The game's navigation, counting the segment tests asked of it.
struct CountingNavigation : KVNavigationHost {
    explicit CountingNavigation(const KVNavigationHost& game) : game(game) {}
    KVPathRegion* FindPathRegionAt(const RV3Vector& point) const override { return game.FindPathRegionAt(point); }
    bool IsPointBlocked(const RV3Vector& point, KVPathRegion* hint, uint32_t flags) const override {
        return game.IsPointBlocked(point, hint, flags);
    }
    bool IsSegmentBlocked(const RV3Vector& from, const RV3Vector& to, KVPathRegion* hint, uint32_t flags, RV3Vector* hit,
                          uint32_t* hitFlags) const override {
        // Only segment tests are counted; the other map questions pass through uncounted.
        ++segments;
        return game.IsSegmentBlocked(from, to, hint, flags, hit, hitFlags);
    }
    float GetClearance(const RV3Vector& point, KVPathRegion* hint, const RV3Vector& direction, float width,
                       uint32_t flags) const override {
        return game.GetClearance(point, hint, direction, width, flags);
    }
    float GetNavigationHeight(const RV3Vector& point) const override { return game.GetNavigationHeight(point); }
    // These three answers are fixed, so the result does not hang on the calendar or settings of
    // the test world.
    float GetCalendarDay() const override { return 0.0f; }
    bool IsNavigationPaused() const override { return false; }
    bool AvoidsForestPaths() const override { return false; }

    // Held by reference: the world that owns the game has to outlive this object.
    const KVNavigationHost& game;
    // Mutable because the counting happens inside a const override.
    mutable int             segments = 0;
};

// The open field of the navigation map spans x 0-11, z 6-11 with nothing
// beyond its edges: a box whose back crosses z 6 stands on blocked ground.
TEST(formation_kinds, TheFootprintTestAsksTheMapOnceAndThenAnswersFromItsRecord) {
    kvtest::NavigationWorld world;
    CountingNavigation      navigation(world.game);
    auto type = MakeType<KVEntityFormationBoxType>();
    auto box = Make<KVEntityFormationBox>(*type, 10);  // 2.0 wide, 0.96 deep
    const RV3Vector ahead(0.0f, 1.0f);

    // The places lie behind the anchor, so this box covers x 4 to 6 and z 8.04 to 9, well inside
    // the field. Clear ground takes two segment tests, as both sides have to be looked at.
    EXPECT_FALSE(box->IsFootprintBlocked(navigation, RV3Vector(5.0f, 9.0f), ahead));
    EXPECT_EQ(navigation.segments, 2);
    // The step is 0.2 long; the 0.04 is its square.
    EXPECT_FALSE(box->IsFootprintBlocked(navigation, RV3Vector(5.0f, 9.2f), ahead));  // 0.04 away: the record
    // This facing is turned by about 17.5 degrees, just under the limit, so the record still
    // holds.
    EXPECT_FALSE(box->IsFootprintBlocked(navigation, RV3Vector(5.0f, 9.0f), RV3Vector(0.3f, 0.954f)));
    EXPECT_EQ(navigation.segments, 2);

    // The back now lies at z 6.5 - 0.96 = 5.54, beyond the field's edge at 6. The anchor has moved
    // 2.5, too far for the record, so the map is asked again.
    EXPECT_TRUE(box->IsFootprintBlocked(navigation, RV3Vector(5.0f, 6.5f), ahead));
    const int asked = navigation.segments;
    EXPECT_EQ(asked, 3);  // the right-hand side was enough
    ASSERT_NE(box->GetFootprint(), nullptr);
    EXPECT_EQ(box->GetFootprint()->blocked, 1);
    // A blocked answer is remembered just as a clear one is.
    EXPECT_TRUE(box->IsFootprintBlocked(navigation, RV3Vector(5.0f, 6.5f), ahead));
    EXPECT_EQ(navigation.segments, asked);
    // Past the field's right edge; then a turn of more than 18 degrees asks again.
    EXPECT_TRUE(box->IsFootprintBlocked(navigation, RV3Vector(10.5f, 9.0f), ahead));
    EXPECT_FALSE(box->IsFootprintBlocked(navigation, RV3Vector(5.0f, 9.0f), RV3Vector(0.0f, -1.0f)));
    // The blocked place costs one segment, its right side at x 11.5 being past the edge at 11, and
    // the clear place after it costs two.
    EXPECT_EQ(navigation.segments, asked + 3);

    box->SetUnitCount(1);
    // The same spot was blocked for ten units. A single unit is let through without asking the
    // map, and no record is left afterwards.
    EXPECT_FALSE(box->IsFootprintBlocked(navigation, RV3Vector(5.0f, 6.5f), ahead));
    EXPECT_EQ(box->GetFootprint(), nullptr);
    EXPECT_EQ(navigation.segments, asked + 3);
}

// Brigades of a test world whose type lists a box, a wedge and a circle.
class formation_saved : public ::testing::Test {
protected:
    // The body runs once all members exist, so the three types are already defined. A brigade can
    // load only the kinds listed here; the Camp test below relies on that.
    formation_saved() {
        brigadeType.SetFormation(FormationKind::Line, box);
        brigadeType.SetFormation(FormationKind::Wedge, wedge);
        brigadeType.SetFormation(FormationKind::Circle, circle);
    }
    FormationBrigade& AddBrigade(uint32_t id, uint32_t units) {
        return world.Add(new FormationBrigade(&host.app, brigadeType.get(), units), id);
    }
    // The formation written as a member of an element, and read back from it.
    std::unique_ptr<KVEntityFormation> RoundTrip(FormationBrigade& brigade, const KVEntityFormation& formation,
                                                 RV3XMLTree& element) {
        // Going through text, and not handing the element straight to the loader, brings the
        // rounding and parsing of a real save into the test. The element keeps what was written,
        // so the caller can look at its children.
        KVEntityFormation::WriteSaved(brigade, &formation, element);
        RV3XMLTree reread;
        std::ostringstream text;
        element.WriteIndented(text, "", false);
        reread.LoadTextFromMemory(text.str());
        return KVEntityFormation::LoadSaved(brigade, reread);
    }

    // Types first: the brigades' formations go before them.
    testsupport::TypeShelf               shelf;
    KVEntityFormationBoxType*    box =
        shelf.Define<KVEntityFormationBoxType>("formationbox", "box", "<formationtype>Line</formationtype>");
    KVEntityFormationWedgeType*  wedge =
        shelf.Define<KVEntityFormationWedgeType>("formationwedge", "wedge", "<formationtype>Wedge</formationtype>");
    KVEntityFormationCircleType* circle =
        shelf.Define<KVEntityFormationCircleType>("formationcircle", "circle", "<formationtype>Circle</formationtype>");
    FormationBrigadeType         brigadeType{-10.0f, FormationKind::Line, &shelf};
    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

bool HasChild(const RV3XMLTree& element, const wchar_t* name) { return element.FindChild(name, false) != nullptr; }

TEST_F(formation_saved, EachLayoutReadsBackWithItsPlacesRowsAndClassFields) {
    FormationBrigade& brigade = AddBrigade(1, 10);
    std::vector<std::unique_ptr<KVEntityFormation>> formations;
    formations.push_back(box->CreateFormation(10));
    // Gives the box a depth of its own choosing, so that a loader which merely made a fresh layout
    // would be noticed.
    static_cast<KVEntityFormationBox&>(*formations.back()).ChangeDepth(1);
    formations.push_back(wedge->CreateFormation(10));
    formations.push_back(circle->CreateFormation(10));
    for (const auto& formation : formations) {
        SCOPED_TRACE(formation->GetFormationType()->GetFormationKind() == FormationKind::Line ? "box" : "other");
        RV3XMLTree element(L"formation");
        std::unique_ptr<KVEntityFormation> read = RoundTrip(brigade, *formation, element);
        ASSERT_NE(read, nullptr);
        // The save names only the kind; the brigade's type turns that back into the very same type
        // object.
        EXPECT_EQ(read->GetFormationType(), formation->GetFormationType());
        EXPECT_TRUE(read->IsEqual(*formation));
        // The width in use is what gets saved, and it becomes the target width on reading, even
        // for a formation that was never given one.
        EXPECT_FLOAT_EQ(read->GetTargetWidth(), formation->GetWidth());
        EXPECT_FLOAT_EQ(read->GetColSpace(), formation->GetColSpace());
        EXPECT_FLOAT_EQ(read->GetFrontOffset(), formation->GetFrontOffset());
        ASSERT_EQ(read->GetPositions().size(), formation->GetPositions().size());
        for (uint32_t i = 0; i < read->GetCount(); ++i) {
            // Text keeps six significant digits.
            EXPECT_NEAR(read->GetPosition(i).offset.x, formation->GetPosition(i).offset.x, 1e-5f);
            EXPECT_NEAR(read->GetPosition(i).offset.y, formation->GetPosition(i).offset.y, 1e-5f);
            EXPECT_NEAR(read->GetPosition(i).dir.x, formation->GetPosition(i).dir.x, 1e-5f);
            // Saved, so a loaded brigade knows which of its units stand in front.
            EXPECT_EQ(read->GetPosition(i).row, formation->GetPosition(i).row);
        }
        EXPECT_TRUE(HasChild(element, L"rowunits"));
        RV3XMLTree again(L"formation");
        KVEntityFormation::WriteSaved(brigade, read.get(), again);
        // Rounding may happen once, on the first write. A second pass must give the same text, or
        // repeated saving and loading would make formations drift.
        EXPECT_EQ(savedtext::Text(again), savedtext::Text(element)) << "read back, it writes the same again";
    }
    // Guards the row comparison above: with every row at 0 it would pass even if rows were not
    // saved.
    EXPECT_GT(formations[2]->GetPosition(9).row, 0u);
}

TEST_F(formation_saved, AGarrisonedBrigadeSavesItsKindAndGetsTheDefaultLayoutBack) {
    FormationBrigade& brigade = AddBrigade(1, 12);
    FormationBrigade& fort = AddBrigade(2, 1);
    // Differs from the 12 places of the formation on purpose, to show which number the loader
    // uses.
    brigade.effectiveUnits = 14;
    auto formation = wedge->CreateFormation(12);
    RV3XMLTree outside(L"formation");
    KVEntityFormation::WriteSaved(brigade, formation.get(), outside);
    EXPECT_TRUE(HasChild(outside, L"width"));

    // From here on only the container differs: the same formation is written again, now without
    // sizes and places.
    fort.AddContained(world.Ref(1));
    ASSERT_TRUE(brigade.GetContainer().IsValid());
    RV3XMLTree inside(L"formation");
    std::unique_ptr<KVEntityFormation> read = RoundTrip(brigade, *formation, inside);
    for (const wchar_t* absent : {L"width", L"length", L"frontoffset", L"colspace", L"rowspace", L"pos"})
        EXPECT_FALSE(HasChild(inside, absent)) << ToUTF8(absent);
    for (const wchar_t* present : {L"formtype", L"usedefault", L"rowunits"})
        EXPECT_TRUE(HasChild(inside, present)) << ToUTF8(present);
    ASSERT_NE(read, nullptr);
    // The layout is made anew for the 14 effective units; the 12 places of the written formation
    // are gone.
    EXPECT_EQ(read->GetCount(), 14u);
    EXPECT_EQ(read->GetPositions().size(), 14u);
}

TEST_F(formation_saved, ReadingRefusesAKindTheTypeLacksAndWritingNeedsAFormation) {
    FormationBrigade& brigade = AddBrigade(1, 10);
    RV3XMLTree element;
    // Camp is a valid kind name, so reading gets past the name and fails only because this
    // brigade's type has no such formation.
    element.LoadTextFromMemory("<formation><formtype>Camp</formtype></formation>");
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { KVEntityFormation::LoadSaved(brigade, element); }),
              "Error loading brigade. Camp formation is not defined.");
    // Writing without a formation throws instead of leaving an empty element behind. The message
    // is compared in full, down to its double spaces.
    RV3XMLTree out(L"formation");
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { KVEntityFormation::WriteSaved(brigade, nullptr, out); }),
              "This should never happen; the save code assumes that the object has been initialized.  Did you "
              "specify .Default() for the serializer object?");
}

// A saved place without "row", as older saves hold, reads as row 0; absent
// directions face ahead.
TEST_F(formation_saved, PlacesWithoutOptionalKeysTakeTheirDefaults) {
    FormationBrigade& brigade = AddBrigade(1, 2);
    RV3XMLTree element;
    // The kind is in lower case, the front offset is left out, and only the second place carries a
    // row and a rank.
    element.LoadTextFromMemory(
        "<formation><formtype>wedge</formtype><width>0.8</width><length>0.96</length><colspace>0.4</colspace>"
        "<rowspace>0.48</rowspace><pos><item><offset>0.2 -0.24</offset></item>"
        "<item><offset>-0.2 -0.72</offset><row>1</row><rank>3</rank></item></pos><rowunits><item>1</item>"
        "<item>1</item></rowunits></formation>");
    std::unique_ptr<KVEntityFormation> read = KVEntityFormation::LoadSaved(brigade, element);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCount(), 2u);
    EXPECT_EQ(read->GetPosition(0).offset, RV3Vector(0.2f, -0.24f));
    EXPECT_EQ(read->GetPosition(0).dir, RV3Vector(0.0f, 1.0f));
    EXPECT_EQ(read->GetPosition(0).row, 0u);
    EXPECT_EQ(read->GetPosition(1).row, 1u);
    EXPECT_EQ(read->GetPosition(1).rank, 3u);
    EXPECT_FLOAT_EQ(read->GetFrontOffset(), 0.0f);
    // No target width is stored under a key of its own; it is taken from the width.
    EXPECT_FLOAT_EQ(read->GetTargetWidth(), 0.8f);
    auto& wedgeRead = static_cast<KVEntityFormationWedge&>(*read);
    EXPECT_EQ(wedgeRead.GetRowUnits(), (std::vector<uint32_t>{1, 1}));
    // The element holds no column count and loading does not work one out from the rows, so it
    // stays 0 until the wedge is arranged again.
    EXPECT_EQ(wedgeRead.GetMaxCols(), 0u);
}

}  // namespace
