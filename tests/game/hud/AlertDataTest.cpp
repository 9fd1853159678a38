// The data set holds what the alert lights and their page name: the bindings of the hot keys,
// the game's texts and the picture types the page's markup asks for.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "AlertTestSupport.h"
#include "rv3/core/RV3Language.h"

namespace alertdatatest {

using alerttest::ReadFile;

// The values of every element of that name anywhere in the markup.
std::set<std::wstring> ValuesOf(const RV3XMLTree& tree, const std::wstring& name) {
    // Being a set, it tells whether a value occurs and not how often: count gives 0 or 1 even when
    // the markup repeats it.
    std::set<std::wstring> values;
    // A std::function, because the lambda has to call itself by name. It captures the result set
    // by reference and is used only within this call.
    const std::function<void(const RV3XMLTree&)> walk = [&](const RV3XMLTree& element) {
        for (RV3XMLElement* child : element.GetChildren()) {
            auto* sub = dynamic_cast<RV3XMLTree*>(child);
            if (!sub) continue;
            if (sub->GetName() == name) {
                std::wstring text;
                // Joins the data directly inside the element; text in nested elements is left out,
                // and an element without text adds an empty string.
                for (RV3XMLElement* part : sub->GetChildren())
                    if (auto* data = dynamic_cast<RV3XMLDataAny*>(part)) text += data->GetString().Get();
                values.insert(text);
            }
            // Goes on into matching elements too, so one nested in another of the same name is
            // also found.
            walk(*sub);
        }
    };
    walk(tree);
    return values;
}

TEST(AlertData, TheHotKeysAreBoundAndThePagesPicturesAreSpriteTypes) {
    RV3XMLTree controls;
    controls.LoadTextFromMemory(ReadFile(KESTRION_DATA_DIR "/controls.xml"));
    std::set<std::wstring> bindings;
    for (RV3XMLElement* child : controls.GetChildren())
        if (auto* binding = dynamic_cast<RV3XMLTree*>(child); binding && binding->FindAttribute(L"name"))
            bindings.insert(std::wstring(binding->FindAttribute(L"name")->GetString().Get()));
    for (const wchar_t* name : {L"NextSupplyNews", L"NextCombatNews", L"NextEnemyNews"})
        EXPECT_EQ(bindings.count(name), 1u) << ToUTF8(name);

    // The page's pictures are shared with the other pages that show them (the asset list's, the
    // encyclopedia's): each is one sprite type of the data set, defined in one file only.
    std::map<std::wstring, int> definitions;
    // Reads only the files directly in the folder; the iterator does not enter subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(KESTRION_DATA_DIR "/resources/data")) {
        if (entry.path().extension() != ".xnt") continue;
        RV3XMLTree file;
        // The wrapper gives the several top-level elements of a file one common root, whose
        // children are then the entities.
        file.LoadTextFromMemory("<all>" + ReadFile(entry.path().string()) + "</all>");
        for (RV3XMLElement* child : file.GetChildren()) {
            auto* entity = dynamic_cast<RV3XMLTree*>(child);
            if (!entity || entity->GetName() != L"entity") continue;
            if (ValuesOf(*entity, L"class").count(L"guisprite") == 0) continue;
            // Counts once per entity, however often it repeats the type. Two entities that define
            // the same picture, in one file or in two, bring the count to 2.
            for (const std::wstring& type : ValuesOf(*entity, L"type")) ++definitions[type];
        }
    }
    // The map gives 0 for an unknown name, so the comparison with 1 fails for a missing picture as
    // well as for one defined twice.
    for (const wchar_t* name :
         {L"pedia_GotoArrow.png", L"pedia_GotoArrowLit", L"checked", L"checkedlit", L"unchecked", L"uncheckedlit"})
        EXPECT_EQ(definitions[name], 1) << ToUTF8(name);
    RV3XMLTree scene;
    scene.LoadTextFromMemory("<all>" + ReadFile(KESTRION_DATA_DIR "/resources/data/gamescene.xnt") + "</all>");
    const std::set<std::wstring> elements = ValuesOf(scene, L"name");
    for (const wchar_t* name : {L"BuildingLight", L"UnitAttackLight", L"UnitVisibleLight", L"AlertBackground", L"AlertText"})
        EXPECT_EQ(elements.count(name), 1u) << ToUTF8(name);
}

TEST(AlertData, TheGamesTextsStandUnderTheirNumbersAndTheKeyHintsHoldTheKeyElement) {
    kvworldtest::GameTextTables texts;
    const RV3Language& table = GetLanguage(kLanguageKV);
    // Number and name are checked together: an entry inserted earlier in the table would shift the
    // numbers, and the name then found under 78 would no longer match.
    const struct {
        uint32_t    index;
        const char* name;
    } entries[] = {{78, "AlertCommand_NextCombat"}, {79, "AlertCommand_NextLowFood"}, {80, "AlertCommand_NextVisible"},
                   {81, "AlertPause_EnemySighted"}, {82, "AlertPause_LowOnFood"},     {83, "AlertPause_UnderAttack"},
                   {84, "AlertTitle_EnemySighted"}, {85, "AlertTitle_OutOfFood"},     {86, "AlertTitle_UnderAttack"},
                   {87, "Alert_AutoPause"},         {88, "Alert_ListEmpty"}};
    for (const auto& entry : entries) {
        const RV3LanguageEntry* found = table.GetString(entry.index);
        ASSERT_NE(found, nullptr) << entry.name;
        EXPECT_EQ(found->name, entry.name);
        EXPECT_FALSE(found->text.empty()) << entry.name;
    }
    // Hints 78 to 80 are parsed as markup, since the key name needs an element with the id "key"
    // to go into.
    for (uint32_t hint : {78u, 79u, 80u}) {
        RV3XMLTree parsed;
        parsed.LoadTextFromMemory(ToUTF8(table.GetString(hint)->text));
        EXPECT_NE(parsed.FindChildById(L"key", true), nullptr) << hint;
    }
    // These are looked up by name alone, so their numbers may change without breaking the test.
    for (const char* tip : {"AlertTip_FirstEnemy", "AlertTip_DolmarchSpotted", "AlertTip_FirstRaiders"}) {
        const RV3LanguageEntry* found = table.GetStringByName(tip);
        ASSERT_NE(found, nullptr) << tip;
        EXPECT_FALSE(found->text.empty()) << tip;
    }
}

}  // namespace alertdatatest
