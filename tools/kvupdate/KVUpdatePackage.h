#pragma once
// What the update tool makes for a server: the signed update list for every
// file under a folder, and the files laid out to be served.
//
// OUT/list.txt     the signed list ("from", then per file "add" and "sha256",
//                  then the "del" lines, then "sig")
// OUT/files/<path> each file's bytes
//
// A secret key file holds the 32-byte Ed25519 seed as 64 hex digits; its
// public half, beside it as KEY.pub, is what the launcher is built to trust.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "KVUpdateServer.h"

namespace kvupdate {

using Secret = std::array<uint8_t, 32>;

// Writes a new key pair: KEY (mode 0600) and KEY.pub. False with the reason.
bool WriteKeyPair(const std::string& keyFile, std::string& error);
bool ReadSecret(const std::string& keyFile, Secret& secret, std::string& error);

// The list and the files of an update of `folder` for the installed version
// `from`, deleting `deletes`. False with the reason.
bool MakeUpdate(const std::string& folder, const std::string& out, const Secret& secret, const std::string& from,
                const std::vector<std::string>& deletes, std::string& error);

// Answers "?clientVer=" with OUT/list.txt and "?download=<path>" with that
// file; anything else, or a path outside OUT/files, with 404.
KVUpdateServer::Handler ServeFolder(const std::string& out);

}  // namespace kvupdate
