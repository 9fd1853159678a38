#pragma once
// The title menu on a 1600 x 900 null screen over a game object: the data
// set's types (the menu, its pages, the engine's boxes and widgets) and
// texts, the build's fonts and pictures, the disk for saved games (a folder
// of its own per test under the test home's saved-games folder), a game that
// can save, and a stand-in for the campaign chooser, which comes later.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "EntityMarkup.h"
#include "NullScreenApp.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/app/KVEntityClasses.h"
#include "game/app/settings/KVSettings.h"
#include "game/scenes/KVLoadGameScene.h"
#include "game/scenes/KVSaveGameScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSessionSound.h"
#include "platform/SystemInfo.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace titlemenutest {

// Stands in for the campaign chooser under its class and type "campaignbox".
struct CampaignBox : RV3GUIDialog {
    explicit CampaignBox(RV3EntityBaseType* type) : RV3GUIDialog(type) {}
};
struct CampaignBoxType : RV3EntityGUISceneType {
    using RV3EntityGUISceneType::RV3EntityGUISceneType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<CampaignBox>(this); }
};

struct CountingSound : KVSessionSound {
    void PlayGUISound(int32_t sound) override { played.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> played;
};

class TitleMenuApp : public testsupport::NullScreenApp {
public:
    TitleMenuApp() {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &RV3XMLLanguageModule(),
                                                           &RV3CoreLanguageModule(), &KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        GetStrings().title = L"Kestrion";
        GetStrings().company = L"Kestrion Tests";
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string product = test ? std::string(test->test_suite_name()) + "." + test->name() : "titlemenu";
        for (char& c : product)
            if (c == '/') c = '_';
        GetStrings().product = ToWide(product);

        gfx9::null::ResetSettings();
        auto files = std::make_unique<RV3FileManager>(&GetStrings());
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_DATA_DIR)), RV3MakeId("DATA"));
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_BUILD_DATA_DIR)), RV3MakeId("BILD"));
        // Saved games are named by their folder on disk, as the program's root-less system does.
        files->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeId("DFLT"));
        AdoptNullScreenManagers(std::move(files));
        // Before the game's classes: the first class of a name wins, and the menu's tests open the stand-in.
        Entities().RegisterClass(&RV3EntityTypePrototypeOf<CampaignBoxType>::Instance(), "campaignbox");
        RegisterGameEntityClasses(Entities());
        Initialize();
        GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt");
        for (const char* file : {"resources/data/widgets.xnt", "resources/data/guiboxes.xnt", "resources/data/titlemenu.xnt"})
            Entities().LoadEntityFile(RV3FileReference(file, RV3MakeId("DATA")));
        EXPECT_EQ(testsupport::LoadEntityMarkup(Entities(),
                                                "<entity><class>campaignbox</class><type>campaignbox</type></entity>", this),
                  "");

        auto owned = std::make_unique<KVGame>(this);
        game = owned.get();
        AdoptGame(std::move(owned));
        game->SetSettings(&settings);
        game->SetGamePhase(KVGame::GamePhase::Game);
        game->SetSoundDesigner(&sound);
    }
    ~TitleMenuApp() override {
        if (RV3RootWindow* root = GetRootWindow()) root->RemoveAllChildren();
        AdoptGame(nullptr);
        gfx9::null::ResetSettings();
    }

    std::string SavesFolder() { return ToUTF8(GetFileManager()->GetSavedGamesFolder()); }

    KVGame*       game = nullptr;
    KVSettings    settings;
    CountingSound sound;
};

}  // namespace titlemenutest

#include <fcntl.h>
#include <sys/stat.h>

#include "rv3/app/RV3SavedGame.h"
#include "rv3/gui/RV3EntityGUIInputBox.h"

namespace titlemenutest {

class TitleMenuTest : public testing::Test {
protected:
    TitleMenuTest() {
        std::filesystem::remove_all(app.SavesFolder());
        std::filesystem::create_directories(app.SavesFolder());
    }

    // The menu as the game scene's openers make it.
    KVTitleSceneWindow& OpenMenu(bool startUp) {
        std::unique_ptr<RV3EntityBase> entity =
            app.Entities().CreateEntity("KVTitleSceneWindow", "KVTitleSceneWindow", kRV3ClassSCNE);
        auto* menu = dynamic_cast<KVTitleSceneWindow*>(entity.get());
        if (!menu) throw std::runtime_error("no title menu");
        (void)entity.release();
        std::unique_ptr<KVTitleSceneWindow> owned(menu);
        owned->SetSize(app.Root().GetWidth() / app.Root().GetHeight(), 1.0f);
        owned->SetStartUpMode(startUp);
        owned->MakeModal();
        app.Root().AddChild(std::move(owned), "", 0.0f);
        return *menu;
    }
    // One frame of the game clock and the window tree.
    void Frame(float ms = 16.0f) {
        app.game->StepWorld(KVFrameStep::ClockOnly(ms));
        app.Root().Think(ms);
    }
    void Frames(int count, float ms = 16.0f) {
        for (int i = 0; i < count; ++i) Frame(ms);
    }
    // The frames until the menu's fade has ended (at most ten seconds).
    void FinishFade(KVTitleSceneWindow& menu) {
        for (int i = 0; i < 700 && menu.GetFadeState() != KVTitleSceneWindow::Idle; ++i) Frame();
    }
    bool MenuOpen() { return FindMenu() != nullptr; }
    KVTitleSceneWindow* FindMenu() {
        return dynamic_cast<KVTitleSceneWindow*>(app.Root().FindChildByClass(typeid(KVTitleSceneWindow), false));
    }

    static RV3EntityGUIPageLayout& Page(RV3EntityGUIWindow& window, const char* name) {
        auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(window.FindChild(name, kRV3ClassGPLO, true));
        if (!page) throw std::runtime_error(std::string("no page ") + name);
        return *page;
    }
    // The element of the page's markup whose attribute has that text.
    static RV3XMLTree* FindByAttribute(RV3XMLTree& tree, const wchar_t* attribute, const std::wstring& value) {
        const RV3XMLDataAny* found = tree.FindAttribute(attribute);
        if (found && found->GetString().Get() == value) return &tree;
        for (RV3XMLElement* child : tree.GetChildren())
            if (RV3XMLTree* childTree = child->AsTree())
                if (RV3XMLTree* match = FindByAttribute(*childTree, attribute, value)) return match;
        return nullptr;
    }
    // A click on the link of the page whose attribute (by default "id") has that text.
    static void Click(RV3EntityGUIPageLayout& page, const std::wstring& value, const wchar_t* attribute = L"id") {
        RV3XMLTree* link = FindByAttribute(page.GetPageTexture().GetXML(), attribute, value);
        if (!link) throw std::runtime_error("no link " + ToUTF8(value));
        if (page.anchorCallback) page.anchorCallback({&page, link});
    }
    // The element names of the six menu links.
    static std::vector<std::wstring> LinkNames(KVTitleSceneWindow& menu) {
        std::vector<std::wstring> names;
        RV3XMLTree& markup = Page(menu, "Buttons").GetPageTexture().GetXML();
        for (const wchar_t* id : {L"continue", L"new", L"load", L"save", L"options", L"quit"}) {
            RV3XMLTree* link = markup.FindChildById(id, true);
            names.push_back(link ? link->GetName() : L"missing");
        }
        return names;
    }

    // The message boxes anywhere below the window, in tree order.
    static std::vector<RV3EntityGUIMessageBox*> Boxes(RV3EntityGUIWindow& window) {
        std::vector<RV3EntityGUIMessageBox*> boxes;
        for (const auto& child : window.GetChildren()) {
            auto* childWindow = dynamic_cast<RV3EntityGUIWindow*>(child.get());
            if (!childWindow) continue;
            if (auto* box = dynamic_cast<RV3EntityGUIMessageBox*>(childWindow); box && !box->IsClosing())
                boxes.push_back(box);
            for (RV3EntityGUIMessageBox* inner : Boxes(*childWindow)) boxes.push_back(inner);
        }
        return boxes;
    }
    // Answers a box as its link would.
    static void Answer(RV3EntityGUIMessageBox& box, const wchar_t* id) { Click(Page(box, "Buttons"), id); }

    std::string SavePath(const std::string& name) { return app.SavesFolder() + "/" + name + ".KestrionSaveGame"; }
    // A saved game written by the game, its last write set to the second given.
    void SaveAt(const std::string& name, int64_t seconds) {
        app.game->SaveGame(ToWide(name), false, false);
        SetTime(SavePath(name), seconds);
    }
    static void SetTime(const std::string& path, int64_t seconds) {
        const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
    }
    // A saved game of just a header (and its thumbnail), then a few body bytes.
    void WriteHeaderOnly(const std::string& name, const RV3SavedGame& header) {
        std::ofstream out(SavePath(name), std::ios::binary);
        header.WriteHeader(out);
        out << "<scenario/>";
    }
    // The text of every text node below the tree, in document order.
    static std::wstring TextOf(const RV3XMLTree& tree) {
        std::wstring text;
        for (RV3XMLElement* child : tree.GetChildren()) {
            if (const RV3XMLTree* inner = child->AsTree())
                text += TextOf(*inner);
            else if (const auto* data = dynamic_cast<const RV3XMLDataAny*>(child))
                text += std::wstring(data->GetString().Get());
        }
        return text;
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The page the menu's link opens once the opening fade is over.
    template <class Page>
    Page& OpenPage(KVTitleSceneWindow& menu, const wchar_t* link) {
        FinishFade(menu);
        Click(TitleMenuTest::Page(menu, "Buttons"), link);
        auto* page = dynamic_cast<Page*>(menu.FindChildByClass(typeid(Page), true));
        if (!page) throw std::runtime_error("no page");
        for (int i = 0; i < 100 && page->GetAlpha() < 1.0f; ++i) Frame();
        return *page;
    }
    // The links of the page's "Files" markup: each one's text, "br" for a line break.
    static std::vector<std::wstring> ListEntries(RV3EntityGUIWindow& page) {
        std::vector<std::wstring> entries;
        for (RV3XMLElement* child : Page(page, "Files").GetPageTexture().GetXML().GetChildren())
            if (RV3XMLTree* tree = child->AsTree()) entries.push_back(tree->GetName() == L"br" ? L"br" : TextOf(*tree));
        return entries;
    }
    static bool Shown(RV3EntityGUIWindow& page, const char* name) {
        RV3EntityGUIWindow* element = page.FindChild(name, kRV3ClassUNKN, true);
        return element && element->IsVisible();
    }

    ScopedLanguageTables tables;
    TitleMenuApp         app;
};

}  // namespace titlemenutest
