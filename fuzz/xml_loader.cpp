// Document loading over hostile bytes: Load on a stream and LoadFile on the
// same bytes stored as a file. LoadFile must turn every failure into one
// RV3XMLException and agree with Load, except that it refuses gzip data.

#include <sstream>
#include <string>

#include "FuzzTargets.h"
#include "platform/fs/FileSystem.h"
#include "platform/null/MemoryFileSystem.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

bool TryLoad(RV3XMLTree& tree, const std::string& bytes) {
    std::istringstream in(bytes);
    try {
        tree.Load(in);
        return true;
    } catch (const RV3Exception&) {
    }
    return false;
}

bool TryLoadFile(RV3XMLTree& tree, const std::string& bytes) {
    static plat::fs::MemoryFileSystem files;
    plat::fs::ScopedCurrent           current(files);
    files.WriteFile("doc.xml", bytes);
    try {
        tree.LoadFile(L"doc.xml");
        return true;
    } catch (const RV3XMLException&) {
    }
    return false;
}

}  // namespace

int FuzzXMLLoader(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    RV3XMLTree        fromStream;
    RV3XMLTree        fromFile;
    const bool        streamLoaded = TryLoad(fromStream, bytes);
    const bool        fileLoaded   = TryLoadFile(fromFile, bytes);
    const bool        gzip         = size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
    if (gzip) {
        if (fileLoaded) fuzz::Fail("LoadFile accepted gzip data");
        return 0;
    }
    if (streamLoaded != fileLoaded) fuzz::Fail("Load and LoadFile disagree on success");
    // Octets, not IsEqual: a NaN read from Fast Infoset never equals itself.
    if (streamLoaded && fuzz::FastInfosetOf(fromStream) != fuzz::FastInfosetOf(fromFile)) fuzz::Fail("Load and LoadFile built different trees");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzXMLLoader(data, size); }
#endif
