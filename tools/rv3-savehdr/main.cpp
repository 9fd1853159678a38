// rv3-savehdr: writes and reads the header that binary saved games begin
// with, for checks by hand.
//
//   rv3-savehdr [--strings FOLDER] write FILE [--game TEXT] [--save TEXT]
//               [--level TEXT] [--comments TEXT] [--thumb app|none|PNG] [--body FILE]
//   rv3-savehdr [--strings FOLDER] read FILE [--body]
//
// write takes the game id from the game-definition document built into the
// program; "--thumb app" draws the thumbnail the way a save does, through
// the application's CaptureThumbnail on the null graphics device (256x256);
// --body appends a file's bytes after the thumbnail. Both commands print the
// header's texts, game id and thumbnail, one field a line. read --body then
// prints the saved game's document as indented text XML, read the way a load
// reads it: a plain save is its document alone ("header: none"), a binary one
// has the header in front of a Fast Infoset or text document. A header or
// document the engine refuses is reported with its reason, and so is a
// document nested deeper than a load accepts; the document is written out as
// it is printed, never whole in memory. Error texts come from the string
// tables the build makes, or from --strings FOLDER.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "game/session/KVScenarioCheck.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3Game.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr uint32_t kThumbnailSize = 256;

int Usage() {
    std::fputs("usage: rv3-savehdr [--strings FOLDER] write FILE [--game TEXT] [--save TEXT] [--level TEXT]\n"
               "                   [--comments TEXT] [--thumb app|none|PNG] [--body FILE]\n"
               "       rv3-savehdr [--strings FOLDER] read FILE [--body]\n",
               stderr);
    return 2;
}

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scene type of the headless game; it has no definition.
class SceneType : public RV3EntityBaseType {
public:
    SceneType() : RV3EntityBaseType(nullptr, nullptr) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// A game whose scene is an empty scene: what a save draws before the world exists.
class HeadlessGame : public RV3Game {
public:
    HeadlessGame(RV3App* app, RV3EntityBaseType* sceneType) : RV3Game(app) {
        sceneType->AddInstance();
        m_scene = std::make_unique<RV3EntityGUIScene>(sceneType);
    }
    RV3EntityGUIScene* GetGameScene() override { return m_scene.get(); }

private:
    std::unique_ptr<RV3EntityGUIScene> m_scene;
};

// An application on the null graphics device with what CaptureThumbnail uses.
class HeadlessApp : public RV3App {
public:
    bool Initialize() override {
        auto display = std::make_unique<RV3Display>(this);
        display->AttachDevice(gfx9::null::CreateTestDevice(1280, 720));
        AdoptDisplay(std::move(display));
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(this);
        AdoptResourceManager(std::move(resources));
        AdoptShaderManager(std::make_unique<RV3ShaderManager>());
        RV3App::Initialize();
        static SceneType sceneType;  // outlives every scene made from it
        auto game = std::make_unique<HeadlessGame>(this, &sceneType);
        game->Initialize();
        AdoptGame(std::move(game));
        return true;
    }
};

std::vector<uint8_t> CaptureAppThumbnail() {
    HeadlessApp app;
    app.Initialize();
    std::vector<uint8_t> bytes;
    app.CaptureThumbnail(bytes, kThumbnailSize, kThumbnailSize);
    return bytes;
}

std::string GuidText(const GUID& id) {
    std::string text;
    GuidToString(id, text);
    return "{" + text + "}";
}

std::string ThumbnailText(const std::vector<uint8_t>& thumbnail) {
    if (thumbnail.empty()) return "none";
    std::string text = std::to_string(thumbnail.size()) + " bytes";
    std::optional<gfx9::ImageFile> image;
    if (gfx9::ImageFile::Decode(thumbnail.data(), static_cast<uint32_t>(thumbnail.size()), &image) == gfx9::D3D_OK &&
        image)
        text += ", " + std::to_string(image->Info().Width) + "x" + std::to_string(image->Info().Height);
    return text;
}

void Print(const RV3SavedGame& header) {
    std::printf("game: %s\n", ToUTF8(header.gameName).c_str());
    std::printf("save: %s\n", ToUTF8(header.saveName).c_str());
    std::printf("level: %s\n", ToUTF8(header.levelName).c_str());
    std::printf("comments: %s\n", ToUTF8(header.comments).c_str());
    std::printf("gameid: %s\n", GuidText(header.gameId).c_str());
    std::printf("thumbnail: %s\n", ThumbnailText(header.thumbnail).c_str());
}

int Write(const std::vector<std::string>& args) {
    RV3SavedGame header;
    header.ReadGameIdFromResource();
    header.gameName = L"Kestrion";
    std::string thumb = "none";
    std::string body;
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Usage();
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--game") header.gameName = ToWide(value);
        else if (option == "--save") header.saveName = ToWide(value);
        else if (option == "--level") header.levelName = ToWide(value);
        else if (option == "--comments") header.comments = ToWide(value);
        else if (option == "--thumb") thumb = value;
        else if (option == "--body") body = value;
        else return Usage();
    }

    if (thumb == "app") {
        header.thumbnail = CaptureAppThumbnail();
    } else if (thumb != "none") {
        auto png = ReadBytes(thumb);
        if (!png) {
            std::fprintf(stderr, "rv3-savehdr: cannot read %s\n", thumb.c_str());
            return 1;
        }
        header.thumbnail = std::move(*png);
    }
    std::optional<std::vector<uint8_t>> bodyBytes;
    if (!body.empty() && !(bodyBytes = ReadBytes(body))) {
        std::fprintf(stderr, "rv3-savehdr: cannot read %s\n", body.c_str());
        return 1;
    }

    const std::string& path = args[1];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "rv3-savehdr: cannot write %s\n", path.c_str());
        return 1;
    }
    header.WriteHeader(out);
    if (bodyBytes)
        out.write(reinterpret_cast<const char*>(bodyBytes->data()), static_cast<std::streamsize>(bodyBytes->size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "rv3-savehdr: writing %s failed\n", path.c_str());
        return 1;
    }
    Print(header);
    return 0;
}

int Read(const std::string& path, bool body) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rv3-savehdr: cannot read %s\n", path.c_str());
        return 1;
    }
    RV3SavedGame header;
    if (header.ReadHeader(in)) {
        Print(header);
    } else if (body) {
        std::printf("header: none\n");
    } else {
        std::fprintf(stderr, "rv3-savehdr: %s does not begin with a saved-game header\n", path.c_str());
        return 1;
    }
    if (!body) return 0;
    std::fflush(stdout);  // before a refusal on the error stream
    RV3XMLTree document;
    document.Load(in);
    // Indented, such a document prints its depth squared in tabs: 105,000
    // levels came to gigabytes.
    KVScenarioCheck::CheckNesting(document);
    std::fputs("body:\n", stdout);
    std::fflush(stdout);
    document.WriteIndented(std::cout, "", true);
    std::cout.flush();
    return 0;
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args);
    if (args.size() < 2) return Usage();
    if (args[0] == "write") return Write(args);
    if (args[0] == "read" && args.size() == 2) return Read(args[1], false);
    if (args[0] == "read" && args.size() == 3 && args[2] == "--body") return Read(args[1], true);
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("rv3-savehdr", [&] { return Run({argv + 1, argv + argc}); });
}
