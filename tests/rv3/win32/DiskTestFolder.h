#pragma once
// A fresh folder under the test home for each test, named after the test,
// with small helpers to lay out files and read them back byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rv3/core/RV3StringUtils.h"

class DiskTestFolder : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_folder = std::filesystem::path(KESTRION_TEST_HOME) / "win32" / name;
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }

    // The absolute path of a file below the folder ("a/b.txt").
    std::string PathOf(const std::string& relative) const { return (m_folder / relative).string(); }
    std::wstring WidePathOf(const std::string& relative) const { return ToWide(PathOf(relative)); }
    std::wstring Root() const { return WidePathOf(""); }

    // Writes bytes to a file below the folder, making its folders.
    void Put(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = m_folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The bytes of a file below the folder.
    std::string Get(const std::string& relative) const {
        std::ifstream in(m_folder / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Has(const std::string& relative) const { return std::filesystem::exists(m_folder / relative); }

    std::filesystem::path m_folder;
};
