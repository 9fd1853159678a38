#pragma once
// The checks that make an update trustworthy over plain HTTP: SHA-256 of
// each served file and an Ed25519 signature over the update list, made with
// a key whose public half the launcher is built with. Signing is here too,
// for the update tool.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An Ed25519 public key.
using KVLUpdateKey = std::array<uint8_t, 32>;

class KVLSha256 {
public:
    KVLSha256();
    ~KVLSha256();
    KVLSha256(const KVLSha256&) = delete;
    KVLSha256& operator=(const KVLSha256&) = delete;

    void Add(const void* bytes, size_t count);
    // The digest as 64 lower-case hex digits; the object is spent after.
    std::string HexDigest();
    static std::string Of(const std::string& bytes);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

namespace KVLUpdateCrypto {

// True when signature (64 bytes) signs message with one of keys.
bool Verify(const std::string& message, const std::vector<uint8_t>& signature, const std::vector<KVLUpdateKey>& keys);
// A new key pair: the secret seed (32 bytes) and its public key.
bool Generate(std::array<uint8_t, 32>& secret, KVLUpdateKey& publicKey);
// The public key of a secret seed.
std::optional<KVLUpdateKey> PublicOf(const std::array<uint8_t, 32>& secret);
// The 64-byte signature of message.
std::vector<uint8_t> Sign(const std::string& message, const std::array<uint8_t, 32>& secret);

// Lower-case hex digits of bytes, and bytes of hex digits (nullopt for anything else).
std::string ToHex(const uint8_t* bytes, size_t count);
std::optional<std::vector<uint8_t>> FromHex(const std::string& text);

// The keys this launcher was built to trust (none unless the build named key files).
const std::vector<KVLUpdateKey>& TrustedKeys();

}  // namespace KVLUpdateCrypto
