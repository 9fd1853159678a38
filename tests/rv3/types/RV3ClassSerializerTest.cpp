// Class values: a class becomes serializable through a leaf whose WriteXML
// and ReadXML are its field list. The fakes here follow the shapes of the
// settings file (the document element) and of the AI goals (a base-class part
// in the same element, optional sub-objects, a context flag in the type
// serializer).

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3PropertySerializer.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/types/RV3XMLChildIterator.h"

namespace {

// The initial values equal the defaults given in its serializer, so a fresh object writes an
// element without children.
struct FakePlacement {
    int  x         = 0;
    int  y         = 0;
    bool maximised = false;
};

// Settings with a nested class field and a property kept behind a setter.
struct FakeSettings {
    // These initial values are repeated as defaults in both WriteXML and ReadXML of the settings
    // serializer. Change them together: otherwise a fresh object would write elements, or a
    // missing element would restore a different value.
    int           width    = 1024;
    bool          fullscreen = false;
    float         gamma    = 1.0f;
    std::string   language = "English";
    FakeMode      mode     = FakeMode::Patrol;
    FakePlacement placement;  // bound without a default: always written

    const FakePlacement& GetPlacement() const { return placement; }
    // Counts its calls, so that a test can tell a read that handed on a new object from one that
    // left the property alone.
    void SetPlacement(const FakePlacement& value) {
        placement = value;
        ++placementSets;
    }
    int placementSets = 0;
};

// The AI goal shapes: a base part with identifying attributes, a derived goal
// with an optional sub-object, and a goal whose reader depends on a flag of
// its type serializer.
struct FakeGoal {
    virtual ~FakeGoal() = default;
    std::string         goaltype;
    std::string         faction;
    std::string         scripttag;
    std::list<uint32_t> poi;
};

struct FakeCombatGoal {
    uint32_t    taskforceid = 0;
    std::string enemy;
};

struct FakeSeaPatrol : FakeGoal {
    FakeMode                        mode        = FakeMode::Patrol;
    uint32_t                        nodeid      = 0;
    uint32_t                        taskforceid = 0;
    // A null pointer means that no combatgoal element is written.
    std::unique_ptr<FakeCombatGoal> combat;  // only while fighting
};

struct FakeOffense : FakeGoal {
    uint32_t target          = 0;
    // Set by the reader and never written, so it shows which way ReadXML decided.
    bool     linkedToDefense = false;
};

}  // namespace

// The specializations sit outside the unnamed namespace because they must belong to the namespace
// of the primary template. Each must also be declared before code that would instantiate it, so
// the placement serializer precedes the settings one, and the base goal precedes the goals built
// on it.
template <>
class RV3BoundSerializer<FakePlacement> : public RV3BoundSerializerBase<FakePlacement> {
public:
    using RV3BoundSerializerBase<FakePlacement>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->x, 0).WriteElementNotify(L"x", tree);
        MakeBoundSerializer(&m_value->y, 0).WriteElementNotify(L"y", tree);
        MakeBoundSerializer(&m_value->maximised, false).WriteElementNotify(L"maximised", tree);
    }
    void ReadXML(const RV3XMLTree& tree) override {
        // Passing the default on reading resets a field whose element is missing. An object
        // holding y = 6 that reads an element with just x ends with y = 0.
        MakeBoundSerializer(&m_value->x, 0).ReadElementNotify(L"x", tree);
        MakeBoundSerializer(&m_value->y, 0).ReadElementNotify(L"y", tree);
        MakeBoundSerializer(&m_value->maximised, false).ReadElementNotify(L"maximised", tree);
    }
};

template <>
class RV3BoundSerializer<FakeSettings> : public RV3BoundSerializerBase<FakeSettings> {
public:
    using RV3BoundSerializerBase<FakeSettings>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        FakeSettings& s = *m_value;
        // The order of these calls is the order of the elements in the document. A field equal to
        // its default is left out, so width 1024 writes nothing and 1920 writes an element.
        MakeBoundSerializer(&s.width, 1024).WriteElementNotify(L"width", tree);
        MakeBoundSerializer(&s.fullscreen, false).WriteElementNotify(L"fullscreen", tree);
        MakeBoundSerializer(&s.gamma, 1.0f).WriteElementNotify(L"gamma", tree);
        MakeBoundSerializer(&s.language, std::string("English")).WriteElementNotify(L"language", tree);
        MakeBoundSerializer(&s.mode, FakeMode::Patrol).WriteElementNotify(L"mode", tree);
        Placement(s).WriteElementNotify(L"placement", tree);
    }
    void ReadXML(const RV3XMLTree& tree) override {
        FakeSettings& s = *m_value;
        MakeBoundSerializer(&s.width, 1024).ReadElementNotify(L"width", tree);
        MakeBoundSerializer(&s.fullscreen, false).ReadElementNotify(L"fullscreen", tree);
        MakeBoundSerializer(&s.gamma, 1.0f).ReadElementNotify(L"gamma", tree);
        MakeBoundSerializer(&s.language, std::string("English")).ReadElementNotify(L"language", tree);
        MakeBoundSerializer(&s.mode, FakeMode::Patrol).ReadElementNotify(L"mode", tree);
        Placement(s).ReadElementNotify(L"placement", tree);
    }

private:
    // Binds the nested object through the getter and setter instead of by address, so a read
    // reaches the settings through SetPlacement. The setter is called once for a whole read, even
    // when several placement elements are present, and not at all when there is none. Writing and
    // reading share this helper so that both use the same property.
    static RV3BoundSerializer<FakePlacement> Placement(FakeSettings& s) {
        return RV3Serializer<FakePlacement>().BindProperty(
            MakePropertySerializer<FakePlacement>(&s, &FakeSettings::GetPlacement, &FakeSettings::SetPlacement));
    }
};

template <>
class RV3BoundSerializer<FakeGoal> : public RV3BoundSerializerBase<FakeGoal> {
public:
    using RV3BoundSerializerBase<FakeGoal>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        // These two are attributes and have no default, unlike scripttag, which is dropped while
        // empty.
        MakeBoundSerializer(&m_value->goaltype).WriteAttributeNotify(L"goaltype", tree);
        MakeBoundSerializer(&m_value->faction).WriteAttributeNotify(L"faction", tree);
        MakeBoundSerializer(&m_value->scripttag, std::string()).WriteElementNotify(L"scripttag", tree);
        // The wrapper points at the list and writes one poi element for each entry, so {3, 5}
        // gives two sibling elements and no enclosing one. It is a local whose address is bound,
        // so it must live until the write is done.
        RV3SznContainer poi(&m_value->poi);
        MakeBoundSerializer(&poi).WriteElementNotify(L"poi", tree);
    }
    void ReadXML(const RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->goaltype).ReadAttributeNotify(L"goaltype", tree);
        MakeBoundSerializer(&m_value->faction).ReadAttributeNotify(L"faction", tree);
        MakeBoundSerializer(&m_value->scripttag, std::string()).ReadElementNotify(L"scripttag", tree);
        RV3SznContainer poi(&m_value->poi);
        // Reading replaces the list: a goal that held {99} holds {3, 5} afterwards.
        MakeBoundSerializer(&poi).ReadElementNotify(L"poi", tree);
    }
};

template <>
class RV3BoundSerializer<FakeCombatGoal> : public RV3BoundSerializerBase<FakeCombatGoal> {
public:
    using RV3BoundSerializerBase<FakeCombatGoal>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->taskforceid, 0u).WriteElementNotify(L"taskforceid", tree);
        MakeBoundSerializer(&m_value->enemy, std::string()).WriteElementNotify(L"enemy", tree);
    }
    void ReadXML(const RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->taskforceid, 0u).ReadElementNotify(L"taskforceid", tree);
        MakeBoundSerializer(&m_value->enemy, std::string()).ReadElementNotify(L"enemy", tree);
    }
};

template <>
class RV3BoundSerializer<FakeSeaPatrol> : public RV3BoundSerializerBase<FakeSeaPatrol> {
public:
    using RV3BoundSerializerBase<FakeSeaPatrol>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        FakeSeaPatrol& goal = *m_value;
        // Bind takes the goal as its base class, and WriteXMLNotify adds the base fields to the
        // tree at hand, without an element of their own. Running it first puts scripttag and poi
        // ahead of mode; ReadXML has to make the matching call on the same tree, or the base
        // fields would not be read back.
        RV3Serializer<FakeGoal>().Bind(&goal).WriteXMLNotify(tree);
        MakeBoundSerializer(&goal.mode, FakeMode::Patrol).WriteElementNotify(L"mode", tree);
        MakeBoundSerializer(&goal.nodeid, 0u).WriteElementNotify(L"nodeid", tree);
        MakeBoundSerializer(&goal.taskforceid, 0u).WriteElementNotify(L"taskforceid", tree);
        if (goal.combat) MakeBoundSerializer(goal.combat.get()).WriteElementNotify(L"combatgoal", tree);
    }
    void ReadXML(const RV3XMLTree& tree) override {
        FakeSeaPatrol& goal = *m_value;
        RV3Serializer<FakeGoal>().Bind(&goal).ReadXMLNotify(tree);
        MakeBoundSerializer(&goal.mode, FakeMode::Patrol).ReadElementNotify(L"mode", tree);
        MakeBoundSerializer(&goal.nodeid, 0u).ReadElementNotify(L"nodeid", tree);
        MakeBoundSerializer(&goal.taskforceid, 0u).ReadElementNotify(L"taskforceid", tree);
        // Dropped before the search, because the loop does not run when the element is missing and
        // an earlier combat goal would then survive the read.
        goal.combat.reset();
        for (RV3XMLChildIterator it(L"combatgoal", tree); !it.AtEnd(); it.Next()) {
            // A new object for each element found means that the last one wins whole, with no
            // fields left over from the one before.
            goal.combat = std::make_unique<FakeCombatGoal>();
            // The iterator already stands on the combatgoal element, so its content is read
            // directly; ReadElementNotify would look for a further child of that name inside it.
            MakeBoundSerializer(goal.combat.get()).ReadXMLNotify(*it.Current().AsTree());
        }
    }
};

// The offense reader links its goal to the faction's defense unless its type
// serializer says a saved state is being loaded.
template <>
class RV3Serializer<FakeOffense> : public RV3SerializerBase<FakeOffense> {
public:
    // The default argument makes a plain RV3Serializer<FakeOffense>() mean that no saved state is
    // being loaded, so the link is then made.
    explicit RV3Serializer(bool loadingSavedState = false) : loadingSavedState(loadingSavedState) {}
    bool loadingSavedState;
};

template <>
class RV3BoundSerializer<FakeOffense> : public RV3BoundSerializerBase<FakeOffense> {
public:
    using RV3BoundSerializerBase<FakeOffense>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        RV3Serializer<FakeGoal>().Bind(m_value).WriteXMLNotify(tree);
        MakeBoundSerializer(&m_value->target, 0u).WriteElementNotify(L"target", tree);
    }
    void ReadXML(const RV3XMLTree& tree) override {
        RV3Serializer<FakeGoal>().Bind(m_value).ReadXMLNotify(tree);
        MakeBoundSerializer(&m_value->target, 0u).ReadElementNotify(L"target", tree);
        // GetSerializer gives the type serializer this binding was made from, which is how the
        // flag gets here without being part of the goal. The link is only ever set, not cleared,
        // so a goal already linked stays linked.
        if (!GetSerializer().loadingSavedState) m_value->linkedToDefense = true;
    }
};

namespace {

using szntest::Parse;
using szntest::Raised;
using szntest::Xml;

class RV3ClassSerializerTest : public szntest::EngineStringsTest {};

TEST_F(RV3ClassSerializerTest, TheSettingsDocumentHoldsTheKeysInWriterOrderWithoutDefaults) {
    FakeSettings defaults;
    RV3XMLTree   empty(L"Settings");
    // The tree itself plays the document element: WriteXMLNotify puts the fields straight into it
    // and adds no level for the class.
    MakeBoundSerializer(&defaults).WriteXMLNotify(empty);
    // A class field without a default is written even when it is all defaults.
    EXPECT_EQ("<Settings><placement/></Settings>", Xml(empty));

    FakeSettings settings;
    settings.width       = 1920;
    settings.gamma       = 1.25f;
    settings.language    = "Deutsch";
    settings.placement.y = 40;
    RV3XMLTree tree(L"Settings");
    MakeBoundSerializer(&settings).WriteXMLNotify(tree);
    const std::string text = Xml(tree);
    // fullscreen and mode are at their defaults and leave no element. The same rule works inside
    // placement, where y = 40 is written and x = 0 is not.
    EXPECT_EQ("<Settings><width>1920</width><gamma>1.25</gamma><language>Deutsch</language>"
              "<placement><y>40</y></placement></Settings>",
              text);

    FakeSettings read;
    read.fullscreen = true;  // absent from the file: back to its default
    MakeBoundSerializer(&read).ReadXMLNotify(Parse(text.c_str()));
    EXPECT_EQ(1920, read.width);
    EXPECT_FALSE(read.fullscreen);
    EXPECT_EQ(1.25f, read.gamma);
    EXPECT_EQ("Deutsch", read.language);
    EXPECT_EQ(40, read.placement.y);
    // One placement element in the document gives exactly one call of the setter.
    EXPECT_EQ(1, read.placementSets);
}

TEST_F(RV3ClassSerializerTest, ANestedClassFieldIsReadFromEveryElementOfItsNameIntoOneObject) {
    struct Case {
        const char* name;
        const char* document;
        int         sets;  // how often the setter saw the nested object
        int         x, y;
    };
    const Case cases[] = {
        {"missing: untouched, not handed on", "<Settings/>", 0, 5, 6},
        {"one element", "<Settings><placement><x>1</x></placement></Settings>", 1, 1, 0},
        // The later element wins; its missing y takes y's default again.
        {"two elements in document order",
         "<Settings><placement><x>1</x><y>2</y></placement><placement><x>3</x></placement></Settings>", 1, 3, 0},
    };
    for (const Case& c : cases) {
        FakeSettings settings;
        // Starts from values that differ from the defaults, so that untouched (5, 6) and reset (0)
        // can be told apart. The direct assignment bypasses the setter and leaves its count at 0.
        settings.placement = {5, 6, false};
        MakeBoundSerializer(&settings).ReadXMLNotify(Parse(c.document));
        EXPECT_EQ(c.sets, settings.placementSets) << c.name;
        EXPECT_EQ(c.x, settings.placement.x) << c.name;
        EXPECT_EQ(c.y, settings.placement.y) << c.name;
    }
}

TEST_F(RV3ClassSerializerTest, AFailingFieldEndsTheFieldListAndKeepsWhatWasReadBefore) {
    FakeSettings settings;
    EXPECT_EQ("std: Bad lexical cast.",
              Raised([&] {
                  // The fields are read in list order: width succeeds, "bright" cannot become a
                  // float, and the exception leaves ReadXML before language is reached. Nothing is
                  // rolled back, so width keeps 800 while language stays "English".
                  MakeBoundSerializer(&settings).ReadXMLNotify(
                      Parse("<Settings><width>800</width><gamma>bright</gamma><language>x</language></Settings>"));
              }));
    EXPECT_EQ(800, settings.width);
    EXPECT_EQ(1.0f, settings.gamma);
    EXPECT_EQ("English", settings.language);
}

TEST_F(RV3ClassSerializerTest, TheBasePartComesFirstInTheSameElementAndSubObjectsOnlyWhenPresent) {
    FakeSeaPatrol goal;
    goal.goaltype  = "seapatrol";
    goal.faction   = "Athens";
    goal.scripttag = "north";
    goal.poi       = {3, 5};
    goal.mode      = FakeMode::Retreat;
    goal.nodeid    = 12;
    RV3XMLTree calm(L"p");
    MakeBoundSerializer(&goal).WriteElementNotify(L"goal", calm);
    // The attributes are printed with faction ahead of goaltype, although the serializer writes
    // goaltype first. The elements do keep the order of the calls.
    EXPECT_EQ("<p><goal faction='Athens' goaltype='seapatrol'><scripttag>north</scripttag><poi>3</poi><poi>5</poi>"
              "<mode>retreat</mode><nodeid>12</nodeid></goal></p>",
              Xml(calm));

    // Back at its default, mode disappears from the second document, while the new combat goal
    // adds its element at the end.
    goal.mode        = FakeMode::Patrol;
    goal.combat      = std::make_unique<FakeCombatGoal>();
    goal.combat->taskforceid = 7;
    goal.combat->enemy       = "Sparta";
    RV3XMLTree fighting(L"p");
    MakeBoundSerializer(&goal).WriteElementNotify(L"goal", fighting);
    EXPECT_EQ("<p><goal faction='Athens' goaltype='seapatrol'><scripttag>north</scripttag><poi>3</poi><poi>5</poi>"
              "<nodeid>12</nodeid><combatgoal><taskforceid>7</taskforceid><enemy>Sparta</enemy></combatgoal>"
              "</goal></p>",
              Xml(fighting));

    FakeSeaPatrol read;
    // A leftover entry that must be gone after the read.
    read.poi = {99};
    MakeBoundSerializer(&read).ReadElementNotify(L"goal", fighting);
    EXPECT_EQ("seapatrol", read.goaltype);
    EXPECT_EQ("Athens", read.faction);
    EXPECT_EQ((std::list<uint32_t>{3, 5}), read.poi);
    EXPECT_EQ(FakeMode::Patrol, read.mode);
    ASSERT_NE(nullptr, read.combat);
    EXPECT_EQ("Sparta", read.combat->enemy);

    // Reads into the same object on purpose: it now holds a combat goal, and the calm document has
    // none, so the pointer must become null again.
    MakeBoundSerializer(&read).ReadElementNotify(L"goal", calm);
    EXPECT_EQ(nullptr, read.combat);
    EXPECT_EQ(FakeMode::Retreat, read.mode);
}

TEST_F(RV3ClassSerializerTest, AContextFlagOfTheTypeSerializerReachesEveryBindingMadeFromIt) {
    const RV3XMLTree tree = Parse("<p><goal goaltype='offense'><target>4</target></goal><goal><target>5</target></goal></p>");

    FakeOffense fresh;
    // Both goal elements are read into the one object in document order, so target ends as 5 from
    // the second.
    RV3Serializer<FakeOffense>().Bind(&fresh).ReadElementNotify(L"goal", tree);
    EXPECT_TRUE(fresh.linkedToDefense);
    EXPECT_EQ(5u, fresh.target);

    FakeOffense loaded;
    RV3Serializer<FakeOffense>(true).Bind(&loaded).ReadElementNotify(L"goal", tree);
    EXPECT_FALSE(loaded.linkedToDefense);

    // Through a container: each item binder gets a copy of the item serializer.
    std::vector<FakeOffense> goals;
    // Bound to a container, the same two elements become two items instead of overwriting one
    // object. The item serializer with its flag is passed to the container's type serializer, and
    // the unset links below prove that it reached both items.
    RV3SznContainer wrapper(&goals);
    RV3Serializer<RV3SznContainer<std::vector<FakeOffense>>>(RV3Serializer<FakeOffense>(true))
        .Bind(&wrapper)
        .ReadElementNotify(L"goal", tree);
    ASSERT_EQ(2u, goals.size());
    EXPECT_EQ("offense", goals[0].goaltype);
    EXPECT_FALSE(goals[0].linkedToDefense || goals[1].linkedToDefense);
    EXPECT_EQ(5u, goals[1].target);
}

}  // namespace
