// A brigade's command as a saved game holds it: XML text read through the
// command's binder into a game whose objects 7, 8 and 9 live, into a pointer
// that already holds a command. Refused only with the engine's errors (or
// "Bad lexical cast." for a number that is none); a
// refused read must leave the pointer as it was, and a command read must
// write an element that reads into a second command writing the same text.

#include <memory>
#include <sstream>
#include <string>

#include "FuzzTargets.h"
#include "game/commands/KVEntityCommandSaved.h"
#include "game/world/CmdObjectTestKinds.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

struct CommandWorld {
    CommandWorld() {
        for (uint32_t id = 7; id <= 9; ++id) world.Add(new kvworldtest::PlainObject(&host.app), id);
    }
    RV3Serializer<KVEntityCommand*> Binder() { return RV3Serializer<KVEntityCommand*>(&host.registry, &host.game); }

    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

std::string Written(CommandWorld& game, KVEntityCommand* command) {
    RV3XMLTree tree(L"command");
    game.Binder().Bind(&command).WriteXML(tree);
    std::ostringstream out;
    tree.Write(out);
    return out.str();
}

}  // namespace

int FuzzCommandRead(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3XMLTree document;
    try {
        document.LoadTextFromMemory(std::string(reinterpret_cast<const char*>(data), size).c_str());
    } catch (const RV3Exception&) {
        return 0;
    }
    CommandWorld game;
    std::unique_ptr<KVEntityCommand> earlier = KVEntityCommand::Create(game.host.registry, "Camp");
    KVEntityCommand* bound = earlier.get();
    bool refused = false;
    try {
        game.Binder().Bind(&bound).ReadXML(document);
    } catch (const RV3Exception&) {
        refused = true;
    } catch (const rv3::BadLexicalCast&) {  // a number that is no number, as every saved-game reader refuses it
        refused = true;
    }
    if (refused) {
        if (bound != earlier.get()) fuzz::Fail("a refused read replaced the command");
        return 0;
    }
    if (bound == earlier.get()) fuzz::Fail("a read kept the earlier command");
    earlier.release();  // deleted by the read
    std::unique_ptr<KVEntityCommand> read(bound);
    const std::string text = Written(game, read.get());
    RV3XMLTree again;
    again.LoadTextFromMemory(text.c_str());
    KVEntityCommand* second = nullptr;
    try {
        game.Binder().Bind(&second).ReadXML(again);
    } catch (const RV3Exception&) {
        fuzz::Fail("a command read does not read back");
    }
    std::unique_ptr<KVEntityCommand> owned(second);
    if (Written(game, second) != text) fuzz::Fail("a command read back writes other text");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzCommandRead(data, size); }
#endif
