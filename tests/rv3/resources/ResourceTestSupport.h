#pragma once
// What the resource tests share: an application wired to a file manager
// (image fixtures on disk under "DFLT", made-up files in memory under
// "DATA"), a display holding a null device, a shader manager for the
// binding record and the device capabilities, and a resource manager that
// is the process-wide one for the test's duration. Also small helpers that
// build image files and read pixels back, and one that shows an error as text.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestFileMounts.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

// The message the action raises, or "(no exception)".
inline std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& error) {
        return error.what();
    }
    return "(no exception)";
}

class ResourceTest : public testing::Test {
protected:
    ResourceTest() {
        gfx9::null::ResetSettings();
        memoryFiles = MountTestFiles(files);
        display.SetDevice(gfx9::null::CreateTestDevice());
        app.SetFileManager(&files);
        app.SetDisplay(&display);
        app.SetShaderManager(&shaders);
        manager = std::make_unique<RV3ResourceManager>();
        manager->Init(&app);
    }
    ~ResourceTest() override {
        manager.reset();
        gfx9::null::ResetSettings();
    }

    gfx9::Device* Device() const { return display.GetDevice(); }
    gfx9::CallLog& Log() const { return Device()->Log(); }
    // Adds a made-up file (names as the resources ask for them: lower case).
    void AddFile(const std::string& path, std::string content) { memoryFiles->Add(ToWide(path), std::move(content)); }

    // An uncompressed 32-bit TGA, top row first; pixel (x, y) is colour(x, y) as 0xAARRGGBB.
    template <class Colour>
    static std::string MakeTga(uint32_t width, uint32_t height, Colour colour) {
        std::string bytes(18, '\0');
        bytes[2] = 2;  // true colour, uncompressed
        bytes[12] = static_cast<char>(width & 0xFF);
        bytes[13] = static_cast<char>(width >> 8);
        bytes[14] = static_cast<char>(height & 0xFF);
        bytes[15] = static_cast<char>(height >> 8);
        bytes[16] = 32;
        bytes[17] = 0x28;  // 8 alpha bits, top row first
        bytes.reserve(18 + std::size_t{width} * height * 4);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t argb = colour(x, y);
                for (int shift : {0, 8, 16, 24}) bytes.push_back(static_cast<char>((argb >> shift) & 0xFF));
            }
        return bytes;
    }
    static std::string MakeTga(uint32_t width, uint32_t height) {
        return MakeTga(width, height, [](uint32_t, uint32_t) { return 0xFF808080u; });
    }

    // Pixel (x, y) of a level of a 32-bit texture, read back through a read-only lock.
    static uint32_t Pixel(gfx9::Texture* texture, uint32_t level, uint32_t x, uint32_t y) {
        gfx9::D3DLOCKED_RECT locked{};
        if (gfx9::FAILED(texture->LockRect(level, &locked, nullptr, gfx9::D3DLOCK_READONLY))) {
            ADD_FAILURE() << "cannot lock the texture";
            return 0;
        }
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        texture->UnlockRect(level);
        return value;
    }

    RV3AppStrings strings;
    RV3FileManager files{&strings};
    FakeFileSystem* memoryFiles = nullptr;
    RV3Display display;
    RV3ShaderManager shaders;
    RV3App app;
    std::unique_ptr<RV3ResourceManager> manager;
};
