// The sound cache's two lists, the shipped list and the cache's own, split
// at the first NUL byte and read by the Ogg conversion step's Init from a
// scratch folder of the process (no file is converted). Init may refuse
// only with the engine's errors; an accepted pair must leave every pending
// path and every line of the rewritten cache list inside the cache, the
// rewritten list must read back, and no pending file may also stay listed
// as current.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "FuzzTargets.h"
#include "game/session/OggConvertLoadItem.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3SoundCacheIndex.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 16;

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

int FuzzCacheIndex(const uint8_t* data, std::size_t size) {
    if (size > kLargestInput) return 0;
    fuzz::LoadStrings();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string shipped = input.substr(0, split);
    const std::string cached = split == std::string::npos ? std::string() : input.substr(split + 1);

    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kestrion-cache-index-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "program");
    std::filesystem::create_directories(folder / "shared");
    Write(folder / "program" / "cacheindex.txt", shipped);
    Write(folder / "shared" / "cacheindex.txt", cached);

    OggConvertLoadItem step(nullptr, "*.ogg", (folder / "shared").wstring(), (folder / "program").wstring());
    try {
        step.Init();
    } catch (const RV3Exception&) {
        return 0;
    }
    if (step.GetTotal() != step.GetPendingCount()) fuzz::Fail("the total is not the pending count");
    for (const auto& [path, stamp] : step.GetPending())
        if (!RV3FileManager::IsConfinedPath(path)) fuzz::Fail("a pending path leaves the cache");

    std::ifstream in(folder / "shared" / "cacheindex.txt", std::ios::binary);
    const std::string rewritten((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream lines(rewritten);
    std::string line, previous;
    bool first = true;
    while (std::getline(lines, line)) {
        int64_t stamp = 0;
        std::string path;
        try {
            if (!ParseSoundCacheLine(line, stamp, path)) fuzz::Fail("a rewritten line has no tab");
        } catch (const RV3Exception&) {
            fuzz::Fail("a rewritten stamp does not read back");
        }
        if (!RV3FileManager::IsConfinedPath(ToWide(path))) fuzz::Fail("a kept path leaves the cache");
        if (step.GetPending().count(ToWide(path))) fuzz::Fail("a pending file is also kept as current");
        if (!first && !(previous < path)) fuzz::Fail("the kept entries are not in path order");
        previous = path;
        first = false;
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzCacheIndex(data, size); }
#endif
