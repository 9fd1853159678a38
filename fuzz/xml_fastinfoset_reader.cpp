// The Fast Infoset reader over hostile bytes. Whatever it reads, our writer
// must write and our reader read back; writing that again must give the same
// octets (the first pass may differ from the input: one-item lists come back
// as scalars, and the writer chooses its own table indices).

#include <sstream>
#include <string>

#include "FuzzTargets.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

bool TryRead(RV3XMLTree& tree, const std::string& bytes) {
    std::istringstream in(bytes);
    try {
        tree.ReadFastInfoset(in);
        return true;
    } catch (const RV3Exception&) {
    }
    return false;
}

}  // namespace

int FuzzFastInfosetReader(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3XMLTree tree;
    if (!TryRead(tree, std::string(reinterpret_cast<const char*>(data), size))) return 0;

    const std::string first = fuzz::FastInfosetOf(tree);
    RV3XMLTree        again;
    if (!TryRead(again, first)) fuzz::Fail("a written document does not read back");
    if (fuzz::FastInfosetOf(again) != first) fuzz::Fail("writing a document read back changes its octets");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return FuzzFastInfosetReader(data, size);
}
#endif
