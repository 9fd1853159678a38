/*
 * Tests a factory that creates a concrete class behind a base-class pointer and holds the
 * serializer bound to such an object. Bind ties a base pointer to the held type serializer and
 * keeps the result, and Clone copies the type serializer together with the current binding.
 * Ownership is made visible by two counts: the live Horse objects, and the uses of a token carried
 * by each copy of the type serializer.
 */
#include "rv3/types/RV3CommonSerializer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace factorytest {

struct Animal {
    virtual ~Animal() = default;
};

// Counts the live objects, so that tests see which ones a factory deletes.
struct Horse : Animal {
    Horse() { ++alive; }
    // Copies must be counted too, because the destructor counts down for every object; otherwise
    // alive would drift below the true number.
    Horse(const Horse& other) : speed(other.speed) { ++alive; }
    ~Horse() override { --alive; }
    Horse& operator=(const Horse&) = default;
    bool operator==(const Horse& other) const { return speed == other.speed; }

    static inline int alive = 0;
    int speed = 3;
};

}  // namespace factorytest

using factorytest::Animal;
using factorytest::Horse;

// The context word is a token whose use count tells how many copies of the
// type serializer are alive: the factory's own and one per bound serializer.
template <>
class RV3Serializer<Horse> : public RV3SerializerBase<Horse> {
public:
    explicit RV3Serializer(std::shared_ptr<int> token = nullptr) : token(std::move(token)) {}
    std::shared_ptr<int> token;
};

template <>
class RV3BoundSerializer<Horse> : public RV3BoundSerializerBase<Horse> {
public:
    using RV3BoundSerializerBase<Horse>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override { MakeBoundSerializer(&m_value->speed).WriteElementNotify(L"speed", tree); }
    void ReadXML(const RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->speed).ReadElementNotify(L"speed", tree);
    }
};

namespace {

using Factory = RV3CommonSerializer<Horse, Animal>;

TEST(factoryCommonSerializerTest, CreatesTheConcreteClassAndBindsItThroughTheHeldSerializer) {
    Factory factory{RV3Serializer<Horse>()};
    std::unique_ptr<Animal> animal = factory.Create();
    EXPECT_EQ(typeid(*animal), factory.GetTypeInfo());
    // Creating an object does not bind it; there is no bound serializer until Bind is called.
    EXPECT_EQ(nullptr, factory.GetBound());

    RV3XMLTree tree;
    tree.LoadTextFromMemory("<horse><speed>9</speed></horse>");
    factory.Bind(animal.get())->ReadXMLNotify(tree);
    EXPECT_EQ(9, static_cast<Horse&>(*animal).speed);

    RV3XMLTree written(L"horse");
    factory.Bind(animal.get())->WriteXMLNotify(written);
    EXPECT_EQ("<horse><speed>9</speed></horse>", szntest::Xml(written));
}

TEST(factoryCommonSerializerTest, EachBindReplacesTheBoundSerializerAndCloneRebindsToTheSameObject) {
    auto token = std::make_shared<int>();
    // The counter is static and shared by the tests, so they compare against its value at the
    // start.
    const int before = Horse::alive;
    Horse horse;
    {
        auto factory = std::make_unique<Factory>(RV3Serializer<Horse>(token));
        // One use is the local token and one the factory's serializer; the first Bind adds a
        // third.
        EXPECT_EQ(2, token.use_count());

        RV3BoundSerializerABC* first = factory->Bind(&horse);
        EXPECT_EQ(3, token.use_count());
        RV3BoundSerializerABC* second = factory->Bind(&horse);
        // The second Bind has destroyed the first serializer, so first may be compared as an
        // address but not used.
        EXPECT_NE(first, second);
        EXPECT_EQ(3, token.use_count()) << "the first bound serializer is gone";

        std::unique_ptr<RV3CommonSerializerBase<Animal>> clone = factory->Clone();
        // Three uses from before plus two for the clone.
        EXPECT_EQ(5, token.use_count()) << "the clone holds a serializer and a bound serializer of its own";
        auto& typedClone = dynamic_cast<Factory&>(*clone);
        ASSERT_NE(nullptr, typedClone.GetBound());
        EXPECT_NE(factory->GetBound(), typedClone.GetBound());
        EXPECT_EQ(&horse, typedClone.GetBound()->GetObject());
        EXPECT_EQ(token, typedClone.GetBound()->GetSerializer().token);

        const std::unique_ptr<RV3CommonSerializerBase<Animal>> unboundClone = Factory(RV3Serializer<Horse>()).Clone();
        EXPECT_EQ(nullptr, dynamic_cast<Factory&>(*unboundClone).GetBound());

        clone.reset();
        factory.reset();
        // With clone and factory gone, just the local token is left.
        EXPECT_EQ(1, token.use_count());
    }
    EXPECT_EQ(before + 1, Horse::alive) << "the bound object outlives every factory";
}

TEST(factoryCommonSerializerTest, TheDefaultLivesUntilTheLastCopyOfTheSerializerIsGone) {
    const int before = Horse::alive;
    auto serializer = std::make_unique<RV3Serializer<Horse>>();
    serializer->SetDefault(std::make_unique<Horse>());
    auto factory = std::make_unique<Factory>(*serializer);
    serializer.reset();
    Horse horse;
    factory->Bind(&horse);
    std::unique_ptr<RV3CommonSerializerBase<Animal>> clone = factory->Clone();
    factory.reset();
    // The clone and its bound serializer each hold a copy of the type serializer, yet just one
    // default is alive, so the copies share it.
    EXPECT_EQ(before + 2, Horse::alive) << "the default and the bound horse";
    clone.reset();
    EXPECT_EQ(before + 1, Horse::alive);
}

}  // namespace
