// What the caption line and the context wheel need of the data set: the
// scene's "Caption" page and the wheel's sprite group types with their drawn
// textures, the wheel's three bindings with the mouse axes, and the texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../world/GameTextTables.h"
#include "game/hud/KVCaptionManager.h"
#include "game/hud/KVContextWheel.h"
#include "game/scenes/KVEntityGameScene.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace hudwheeldatatest {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so its line ends stay as stored. A path that cannot be opened gives
// an empty string, not an error.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of an element's child, trimmed; empty without one.
std::string ChildText(const RV3XMLTree& tree, const wchar_t* name) {
    const RV3XMLTree* child = tree.FindChild(name, false);
    if (!child) return {};
    std::ostringstream out;
    // The children are written into one buffer, so text split over several nodes is joined before
    // the trimming.
    for (const RV3XMLElement* node : child->GetChildren()) node->WriteText(*out.rdbuf());
    std::string text = out.str();
    // For text made only of blanks the search gives npos and this erase empties the string; in the
    // next line npos + 1 wraps to 0, which is still a valid position in an empty string.
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

class HudWheelData : public testing::Test {
protected:
    HudWheelData() {
        // The added outer element gives the text a single root, whose children Entity walks.
        entities.LoadTextFromMemory("<all>" + FileText(fs::path(KESTRION_DATA_DIR) / "resources/data/gamescene.xnt") +
                                    "</all>");
    }
    // Gives the first entity whose class and type both match. The pointer leads into entities, so
    // it lasts only as long as the fixture.
    const RV3XMLTree* Entity(const std::string& className, const std::string& type) const {
        for (const RV3XMLElement* node : entities.GetChildren()) {
            // The cast serves only to reach AsTree; the node is not changed. Nodes that are no
            // tree give null and are skipped.
            const RV3XMLTree* tree = const_cast<RV3XMLElement*>(node)->AsTree();
            if (tree && ChildText(*tree, L"class") == className && ChildText(*tree, L"type") == type) return tree;
        }
        return nullptr;
    }
    RV3XMLTree entities;
};

TEST_F(HudWheelData, TheGameScenesOwnCaptionPageAndTheWheelsSpriteGroupsWithTheirTextures) {
    const RV3XMLTree* scene = Entity("KVGameScene", "KVGameScene");
    ASSERT_NE(scene, nullptr);
    bool caption = false;
    for (const RV3XMLElement* node : scene->GetChildren()) {
        const RV3XMLTree* element = const_cast<RV3XMLElement*>(node)->AsTree();
        // Only direct children count, so a page nested deeper is not found. A reverse search from
        // position 0 can match only at the front, which makes the next line a prefix test.
        if (element && element->GetName() == L"guielement" && ChildText(*element, L"name") == "Caption")
            caption = ChildText(*element, L"ent").rfind("guipage,", 0) == 0;
    }
    EXPECT_TRUE(caption) << "a page named Caption directly under the scene";

    for (const char* type : {"contextwheelsprites", "contextwheelframesprites"}) {
        SCOPED_TRACE(type);
        const RV3XMLTree* group = Entity("guispritegroup", type);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(ChildText(*group, L"usecolour"), "true") << "the icons are tinted per vertex";
        std::string texture = ChildText(*group, L"textureparam");
        // Skips the comma and the one character after it: "a, gui\b.tga" leaves "gui\b.tga".
        texture = texture.substr(texture.find(',') + 2);
        // The data writes paths with backslashes, which are no separators on every platform.
        std::replace(texture.begin(), texture.end(), '\\', '/');
        // The texture is looked for in the build's data directory, not beside the scene file,
        // because the build makes it.
        EXPECT_TRUE(fs::exists(fs::path(KESTRION_BUILD_DATA_DIR) / texture)) << texture << " is drawn by mkguiart";
    }
}

TEST(HudWheelControls, TheWheelsBindingsAreBoundAndOrderAndWaypointCarryTheFourMouseDirections) {
    RV3XMLTree tree;
    tree.LoadFile(ToWide(std::string(KESTRION_DATA_DIR) + "/controls.xml"));
    RV3InputManager input(nullptr);
    input.LoadSettings(tree);
    for (const wchar_t* name : {L"IssueOrder", L"Waypoint", L"Sprint"}) {
        SCOPED_TRACE(ToUTF8(name));
        // Asserted first, because the next line dereferences the result of find.
        ASSERT_EQ(input.GetBindings().count(name), 1u);
        const RV3InputCallbackBinding& binding = input.GetBindings().find(name)->second;
        EXPECT_FALSE(binding.buttons.empty());
        // A set, so neither the order of the axes nor a repeated one matters.
        std::set<uint32_t> directions;
        for (const RV3InputAxis& axis : binding.axes) directions.insert(axis.axisId);
        if (std::wstring(name) == L"Sprint")
            EXPECT_TRUE(directions.empty()) << "the sprint order takes no pointer";
        else
            EXPECT_EQ(directions, (std::set<uint32_t>{1, 2, 3, 4}));
    }
}

TEST(HudWheelTexts, TheCaptionsAndTheRefusedOrdersTextsAreMarkup) {
    kvworldtest::GameTextTables texts;
    const RV3Language& table = GetLanguage(kLanguageKV);
    // Ties the constant to its entry's name, so a shifted table fails here and does not quietly
    // show another text.
    EXPECT_EQ(table.GetName(KVCaptionManager::kPhaseSixText), "CorvaneLost");
    for (uint32_t index : {KVCaptionManager::kPhaseSixText, table.GetIndex("TutorialCancel"),
                           static_cast<uint32_t>(KVEntityGameScene::kRefusedCommandCaption)}) {
        SCOPED_TRACE(index);
        RV3XMLTree markup;
        EXPECT_NO_THROW(RV3XMLElement::Parse(markup, LanguageEntryText(table.GetString(index))));
        // Parsing without an exception is not enough: a text that yields no nodes fails too.
        EXPECT_FALSE(markup.IsEmpty());
    }
}

}  // namespace hudwheeldatatest
