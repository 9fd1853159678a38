/*
 * Makes an update from a plain folder and answers requests for it. The secret key made by one
 * function is read back by another and signs the list; the build copies the files under OUT/files
 * while it gathers their hashes into the list text, and writes the signed list last. Serving holds
 * no state but the folder's path and reads the disk anew for each request. The functions that can
 * fail return false and put a sentence for the user in the caller's string.
 */
#include "KVUpdatePackage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KVLUpdateCrypto.h"
#include "KVLUpdateList.h"
#include "rv3/core/RV3StringUtils.h"

namespace kvupdate {

namespace fs = std::filesystem;

namespace {

bool ReadAll(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

// Written beside and renamed over, so a failure leaves the old file whole.
bool WriteReplacing(const fs::path& path, const std::string& bytes) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) return false;
    }
    // The block above has closed the stream by now, so the rename moves a finished file. The
    // temporary lies beside its target, which keeps the rename within one folder.
    std::error_code failed;
    fs::rename(temporary, path, failed);
    return !failed;
}

}  // namespace

bool WriteKeyPair(const std::string& keyFile, std::string& error) {
    Secret       secret{};
    KVLUpdateKey key{};
    if (!KVLUpdateCrypto::Generate(secret, key)) {
        error = "no key could be made";
        return false;
    }
    // The secret half is readable by its owner alone before its first byte is written.
    const fs::path  temporary = keyFile + ".tmp";
    std::error_code failed;
    bool            written = false;
    {
        std::ofstream out(temporary, std::ios::trunc);
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, failed);
        if (out && !failed) {
            out << KVLUpdateCrypto::ToHex(secret.data(), secret.size()) << "\n";
            written = static_cast<bool>(out.flush());
        }
    }
    // The mode change and the rename share one error code, so the test below covers a failed open,
    // mode change, write or rename alike; in each case the temporary is removed.
    if (written) fs::rename(temporary, keyFile, failed);
    if (!written || failed) {
        fs::remove(temporary, failed);
        error = "cannot write " + keyFile;
        return false;
    }
    if (!WriteReplacing(keyFile + ".pub", KVLUpdateCrypto::ToHex(key.data(), key.size()) + "\n")) {
        error = "cannot write " + keyFile + ".pub";
        return false;
    }
    return true;
}

bool ReadSecret(const std::string& keyFile, Secret& secret, std::string& error) {
    std::string text;
    if (!ReadAll(keyFile, text)) {
        error = "cannot read " + keyFile;
        return false;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    const auto bytes = KVLUpdateCrypto::FromHex(text);
    // The size is tested before the copy because the destination is a fixed array: 64 digits give
    // the 32 bytes it holds, 62 digits give 31 and are refused.
    if (!bytes || bytes->size() != secret.size()) {
        error = keyFile + " holds no secret key";
        return false;
    }
    std::copy(bytes->begin(), bytes->end(), secret.begin());
    return true;
}

bool MakeUpdate(const std::string& folder, const std::string& out, const Secret& secret, const std::string& from,
                const std::vector<std::string>& deletes, std::string& error) {
    std::vector<std::string> paths;
    std::error_code          failed;
    for (fs::recursive_directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed))
        if (it->is_regular_file()) paths.push_back(fs::relative(it->path(), folder).generic_string());
    if (failed) {
        error = "cannot read " + folder;
        return false;
    }
    // Directory iteration has no fixed order; sorting makes the same folder give the same list
    // text.
    std::sort(paths.begin(), paths.end());
    std::string list = "from " + from + "\n";
    uint64_t    total = 0;
    for (const std::string& path : paths) {
        // The launcher's own path rule is applied here, so a path it would refuse stops the build
        // before that file is copied.
        if (!KVLUpdateList::IsSafePath(path)) {
            error = "a launcher refuses the path " + path;
            return false;
        }
        std::string bytes;
        if (!ReadAll(fs::path(folder) / path, bytes)) {
            error = "cannot read " + path;
            return false;
        }
        const fs::path served = fs::path(out) / "files" / path;
        fs::create_directories(served.parent_path(), failed);
        if (failed || !WriteReplacing(served, bytes)) {
            error = "cannot write " + served.string();
            return false;
        }
        list += "add " + path + "\n";
        // A 5-byte file a/b.txt adds two lines, "add a/b.txt" and "sha256", its hash, "5 a/b.txt",
        // and raises the total by 5.
        list += "sha256 " + KVLSha256::Of(bytes) + " " + std::to_string(bytes.size()) + " " + path + "\n";
        total += bytes.size();
    }
    for (const std::string& path : deletes) {
        if (!KVLUpdateList::IsSafePath(path)) {
            error = "a launcher refuses the path " + path;
            return false;
        }
        list += "del " + path + "\n";
    }
    list += "size " + std::to_string(total) + "\n";
    // An empty source folder has made no directory in the loop above, so OUT may not exist yet.
    // The list goes last, once the files it names are in place.
    fs::create_directories(out, failed);
    if (failed || !WriteReplacing(fs::path(out) / "list.txt", KVLUpdateList::SignText(list, secret))) {
        error = "cannot write " + out + "/list.txt";
        return false;
    }
    return true;
}

// The handler keeps its own copy of the folder's path because it outlives this call, and it
// changes nothing shared, so several connection threads may run it at once.
KVUpdateServer::Handler ServeFolder(const std::string& out) {
    return [out](const std::string& target) {
        const size_t query = target.find('?');
        const std::string rest = query == std::string::npos ? std::string() : target.substr(query + 1);
        std::string bytes;
        if (rest.rfind("clientVer=", 0) == 0 && ReadAll(fs::path(out) / "list.txt", bytes))
            return KVUpdateServer::Answer(200, bytes);
        if (rest.rfind("download=", 0) == 0) {
            // The first 9 characters are "download=". The path is decoded before the rule is
            // applied, so the text that is tested is the text that is opened; a refused or
            // unreadable path falls through to the 404.
            const std::string path = URLDecode(rest.substr(9), true);
            if (KVLUpdateList::IsSafePath(path) && ReadAll(fs::path(out) / "files" / path, bytes))
                return KVUpdateServer::Answer(200, bytes);
        }
        return KVUpdateServer::Answer(404, "Not found");
    };
}

}  // namespace kvupdate
