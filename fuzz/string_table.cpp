// A language file (.str) loaded into a string table that knows the game
// module's names and pairs, then every entry read back.

#include <string>

#include "FuzzTargets.h"
#include "platform/fs/FileSystem.h"
#include "platform/null/MemoryFileSystem.h"
#include "rv3/core/RV3Exception.h"
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageModule.h"

int FuzzStringTable(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    plat::fs::MemoryFileSystem disk;
    // Declared after disk, so it is destroyed first and never outlives the file system it was
    // given.
    plat::fs::ScopedCurrent    current(disk);
    disk.WriteFile("fuzz.str", std::string(reinterpret_cast<const char*>(data), size));
    const RV3LanguageModule& module = KVLanguageModule();
    RV3Language table;
    table.RegisterNames(module.names);
    for (const RV3LanguagePair& pair : module.pairs) table.RegisterPair(pair.owner, pair.field, pair.compound);
    try {
        table.LoadFile("fuzz.str", "English");
    } catch (const RV3Exception&) {
        // A refused file is a normal outcome and ends the run. The lookups below sit outside this
        // try, so an exception from one of them leaves the function.
        return 0;
    }
    // Indexes start at 1 and include the count itself: a count of 3 asks for 1, 2 and 3. An index
    // without an entry is skipped before its name is asked for.
    for (uint32_t index = 1; index <= table.IndexCount(); ++index) {
        const RV3LanguageEntry* entry = nullptr;
        if (table.TryGetString(index, entry)) table.GetName(index);
    }
    table.GetEntriesInCategory("units");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzStringTable(data, size); }
#endif
