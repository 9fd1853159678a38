// The one list of saved fields, run both ways: what a record writes reads back into a fresh
// record, from the element itself or from its children by name, and writes the same text again;
// defaults are left out and absent elements read as each kind of field says.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/world/KVSavedFields.h"
#include "rv3/types/RV3XMLChildIndex.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace savedfieldstest {

using savedtext::Element;
using savedtext::Text;

struct Place {
    float    x = 0.0f;
    uint32_t rank = 0;

    void Visit(KVSavedFields& fields) {
        fields.Always(L"x", x);
        fields.Field(L"rank", rank, 0u);
    }
    bool operator==(const Place&) const = default;
};

struct Record {
    std::string           name;
    float                 speed = 1.0f;
    uint32_t              count = 0;
    bool                  flag = false;
    int32_t               legacy = 0;
    std::vector<uint32_t> ids;
    Place                 home;
    std::vector<Place>    places;

    void Visit(KVSavedFields& fields) {
        fields.Attribute(L"name", name);
        fields.Field(L"speed", speed, 1.0f);
        fields.Always(L"count", count, 7u);
        fields.Through(L"flag", MakeBoundSerializer(&flag, false));
        fields.ReadOnly(L"legacy", legacy, -1);
        fields.Each(L"id", ids);
        fields.Child(L"home", [&](KVSavedFields& child) { home.Visit(child); });
        fields.Children(L"place", places.size(), [&](KVSavedFields& child, std::size_t index) {
            if (child.Reading()) places.emplace_back();
            places[index].Visit(child);
        });
    }
    bool operator==(const Record&) const = default;
};

std::string Written(Record& record) {
    RV3XMLTree element(L"record");
    KVSavedFields fields(element);
    record.Visit(fields);
    return Text(element);
}

Record ReadFromTree(const RV3XMLTree& element) {
    Record record;
    KVSavedFields fields(element);
    record.Visit(fields);
    return record;
}

Record ReadFromIndex(const RV3XMLTree& element) {
    Record record;
    const RV3XMLChildIndex children(element);
    KVSavedFields fields(children);
    record.Visit(fields);
    return record;
}

TEST(SavedFields, EveryKindOfFieldComesBackInAFreshRecordByEitherReader) {
    Record record;
    record.name = "Abdera";
    record.speed = 2.5f;
    record.count = 3;
    record.flag = true;
    record.legacy = 9;  // never written: a fresh record reads its fallback
    record.ids = {4, 0, 12};
    record.home = {1.5f, 2};
    record.places = {{0.25f, 0}, {-3.0f, 5}};
    const std::string text = Written(record);
    EXPECT_EQ(text.find("legacy"), std::string::npos);

    const auto tree = Element(text);
    Record expected = record;
    expected.legacy = -1;
    for (Record (*read)(const RV3XMLTree&) : {&ReadFromTree, &ReadFromIndex}) {
        Record fresh = read(*tree);
        EXPECT_EQ(fresh, expected);
        EXPECT_EQ(Written(fresh), text);
    }
}

TEST(SavedFields, DefaultsAreLeftOutAndAbsentElementsReadAsTheirFieldSays) {
    Record record;
    const std::string text = Written(record);
    for (const char* left : {"<speed>", "<flag>", "<rank>", "<id>", "<place>"})
        EXPECT_EQ(text.find(left), std::string::npos) << left;
    EXPECT_NE(text.find("<count>0</count>"), std::string::npos) << "always written, even at 0";
    EXPECT_NE(text.find("<home>"), std::string::npos) << "a child is always written";

    // An empty element: the default where there is one, the given value for the absent count,
    // the value as it was for an absent attribute and child.
    const auto empty = Element("<record/>");
    for (Record (*read)(const RV3XMLTree&) : {&ReadFromTree, &ReadFromIndex}) {
        const Record fresh = read(*empty);
        EXPECT_EQ(fresh.speed, 1.0f);
        EXPECT_EQ(fresh.count, 7u);
        EXPECT_EQ(fresh.legacy, -1);
        EXPECT_TRUE(fresh.name.empty());
        EXPECT_TRUE(fresh.ids.empty());
        EXPECT_TRUE(fresh.places.empty());
        EXPECT_EQ(fresh.home, Place{});
    }
}

// Hand-written files may repeat an element: both readers take the last of a field, only the first
// child, and every element of a list, in order.
TEST(SavedFields, BothReadersAgreeOnRepeatedElements) {
    const auto tree = Element(
        "<record><speed>2</speed><id>5</id><home><x>1</x></home><speed>3</speed><id>6</id>"
        "<home><x>9</x></home><holds/></record>");
    const Record byTree = ReadFromTree(*tree);
    EXPECT_EQ(byTree.speed, 3.0f);
    EXPECT_EQ(byTree.ids, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(byTree.home.x, 1.0f);
    EXPECT_EQ(ReadFromIndex(*tree), byTree);

    const RV3XMLTree&      read = *tree;
    const RV3XMLChildIndex children(read);
    for (const KVSavedFields& fields : {KVSavedFields(read), KVSavedFields(children)}) {
        EXPECT_TRUE(fields.Holds(L"holds"));
        EXPECT_FALSE(fields.Holds(L"place"));
    }
}

}  // namespace savedfieldstest
