#pragma once
// A sound manager on the null device and a manual clock, over a file
// manager whose disk system reaches this test's own scratch folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "platform/Clock.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/null/ManualClock.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundHost.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

class SoundTestHost : public RV3SoundHost {
public:
    SoundTestHost() : files(&strings) {
        strings.company = L"KestrionTests";
        strings.product = L"Sound";
        files.Mount(std::make_unique<RV3Win32FileSystem>(L""), 0);
    }
    RV3FileManager* GetFileManager() const override { return const_cast<RV3FileManager*>(&files); }
    plat::Window* GetSoundWindow() const override { return nullptr; }
    bool GetSoundDebugMode() const override { return debug; }

    RV3AppStrings  strings;
    RV3FileManager files;
    bool           debug = false;
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock = plat::SetClock(&clock);
        clock.SetMsec(100000);
        folder = std::string(KESTRION_TEST_HOME) + "/sound-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        manager = std::make_unique<RV3SoundManager>();
        ASSERT_TRUE(manager->Init(&host));
        ASSERT_NE(nullptr, Null());
    }
    void TearDown() override {
        manager.reset();
        plat::SetClock(previousClock);
    }

    plat::audio::NullDevice* Null() const { return dynamic_cast<plat::audio::NullDevice*>(manager->GetDevice()); }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // Writes bytes under the scratch folder and returns the full path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = Path(name);
        soundfix::WriteBytes(path, bytes);
        return path;
    }
    // One frame of ms milliseconds: the clock moves, then the manager thinks.
    void Frame(uint32_t ms) {
        clock.Advance(ms);
        manager->Think(static_cast<float>(ms));
    }
    // The samples the null device mixed so far (stereo, 44,100 Hz).
    std::vector<int16_t> Mixed() const { return Null()->Mixed(); }

    plat::ManualClock                clock;
    plat::Clock*                     previousClock = nullptr;
    SoundTestHost                    host;
    std::unique_ptr<RV3SoundManager> manager;
    std::string                      folder;
};

// A stereo 44,100 Hz ramp: left counts up from first, right is its negation.
inline std::vector<int16_t> StereoRamp(size_t frames, int first = 1) {
    std::vector<int16_t> samples(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const auto v = static_cast<int16_t>((static_cast<int>(f) + first) % 30000);
        samples[2 * f] = v;
        samples[2 * f + 1] = static_cast<int16_t>(-v);
    }
    return samples;
}
