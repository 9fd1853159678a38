/*
 * Checks who owns a serializer's default value and how long it lives, by having a tracked value
 * log its own destruction. The log is one global list shared by the whole program, so the tests
 * compare it at chosen points and close inner scopes to force a release just before a comparison.
 * Two small specializations stand in for real types: one gives the tracked value a text form, the
 * other reads context from its type serializer while writing. The remaining tests cover custom
 * copy and compare functions and the release order inside a bound serializer.
 */
#include "rv3/types/RV3Serializer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3PropertySerializer.h"

namespace {

std::vector<std::string> g_events;

// A value that reports its destruction, to watch the shared default's life.
struct Tracked {
    int value = 0;
    // Logs the value held at the moment of destruction, so objects given different numbers can be
    // told apart in the list.
    ~Tracked() { g_events.push_back(std::to_string(value) + " deleted"); }
    bool operator==(const Tracked& other) const { return value == other.value; }
};

// The game a unit belongs to, which its field list needs to know.
struct FakeSession {
    int turn = 0;
};
struct FakeUnit {
    int strength = 0;
};

}  // namespace

template <>
class RV3BoundSerializer<Tracked> : public RV3BoundSerializerBase<Tracked> {
public:
    using RV3BoundSerializerBase<Tracked>::RV3BoundSerializerBase;
    void ToString(std::wstring& out) override { out = std::to_wstring(m_value->value); }
};

template <>
class RV3Serializer<FakeUnit> : public RV3SerializerBase<FakeUnit> {
public:
    // Null until a test sets it, and ToString below dereferences it without a check, so it has to
    // be set before a unit is turned into text.
    FakeSession* game = nullptr;
};

template <>
class RV3BoundSerializer<FakeUnit> : public RV3BoundSerializerBase<FakeUnit> {
public:
    using RV3BoundSerializerBase<FakeUnit>::RV3BoundSerializerBase;
    void ToString(std::wstring& out) override {
        out = std::to_wstring(m_value->strength) + L"@" + std::to_wstring(GetSerializer().game->turn);
    }
};

namespace {

class RV3SerializerTest : public testing::Test {
protected:
    // Destructions logged while an earlier test finished would otherwise count in this one.
    void SetUp() override { g_events.clear(); }
};

TEST_F(RV3SerializerTest, CopiesShareOneDefaultThatLivesUntilTheLastCopyIsGone) {
    Tracked value{5};
    {
        auto first = std::make_unique<RV3Serializer<Tracked>>();
        first->SetDefault(std::unique_ptr<Tracked>(new Tracked{5}));
        RV3Serializer<Tracked> second = *first;
        RV3Serializer<Tracked> third;
        third = second;
        // Destroys the serializer that was given the default; the copies must keep it alive, so
        // nothing may be logged yet.
        first.reset();
        EXPECT_TRUE(g_events.empty());
        EXPECT_TRUE(third.IsDefault(value));
        {
            auto bound = third.Bind(&value);  // a heap copy of its own
            // Both named serializers drop their share here, which leaves the bound serializer as
            // the last holder of the default.
            second = RV3Serializer<Tracked>();
            third  = RV3Serializer<Tracked>();
            EXPECT_TRUE(g_events.empty());
            std::wstring line;
            bound.WriteParam(line);
            EXPECT_EQ(L"", line);
        }
        // Leaving the scope destroyed the bound serializer and with it the default. The local
        // value also holds 5 but is still alive, so the single entry can only come from the
        // default.
        EXPECT_EQ(std::vector<std::string>{"5 deleted"}, g_events);
        EXPECT_FALSE(third.HasDefault());
        EXPECT_FALSE(third.IsDefault(value));
    }
    EXPECT_EQ(1u, g_events.size());
}

TEST_F(RV3SerializerTest, SetDefaultReleasesThePreviousDefaultAndTakesCustomFunctions) {
    RV3Serializer<float> serializer;
    serializer.SetDefault(std::make_unique<float>(1.0f));
    RV3Serializer<float> keeper = serializer;
    // A tolerant comparison and a negating copy, to see that both are used.
    serializer.SetDefault(
        std::make_unique<float>(2.0f), [](float* target, const float* source) { *target = -*source; },
        [](const float* value, const float* defaultValue) { return *value > *defaultValue - 0.5f && *value < *defaultValue + 0.5f; });

    float value = 2.25f;
    std::wstring line;
    // The comparison accepts anything between 1.5 and 2.5, so 2.25 counts as the default 2 and
    // nothing is written.
    serializer.Bind(&value).WriteParam(line);
    EXPECT_EQ(L"", line);
    RV3ParamList empty(L"");
    // With no token to read, the default is taken through the custom copy, which turns 2 into -2.
    serializer.Bind(&value).ReadParam(empty);
    EXPECT_EQ(-2.0f, value);
    EXPECT_EQ(1.0f, *keeper.GetDefault());  // the old holder lives on in its other copy
}

TEST_F(RV3SerializerTest, BoundSerializersCarryTheContextOfTheirTypeSerializer) {
    FakeSession game{12};
    FakeUnit unit{3};
    RV3Serializer<FakeUnit> serializer;
    serializer.game = &game;
    std::wstring text;
    serializer.Bind(&unit).ToString(text);
    EXPECT_EQ(L"3@12", text);
}

// An object with a property of a type that reports its destruction.
struct Holder {
    Tracked item{0};
    const Tracked& Get() const { return item; }
    void Set(const Tracked& value) { item.value = value.value; }
};

TEST_F(RV3SerializerTest, BoundSerializerReleasesItsDefaultBeforeItsPropertyBinder) {
    Holder holder;
    {
        auto property = MakePropertySerializer<Tracked>(&holder, &Holder::Get, &Holder::Set);
        property->value.value = 8;  // tells the temporary apart from the default
        auto bound = RV3Serializer<Tracked>()
                         .SetDefault(std::unique_ptr<Tracked>(new Tracked{1}))
                         .BindProperty(std::move(property));
        EXPECT_EQ(8, bound.GetObject()->value);
    }
    // Holder outlives the inner scope, so its own item is not in the list yet.
    EXPECT_EQ((std::vector<std::string>{"1 deleted", "8 deleted"}), g_events);
}

TEST_F(RV3SerializerTest, MakeBoundSerializerGivesEachBindingItsOwnDefault) {
    Tracked value{4};
    {
        auto a = MakeBoundSerializer(&value, Tracked{4});
        g_events.clear();  // the argument's temporary
        {
            auto b = MakeBoundSerializer(&value, Tracked{4});
            g_events.clear();
        }
        // Only the default of b is gone; the one belonging to a must still work for the write that
        // follows.
        EXPECT_EQ(std::vector<std::string>{"4 deleted"}, g_events);
        std::wstring line;
        a.WriteParam(line);
        EXPECT_EQ(L"", line);
    }
    // One entry each from b and a; the bound value itself is still alive.
    EXPECT_EQ(2u, g_events.size());
}

}  // namespace
