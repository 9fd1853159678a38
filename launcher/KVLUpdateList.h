#pragma once
// The update server's answer to a check: the list of what changes.
//
// Plain text, one entry a line, lines ending in LF and trimmed of blanks
// (tab, CR, LF, space) at both ends; a line without a space is skipped. The
// key is the text before the first space (exact, lower case), the value the
// rest:
//   add <path>                          a file to download and install
//   del <path>                          a file to move aside and not replace
//   ver <text>                          the version the update brings
//   size <decimal>                      the update's total size in bytes
//   sha256 <64 hex digits> <size> <path>  the digest and size of an added file
//   from <text>                         the installed version the list is for
//   sig <128 hex digits>                the last line: an Ed25519 signature of
//                                       every byte before it
// Other keys are ignored. A list is acted on only when it is signed by a
// trusted key, made for the installed version, every "add" has its "sha256"
// and every "sha256" its "add", and every path stays inside the game folder:
// relative, "/" between parts, no part empty, "." or "..", none holding
// "\", ":" or a control byte, the first part not ".update" or ".archive",
// at most 4,096 bytes. A list is at most 1 MiB.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KVLUpdateCrypto.h"

class KVLUpdateList {
public:
    static constexpr size_t kMaxBytes = 1u << 20;
    static constexpr size_t kMaxPath = 4096;

    enum class Action { Add, Delete };
    struct Step {
        Action      action;
        std::string path;
    };
    struct FileCheck {
        std::string sha256;  // lower-case hex
        uint64_t    size = 0;
    };

    // Reads and checks the list; false with the user's message in `error`
    // when it may not be acted on.
    bool Read(const std::string& bytes, const std::vector<KVLUpdateKey>& keys, const std::string& installedVersion,
              std::string& error);

    // The "add" and "del" lines in the list's order.
    const std::vector<Step>& Steps() const { return m_steps; }
    // The digest and size of an added path; null for a path not added.
    const FileCheck* Check(const std::string& path) const;
    const std::string& Version() const { return m_version; }
    int32_t TotalSize() const { return m_totalSize; }

    // True for a path that names a file inside the game folder.
    static bool IsSafePath(const std::string& path);
    // The list's bytes signed: text followed by its "sig" line.
    static std::string SignText(const std::string& text, const std::array<uint8_t, 32>& secret);

private:
    std::vector<Step>                m_steps;
    std::map<std::string, FileCheck> m_checks;
    std::string                      m_version;
    int32_t                          m_totalSize = 0;
};
