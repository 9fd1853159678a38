// The text reader over hostile bytes. Memory and stream input, and the
// reference reader that reads a character at a time, must give the same
// tree or the same error, and a document read must write as text that reads
// back into an equal tree.

#include <sstream>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTextReader.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The error text of a failed read, or empty when the read succeeded.
template <class Read>
std::string ErrorOf(Read&& read) {
    try {
        read();
        return {};
    } catch (const RV3Exception& e) {
        return std::string(e.TypeName()) + ": " + e.what();
    }
}

// An element or attribute the reader let through without a name ("<>",
// "<a 8='x'>": a name cannot start with "8") has no text form that reads
// back, so such trees are left out of the round trip.
bool HasEmptyName(const RV3XMLTree& root) {
    std::vector<const RV3XMLTree*> pending{&root};
    while (!pending.empty()) {
        const RV3XMLTree* tree = pending.back();
        pending.pop_back();
        if (tree->GetName().empty() || tree->GetAttributes().count(L"")) return true;
        for (const RV3XMLElement* child : tree->GetChildren())
            if (const RV3XMLTree* childTree = child->AsTree()) pending.push_back(childTree);
    }
    return false;
}

}  // namespace

int FuzzXMLTextReader(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    const char* begin = reinterpret_cast<const char*>(data);

    RV3XMLTree fromMemory;
    const std::string memoryError = ErrorOf([&] { fromMemory.LoadTextFromMemory(begin, begin + size); });

    RV3XMLTree         fromStream;
    std::istringstream in(std::string(begin, size));
    const std::string  streamError = ErrorOf([&] { fromStream.LoadText(in); });

    RV3XMLTree        byCharacter;
    const std::string referenceError =
        ErrorOf([&] { RV3XMLTextReader::ReadDocumentByCharacter(byCharacter, begin, begin + size); });

    if (memoryError != streamError) fuzz::Fail("memory and stream readers disagree on the error");
    if (!fromMemory.IsEqual(fromStream)) fuzz::Fail("memory and stream readers built different trees");
    if (memoryError != referenceError) fuzz::Fail("reading runs of bytes and characters disagree on the error");
    if (!fromMemory.IsEqual(byCharacter) || fromMemory.GetName() != byCharacter.GetName())
        fuzz::Fail("reading runs of bytes and characters built different trees");
    if (!memoryError.empty() || HasEmptyName(fromMemory)) return 0;

    std::stringbuf written;
    fromMemory.WriteText(written);
    const std::string text = written.str();
    RV3XMLTree        again;
    const std::string againError = ErrorOf([&] { again.LoadTextFromMemory(text.data(), text.data() + text.size()); });
    if (!againError.empty()) fuzz::Fail("written text does not read back");
    if (!again.IsEqual(fromMemory)) fuzz::Fail("written text reads back as a different tree");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzXMLTextReader(data, size); }
#endif
