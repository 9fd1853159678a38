#pragma once
// A sound designer over a scratch data folder: an application whose file
// manager reads the folder (its "resources/sounds" files) and, by absolute
// paths, the common data folder's "cache" of wave files; a sound manager on
// the null device; settings of the test's own; the C library's random
// numbers seeded; the debug output captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "SoundFixtures.h"
#include "game/app/settings/KVSettings.h"
#include "game/audio/KVSoundDesigner.h"
#include "platform/CrtRand.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace sounddesign {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SoundDesignTest : public testing::Test {
protected:
    SoundDesignTest() {
        plat::crt::srand(7);
        plat::crt::showSrand(7);
        folder = std::filesystem::path(KESTRION_TEST_HOME) / "sounddesign";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "resources" / "sounds");
        app.GetStrings().company = L"KestrionTests";
        app.GetStrings().product = L"SoundDesign";
        auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder.string())), 1);
        files->Mount(std::make_unique<RV3Win32FileSystem>(L""), 2);
        app.AdoptFileManager(std::move(files));
        app.AdoptSoundManager(std::make_unique<RV3SoundManager>());
        EXPECT_TRUE(app.GetSoundManager()->Init(&app));
        cache = std::filesystem::path(ToUTF8(app.GetFileManager()->GetCommonDataFolder())) / "cache";
        std::filesystem::remove_all(cache);
        std::filesystem::create_directories(cache);
        // No object sound classes unless a test writes its own.
        WriteData("resources/sounds/object sounds.xnt", "<!-- none --><objectsound soundtype=\"none\"/>");
        // One ambient sound without layers: nothing is heard.
        WriteData("resources/sounds/atmos sounds.xnt", "<!-- none --><envsound name=\"quiet\"/>");
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    ~SoundDesignTest() override {
        plat::CaptureDebugOutput(false);
        std::filesystem::remove_all(cache);
    }

    // A data file under the scratch folder.
    void WriteData(const std::string& relative, const std::string& text) {
        std::ofstream(folder / relative, std::ios::binary) << text;
    }
    // A short tone in the wave cache; a damaged file when broken.
    void WriteWave(const std::string& name, bool broken = false) {
        if (broken)
            soundfix::WriteBytes((cache / name).string(), {'R', 'I', 'F', 'F', 1, 2, 3});
        else
            soundfix::WriteBytes((cache / name).string(),
                                 soundfix::PcmWave(1, 8000, soundfix::Tone(1, 8000, 0.05, 440.0, 0.5)));
    }
    // The first element of a markup text, parsed as the designer parses its files.
    std::unique_ptr<RV3ConfigNode> Parse(const std::string& text) {
        root = std::make_unique<RV3ConfigNode>(&app, std::string(), 0);
        EXPECT_EQ(1, root->ParseText(text.data(), text.size())) << text;
        std::unique_ptr<RV3ConfigNode> first;
        root->Rewind();
        if (root->FindChild("")) first = root->TakeCurrentChild();
        return first;
    }
    std::unique_ptr<KVSoundDesigner> MakeDesigner() { return std::make_unique<KVSoundDesigner>(&app, &settings); }
    // A group read from a definition and handed to the designer.
    KVSoundGroup& AddGroup(KVSoundDesigner& designer, const std::string& definition) {
        auto group = std::make_unique<KVSoundGroup>(app.GetSoundManager(), &designer);
        std::unique_ptr<RV3ConfigNode> node = Parse(definition);
        group->Load(node.get());
        return *designer.AddSoundGroup(std::move(group));
    }

    std::filesystem::path          folder, cache;
    RV3App                         app;
    KVSettings                     settings;
    std::unique_ptr<RV3ConfigNode> root;
};

}  // namespace sounddesign
