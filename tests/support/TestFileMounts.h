#pragma once
// The file layout the engine's resource and shader tests start from: a fake
// file system in memory under "DATA" for files a test makes up, and the test
// data folder on disk under "DFLT" for the fixtures kept in the tree.

#include <memory>
#include <string>

#include "../rv3/files/FakeFileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

// Initialises the manager and mounts both; returns the in-memory file system
// (the manager owns it) so a test can add files to it.
inline FakeFileSystem* MountTestFiles(RV3FileManager& files) {
    files.Initialize();
    auto memory = std::make_unique<FakeFileSystem>("DATA");
    FakeFileSystem* memoryFiles = memory.get();
    files.Mount(std::move(memory), RV3MakeId("DATA"));
    files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(std::string(KESTRION_TEST_DATA_DIR))),
                RV3MakeId("DFLT"));
    return memoryFiles;
}
