#pragma once
// The launcher's engine application: the game's file manager (so the user's
// folder and "Settings.xml" are the game's), the language tables and the
// expression manager the settings' hardware detection evaluates with. It is
// the RV3App& the settings take. It lives inside the dialog.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rv3/app/RV3App.h"

struct RV3AppStrings;
class RV3FileManager;

class KVLApp : public RV3App {
public:
    // Makes the file manager from the information record; a test may give
    // one that fails.
    using FileManagerFactory = std::function<std::unique_ptr<RV3FileManager>(RV3AppStrings*)>;

    // gameFolder: the folder of the game's files ("lang.txt", "Resources"),
    // without a trailing separator; empty for the current folder.
    explicit KVLApp(std::string gameFolder, FileManagerFactory makeFileManager = {});
    ~KVLApp() override;

    // The information record, the file manager with the game folder mounted
    // as DFLT, the four language tables in the language "lang.txt" names,
    // the expression manager. False when the file manager cannot be set up;
    // raises RV3Exception for "lang.txt" and the expression manager, and what
    // the language tables raise.
    bool Initialize() override;

    const std::string& GameFolder() const { return m_gameFolder; }

    // The run's folders, in the program's folder.
    static const char* UpdateFolder() { return ".update"; }
    static const char* ArchiveFolder() { return ".archive"; }

    // The end of an update that brought a new launcher, driven by the
    // command line's verb pairs (arguments from the first after the
    // program's own). "copy <launcher>": this launcher runs from ".update"
    // and replaces the launcher file beside that folder with itself, starts
    // it with "remove .update remove .archive" and asks to quit (true).
    // "remove <folder>": deletes ".update" or ".archive" of the program's
    // folder, then the launcher runs as usual. "user" and "domain" are
    // accepted and ignored. Anything else is refused with a log line, and
    // nothing is removed or overwritten. Run in the program's folder.
    static bool FinishUpdate(const std::vector<std::string>& arguments, const std::string& programPath);
    // What FinishUpdate will do for those arguments, each refusal with its log line.
    struct UpdateFinishPlan {
        std::string              copyTarget;  // empty: no copy
        std::vector<std::string> removals;    // only the run's folders
        std::vector<std::string> refusals;
        bool                     accountIgnored = false;
    };
    static UpdateFinishPlan PlanFinishUpdate(const std::vector<std::string>& arguments, const std::string& programPath);
    // Removes a file or a folder with everything in it, never following a
    // link (a link is removed itself); `keep` names one file that stays.
    static bool RemoveTree(const std::string& path, const std::string& keep = std::string());

private:
    std::string        m_gameFolder;
    FileManagerFactory m_makeFileManager;
};
