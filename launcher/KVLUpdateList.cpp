#include "KVLUpdateList.h"

#include <cstdlib>
#include <set>

namespace {

constexpr const char* kNotSigned = "The update list is not signed by a trusted key.";
constexpr const char* kOtherVersion = "The update list was made for another version.";
constexpr const char* kIncomplete = "The update list does not describe every file it adds.";
constexpr const char* kOutside = "The update list names a file outside the game folder: ";
constexpr const char* kTooLong = "The update list is longer than 1 MiB.";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& line) {
    size_t start = 0, end = line.size();
    while (start < end && IsBlank(line[start])) ++start;
    while (end > start && IsBlank(line[end - 1])) --end;
    return line.substr(start, end - start);
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

// Splits off the "sig" line that ends the list; false when there is none.
bool SplitSignature(const std::string& bytes, std::string& signed_, std::vector<uint8_t>& signature) {
    std::string rest = bytes;
    while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
    const size_t lineStart = rest.rfind('\n') == std::string::npos ? 0 : rest.rfind('\n') + 1;
    const std::string last = Trim(rest.substr(lineStart));
    if (last.compare(0, 4, "sig ") != 0) return false;
    const std::optional<std::vector<uint8_t>> parsed = KVLUpdateCrypto::FromHex(last.substr(4));
    if (!parsed || parsed->size() != 64) return false;
    signed_ = bytes.substr(0, lineStart);
    signature = *parsed;
    return true;
}

bool ParseSize(const std::string& text, uint64_t& size) {
    if (text.empty() || text.size() > 19) return false;
    size = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        size = size * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

bool KVLUpdateList::IsSafePath(const std::string& path) {
    if (path.empty() || path.size() > kMaxPath) return false;
    size_t start = 0;
    bool   first = true;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32 || byte == 127 || c == '\\' || c == ':') return false;
        }
        // The run's own folders, in any case: the platform matches names ignoring it.
        if (first && (SameIgnoringCase(part, ".update") || SameIgnoringCase(part, ".archive"))) return false;
        first = false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::string KVLUpdateList::SignText(const std::string& text, const std::array<uint8_t, 32>& secret) {
    std::string body = text;
    if (!body.empty() && body.back() != '\n') body += '\n';
    const std::vector<uint8_t> signature = KVLUpdateCrypto::Sign(body, secret);
    return body + "sig " + KVLUpdateCrypto::ToHex(signature.data(), signature.size()) + "\n";
}

const KVLUpdateList::FileCheck* KVLUpdateList::Check(const std::string& path) const {
    const auto found = m_checks.find(path);
    return found == m_checks.end() ? nullptr : &found->second;
}

bool KVLUpdateList::Read(const std::string& bytes, const std::vector<KVLUpdateKey>& keys,
                         const std::string& installedVersion, std::string& error) {
    m_steps.clear();
    m_checks.clear();
    m_version.clear();
    m_totalSize = 0;
    if (bytes.size() > kMaxBytes) {
        error = kTooLong;
        return false;
    }
    std::string          text;
    std::vector<uint8_t> signature;
    if (!SplitSignature(bytes, text, signature) || !KVLUpdateCrypto::Verify(text, signature, keys)) {
        error = kNotSigned;
        return false;
    }
    std::vector<Step>                steps;
    std::map<std::string, FileCheck> checks;
    std::set<std::string>            added;
    bool                             fromSeen = false, complete = true;
    std::string                      from, outside;
    size_t                           start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "add" || key == "del") {
            if (!IsSafePath(value) && outside.empty()) outside = value;
            steps.push_back({key == "add" ? Action::Add : Action::Delete, value});
            if (key == "add") added.insert(value);
        } else if (key == "sha256") {
            const size_t second = value.find(' ');
            const size_t third = second == std::string::npos ? second : value.find(' ', second + 1);
            FileCheck    check;
            const std::string digest = value.substr(0, second);
            const auto        parsed = KVLUpdateCrypto::FromHex(digest);
            if (third == std::string::npos || !parsed || parsed->size() != 32 ||
                !ParseSize(value.substr(second + 1, third - second - 1), check.size)) {
                complete = false;
                continue;
            }
            check.sha256 = KVLUpdateCrypto::ToHex(parsed->data(), parsed->size());
            const std::string path = value.substr(third + 1);
            if (!IsSafePath(path) && outside.empty()) outside = path;
            if (!checks.emplace(path, check).second) complete = false;
        } else if (key == "from") {
            fromSeen = true;
            from = value;
        } else if (key == "ver") {
            m_version = value;
        } else if (key == "size") {
            m_totalSize = static_cast<int32_t>(std::atol(value.c_str()));
        }
    }
    if (!fromSeen || from != installedVersion) {
        error = kOtherVersion;
        return false;
    }
    if (!outside.empty()) {
        error = kOutside + outside;
        return false;
    }
    for (const std::string& path : added)
        if (!checks.count(path)) complete = false;
    for (const auto& [path, check] : checks)
        if (!added.count(path)) complete = false;
    if (!complete) {
        error = kIncomplete;
        return false;
    }
    m_steps = std::move(steps);
    m_checks = std::move(checks);
    return true;
}
