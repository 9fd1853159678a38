#pragma once
// The window tree of the box tests with the game's string tables as the build
// makes them, texts of the test's own loaded over them, and a game with its
// settings and a test game scene whose dialog manager records what it is asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../rv3/gui/BoxTestSupport.h"
#include "GameBoxTest.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/KVLanguageModule.h"
#include "game/app/settings/KVSettings.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Language.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace dialogtest {

struct RecordingDialogs : KVDialogManager {
    void ShowArticleByName(const std::string& key) override { articles.push_back(key); }
    std::vector<std::string> articles;
};

class GameDialogTest : public GameBoxTest {
protected:
    GameDialogTest() {
        auto recording = std::make_unique<RecordingDialogs>();
        dialogs = recording.get();
        scene.SetDialogManager(std::move(recording));
        game->SetGameScene(&scene);
    }
    ~GameDialogTest() override { game->SetGameScene(nullptr); }

    // Loads texts ("name", "text" pairs) into the game's table; a name
    // "Owner::TITLE" of a listed owner is reached by its pair too.
    void AddTexts(const std::vector<std::pair<std::string, std::string>>& texts) {
        const std::filesystem::path file = std::filesystem::path(KESTRION_TEST_HOME) / "dialog-texts.str";
        {
            std::ofstream out(file);
            out << "%%LANGUAGE=English\n";
            for (const auto& [name, text] : texts) out << "%%NAME=" << name << "\n%%STRING=" << text << "\n";
        }
        RV3Language& table = GetLanguage(kLanguageKV);
        table.LoadFile(file.string(), "English");
        for (const auto& entry : texts)
            if (const size_t split = entry.first.find("::TITLE"); split != std::string::npos)
                table.RegisterPair(table.GetIndex(entry.first.substr(0, split)), table.GetIndex("TITLE"),
                                   table.GetIndex(entry.first));
        std::filesystem::remove(file);
    }
    static std::wstring Text(const char* key) { return GetLanguage(kLanguageKV).GetStringByName(key)->text; }
    static int32_t TextIndex(const char* key) { return static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex(key)); }

    // Every element of the markup named name, in document order.
    static void Collect(RV3XMLTree& tree, const std::wstring& name, std::vector<RV3XMLTree*>& out) {
        for (RV3XMLElement* child : tree.GetChildren())
            if (RV3XMLTree* element = child->AsTree()) {
                if (element->GetName() == name) out.push_back(element);
                Collect(*element, name, out);
            }
    }
    static std::vector<RV3XMLTree*> All(const RV3XMLTree& tree, const wchar_t* name) {
        std::vector<RV3XMLTree*> out;
        Collect(const_cast<RV3XMLTree&>(tree), name, out);
        return out;
    }
    static std::wstring Attribute(const RV3XMLTree& element, const wchar_t* name) {
        const RV3XMLDataAny* value = element.FindAttribute(name);
        return value ? std::wstring(value->GetString().Get()) : std::wstring(L"<none>");
    }
    // The character data of the subtree, in document order.
    static std::wstring PlainText(const RV3XMLElement& node) {
        if (const RV3XMLTree* tree = node.AsTree()) {
            std::wstring text;
            for (const RV3XMLElement* child : tree->GetChildren()) text += PlainText(*child);
            return text;
        }
        const RV3XMLDataAny* data = const_cast<RV3XMLElement&>(node).AsDataAny();
        return data ? std::wstring(data->GetString().Get()) : std::wstring();
    }

    kvworldtest::TestGameScene  scene;
    RecordingDialogs*           dialogs = nullptr;
};

}  // namespace dialogtest
