// The update list's reading and its checks: signature, version, digests, paths.

#include <gtest/gtest.h>

#include <string>

#include "KVLUpdateList.h"

namespace {

struct TestKey {
    std::array<uint8_t, 32> secret{};
    KVLUpdateKey            key{};
    // Makes a new key pair for each object, so two of them in one test stand for two different
    // signers. A constructor cannot use the ASSERT macros, which return from the function, hence
    // EXPECT.
    TestKey() { EXPECT_TRUE(KVLUpdateCrypto::Generate(secret, key)); }
};

// Builds the line that vouches for one added file: digest, size, path. Sha("a.txt", "x") gives
// "sha256", the digest of "x", then "1 a.txt". The path stands last, so it may contain spaces.
std::string Sha(const std::string& path, const std::string& bytes) {
    return "sha256 " + KVLSha256::Of(bytes) + " " + std::to_string(bytes.size()) + " " + path + "\n";
}

TEST(UpdaterList, ReadsASignedListInItsOrder) {
    const TestKey signer;
    // Only the first lines count. An indented or capitalised "Add", a line without a space and an
    // unknown key are passed over without failing the list.
    const std::string text = "from 1.0\nver 1.1\nsize 12\nadd maps/a b.rva\n" + Sha("maps/a b.rva", "abc") +
                             "del old.txt\n  Add skipped\nnospace\nunknown key x\n";
    KVLUpdateList list;
    std::string   error;
    ASSERT_TRUE(list.Read(KVLUpdateList::SignText(text, signer.secret), {signer.key}, "1.0", error)) << error;
    ASSERT_EQ(2u, list.Steps().size());
    EXPECT_EQ(KVLUpdateList::Action::Add, list.Steps()[0].action);
    EXPECT_EQ("maps/a b.rva", list.Steps()[0].path);
    EXPECT_EQ(KVLUpdateList::Action::Delete, list.Steps()[1].action);
    EXPECT_EQ("old.txt", list.Steps()[1].path);
    EXPECT_EQ("1.1", list.Version());
    // The total is the number on the size line: it is 12 although the one added file has 3 bytes.
    EXPECT_EQ(12, list.TotalSize());
    ASSERT_NE(nullptr, list.Check("maps/a b.rva"));
    EXPECT_EQ(3u, list.Check("maps/a b.rva")->size);
    EXPECT_EQ(KVLSha256::Of("abc"), list.Check("maps/a b.rva")->sha256);
}

TEST(UpdaterList, RefusesListsItCannotTrust) {
    const TestKey signer, other;
    const std::string good = "from 1.0\nadd a.txt\n" + Sha("a.txt", "x");
    const std::string signedGood = KVLUpdateList::SignText(good, signer.secret);
    std::string tampered = signedGood;
    // The first match is in the add line, so the signed text changes while its signature stays.
    tampered[tampered.find("a.txt")] = 'b';
    std::string badSignature = signedGood;
    // A '0' becomes '1' and anything else becomes '0', so the byte differs whatever the signature
    // was.
    badSignature[badSignature.size() - 3] = badSignature[badSignature.size() - 3] == '0' ? '1' : '0';
    const std::string notSigned = "The update list is not signed by a trusted key.";
    const std::string otherVersion = "The update list was made for another version.";
    const std::string incomplete = "The update list does not describe every file it adds.";
    const std::string outside = "The update list names a file outside the game folder: ";
    struct Case {
        std::string name, bytes, error;
    };
    // The cases follow the order of the checks. From "another version" on, the lists are signed
    // with the trusted key, so they are refused for their contents. "too long" is the exception:
    // it has no signature and still gets the length message, so the length is looked at first.
    const Case cases[] = {
        {"no sig", good, notSigned},
        {"bad signature", badSignature, notSigned},
        {"changed after signing", tampered, notSigned},
        {"another key", KVLUpdateList::SignText(good, other.secret), notSigned},
        {"sig not last", signedGood + "add late.txt\n", notSigned},
        {"another version", KVLUpdateList::SignText("from 0.9\nadd a.txt\n" + Sha("a.txt", "x"), signer.secret),
         otherVersion},
        {"no from", KVLUpdateList::SignText("add a.txt\n" + Sha("a.txt", "x"), signer.secret), otherVersion},
        {"add without sha256", KVLUpdateList::SignText("from 1.0\nadd a.txt\n", signer.secret), incomplete},
        {"sha256 without add", KVLUpdateList::SignText("from 1.0\n" + Sha("a.txt", "x"), signer.secret), incomplete},
        {"bad digest", KVLUpdateList::SignText("from 1.0\nadd a.txt\nsha256 zz 1 a.txt\n", signer.secret),
         incomplete},
        {"parent path", KVLUpdateList::SignText("from 1.0\nadd ../outside.txt\n" + Sha("../outside.txt", "x"),
                                                signer.secret),
         outside + "../outside.txt"},
        {"del of a parent", KVLUpdateList::SignText("from 1.0\ndel ../victim\n", signer.secret), outside + "../victim"},
        {"too long", std::string(KVLUpdateList::kMaxBytes + 1, ' '), "The update list is longer than 1 MiB."},
    };
    for (const Case& c : cases) {
        KVLUpdateList list;
        std::string   error;
        EXPECT_FALSE(list.Read(c.bytes, {signer.key}, "1.0", error)) << c.name;
        EXPECT_EQ(c.error, error) << c.name;
        // A refused list must leave no steps behind, even where its lines could be read, or a
        // caller could act on part of it.
        EXPECT_TRUE(list.Steps().empty()) << c.name;
    }
    KVLUpdateList list;
    std::string   error;
    EXPECT_FALSE(list.Read(signedGood, {}, "1.0", error)) << "no trusted key refuses every list";
}

TEST(UpdaterList, KeepsEveryPathInsideTheGameFolder) {
    // The octal escape ends after three digits, so the 'b' behind it stays a letter; a hexadecimal
    // one would swallow it. ".ARCHIVE/x" shows that the reserved folder names are matched without
    // regard to case.
    const char* refused[] = {"../outside.txt", "/etc/passwd", "a/../../b", "sub\\x", "C:x", "a//b", "./a", "a/.",
                             "a/", ".update/launcher", ".ARCHIVE/x", "a\001b", "a\x7f", ""};
    for (const char* path : refused) EXPECT_FALSE(KVLUpdateList::IsSafePath(path)) << path;
    // The limit is inclusive: 4096 characters pass below and 4097 fail here.
    EXPECT_FALSE(KVLUpdateList::IsSafePath(std::string(4097, 'a')));
    // Near misses of the refused ones. Two dots count only as a whole part, so "..a" and "x..y"
    // pass, and ".update" is reserved only as the first part, so "sub/.update" passes.
    const char* accepted[] = {"a.txt", "maps/new map.rva", "a/.updatex/b", "sub/.update", "..a", "data/x..y"};
    for (const char* path : accepted) EXPECT_TRUE(KVLUpdateList::IsSafePath(path)) << path;
    EXPECT_TRUE(KVLUpdateList::IsSafePath(std::string(4096, 'a')));
}

}  // namespace
