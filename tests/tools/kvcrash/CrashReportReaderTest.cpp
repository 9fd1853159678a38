#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CrashReportReader.h"
#include "SeededRandom.h"

namespace {

// The place of an address as the mappings in the report's order give it.
std::optional<kvcrash::ModuleOffset> Search(const kvcrash::CrashReport& report, uint64_t address) {
    for (const kvcrash::MappedModule& module : report.modules) {
        if (address < module.start || address >= module.end) continue;
        for (const kvcrash::MappedModule& first : report.modules)
            if (first.path == module.path && first.start >= first.offset)
                return kvcrash::ModuleOffset{module.path, address - (first.start - first.offset)};
    }
    return std::nullopt;
}

std::string MapsLine(uint64_t start, uint64_t end, uint64_t offset, const std::string& path) {
    char line[200];
    std::snprintf(line, sizeof line, "%" PRIx64 "-%" PRIx64 " r-xp %08" PRIx64 " 08:01 7 %s\n", start, end, offset,
                  path.c_str());
    return line;
}

// Mappings that overlap, share files, and have files whose first mapping
// cannot be counted from: the index places every address around every bound
// as the search in the report's order does.
TEST(crash_report_reader, TheIndexPlacesAddressesAsASearchOfTheMappingsInOrder) {
    SeededRandom random(47);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::string text = "fault\nFrames:\nMaps:\n";
        const int mappings = 1 + static_cast<int>(random.Below(12));
        for (int i = 0; i < mappings; ++i) {
            const uint64_t start = 0x1000 * random.Below(16);
            const uint64_t end = start + 0x1000 * (1 + random.Below(6));
            const uint64_t offset = 0x1000 * random.Below(20);
            text += MapsLine(start, end, offset, "/lib/l" + std::to_string(random.Below(4)) + ".so");
        }
        const std::optional<kvcrash::CrashReport> report = kvcrash::ReadCrashReport(text);
        ASSERT_TRUE(report);
        const kvcrash::ModuleIndex index(*report);
        std::vector<uint64_t> probes;
        for (const kvcrash::MappedModule& module : report->modules)
            for (const uint64_t bound : {module.start, module.end})
                for (const uint64_t near : {bound - 1, bound, bound + 1, bound + 0x800}) probes.push_back(near);
        for (const uint64_t address : probes) {
            const std::optional<kvcrash::ModuleOffset> indexed = index.Find(address);
            const std::optional<kvcrash::ModuleOffset> searched = Search(*report, address);
            ASSERT_EQ(indexed.has_value(), searched.has_value()) << std::hex << address;
            if (!indexed) continue;
            EXPECT_EQ(indexed->path, searched->path) << std::hex << address;
            EXPECT_EQ(indexed->offset, searched->offset) << std::hex << address;
        }
    }
}

// As many frames as mappings, each mapping a file of its own: each frame
// lands at its offset in its own file.
TEST(crash_report_reader, EveryFrameOfALongReportLandsInItsOwnMapping) {
    constexpr uint64_t kMappings = 20000;
    std::string text = "fault\nFrames:\n";
    char line[40];
    for (uint64_t i = 0; i < kMappings; ++i) {
        std::snprintf(line, sizeof line, "0x%" PRIx64 "\n", 0x400000 + ((i * 7919) % kMappings) * 0x2000 + 0x18);
        text += line;
    }
    text += "Maps:\n";
    for (uint64_t i = 0; i < kMappings; ++i)
        text += MapsLine(0x400000 + i * 0x2000, 0x400000 + (i + 1) * 0x2000, 0x3000, "/lib/l" + std::to_string(i) + ".so");
    const std::optional<kvcrash::CrashReport> report = kvcrash::ReadCrashReport(text);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->frames.size(), kMappings);
    const kvcrash::ModuleIndex index(*report);
    for (uint64_t i = 0; i < kMappings; ++i) {
        const std::optional<kvcrash::ModuleOffset> place = index.Find(report->frames[i]);
        ASSERT_TRUE(place) << i;
        EXPECT_EQ(place->path, "/lib/l" + std::to_string((i * 7919) % kMappings) + ".so");
        EXPECT_EQ(place->offset, 0x3018u);
    }
}

// A program linked to load at a fixed address keeps the frame's own address,
// since its symbols use the addresses it runs at; a relocatable file beside it
// still counts from where it was loaded.
TEST(crash_report_reader, AFixedAddressProgramIsPlacedByTheAddressItself) {
    const std::string text = "fault\nFrames:\n0x6352d6\n0x7f0000001234\nMaps:\n" +
                             MapsLine(0x200000, 0x201000, 0, "/bin/game") +
                             MapsLine(0x201000, 0x900000, 0x1000, "/bin/game") +
                             MapsLine(0x7f0000000000, 0x7f0000010000, 0, "/lib/libc.so");
    const std::optional<kvcrash::CrashReport> report = kvcrash::ReadCrashReport(text);
    ASSERT_TRUE(report);
    const kvcrash::ModuleIndex relocatable(*report);
    EXPECT_EQ(relocatable.Find(0x6352d6)->offset, 0x4352d6u);
    const kvcrash::ModuleIndex fixed(*report, {"/bin/game"});
    EXPECT_EQ(fixed.Find(0x6352d6)->path, "/bin/game");
    EXPECT_EQ(fixed.Find(0x6352d6)->offset, 0x6352d6u);
    EXPECT_EQ(fixed.Find(0x7f0000001234)->offset, 0x1234u);
}

}  // namespace
