/*
 * Reads and writes the tab-separated lines of the cache lists, and builds fresh entries by hashing
 * the Ogg files below a folder. ParseSoundCacheLine takes apart what FormatSoundCacheLine puts
 * together. ListOggStamps sorts its result because a directory walk has no fixed order, so the
 * same files give the same list each time.
 */
#include "rv3/sound/RV3SoundCacheIndex.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

bool ParseSoundCacheLine(std::string_view line, int64_t& stamp, std::string& path) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    std::string_view field = line.substr(0, tab);
    // std::from_chars does not accept a leading plus sign, so "+42" is read as "42".
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The end check refuses trailing text such as "12x"; a number too large for 64 bits shows up
    // in error. The outputs are assigned only after this, so a raise leaves them untouched.
    if (field.empty() || error != std::errc() || end != field.data() + field.size())
        RV3_THROW(RV3Exception, std::string("Bad lexical cast."), "KVLoadingScene");
    stamp = value;
    path.assign(line.substr(tab + 1));
    return true;
}

std::string FormatSoundCacheLine(int64_t stamp, std::string_view path) {
    std::string line = std::to_string(stamp);
    line += '\t';
    line += path;
    line += '\n';
    return line;
}

int64_t SoundCacheStamp(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    // The bytes must be unsigned: a signed char of 0x80 or more would be sign-extended and flip
    // the upper bits of the hash as well.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<int64_t>(hash & 0x7fffffffffffffffull);
}

namespace {

bool IsOggName(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // Only A to Z are lowered, by adding 32, so the result does not depend on the locale.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension == ".ogg";
}

}  // namespace

std::vector<RV3SoundCacheEntry> ListOggStamps(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        RV3_THROW(RV3Exception, "The folder '" + folder + "' cannot be listed.", "RV3SoundCacheIndex");
    std::vector<RV3SoundCacheEntry> entries;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // The file check has its own error code, so an entry whose type cannot be read is skipped
        // without ending the walk.
        std::error_code status;
        if (!it->is_regular_file(status) || !IsOggName(it->path())) continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that failed to open has neither state set and raises here, instead of being
        // stamped as if it were empty.
        if (!in.good() && !in.eof())
            RV3_THROW(RV3Exception, "The file '" + it->path().string() + "' cannot be read.", "RV3SoundCacheIndex");
        // For the folder "sound", the file "sound/a/b.ogg" is listed as "a/b.ogg".
        entries.push_back({SoundCacheStamp(bytes), it->path().lexically_relative(folder).generic_string()});
    }
    // A failed step also ends the loop, so this test tells a broken walk from a finished one;
    // without it a partial list would be returned.
    if (error) RV3_THROW(RV3Exception, "The folder '" + folder + "' cannot be listed.", "RV3SoundCacheIndex");
    std::sort(entries.begin(), entries.end(),
              [](const RV3SoundCacheEntry& a, const RV3SoundCacheEntry& b) { return a.path < b.path; });
    return entries;
}
