/*
 * Turns a folder into a sorted list of entries, works out where each entry's bytes will land, then
 * streams header, directory and contents to disk. AddFolder measures the files and ends by
 * assigning offsets, so it must run before Write, which stores those numbers as they are. Each
 * file is reopened during Write, and its length is checked against the earlier measurement because
 * the directory is already written by then. Failures surface as exceptions.
 */
#include "RvaArchiveWriter.h"

#include "RvaArchiveFormat.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The engine turns names into wide text as UTF-8 and rejects anything else, so
// an archive with another encoding would fail only when the game lists it.
bool IsValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            value = lead & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte must exist: with two bytes left and a lead announcing two more,
        // 0 + 2 >= 2 refuses the name.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            value = (value << 6) | (c & 0x3F);
        }
        // Indexed by the number of continuation bytes, this refuses values written longer than
        // needed. C0 AF decodes to 0x2F, below 0x80, so it fails. Surrogate halves and values past
        // 0x10FFFF fail too.
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string ArchiveName(const fs::path& relative) {
    std::string name = relative.generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

void PutUInt32(std::ostream& out, uint32_t value) {
    // Shifting fixes the byte order whatever the host's: 0x01020304 goes out as 04 03 02 01.
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    out.write(bytes, 4);
}

void CopyFileBytes(std::ostream& out, const RvaArchiveWriter::Entry& entry) {
    std::ifstream in(entry.source, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + entry.source.string());
    std::vector<char> chunk(1 << 16);
    uint64_t copied = 0;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read usually comes up short and ends the loop, yet its bytes still count. A
        // file of 70000 bytes arrives as 65536 and then 4464.
        const auto got = static_cast<uint64_t>(in.gcount());
        copied += got;
        // A file that has grown stops here before the surplus is written, and the size check below
        // then reports it.
        if (copied > entry.size) break;
        out.write(chunk.data(), static_cast<std::streamsize>(got));
    }
    // A file that changed size since it was measured would shift every entry after it.
    if (copied != entry.size)
        throw std::runtime_error(entry.source.string() + " changed size while being packed");
}

// The game looks names up ignoring ASCII case, so of two such files it would
// only ever find one: the other would be packed for nothing.
void RefuseNamesTheGameConfuses(const std::vector<RvaArchiveWriter::Entry>& entries) {
    // The map points at names inside the entries, so the vector must not change while it is in
    // use.
    std::map<std::string, const std::string*> seen;
    for (const auto& e : entries) {
        std::string folded = e.name;
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const auto [it, inserted] = seen.emplace(folded, &e.name);
        if (!inserted)
            throw std::runtime_error(*it->second + " and " + e.name + " differ only in letter case");
    }
}

// Whether path lies inside folder (both canonical): every component of
// folder, then at least one more.
bool LiesInside(const fs::path& path, const fs::path& folder) {
    // Comparing whole components keeps /data/mods2 from counting as inside /data/mods, which a
    // text prefix test would allow.
    auto inner = path.begin();
    for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner)
        if (inner == path.end() || *inner != *outer) return false;
    return inner != path.end();
}

}  // namespace

void RvaArchiveWriter::AddFolder(const fs::path& folder, const fs::path& skip) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) throw std::runtime_error(folder.string() + " is not a folder");
    // The output may not exist yet, which the weak form tolerates. If resolving fails the path is
    // empty and no file is skipped.
    const fs::path skippedFile = fs::weakly_canonical(skip, error);
    const fs::path root = fs::canonical(folder);

    std::vector<Entry> found;
    // Folder links are not followed (the walk's default), so every path met
    // lies inside the folder as written; only a link can lead out of it.
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
        fs::path source = it->path();
        // Links are tested first because is_regular_file follows them and would accept a link to a
        // file outside the folder.
        if (it->is_symlink()) {
            const fs::path target = fs::weakly_canonical(it->path(), error);
            if (!error && fs::is_directory(target, error)) {
                skipped.push_back(it->path().string() + ": a link to a folder");
                continue;
            }
            if (error || !fs::is_regular_file(target, error)) {
                skipped.push_back(it->path().string() + ": a link to no file");
                continue;
            }
            if (!LiesInside(target, root)) {
                skipped.push_back(it->path().string() + ": a link to a file outside the folder");
                continue;
            }
            source = target;
        } else if (!it->is_regular_file()) {
            continue;
        }
        // Both paths are resolved, so a link leading to the output archive is dropped as well as
        // the archive itself.
        if (!skippedFile.empty() && fs::weakly_canonical(source, error) == skippedFile) continue;
        // The name as the walk met it: a link inside the folder keeps its own name.
        const std::string name = ArchiveName(it->path().lexically_relative(folder));
        if (!IsValidUtf8(name)) throw std::runtime_error("file name is not UTF-8: " + it->path().string());
        const uintmax_t size = fs::file_size(source);
        if (size > rva::kMaxArchiveSize) throw std::runtime_error(it->path().string() + " is too large");
        // The limit just checked makes the narrowing lossless. Offset 0 is a placeholder until
        // AssignOffsets runs.
        found.push_back({name, source, 0, static_cast<uint32_t>(size)});
    }
    // Directory walks come in no fixed order; sorting makes the archive reproducible.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    RefuseNamesTheGameConfuses(found);
    entries.insert(entries.end(), found.begin(), found.end());
    // All offsets are computed again, since new directory entries push back the bytes of every
    // file.
    AssignOffsets();
}

void RvaArchiveWriter::AssignOffsets() {
    // The whole directory must be measured before the first offset is known. For "a" of 10 bytes
    // and "bc" of 5, it ends at 15 + 13 + 14 = 42, so the files start at 42 and 52.
    uint64_t position = rva::kHeaderSize;
    for (const Entry& e : entries) position += rva::kEntryFixedSize + e.name.size();
    for (Entry& e : entries) {
        if (position + e.size > rva::kMaxArchiveSize)
            throw std::runtime_error("the files do not fit in one archive (2 GiB at most)");
        e.offset = static_cast<uint32_t>(position);
        position += e.size;
    }
}

void RvaArchiveWriter::Write(const fs::path& out) {
    const fs::path temporary = out.string() + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error("cannot create " + temporary.string());
        file.write(reinterpret_cast<const char*>(rva::kMagic.data()), rva::kMagic.size());
        // Seven zeros cover both uninterpreted fields and bring the entry count to offset 11.
        const char reserved[7] = {};
        file.write(reserved, sizeof reserved);
        PutUInt32(file, static_cast<uint32_t>(entries.size()));
        // Entries go out in the order AssignOffsets used, each taking 12 bytes plus its name; any
        // change to one side must be matched in the other.
        for (const Entry& e : entries) {
            PutUInt32(file, static_cast<uint32_t>(e.name.size()));
            file.write(e.name.data(), static_cast<std::streamsize>(e.name.size()));
            PutUInt32(file, e.offset);
            PutUInt32(file, e.size);
        }
        try {
            for (const Entry& e : entries) CopyFileBytes(file, e);
        } catch (...) {
            file.close();
            std::remove(temporary.c_str());
            throw;
        }
        // Stream errors stick, so one check after the flush covers every earlier write, including
        // those in CopyFileBytes.
        file.flush();
        if (!file) {
            file.close();
            std::remove(temporary.c_str());
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    // The block above has closed the file by now, so the rename acts on a finished archive.
    fs::rename(temporary, out, error);
    if (error) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + out.string() + ": " + error.message());
    }
}
