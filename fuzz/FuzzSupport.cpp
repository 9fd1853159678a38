/*
 * Shared helpers for the fuzz targets: one-time string loading, a fatal report, and a tree turned
 * into bytes.
 */
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "FuzzTargets.h"
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/xml/RV3XMLTree.h"

namespace fuzz {

void LoadStrings() {
    // The static's initialiser runs on the first call only, so targets can call this for every
    // input.
    static const bool loaded = [] {
        LoadStringTables(KESTRION_FUZZ_STRINGS_DIR, "English");
        LoadStringTables(KESTRION_FUZZ_STRINGS_DIR, "English", KVGameLanguageModules());
        return true;
    }();
    (void)loaded;
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    // Abort, not a throw: FuzzCacheIndex calls this inside a try, and no catch block can swallow
    // it.
    std::abort();
}

std::string FastInfosetOf(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.WriteFastInfoset(out);
    return out.str();
}

}  // namespace fuzz
