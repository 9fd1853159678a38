// The update list's reader and its checks. The first byte chooses: even
// reads the rest as the server's bytes (all but a forged signature is
// refused), odd signs the rest with the target's own key first, so the
// "from", "sha256" and path rules are reached. A list read must keep every
// path inside the game folder and describe every file it adds; a refusal
// must change nothing and give one of the updater's messages.

#include <string>

#include "FuzzTargets.h"
#include "KVLUpdateList.h"

namespace {

struct Signer {
    std::array<uint8_t, 32> secret{};
    KVLUpdateKey            key{};
    Signer() {
        if (!KVLUpdateCrypto::Generate(secret, key)) fuzz::Fail("no key");
    }
};

const Signer& TheSigner() {
    static const Signer signer;
    return signer;
}

bool KnownRefusal(const std::string& error) {
    for (const char* text : {"The update list is not signed by a trusted key.",
                             "The update list was made for another version.",
                             "The update list does not describe every file it adds.",
                             "The update list is longer than 1 MiB."})
        if (error == text) return true;
    return error.rfind("The update list names a file outside the game folder: ", 0) == 0;
}

}  // namespace

int FuzzUpdateList(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Signer& signer = TheSigner();
    std::string   bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) bytes = KVLUpdateList::SignText("from 1.0\n" + bytes, signer.secret);
    KVLUpdateList list;
    std::string   error;
    if (!list.Read(bytes, {signer.key}, "1.0", error)) {
        if (!list.Steps().empty()) fuzz::Fail("a refused list left steps");
        if (!KnownRefusal(error)) fuzz::Fail("a refusal without the updater's message");
        return 0;
    }
    for (const KVLUpdateList::Step& step : list.Steps()) {
        if (!KVLUpdateList::IsSafePath(step.path)) fuzz::Fail("a path outside the game folder was let through");
        if (step.action == KVLUpdateList::Action::Add && !list.Check(step.path)) fuzz::Fail("an add without its digest");
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzUpdateList(data, size); }
#endif
