// rvapack: creates and lists archives in the game's ".rva" format.
//
//   rvapack create <out.rva> <folder>   packs every file under folder (links
//                                       only to files inside it)
//   rvapack list <file.rva>             prints name, offset and size per entry

#include "RvaArchiveLister.h"
#include "RvaArchiveWriter.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: rvapack create <out.rva> <folder>\n"
               "       rvapack list <file.rva>\n",
               stderr);
    return 2;
}

int Create(const char* out, const char* folder) {
    RvaArchiveWriter writer;
    writer.AddFolder(folder, out);
    for (const std::string& link : writer.Skipped()) std::fprintf(stderr, "rvapack: skipped %s\n", link.c_str());
    writer.Write(out);
    std::printf("%s: %zu entries\n", out, writer.Entries().size());
    return 0;
}

// Tab-separated so that names with spaces stay one column.
int List(const char* path) {
    RvaArchiveLister lister(path);
    int damaged = 0;
    for (const auto& e : lister.Entries()) {
        std::printf("%s\t%u\t%u\n", e.name.c_str(), e.offset, e.size);
        if (!e.inside) {
            std::fprintf(stderr, "rvapack: %s lies outside the archive (%llu bytes)\n", e.name.c_str(),
                         static_cast<unsigned long long>(lister.FileSize()));
            ++damaged;
        }
    }
    return damaged == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "create" && argc == 4) return Create(argv[2], argv[3]);
        if (command == "list" && argc == 3) return List(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rvapack: %s\n", e.what());
        return 1;
    }
    return Usage();
}
