#include "game/session/LoadItem.h"

#include <cstdio>

#include "game/session/KVGame.h"
#include "platform/DebugOutput.h"
#include "platform/SystemInfo.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The longest computer name the statistics files carried.
constexpr std::size_t kComputerNameLength = 15;

}  // namespace

KVGame* LoadItem::SessionGame() const { return KVGame::OfApp(m_app); }

// Step first, as the loading scene calls it: a step whose work is one call answers done before it.
int LoadItem::RunToEnd(float* progress) {
    do {
        if (Step(progress) != 1) return 0;
    } while (!IsDone());
    return 1;
}

// The date is the UTC date: the platform offers no local calendar, and the
// rows only need to tell runs apart. No debugger is ever reported.
void WriteLoadTimeRow(const std::string& name, uint32_t startMs, uint32_t endMs) {
    std::string computer = plat::ComputerName();
    if (computer.size() > kComputerNameLength) computer.resize(kComputerNameLength);
    const float seconds = static_cast<float>(endMs - startMs) / 1000.0f;
    const std::string duration = FormatString("%g", static_cast<double>(seconds));
    const std::string date = plat::FormatUtcTime(plat::UtcSecondsNow(), "%Y-%m-%d");
    if (std::FILE* file = plat::fs::Current().Open("../stats/" + computer + ".csv", "ab")) {
        const std::string row = computer + "," + date + ",1.5.0,Release,false," + name + "," + duration + "\n";
        std::fwrite(row.data(), 1, row.size(), file);
        std::fclose(file);
    }
    plat::DebugOutput(name + ": " + duration + " seconds\n");
}
