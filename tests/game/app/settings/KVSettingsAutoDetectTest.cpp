/*
 * Runs hardware detection over rule files and checks the settings it leaves, the errors it raises
 * and the values its variables read. Each test starts from a fixture that moves the working
 * folder, stores a desktop size and installs a described adapter. Detect then builds a resolver
 * over a settings object and hands both to AutoDetect; Refusal wraps Detect for rules that must
 * fail, and Variable evaluates one expression through a resolver of its own. The working folder
 * belongs to the whole process, so the fixture puts it back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "SettingsTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

namespace settingstest {
namespace {

// Rule files name their includes from the working folder (the game's
// program folder), so these tests run in the fixtures' folder.
class settings_autodetect : public SettingsFixture {
protected:
    // The old folder has to be stored in the initializer list, before the body changes it.
    settings_autodetect() : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(KESTRION_TEST_DATA_DIR "/autodetect");
        // A fixed desktop and size list keep the expected resolutions independent of the machine
        // the tests run on.
        plat::SetStoredDesktopSize(1920, 1080);
        UseAdapter({.sizes = {{800, 600}, {1280, 720}, {1600, 900}, {1920, 1080}}});
    }
    ~settings_autodetect() override { std::filesystem::current_path(m_previous); }

    // Settings with every detected value away from what a detection sets.
    static KVSettings Undetected() {
        // Cases that expect preset 1 already start there, so for them the resolution and the
        // windowed flag show that the detection ran.
        KVSettings settings;
        settings.SetDetailPreset(1);
        settings.Resolution = {5, 5};
        settings.Windowed = true;
        return settings;
    }

    // The resolver is built over the same settings object that the detection changes.
    void Detect(KVSettings& settings, const std::wstring& file) {
        KVSettings::SettingsResolver resolver(m_app, settings);
        settings.AutoDetect(m_app, resolver, file);
    }

    // The error a detection over file raises; the settings must stay as they were.
    std::string Refusal(const std::wstring& file) {
        KVSettings settings = Undetected();
        // The file text serves as a snapshot: comparing two strings covers every setting the text
        // holds, without a list of members here.
        const std::string before = settings.FileText();
        try {
            Detect(settings, file);
        } catch (const std::exception& error) {
            EXPECT_EQ(before, settings.FileText());
            return error.what();
        }
        // No expected message equals this string, so a detection that fails to raise makes the
        // caller's comparison fail.
        return "<nothing raised>";
    }

    // A variable's value as a test expression reads it.
    float Variable(const char* expression) {
        // A resolver is built on each call, so a test can install another adapter between two
        // calls and read its values.
        KVSettings settings;
        KVSettings::SettingsResolver resolver(m_app, settings);
        const auto compiled = m_app.GetExpressionManager()->ParseWordList(expression);
        return compiled->Evaluate(&resolver, nullptr);
    }

private:
    std::filesystem::path m_previous;
};

TEST_F(settings_autodetect, TheTopOfEachRangeIsAppliedFullScreen) {
    const struct {
        const wchar_t* file;
        int32_t        detail;
        RV3Point       resolution;
    } cases[] = {
        {L"empty.xml", 3, {0, 0}},
        {L"detailmax_low_then_medium.xml", 1, {0, 0}},
        {L"detailmin_medium_then_max_lowest.xml", 2, {0, 0}},
        {L"mp_desktop_after_mpmax.xml", 3, {1280, 720}},
        {L"strategy_without_test.xml", 3, {0, 0}},
        {L"include_without_file.xml", 2, {0, 0}},
        {L"include_twice.xml", 1, {0, 0}},
        {L"bare_weid3d.xml", 1, {0, 0}},
        {L"unknown_variable.xml", 2, {0, 0}},
    };
    // Fresh settings for each file: 5x5 is where every case starts, so an expected 0x0 is a value
    // the detection wrote and not one left over.
    for (const auto& c : cases) {
        KVSettings settings = Undetected();
        Detect(settings, c.file);
        EXPECT_EQ(c.detail, settings.GetDetailPreset()) << ToUTF8(c.file);
        EXPECT_TRUE(settings.Resolution == c.resolution) << ToUTF8(c.file);
        EXPECT_FALSE(settings.Windowed) << ToUTF8(c.file);
    }
}

TEST_F(settings_autodetect, AutoDetectReadsAutodetectXmlFromTheWorkingFolder) {
    // The fixture's folder is left on purpose: this overload takes no file name, so the rules must
    // lie in the working folder.
    std::filesystem::current_path(KESTRION_TEST_HOME);
    // Overwriting lets the test run again over a copy left by an earlier run.
    std::filesystem::copy_file(KESTRION_TEST_DATA_DIR "/autodetect/detailmax_low_then_medium.xml", "autodetect.xml",
                               std::filesystem::copy_options::overwrite_existing);
    KVSettings settings = Undetected();
    // These rules lead to preset 1, which is also where Undetected starts, so the preset is moved
    // to 3 for the check to prove a change.
    settings.SetDetailPreset(3);
    settings.AutoDetect(m_app);
    EXPECT_EQ(1, settings.GetDetailPreset());
    EXPECT_FALSE(settings.Windowed);
}

TEST_F(settings_autodetect, BadRulesLeaveTheSettingsAsTheyWere) {
    // The message names the included file that holds the bad tag, not the file the detection was
    // started with.
    EXPECT_EQ("Unknown tag name 'rule' encountered in autodetect file 'unknown_tag.xml'.",
              Refusal(L"include_unknown.xml"));
    EXPECT_EQ("Bad lexical cast.", Refusal(L"bad_budget.xml"));
    const std::string missing = Refusal(L"include_missing.xml");
    EXPECT_NE(std::string::npos, missing.find("no_such_rules.xml")) << missing;
    EXPECT_EQ("Autodetect files include each other: include_self.xml -> include_self.xml.",
              Refusal(L"include_self.xml"));
    // The last name is spelled as the include gives it. It differs from the first in path and
    // letter case, and still has to be recognised as the same file, or the cycle would go
    // unnoticed.
    EXPECT_EQ("Autodetect files include each other: include_cycle_a.xml -> include_cycle_b.xml -> "
              "./sub/../INCLUDE_CYCLE_A.xml.",
              Refusal(L"include_cycle_a.xml"));
}

// An include is named by a data file: it must stay inside the game's folders,
// name a regular file, and the includes of a detection are bounded in depth
// and number, so that a few files including each other many times over
// cannot make it read for minutes.
TEST_F(settings_autodetect, IncludesStayInTheGamesFoldersAndAreBounded) {
    const std::filesystem::path root = std::filesystem::path(KESTRION_TEST_HOME) / "autodetect-includes";
    // Leftovers must go first, since creating the symbolic link below fails when its name already
    // exists.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "work");
    // The stream is a temporary, so each file is flushed and closed before the next statement.
    const auto put = [&](const std::filesystem::path& path, const std::string& text) {
        std::ofstream(root / path, std::ios::binary) << text;
    };
    // A valid rule file, so that the two includes reaching for it are refused for their path and
    // not for what it contains.
    const std::string narrowing = "<a><strategy test=\"1\"><detail>low</detail></strategy></a>";
    put("narrow.xml", narrowing);
    put("work/absolute.xml", "<a><include file=\"" + (root / "narrow.xml").string() + "\"/></a>");
    put("work/parent.xml", "<a><include file=\"../narrow.xml\"/></a>");
    put("work/device.xml", "<a><include file=\"null.xml\"/></a>");
    // The name is a plain relative one and passes the path rule; what it leads to is a device, so
    // only the check for a regular file can refuse it.
    std::filesystem::create_symlink("/dev/null", root / "work" / "null.xml");
    // d0.xml includes d1.xml and so on to d9.xml. d8.xml lies 8 includes below the start and is
    // still allowed, d9.xml is the ninth. The chain collects d0 to d8, and the expected message
    // adds d9.
    std::string chain;
    for (int i = 0; i < 10; ++i) {
        const std::string next = i < 9 ? "<include file=\"d" + std::to_string(i + 1) + ".xml\"/>" : "";
        put("work/d" + std::to_string(i) + ".xml", "<a>" + next + "</a>");
        if (i < 9) chain += "d" + std::to_string(i) + ".xml -> ";
    }
    // r0, r1 and r2 each include the next file 20 times, which read in full would be 20 + 400 +
    // 8000 includes. The first r1 is one include, and each r2 with its 20 r3 makes 21, so three
    // rounds reach 1 + 63 = 64. The 65th is the fourth r2, where the expected chain ends.
    for (int i = 0; i < 4; ++i) {
        std::string includes;
        for (int n = 0; n < 20 && i < 3; ++n) includes += "<include file=\"r" + std::to_string(i + 1) + ".xml\"/>";
        put("work/r" + std::to_string(i) + ".xml", "<a>" + includes + "</a>");
    }
    // Includes are looked up from here, which puts narrow.xml, one level up, outside the permitted
    // folder.
    std::filesystem::current_path(root / "work");

    const struct {
        const wchar_t* file;
        std::string    message;
    } cases[] = {
        {L"absolute.xml", "The file '" + (root / "narrow.xml").string() +
                              "' cannot be read: a data file may name only a relative path inside the game's folders, "
                              "without \"..\"."},
        {L"parent.xml", "The file '../narrow.xml' cannot be read: a data file may name only a relative path inside "
                        "the game's folders, without \"..\"."},
        {L"device.xml", "The file 'null.xml' is not a file in the game's folders."},
        {L"d0.xml", "Autodetect files include more than 8 deep: " + chain + "d9.xml."},
        {L"r0.xml", "Autodetect files include more than 64 files in all: r0.xml -> r1.xml -> r2.xml."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, Refusal(c.file)) << ToUTF8(c.file);
}

TEST_F(settings_autodetect, TheGamesRulesSortMachinesIntoTiers) {
    // This path may contain "..", because the caller names it; the refusal tested above concerns
    // names inside a data file.
    const std::wstring rules = ToWide(KESTRION_TEST_DATA_DIR "/../../data/autodetect.xml");
    // Fields a row leaves out keep the defaults of AdapterSpec. The shader model 2 row has 4 GiB,
    // enough for preset 3 in a later row, so its preset 1 must come from the shader version. The
    // shifts start from int64_t because 4 << 30 does not fit in 32 bits.
    const struct {
        const char* what;
        AdapterSpec adapter;
        int32_t     detail;
        RV3Point    resolution;
    } cases[] = {
        {"software rendering", {.vendor = 0}, 0, {1280, 720}},
        {"no hardware device", {.hardware = false}, 0, {0, 0}},
        {"shader model 2", {.pixelMajor = 2, .pixelMinor = 0, .videoMemory = int64_t{4} << 30}, 1, {0, 0}},
        {"256 MiB", {.videoMemory = int64_t{256} << 20}, 1, {1280, 720}},
        {"768 MiB", {.videoMemory = int64_t{768} << 20}, 2, {0, 0}},
        {"4 GiB", {.videoMemory = int64_t{4} << 30}, 3, {0, 0}},
        {"memory unknown", {.videoMemory = -1}, 3, {0, 0}},
    };
    for (const auto& c : cases) {
        AdapterSpec spec = c.adapter;
        spec.sizes = {{800, 600}, {1280, 720}, {1920, 1080}};
        UseAdapter(spec);
        KVSettings settings = Undetected();
        Detect(settings, rules);
        EXPECT_EQ(c.detail, settings.GetDetailPreset()) << c.what;
        EXPECT_TRUE(settings.Resolution == c.resolution)
            << c.what << ": " << settings.Resolution.x << "x" << settings.Resolution.y;
    }
}

TEST_F(settings_autodetect, VariablesReadTheFirstAdapter) {
    // The ids read as plain decimals (0x1002 is 4098, 0x73BF is 29631), a version as major * 10 +
    // minor (3.0 is 30), and the memory in MiB (536870912 / 1048576 is 512).
    UseAdapter({.vendor = 0x1002, .device = 0x73BF, .pixelMajor = 3, .pixelMinor = 0, .videoMemory = 536870912});
    EXPECT_EQ(1.0f, Variable("hal"));
    EXPECT_EQ(30.0f, Variable("pixelversion"));
    EXPECT_EQ(30.0f, Variable("vertexversion"));
    EXPECT_EQ(4098.0f, Variable("vendorid"));
    EXPECT_EQ(29631.0f, Variable("deviceid"));
    EXPECT_EQ(512.0f, Variable("videomem"));
    EXPECT_EQ(0.0f, Variable("nosuchvariable"));
    // These names read NaN, while an unknown name reads 0. NaN equals nothing, itself included,
    // hence isnan.
    EXPECT_TRUE(std::isnan(Variable("weid3d")));
    EXPECT_TRUE(std::isnan(Variable("winsatvideomembandwidth")));
    EXPECT_EQ(0.0f, Variable("weidwm > 30"));

    // Version 1.4 reads 14 and 3 GiB reads 3072, so both halves of the combined expression below
    // hold.
    UseAdapter({.vertexMajor = 2, .vertexMinor = 0, .pixelMajor = 1, .pixelMinor = 4,
                .videoMemory = int64_t{3} << 30});
    EXPECT_EQ(14.0f, Variable("pixelversion"));
    EXPECT_EQ(3072.0f, Variable("videomem"));  // a 32-bit count would read 0 or less
    EXPECT_EQ(1.0f, Variable("videomem > 2048 and pixelversion < 20"));

    // Without a hardware device the version reads 0, and unknown memory reads 0 instead of a
    // negative number. The vendor still comes from the adapter.
    UseAdapter({.hardware = false, .videoMemory = -1});
    EXPECT_EQ(0.0f, Variable("hal"));
    EXPECT_EQ(0.0f, Variable("pixelversion"));
    EXPECT_EQ(0.0f, Variable("videomem"));
    EXPECT_EQ(4318.0f, Variable("vendorid"));

    // Direct3D without adapters, and no Direct3D at all: nothing is measured.
    gfx9::null::SetAdapters({});
    EXPECT_EQ(0.0f, Variable("hal"));
    EXPECT_EQ(0.0f, Variable("vendorid"));
    gfx9::null::SetAvailable(false);
    EXPECT_EQ(0.0f, Variable("hal"));
    EXPECT_EQ(0.0f, Variable("videomem"));
}

TEST_F(settings_autodetect, TheResolverAnswersReadsOnly) {
    KVSettings settings;
    KVSettings::SettingsResolver resolver(m_app, settings);
    const RV3ExpressionVar hal(-1, "hal");
    // 7 is not a value hal gives here, so finding it afterwards shows that the refused call left
    // the variable alone.
    float value = 7.0f;
    EXPECT_FALSE(resolver.ResolveVariable(&hal, &value, RV3ValueFloat, true));
    EXPECT_EQ(7.0f, value);
    EXPECT_TRUE(resolver.ResolveVariable(&hal, &value, RV3ValueFloat, false));
    EXPECT_EQ(1.0f, value);
}

}  // namespace
}  // namespace settingstest
