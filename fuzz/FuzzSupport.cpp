#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"

namespace fuzz {

void LoadStrings() {
    static const bool loaded = [] {
        LoadStringTables(KESTRION_FUZZ_STRINGS_DIR, "English");
        return true;
    }();
    (void)loaded;
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
