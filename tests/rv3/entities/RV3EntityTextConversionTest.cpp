/*
 * Checks the conversion between the name of an entity type and a new entity of that type. A
 * conversion is built from the type registry, a class name and a class id; FromText then makes the
 * entity and ToText gives the type's name back. Failures are told apart by their exact message,
 * which ConversionMessage picks out of the exception.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EntityTestSupport.h"
#include "rv3/entities/RV3EntityTextConversion.h"

namespace {

// A type whose CreateInstance makes nothing.
class BarrenType : public RV3EntityBaseType {
public:
    BarrenType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// Gives the text of the RV3Exception thrown by action. Other exceptions pass through, and an
// action that throws nothing yields a text that none of the expected messages equals.
std::string ConversionMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& error) {
        return error.what();
    }
    return "no exception";
}

class entity_text : public EntityTest {
protected:
    entity_text() {
        entities.RegisterClass(&RV3EntityTypePrototypeOf<BarrenType>::Instance(), "barren");
        entities.DefineEntityType("sceneprobe", "Main Menu");
        entities.DefineEntityType("barren", "ghost");
    }
};

TEST_F(entity_text, TypeNameRoundTripsThroughANewEntity) {
    const RV3EntityTextConversion scenes(entities, "sceneprobe", kRV3ClassSCNE);
    RV3EntityBaseType* menu = entities.FindEntityType("sceneprobe", "Main Menu", kRV3ClassUNKN);

    std::unique_ptr<RV3EntityBase> entity = scenes.FromText(L"Main Menu");
    ASSERT_NE(nullptr, entity);
    EXPECT_EQ(menu, entity->GetType());
    // Counted while entity is the only instance; the last check makes a second one.
    EXPECT_EQ(1, menu->GetInstanceCount());
    EXPECT_EQ(L"Main Menu", RV3EntityTextConversion::ToText(*entity));
    EXPECT_NE(scenes.FromText(RV3EntityTextConversion::ToText(*entity)), nullptr);
}

TEST_F(entity_text, NamesThatGiveNoEntityRaise) {
    const RV3EntityTextConversion scenes(entities, "sceneprobe", kRV3ClassSCNE);
    // Type names are matched with case: "Main Menu" is defined, so "main menu" is not found.
    EXPECT_EQ("Cannot add entity. Type and/or class not found: sceneprobe, main menu.",
              ConversionMessage([&] { scenes.FromText(L"main menu"); }));
    // The type exists but does not derive from the class asked for, whose id ends the message in
    // decimal.
    EXPECT_EQ("Cannot add entity. Entity is not derived from given type: sceneprobe, Main Menu, 1296388936.",
              ConversionMessage([&] { RV3EntityTextConversion(entities, "sceneprobe", kRV3ClassMESH).FromText(L"Main Menu"); }));

    const RV3EntityTextConversion barren(entities, "barren", kRV3ClassUNKN);
    // The type is found, but its CreateInstance returns null.
    EXPECT_EQ("Entity not found: barren(ghost)", ConversionMessage([&] { barren.FromText(L"ghost"); }));
    // With no class bound an empty text names no type at all.
    EXPECT_EQ("Entity not found: ()", ConversionMessage([&] { RV3EntityTextConversion(entities, "", 0).FromText(L""); }));
}

}  // namespace
