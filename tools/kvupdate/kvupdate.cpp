// kvupdate: prepares and serves the launcher's updates.
//   kvupdate keygen KEY                                  a key pair: KEY (secret, mode 0600) and KEY.pub
//   kvupdate make KEY FOLDER OUT --from VERSION [--del PATH]...
//                                                        the signed list of every file under FOLDER, and the files to serve
//   kvupdate serve OUT [--port N]                        answers the launcher's requests on 127.0.0.1 until stopped

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "KVUpdatePackage.h"
#include "platform/QuitSignals.h"

namespace {

// Exit codes are 2 for a wrong command line, 1 for work that failed and 0 for success.
int Usage() {
    std::fprintf(stderr,
                 "usage: kvupdate keygen KEY\n"
                 "       kvupdate make KEY FOLDER OUT --from VERSION [--del PATH]...\n"
                 "       kvupdate serve OUT [--port N]\n");
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "kvupdate: %s\n", why.c_str());
    return 1;
}

int Make(const std::vector<std::string>& args) {
    if (args.size() < 3) return Usage();
    std::string              from;
    // Tells a missing --from from one given with empty text, which is accepted.
    bool                     haveFrom = false;
    std::vector<std::string> deletes;
    // Options come in pairs after KEY, FOLDER and OUT. With "--from 1.2 --del old.txt" the loop
    // takes the version at 4 and the path at 6; a last option without a value is a usage error. A
    // repeated --from replaces the earlier one, while each --del adds a path.
    for (size_t i = 3; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return Usage();
        if (args[i] == "--from") {
            from = args[++i];
            haveFrom = true;
        } else if (args[i] == "--del") {
            deletes.push_back(args[++i]);
        } else {
            return Usage();
        }
    }
    if (!haveFrom) return Usage();
    kvupdate::Secret secret{};
    std::string      error;
    // The key is read first, so an unreadable key ends the command before anything is written to
    // OUT.
    if (!kvupdate::ReadSecret(args[0], secret, error)) return Fail(error);
    if (!kvupdate::MakeUpdate(args[1], args[2], secret, from, deletes, error)) return Fail(error);
    return 0;
}

int Serve(const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    // Port 0 lets the system pick a free one; it cannot be asked for with --port, which takes 1 to
    // 65535.
    long port = 0;
    if (args.size() == 3 && args[1] == "--port") {
        char* end = nullptr;
        port = std::strtol(args[2].c_str(), &end, 10);
        // Trailing characters are refused, as in "80x". Empty text parses as 0 and fails the lower
        // bound.
        if (*end || port < 1 || port > 65535) return Usage();
    } else if (args.size() != 1) {
        return Usage();
    }
    plat::InstallQuitSignalHandlers();
    KVUpdateServer server(kvupdate::ServeFolder(args[0]), static_cast<uint16_t>(port));
    if (!server.Port()) return Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    std::printf("serving %s on 127.0.0.1:%u\n", args[0].c_str(), static_cast<unsigned>(server.Port()));
    // Flushed at once, so a program reading this through a pipe learns the port while the server
    // runs. Leaving the function after a quit request destroys the server, which joins its
    // threads.
    std::fflush(stdout);
    while (!plat::QuitRequestPending()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string        verb = argv[1];
    // The verb is taken off, so the argument positions below count from the word after it.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (verb == "keygen") {
        if (args.size() != 1) return Usage();
        std::string error;
        return kvupdate::WriteKeyPair(args[0], error) ? 0 : Fail(error);
    }
    if (verb == "make") return Make(args);
    if (verb == "serve") return Serve(args);
    return Usage();
}
