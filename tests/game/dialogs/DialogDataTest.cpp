// The data set's dialog types carry every element their windows look up by
// name, so that no dialog of the shipped game opens without one of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace dialogdatatest {

using Key = std::pair<std::string, std::string>;  // class, type

// One entity definition: its elements' names and the (class, type) each is made of.
struct Definition {
    std::vector<std::pair<std::string, Key>> elements;
};

std::string Trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    return text.substr(start);
}

// The text inside the first child element of that name.
std::string ChildText(const RV3XMLTree& tree, const wchar_t* name) {
    const RV3XMLTree* child = tree.FindChild(name, false);
    if (!child) return {};
    std::string text;
    for (const RV3XMLElement* node : child->GetChildren()) {
        std::ostringstream out;
        node->WriteText(*out.rdbuf());
        text += out.str();
    }
    return Trimmed(text);
}

Key SplitKey(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return {Trimmed(text), {}};
    return {Trimmed(text.substr(0, comma)), Trimmed(text.substr(comma + 1))};
}

// Every entity definition of the data set's entity files.
std::map<Key, Definition> DataSetDefinitions() {
    std::map<Key, Definition> definitions;
    const std::filesystem::path folder = std::filesystem::path(KESTRION_DATA_DIR) / "resources" / "data";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".xnt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        RV3XMLTree root;
        root.LoadTextFromMemory("<file>" + text.str() + "</file>");
        for (const RV3XMLElement* node : root.GetChildren()) {
            const RV3XMLTree* entity = node->AsTree();
            if (!entity || entity->GetName() != L"entity") continue;
            Definition& definition = definitions[{ChildText(*entity, L"class"), ChildText(*entity, L"type")}];
            for (const RV3XMLElement* child : entity->GetChildren()) {
                const RV3XMLTree* element = child->AsTree();
                if (!element || element->GetName() != L"guielement") continue;
                definition.elements.emplace_back(ChildText(*element, L"name"), SplitKey(ChildText(*element, L"ent")));
            }
        }
    }
    return definitions;
}

// The names of the type's elements, with those of the elements' own types below them.
void CollectNames(const std::map<Key, Definition>& definitions, const Key& key, std::set<std::string>& names,
                  bool deep, int depth = 0) {
    const auto found = definitions.find(key);
    if (found == definitions.end() || depth > 8) return;
    for (const auto& [name, made] : found->second.elements) {
        names.insert(name);
        if (deep) CollectNames(definitions, made, names, deep, depth + 1);
    }
}

TEST(DialogData, EveryDialogTypeHasTheElementsItsWindowLooksUp) {
    struct Row {
        Key                      type;
        std::vector<std::string> direct;  // direct children
        std::vector<std::string> below;   // anywhere below the window
    };
    // One row per dialog type or popup element of the data set.
    const Row rows[] = {
        {{"KVMessageWindow", "KVMessageWindow"}, {"Message", "Title", "CloseButton"}, {"Buttons"}},
        {{"guisprite", "HCPopupBackground"}, {}, {}},
        {{"guipage", "HCPopupTitle"}, {}, {}},
        {{"guipage", "HCPopupList"}, {}, {}},
    };
    const std::map<Key, Definition> definitions = DataSetDefinitions();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type.first + ", " + row.type.second);
        ASSERT_TRUE(definitions.count(row.type)) << "the data set defines the type";
        std::set<std::string> direct, below;
        CollectNames(definitions, row.type, direct, false);
        CollectNames(definitions, row.type, below, true);
        for (const std::string& name : row.direct) EXPECT_TRUE(direct.count(name)) << name;
        for (const std::string& name : row.below) EXPECT_TRUE(below.count(name)) << name;
        // Every element is made of a type the data set defines or the engine's own classes make.
        for (const auto& [name, made] : definitions.at(row.type).elements)
            EXPECT_TRUE(definitions.count(made)) << name << " is made of " << made.first << ", " << made.second;
    }
}

}  // namespace dialogdatatest
