#pragma once
// The running test's name as a folder name: each test of the program keeps
// its files in a folder of its own.

#include <gtest/gtest.h>

#include <string>

namespace apptest {

inline std::string TestFolderName() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

}  // namespace apptest
