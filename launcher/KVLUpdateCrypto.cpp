#include "KVLUpdateCrypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

struct PKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using MdContext = std::unique_ptr<EVP_MD_CTX, MdFree>;

bool VerifyWith(const std::string& message, const std::vector<uint8_t>& signature, const KVLUpdateKey& key) {
    PKey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    MdContext context(EVP_MD_CTX_new());
    if (!pkey || !context) return false;
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace

struct KVLSha256::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

KVLSha256::KVLSha256() : m_context(std::make_unique<Context>()) {
    EVP_DigestInit_ex(m_context->md, EVP_sha256(), nullptr);
}

KVLSha256::~KVLSha256() = default;

void KVLSha256::Add(const void* bytes, size_t count) {
    if (count) EVP_DigestUpdate(m_context->md, bytes, count);
}

std::string KVLSha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int  length = 0;
    EVP_DigestFinal_ex(m_context->md, digest, &length);
    return KVLUpdateCrypto::ToHex(digest, length);
}

std::string KVLSha256::Of(const std::string& bytes) {
    KVLSha256 sha;
    sha.Add(bytes.data(), bytes.size());
    return sha.HexDigest();
}

namespace KVLUpdateCrypto {

bool Verify(const std::string& message, const std::vector<uint8_t>& signature, const std::vector<KVLUpdateKey>& keys) {
    if (signature.size() != 64) return false;
    for (const KVLUpdateKey& key : keys)
        if (VerifyWith(message, signature, key)) return true;
    return false;
}

std::optional<KVLUpdateKey> PublicOf(const std::array<uint8_t, 32>& secret) {
    PKey pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, secret.data(), secret.size()));
    KVLUpdateKey key{};
    size_t       length = key.size();
    if (!pkey || EVP_PKEY_get_raw_public_key(pkey.get(), key.data(), &length) != 1 || length != key.size())
        return std::nullopt;
    return key;
}

bool Generate(std::array<uint8_t, 32>& secret, KVLUpdateKey& publicKey) {
    if (RAND_bytes(secret.data(), static_cast<int>(secret.size())) != 1) return false;
    const std::optional<KVLUpdateKey> key = PublicOf(secret);
    if (!key) return false;
    publicKey = *key;
    return true;
}

std::vector<uint8_t> Sign(const std::string& message, const std::array<uint8_t, 32>& secret) {
    PKey pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, secret.data(), secret.size()));
    MdContext context(EVP_MD_CTX_new());
    if (!pkey || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return {};
    std::vector<uint8_t> signature(64);
    size_t               length = signature.size();
    if (EVP_DigestSign(context.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
        return {};
    signature.resize(length);
    return signature;
}

std::string ToHex(const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::optional<std::vector<uint8_t>> FromHex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

}  // namespace KVLUpdateCrypto
