// The game program as a person with a display runs it: the real window and
// graphics backends on an X server, the settings of the test's own folder.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramChild.h"
#include "TestFolderName.h"
#include "XDisplay.h"
#include "XWindows.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/gl/GlBackend.h"

namespace {

namespace fs = std::filesystem;
using apptest::EnvChange;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The settings file without its indentation, so elements read as one line.
std::string Unindented(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

// A version element as the settings write it: a minor number of 0 is left out.
std::string ShaderVersionElement(const char* name, uint32_t version) {
    const uint32_t minor = version & 0xFF;
    return std::string("<") + name + "><major>" + std::to_string((version >> 8) & 0xFF) + "</major>" +
           (minor ? "<minor>" + std::to_string(minor) + "</minor>" : std::string()) + "</" + name + ">";
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class windowed_program : public testing::Test {
protected:
    windowed_program() : m_root(fs::path(KESTRION_TEST_HOME) / apptest::TestFolderName()) {
        fs::remove_all(m_root);
        fs::create_directories(SettingsFile().parent_path());
        fs::create_directories(m_root / "common");
        std::ofstream(SettingsFile()) << "<Settings><Windowed>true</Windowed><Resolution><x>" << kWidth
                                      << "</x><y>" << kHeight << "</y></Resolution></Settings>\n";
    }

    // The real backends on the display this program has, the test's folders.
    std::vector<EnvChange> Environment(std::optional<std::string> frames) const {
        return {{"KESTRION_BACKEND", std::nullopt},
                {"KESTRION_FRAMES", std::move(frames)},
                {"KESTRION_USER_DIR", (m_root / "user").string()},
                {"KESTRION_COMMON_DIR", (m_root / "common").string()}};
    }

    // The program's window once it shows, or none when the program ended first.
    static std::optional<wintest::ShownWindow> AwaitWindow(apptest::ProgramChild& child) {
        const auto end = std::chrono::steady_clock::now() + 300s;
        while (!child.Ended() && std::chrono::steady_clock::now() < end) {
            if (auto window = wintest::FindWindowOf(child.Pid())) return window;
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    // What the GL adapter answers for its vertex and pixel shaders, as the settings write them.
    static std::string AdapterShaderVersions() {
        gfx9::Ref<gfx9::Direct3D> d3d(gfx9::gl::CreateDirect3D());
        if (!d3d) return "no GL adapter";
        gfx9::D3DCAPS9 caps{};
        d3d->GetDeviceCaps(gfx9::D3DADAPTER_DEFAULT, gfx9::D3DDEVTYPE_HAL, &caps);
        return ShaderVersionElement("VertexShader", caps.VertexShaderVersion) +
               ShaderVersionElement("PixelShader", caps.PixelShaderVersion);
    }

    // What a start and a clean end leave: the settings with the adapter's
    // shader versions, and the sound libraries' probing kept quiet.
    void ExpectACleanRun(const std::string& output) const {
        const std::string settings = Unindented(ReadFile(SettingsFile()));
        EXPECT_NE(settings.find(AdapterShaderVersions()), std::string::npos) << settings;
        EXPECT_NE(settings.find("<Resolution><x>" + std::to_string(kWidth) + "</x><y>" + std::to_string(kHeight) +
                                "</y></Resolution>"),
                  std::string::npos)
            << settings;
        EXPECT_EQ(output.find("ALSA lib"), std::string::npos) << output;
        EXPECT_EQ(output.find("AL lib"), std::string::npos) << output;
        EXPECT_LE(Count(output, "no sound device: sound is off\n"), 1u) << output;
        EXPECT_EQ(output.find("running headless"), std::string::npos) << output;
    }

    fs::path SettingsFile() const { return m_root / "user" / "Kestrion" / "Kestrion" / "Settings.xml"; }

    static constexpr uint32_t kWidth = 800;
    static constexpr uint32_t kHeight = 600;
    fs::path m_root;
};

TEST_F(windowed_program, RunsItsFramesInAWindowOfTheSettingsResolution) {
    REQUIRE_X_DISPLAY();
    apptest::ProgramChild child(KESTRION_PROGRAM, {}, Environment("60"), m_root / "output.txt");
    const std::optional<wintest::ShownWindow> window = AwaitWindow(child);
    EXPECT_EQ(child.WaitForExit(300s), std::optional<int>(0)) << child.Output();
    ASSERT_TRUE(window) << child.Output();
    EXPECT_EQ(window->width, kWidth);
    EXPECT_EQ(window->height, kHeight);
    ExpectACleanRun(child.Output());
}

// A quit signal closes the window as its close button does. With
// KESTRION_SCREENSHOT=FILE.png the window's picture is kept there first.
TEST_F(windowed_program, AQuitSignalClosesTheWindowAsItsCloseButtonDoes) {
    REQUIRE_X_DISPLAY();
    apptest::ProgramChild child(KESTRION_PROGRAM, {}, Environment(std::nullopt), m_root / "output.txt");
    const std::optional<wintest::ShownWindow> window = AwaitWindow(child);
    ASSERT_TRUE(window) << child.Output();
    if (const char* shot = std::getenv("KESTRION_SCREENSHOT"); shot && *shot) {
        // The pointer over the window, and frames enough that it shows what the program draws.
        wintest::MovePointer(*window, static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2));
        std::this_thread::sleep_for(2s);
        const std::vector<uint8_t> png = wintest::WindowPicturePng(*window);
        ASSERT_FALSE(png.empty());
        std::ofstream(shot, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                   static_cast<std::streamsize>(png.size()));
    }
    kill(child.Pid(), SIGTERM);
    EXPECT_EQ(child.WaitForExit(300s), std::optional<int>(0)) << child.Output();
    ExpectACleanRun(child.Output());
}

// Without a display SDL would fall back to a driver that shows nothing, and
// the program would run unseen, never focused, as if hung.
TEST_F(windowed_program, WithoutADisplayTheProgramSaysSoAndEnds) {
    if (fs::exists("/dev/dri/card0")) GTEST_SKIP() << "a display device here may answer without X";
    std::vector<EnvChange> env = Environment("5");
    env.push_back({"DISPLAY", ":4177"});
    env.push_back({"WAYLAND_DISPLAY", std::nullopt});
    env.push_back({"SDL_VIDEODRIVER", std::nullopt});
    apptest::ProgramChild child(KESTRION_PROGRAM, {}, env, m_root / "output.txt");
    EXPECT_EQ(child.WaitForExit(300s), std::optional<int>(255)) << child.Output();
    EXPECT_NE(child.Output().find("Reason: Could not create display window."), std::string::npos) << child.Output();
}

}  // namespace
