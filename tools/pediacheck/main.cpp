// pediacheck: builds every encyclopedia article of the game's texts as the
// encyclopedia would, so that an author finds a broken article before a game
// shows it.
//
//   pediacheck [--strings FOLDER] [--entities DIR] [--campaigns FILE]
//
// The articles are the home article, every text with a "KEY::ARTICLETITLE"
// heading, every text filed under a category and every category that is a
// text. Brigade types for the statistics come from the entity files (*.xnt,
// *.ent) under DIR (definitions of other classes that need more than a tool
// has, the interface's for one, are left out); without it none is known. One line per finding, by key:
//   markup KEY: MESSAGE      the article's markup does not parse
//   stats KEY: MESSAGE       a statistics placeholder names no brigade type
//   category KEY: CATEGORY   a category of the article has no heading
//   text KEY: MESSAGE        a text the page needs is missing (an untitled
//                            article of a listed category, for one)
//   unchecked KEY city NAME, unchecked KEY region NAME
//                            a city or region placeholder, which only a game
//                            can fill (reported, not an error)
// With --campaigns, the campaign chooser's list FILE too:
//   campaign NAME: text KEY  an entry's title, description, capital or
//                            location names no text
//   campaign NAME: file PATH an entry's scenario is not there (looked up from
//                            the folder that holds the list's "resources")
//   campaigns FILE: MESSAGE  the list does not read or offers no campaign
//   difficulty KEY: ID       a difficulty text lacks the anchor of a
//                            difficulty key, or (ID a message) does not parse
// Exit status 1 when any error is listed, 0 when none is; 2 for bad usage.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BrigadeTypeReader.h"
#include "ToolFiles.h"
#include "ToolStrings.h"
#include "game/KVLanguageModule.h"
#include "platform/fs/FileSystem.h"
#include "game/dialogs/KVPediaPage.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitleSuffix = "::ARTICLETITLE";

// The articles by key: the home article (index 0) first under its own key.
std::map<std::string, int32_t> Articles() {
    const RV3Language& texts = GetLanguage(kLanguageKV);
    std::map<std::string, int32_t> articles;
    std::set<std::string> categories;
    for (uint32_t index = 1; index <= texts.IndexCount(); ++index) {
        const RV3LanguageEntry* entry = texts.GetString(index);
        const std::string& key = entry->name;
        if (key.size() > std::char_traits<char>::length(kTitleSuffix) &&
            key.ends_with(kTitleSuffix)) {
            const std::string owner = key.substr(0, key.size() - std::char_traits<char>::length(kTitleSuffix));
            uint32_t ownerIndex = 0;
            if (texts.TryGetIndex(owner, ownerIndex)) articles[owner] = static_cast<int32_t>(ownerIndex);
        }
        if (!entry->categories.empty()) articles[key] = static_cast<int32_t>(index);
        categories.insert(entry->categories.begin(), entry->categories.end());
    }
    for (const std::string& category : categories) {
        uint32_t index = 0;
        if (texts.TryGetIndex(category, index)) articles[category] = static_cast<int32_t>(index);
    }
    articles[texts.GetName(KVPediaPage::kHomeArticle)] = KVPediaPage::kHome;
    return articles;
}

// Loads the definitions of an entity file's text that the articles can use: the interface's
// ("gui..." classes) are left out, and so is any other the loader refuses for want of what a
// tool has not (fonts, a display), but for a brigade type, which ends the run with the
// loader's message.
void LoadBrigadeTypes(RV3EntityManager& entities, RV3EntityHost* host, const std::string& text) {
    brigadereader::ForEachEntityDefinition(host, text, [&](RV3ConfigNode& definition) {
        std::string className;
        definition.Rewind();
        if (definition.FindChild("class")) definition.Scan("%s", &className);
        definition.Rewind();
        if (className.starts_with("gui")) return;
        try {
            entities.LoadEntityType(&definition, false);
        } catch (const RV3Exception&) {
            if (className == "brigade") throw;
        }
    });
}

// The anchors of the three difficulties that the chooser's and the message
// box's texts must offer.
constexpr const wchar_t* kDifficultyKeys[] = {L"casual", L"normal", L"expert"};
// The difficulty chooser's text, by index, and the campaign chooser's, by name.
constexpr uint32_t kDifficultyChoicesText = 634;
constexpr const char* kDifficultyListText = "CampaignBoxDifficultyList";

bool Report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    return false;
}

bool HasAnchor(const RV3XMLTree& tree, const std::wstring& id) {
    const RV3XMLTree* element = tree.FindChildById(id, true);
    return element && element->GetName() == L"a";
}

bool CheckDifficultyText(const RV3LanguageEntry& text) {
    RV3XMLTree markup;
    try {
        RV3XMLElement::Parse(markup, text.text);
    } catch (const RV3Exception& e) {
        return Report("difficulty " + text.name + ": " + ToUTF8(e.WideMessage()));
    }
    bool sound = true;
    for (const wchar_t* key : kDifficultyKeys)
        if (!HasAnchor(markup, key)) sound = Report("difficulty " + text.name + ": " + ToUTF8(key));
    return sound;
}

// The folder that holds the list's "resources" folder, from which the game finds the scenarios.
fs::path DataRoot(const fs::path& list) {
    fs::path root = list.parent_path();
    for (fs::path folder = list.parent_path(); !folder.empty() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        std::string name = folder.filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
        if (name == "resources") return folder.parent_path();
    }
    return root;
}

bool CheckCampaign(RV3ConfigNode& node, const fs::path& dataRoot) {
    const std::string name = node.GetAttribute("name");
    bool sound = true;
    for (const char* key : {"name", "desc", "capital", "location"}) {
        node.Rewind();
        if (!node.FindChild(key)) continue;
        std::string text;
        node.Scan("%s", &text);
        uint32_t index = 0;
        if (!GetLanguage(kLanguageKV).TryGetIndex(text, index)) sound = Report("campaign " + name + ": text " + text);
    }
    node.Rewind();
    if (node.FindChild("campaignfile")) {
        std::string file;
        node.Scan("%s", &file);
        if (!plat::fs::Current().Exists((dataRoot / file).string())) sound = Report("campaign " + name + ": file " + file);
    }
    node.Rewind();
    while (node.FindChild("campaign"))
        if (!CheckCampaign(*node.CurrentChild(), dataRoot)) sound = false;
    return sound;
}

bool CheckCampaignList(RV3EntityHost* host, const fs::path& list) {
    RV3ConfigNode root(host, "campaignlist", 0);
    const std::string text = toolsupport::ReadFileText(list);
    bool read = fs::is_regular_file(list);
    try {
        if (read) root.ParseText(text.c_str(), text.size());
    } catch (const RV3Exception&) {
        read = false;
    }
    RV3ConfigNode* top = read && !root.Children().empty() ? root.Children().front().get() : nullptr;
    bool offers = false;
    if (top && top->GetName() == "campaignlist") {
        top->Rewind();
        offers = top->FindChild("campaign") != 0;
    }
    if (!offers) return Report("campaigns " + list.string() + ": no campaign to offer");
    bool sound = true;
    top->Rewind();
    while (top->FindChild("campaign"))
        if (!CheckCampaign(*top->CurrentChild(), DataRoot(list))) sound = false;
    const RV3Language& texts = GetLanguage(kLanguageKV);
    for (const RV3LanguageEntry* difficulty :
         {texts.GetString(kDifficultyChoicesText), texts.GetStringByName(kDifficultyListText)})
        if (!CheckDifficultyText(*difficulty)) sound = false;
    return sound;
}

class Checker {
public:
    explicit Checker(const RV3EntityManager* entities) : m_page(entities, nullptr) {
        m_page.unchecked = [this](const std::wstring& id, const std::wstring& name) {
            const char* what = id == L"placeholder-city-cats" ? "city" : "region";
            std::printf("unchecked %s %s %s\n", m_key.c_str(), what, ToUTF8(name).c_str());
        };
    }

    void Check(const std::string& key, int32_t index) {
        m_key = key;
        const RV3Language& texts = GetLanguage(kLanguageKV);
        const RV3LanguageEntry* entry = texts.GetString(index == KVPediaPage::kHome ? KVPediaPage::kHomeArticle
                                                                                   : static_cast<uint32_t>(index));
        bool untitled = false;
        for (const std::string& category : entry->categories) {
            uint32_t title = 0;
            if (texts.TryGetIndex(category + kTitleSuffix, title)) continue;
            Error("category " + key + ": " + category);
            untitled = true;
        }
        if (untitled) return;
        RV3XMLTree page;
        try {
            m_page.Build(index, page);
        } catch (const RV3XMLException& e) {
            Error("markup " + key + ": " + ToUTF8(e.WideMessage()));
        } catch (const RV3LanguageException& e) {
            Error("text " + key + ": " + e.what());
        } catch (const RV3Exception& e) {
            Error("stats " + key + ": " + ToUTF8(e.WideMessage()));
        }
    }

    bool Failed() const { return m_failed; }

private:
    void Error(const std::string& line) {
        std::printf("%s\n", line.c_str());
        m_failed = true;
    }

    KVPediaPage m_page;
    std::string m_key;
    bool        m_failed = false;
};

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args, KVGameLanguageModules());
    fs::path entityFolder;
    fs::path campaignList;
    while (args.size() >= 2 && (args[0] == "--entities" || args[0] == "--campaigns")) {
        (args[0] == "--entities" ? entityFolder : campaignList) = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (!args.empty()) {
        std::fputs("usage: pediacheck [--strings FOLDER] [--entities DIR] [--campaigns FILE]\n", stderr);
        return 2;
    }
    if (!entityFolder.empty() && !fs::is_directory(entityFolder)) {
        std::fprintf(stderr, "pediacheck: %s is no folder\n", entityFolder.string().c_str());
        return 2;
    }

    brigadereader::ReadingSession session;
    if (!entityFolder.empty())
        for (const fs::path& file : toolsupport::EntityFilesUnder(entityFolder))
            if (file.filename() != "globals.xnt")
                LoadBrigadeTypes(session.entities, &session.app, toolsupport::ReadFileText(file));

    Checker checker(&session.entities);
    for (const auto& [key, index] : Articles()) checker.Check(key, index);
    const bool campaignsSound = campaignList.empty() || CheckCampaignList(&session.app, campaignList);
    std::fflush(stdout);
    return checker.Failed() || !campaignsSound ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return toolsupport::RunReportingErrors("pediacheck", [&] { return Run(args); });
}
