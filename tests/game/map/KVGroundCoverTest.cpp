#include "game/map/KVGroundCover.h"

#include <gtest/gtest.h>

#include <string>

#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

// What reading a "gcpatch" of that name raises; empty when it reads.
std::string Refusal(const std::string& name) {
    const std::string text = "<groundcover><gcpatch name=\"" + name + "\"/></groundcover>";
    RV3ConfigNode root(nullptr, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    RV3ConfigNode& table = *root.Children().front();
    try {
        KVGroundCover type(nullptr, *table.Children().front());
        EXPECT_EQ(type.GetName(), name);
    } catch (const RV3Exception& error) {
        return error.what();
    }
    return {};
}

}  // namespace

// The name names the type's cached meshes in the user's folder: nothing in it may lead elsewhere.
TEST(mapobj_groundcover, NamesThatCouldLeaveTheCacheFolderAreRefused) {
    for (const char* name : {"grass", "crops.dense", "ferns_2"}) EXPECT_EQ(Refusal(name), "") << name;
    for (const char* name : {"", "../grass", "a/b", "a\\b", "c:grass", "x..y", ".."})
        EXPECT_EQ(Refusal(name), std::string("Invalid ground cover name: ") + name) << name;
}
