/*
 * Checks the serialization of an owning list of polymorphic items, where the element name selects
 * the class to create and the class of an item selects the element name. Small test classes with
 * their own serializers supply the items, and PlateSerializer maps the names to them. A shared
 * count of live objects shows whether replaced, failed and cleared items are really deleted. The
 * tests cover order, replacement, partial results after a failure, and mapping conflicts.
 */
#include "rv3/types/RV3BoundSerializerPtrList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace ptrlisttest {

// Counts the live items, so that tests see which ones a read deletes.
struct Plate {
    Plate() { ++alive; }
    // The destructor must be virtual because items are deleted through Plate pointers. It also
    // makes the type polymorphic, which the dynamic_cast in Describe needs.
    virtual ~Plate() { --alive; }
    // One counter serves all the derived classes and outlives each test, so an item leaked by one
    // test would upset the counts of the next.
    static inline int alive = 0;
    std::string name;
};
struct Ring : Plate {
    int radius = 0;
};
struct Follower : Plate {
    std::string unit;
};
// Has no entry in PlateSerializer, so putting one into a list provokes the error for an unmapped
// type.
struct Stray : Plate {};

}  // namespace ptrlisttest

using ptrlisttest::Follower;
using ptrlisttest::Plate;
using ptrlisttest::Ring;
using ptrlisttest::Stray;

// An item named "broken" fails to write; an element holding <fail/> fails to
// read after it has read the name.
template <>
class RV3BoundSerializer<Ring> : public RV3BoundSerializerBase<Ring> {
public:
    using RV3BoundSerializerBase<Ring>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        // The check comes before anything is written, so the item contributes no content of its
        // own before the failure.
        if (m_value->name == "broken") RV3_THROW(RV3Exception, std::string("cannot write"), "test");
        MakeBoundSerializer(&m_value->name).WriteElementNotify(L"name", tree);
        // With a default of 0, a zero radius produces no element, and a missing element reads back
        // as 0.
        MakeBoundSerializer(&m_value->radius, 0).WriteElementNotify(L"radius", tree);
    }
    void ReadXML(const RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->name).ReadElementNotify(L"name", tree);
        if (tree.FindChild(L"fail", false)) RV3_THROW(RV3Exception, std::string("cannot read"), "test");
        MakeBoundSerializer(&m_value->radius, 0).ReadElementNotify(L"radius", tree);
    }
};

// An explicit specialization must be declared before any use that would instantiate the general
// template, so this one and Ring's have to stay above PlateSerializer.
template <>
class RV3BoundSerializer<Follower> : public RV3BoundSerializerBase<Follower> {
public:
    using RV3BoundSerializerBase<Follower>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->name).WriteElementNotify(L"name", tree);
        // Without a default, an empty unit is still written as an empty element, unlike the zero
        // radius of a Ring.
        MakeBoundSerializer(&m_value->unit).WriteElementNotify(L"unit", tree);
    }
    void ReadXML(const RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->name).ReadElementNotify(L"name", tree);
        MakeBoundSerializer(&m_value->unit).ReadElementNotify(L"unit", tree);
    }
};

namespace {

using szntest::Parse;
using szntest::Raised;
using szntest::Xml;
using PlateList = RV3PtrList<Plate>;

// Returns a new serializer by value, so a test can add mappings to its copy without affecting
// others. Map returns something that can be chained, which lets both names be registered in one
// statement.
RV3Serializer<PlateList> PlateSerializer() {
    RV3Serializer<PlateList> serializer;
    serializer.Map(RV3Serializer<Ring>(), L"ring").Map(RV3Serializer<Follower>(), L"follower");
    return serializer;
}

// The list takes ownership of the new item. The returned pointer is for setting further fields;
// the caller must not delete it or use it once the list has dropped the item.
template <class T>
T* Add(PlateList& list, const std::string& name) {
    auto* plate = new T();
    plate->name = name;
    list.PushBack(plate);
    return plate;
}

// "ring:name" or "follower:name" per item, in list order.
std::string Describe(PlateList& list) {
    std::string text;
    for (Plate& plate : list) {
        if (!text.empty()) text += ' ';
        // Whatever is not a Ring is labelled "follower:", so a Stray would get that label too.
        text += (dynamic_cast<Ring*>(&plate) ? "ring:" : "follower:") + plate.name;
    }
    return text;
}

class ptrlistSerializerTest : public testing::Test {
protected:
    void TearDown() override {
        // The list member is destroyed only after TearDown returns, so it must be cleared here or
        // its items would still be counted as alive.
        m_list.Clear();
        EXPECT_EQ(0, Plate::alive) << "every item the list made is deleted with it";
    }

    PlateList m_list;
};

TEST_F(ptrlistSerializerTest, WritesOneElementPerItemNamedAfterItsClassInListOrder) {
    RV3XMLTree empty(L"plates");
    // The temporary serializer lives until the end of the statement, which covers the chained Bind
    // and WriteXML calls.
    PlateSerializer().Bind(&m_list).WriteXML(empty);
    EXPECT_EQ("<plates/>", Xml(empty));

    // The classes alternate on purpose: output grouped by class or sorted by name would not match
    // the expected text.
    Add<Follower>(m_list, "tail")->unit = "hero";
    Add<Ring>(m_list, "gate")->radius = 8;
    Add<Follower>(m_list, "shadow");
    RV3XMLTree tree(L"plates");
    PlateSerializer().Bind(&m_list).WriteXML(tree);
    EXPECT_EQ(
        "<plates><follower><name>tail</name><unit>hero</unit></follower>"
        "<ring><name>gate</name><radius>8</radius></ring>"
        "<follower><name>shadow</name><unit></unit></follower></plates>",
        Xml(tree));
}

TEST_F(ptrlistSerializerTest, ReadingReplacesEveryItemAndSkipsDataAndUnmappedNames) {
    struct Case {
        const char* document;
        const char* items;
    };
    // The second row yields two items from seven nodes: the text pieces, <Ring/> with its
    // different case and the unmapped <stray/> are passed over without an error.
    const Case cases[] = {
        {"<plates/>", ""},
        {"<plates>text<ring><name>a</name></ring><Ring/><stray/>more<follower><name>b</name></follower></plates>",
         "ring:a follower:b"},
        {"<plates><follower><name>c</name></follower><ring><name>d</name><radius>4</radius></ring></plates>",
         "follower:c ring:d"},
    };
    for (const Case& c : cases) {
        // The list also still holds the items of the previous row. Before the third read it has
        // "a", "b" and "old"; afterwards just the two new items may be alive.
        Add<Ring>(m_list, "old");
        PlateSerializer().Bind(&m_list).ReadXML(Parse(c.document));
        EXPECT_EQ(c.items, Describe(m_list)) << c.document;
        EXPECT_EQ(static_cast<int>(m_list.Size()), Plate::alive) << "the items held before are deleted";
    }
}

TEST_F(ptrlistSerializerTest, ReadElementGivesTheItemsOfTheLastElementOfItsName) {
    // The two <plates> elements are not merged: the list ends with "b" alone. A name that is not
    // found gives false instead of an exception.
    const RV3XMLTree tree =
        Parse("<s><plates><ring><name>a</name></ring></plates><plates><follower><name>b</name></follower></plates></s>");
    EXPECT_TRUE(PlateSerializer().Bind(&m_list).ReadElement(L"plates", tree));
    EXPECT_EQ("follower:b", Describe(m_list));
    EXPECT_FALSE(PlateSerializer().Bind(&m_list).ReadElement(L"missing", tree));
}

TEST_F(ptrlistSerializerTest, AnItemThatFailsToReadIsDroppedAndTheItemsBeforeItStay) {
    // Item "b" fails after its name was read, and the exception ends the read before "c". A live
    // count of 1 shows that the half-read ring was deleted and not leaked.
    const RV3XMLTree tree = Parse(
        "<plates><follower><name>a</name></follower><ring><name>b</name><fail/></ring><ring><name>c</name></ring></plates>");
    EXPECT_EQ("RV3Exception: cannot read", Raised([&] { PlateSerializer().Bind(&m_list).ReadXML(tree); }));
    EXPECT_EQ("follower:a", Describe(m_list));
    EXPECT_EQ(1, Plate::alive);
}

TEST_F(ptrlistSerializerTest, WriteFailuresKeepTheElementsOfEarlierItemsOnly) {
    Add<Ring>(m_list, "first");
    Add<Ring>(m_list, "broken");
    RV3XMLTree tree(L"plates");
    EXPECT_EQ("RV3Exception: cannot write", Raised([&] { PlateSerializer().Bind(&m_list).WriteXML(tree); }));
    // The element for "broken" does not remain in the tree, not even as an empty one, while
    // "first" stays because it was finished before the failure.
    EXPECT_EQ("<plates><ring><name>first</name></ring></plates>", Xml(tree));

    // The class's demangled name shows in the message.
    m_list.Clear();
    Add<Follower>(m_list, "first");
    Add<Stray>(m_list, "stray");
    // Stands after the unmapped item to show that writing stops at the error and does not skip
    // ahead to later items.
    Add<Ring>(m_list, "last");
    RV3XMLTree unmapped(L"plates");
    EXPECT_EQ("RV3Exception: RV3PtrList<T> contains a type (ptrlisttest::Stray) that is not mapped in the serializer.",
              Raised([&] { PlateSerializer().Bind(&m_list).WriteXML(unmapped); }));
    EXPECT_EQ("<plates><follower><name>first</name><unit></unit></follower></plates>", Xml(unmapped));
}

TEST_F(ptrlistSerializerTest, NamesAreMappedOnceAndAClassUnderTwoNamesIsWrittenUnderTheLater) {
    RV3Serializer<PlateList> serializer = PlateSerializer();
    EXPECT_EQ("RV3Exception: Serializer named 'ring' already mapped to RV3Serializer<RV3PtrList<T>>",
              Raised([&] { serializer.Map(RV3Serializer<Follower>(), L"ring"); }));

    // "zeta" sorts after "alpha": the later mapping wins, not the later name.
    serializer.Map(RV3Serializer<Ring>(), L"zeta").Map(RV3Serializer<Ring>(), L"alpha");
    // Both names create a Ring, so either can be read. When written, both items come out as
    // <alpha>, because a class has just one name for output.
    serializer.Bind(&m_list).ReadXML(Parse("<plates><zeta><name>z</name></zeta><alpha><name>a</name></alpha></plates>"));
    EXPECT_EQ("ring:z ring:a", Describe(m_list));
    RV3XMLTree tree(L"plates");
    serializer.Bind(&m_list).WriteXML(tree);
    EXPECT_EQ("<plates><alpha><name>z</name></alpha><alpha><name>a</name></alpha></plates>", Xml(tree));
}

TEST_F(ptrlistSerializerTest, TheListHasNoTextForm) {
    RV3XMLTree   tree(L"p");
    std::wstring line;
    EXPECT_EQ("RV3Exception: Could not serialize",
              Raised([&] { PlateSerializer().Bind(&m_list).WriteAttribute(L"plates", tree); }));
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { PlateSerializer().Bind(&m_list).WriteParam(line); }));
}

}  // namespace
