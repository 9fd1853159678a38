// The update run over the null window, in a temporary game folder, against
// the local server serving what the update tool made with a key of the test's.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "KVUpdatePackage.h"
#include "LauncherFixture.h"
#include "platform/Clock.h"
#include "platform/fs/FileSystem.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;
using Reply = KVUpdateServer::Reply;

// Every file under a folder with its bytes, for comparing whole trees.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    // A folder that does not exist gives an empty map, where the iterator would throw.
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
        const std::string name = it->path().lexically_relative(folder).generic_string();
        // The log the run writes in its working folder is no file of the game's.
        if (name == "log.txt") continue;
        // Links come first because is_regular_file looks through a link at its target. A link is
        // recorded by where it points, so a changed target shows up without its contents being
        // read.
        if (it->is_symlink()) {
            files[name] = "-> " + fs::read_symlink(it->path()).string();
            it.disable_recursion_pending();
        } else if (it->is_regular_file()) {
            files[name] = ReadWhole(it->path());
        } else {
            // The slash at the end keeps a folder apart from a file of the same name, and Files
            // picks folders out by it.
            files[name + "/"] = "";
        }
    }
    return files;
}

// The files under a folder without its folders: a folder the update made and
// a rollback left empty holds nothing of either version.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files = Tree(folder);
    std::erase_if(files, [](const auto& entry) { return entry.first.back() == '/'; });
    return files;
}

// The real disk, except that the process is killed (SIGKILL, as a power cut
// ends it) right before its change number `killAt` to the game folder; it
// counts the changes too. The log is no file of the game's.
class KillingDisk : public plat::fs::FileSystem {
public:
    KillingDisk(std::string gameFolder, long killAt)
        : m_real(plat::fs::Current()), m_game(std::move(gameFolder) + "/"), m_killAt(killAt) {}
    // Counts up also when nothing is to be killed. With killAt 0 the comparison in Change never
    // matches, since the count is at least 1 there, so such a run just measures how many changes
    // an update makes.
    long changes = 0;

    std::string Resolve(const std::string& path) override { return m_real.Resolve(path); }
    std::optional<plat::fs::FileInfo> Stat(const std::string& path) override { return m_real.Stat(path); }
    std::optional<std::string> RealPath(const std::string& path) override { return m_real.RealPath(path); }
    std::FILE* Open(const std::string& path, const char* mode) override {
        // Modes with 'w', 'a', 'x' or '+' can create or alter a file and count as a change; "rb"
        // does not.
        if (std::strpbrk(mode, "wax+")) Change(path);
        return m_real.Open(path, mode);
    }
    bool Sync(std::FILE* file) override { return m_real.Sync(file); }
    std::unique_ptr<std::streambuf> OpenRead(const std::string& path) override { return m_real.OpenRead(path); }
    bool MakeFolder(const std::string& path, plat::fs::FolderError* error) override {
        // A folder that already exists is not made again, so it is no change and gets no number.
        if (!m_real.Exists(path)) Change(path);
        return m_real.MakeFolder(path, error);
    }
    bool Move(const std::string& from, const std::string& to) override {
        // A move is counted once, by its source, which disappears from the folder; a copy leaves
        // its source alone and is counted by its target.
        Change(from);
        return m_real.Move(from, to);
    }
    bool Copy(const std::string& from, const std::string& to) override {
        Change(to);
        return m_real.Copy(from, to);
    }
    // The comma operator counts first and removes second, so a kill at this number finds the
    // folder still there. The three removals below work the same way.
    bool RemoveFolder(const std::string& path) override { return Change(path), m_real.RemoveFolder(path); }
    bool RemoveFile(const std::string& path) override { return Change(path), m_real.RemoveFile(path); }
    bool RemoveLink(const std::string& path) override { return Change(path), m_real.RemoveLink(path); }
    bool MoveToTrash(const std::string& path) override { return Change(path), m_real.MoveToTrash(path); }
    std::vector<plat::fs::DirEntry> List(const std::string& pattern) override { return m_real.List(pattern); }
    std::optional<std::string> FindKnownFolder(plat::fs::KnownFolder which, plat::fs::FolderError* error) override {
        return m_real.FindKnownFolder(which, error);
    }

private:
    void Change(const std::string& path) {
        // The folder name was stored with a slash at its end, so a sibling that merely begins with
        // the same letters does not match.
        if (path.rfind(m_game, 0) != 0 || path == m_game + "log.txt") return;
        // With killAt 3 the process dies with two changes done and the third not begun. SIGKILL
        // cannot be handled, so no destructor or rollback gets a chance to tidy up.
        if (++changes == m_killAt) raise(SIGKILL);
    }
    // Refers to the file system that was current at construction. The disk therefore has to be
    // built before it is made current itself, or its calls would come back to it.
    plat::fs::FileSystem& m_real;
    std::string           m_game;
    long                  m_killAt;
};

// Sets up the whole path of an update: a test writes new files into `source`, MakeUpdate turns
// them into a signed list and files in `served`, the local server hands those out, and a dialogue
// that trusts the test's key installs them in the game folder. The dialogue advances by timer
// messages, which Tick sends. StartRun records both trees, and ExpectUnchanged compares them after
// a refused or abandoned run.
class UpdaterRun : public LauncherTest {
public:
    void SetUp() override {
        LauncherTest::SetUp();
        ASSERT_TRUE(KVLUpdateCrypto::Generate(secret, key));
        source = root / "source";
        served = root / "served";
        outside = root / "outside";
        fs::create_directories(source);
        fs::create_directories(outside);
        WriteWhole(outside / "victim", "keep me");
        // Only the first line is the version, and its carriage return is no part of it: the
        // request sent later carries just 1.0.
        WriteWhole(gameFolder / "Kestrion.ver", "1.0\r\nsecond line\n");
        WriteWhole(gameFolder / "kestrion", "old game");
        // The execute bit is set on the old program, so a test can see whether its replacement
        // keeps it.
        fs::permissions(gameFolder / "kestrion", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        WriteWhole(gameFolder / "launcher", "old launcher");
        WriteWhole(gameFolder / "old.txt", "old file");
        // The handler looks at `replies` and `served` when a request comes, so a test may change
        // them after the server has started.
        server = std::make_unique<KVUpdateServer>([this](const std::string& target) { return Answer(target); });
    }
    void TearDown() override {
        // The dialogue goes first, as it may still be talking to the server, and the server goes
        // before the folders it reads from.
        dialogue.reset();
        server.reset();
        LauncherTest::TearDown();
    }

    Reply Answer(const std::string& target) {
        // Scripted answers are found by the exact target, query included, and win over the served
        // folder.
        const auto custom = replies.find(target);
        if (custom != replies.end()) {
            Reply reply = custom->second.front();
            // Answers are used up one by one until the last, which stays. A stall followed by a
            // 200 stalls once and then succeeds for good; a single 404 fails every attempt. A list
            // in the map must not be empty, since front needs an element.
            if (custom->second.size() > 1) custom->second.erase(custom->second.begin());
            return reply;
        }
        return kvupdate::ServeFolder(served.string())(target);
    }

    // Makes the update of `source` and serves it.
    void MakeUpdate(const std::vector<std::string>& deletes = {}, const std::string& from = "1.0") {
        std::string error;
        ASSERT_TRUE(kvupdate::MakeUpdate(source.string(), served.string(), secret, from, deletes, error)) << error;
    }
    // Serves a hand-written list, signed with the test's key.
    void ServeList(const std::string& text) { WriteWhole(served / "list.txt", KVLUpdateList::SignText(text, secret)); }
    static std::string Sha(const std::string& path, const std::string& bytes) {
        return "sha256 " + KVLSha256::Of(bytes) + " " + std::to_string(bytes.size()) + " " + path + "\n";
    }

    KVLDialogue& StartUpdater() {
        KVLDialogueOptions options;
        options.gameFolder = gameFolder.string();
        // Replaces the trusted keys with the test's own, so lists signed with `secret` pass.
        options.updateKeys = std::vector<KVLUpdateKey>{key};
        options.programPath = (gameFolder / "launcher").string();
        dialogue = std::make_unique<KVLDialogue>(options);
        dialogue->StartModal();
        Pump();
        // Set once the start has loaded the settings, which would otherwise replace it, and only
        // in memory, so it leaves no settings file behind.
        dialogue->Settings().UpdateURL = server->Address("/update");
        return *dialogue;
    }
    void Tick() {
        // Sends the update timer's message directly, so a test can move the run on without waiting
        // for the timer.
        Post(ui::WM_TIMER, KVLDialogue::kUpdateTimer, 0);
        Pump();
    }
    // Ticks until the run is in one of the states, the network given time between ticks.
    bool RunUntil(std::initializer_list<int> states, int ticks = 3000) {
        // The state is looked at before each tick, so a run that is already where the test wants
        // it is not pushed further. At 3000 rounds of at least a millisecond the wait lasts three
        // seconds or more before it gives up.
        for (int i = 0; i < ticks; ++i) {
            for (int state : states)
                if (dialogue->UpdateStateNow() == state) return true;
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool TickUntilRequests(size_t count) {
        // The request for the list counts too: a count of 2 means that the first file has been
        // asked for.
        for (int i = 0; i < 3000 && server->Requests().size() < count; ++i) {
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return server->Requests().size() >= count;
    }
    std::wstring Status() { return dialogue->StatusLine().GetWindowText(); }
    void StartRun() {
        StartUpdater();
        // Recorded after the start and before the click, so files made by the start itself do not
        // count as changes of the update.
        before = Tree(gameFolder);
        outsideBefore = Tree(outside);
        Command(KVLDialogue::IDC_UPDATE);
    }
    // The game folder and everything outside it as they were.
    void ExpectUnchanged() {
        EXPECT_EQ(before, Tree(gameFolder));
        EXPECT_EQ(outsideBefore, Tree(outside));
    }
    std::vector<std::string> FileRequests() {
        std::vector<std::string> files;
        // Picks out the file requests, which have "?download=", from the check, which has
        // "?clientVer=". Cutting at the first carriage return leaves the request line without its
        // headers.
        for (const std::string& request : server->Requests())
            if (request.find("?download=") != std::string::npos) files.push_back(request.substr(0, request.find('\r')));
        return files;
    }

    // The signing half stays with the tests; the dialogue is given only `key`.
    std::array<uint8_t, 32>                   secret{};
    KVLUpdateKey                              key{};
    fs::path                                  source, served, outside;
    std::unique_ptr<KVUpdateServer>           server;
    std::map<std::string, std::vector<Reply>> replies;
    std::map<std::string, std::string>        before, outsideBefore;
};

// The player starts a run with the main page's Update button, pressed as the window's queue delivers it.
TEST_F(UpdaterRun, TheMainPagesUpdateButtonStartsARun) {
    WriteWhole(source / "kestrion", "new game");
    MakeUpdate({});
    StartUpdater();
    const ui::Control& button = Get<KVLButton>(KVLDialogue::IDC_UPDATE);
    ASSERT_TRUE(button.IsWindowVisible());
    int32_t x = 0, y = 0;
    // Presses the middle of the button with the mouse, so the click has to find the control and
    // travel through the queue, which Command would skip.
    Centre(button, x, y);
    Press(x, y);
    Pump();
    // Waiting for the failed state as well ends a bad run at once, and the status text then says
    // why.
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_DONE, KVLDialogue::UPDATE_FAILED})) << ToUTF8(Status());
    EXPECT_EQ(L"Successfully updated.", Status());
    EXPECT_EQ("new game", ReadWhole(gameFolder / "kestrion"));
}

TEST_F(UpdaterRun, AFullRunReplacesAddsAndDeletesFiles) {
    WriteWhole(source / "kestrion", "new game");
    // Large enough to arrive in several reads, in folders the game does not have yet, and with a
    // space in its name.
    WriteWhole(source / "maps/deep/new map.rva", std::string(200000, 'm'));
    WriteWhole(source / "Kestrion.ver", "1.1\n");
    // The second name does not exist in the game folder: deleting a file that is already gone must
    // not fail the run.
    MakeUpdate({"old.txt", "missing.txt"});
    StartRun();
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_DONE, KVLDialogue::UPDATE_FAILED})) << ToUTF8(Status());
    EXPECT_EQ(L"Successfully updated.", Status());
    for (const char* path : {"kestrion", "maps/deep/new map.rva", "Kestrion.ver"})
        EXPECT_EQ(ReadWhole(source / path), ReadWhole(gameFolder / path)) << path;
    EXPECT_FALSE(fs::exists(gameFolder / "old.txt"));
    // This update brings no launcher, so the old one stays and no restart is needed.
    EXPECT_EQ("old launcher", ReadWhole(gameFolder / "launcher"));
    EXPECT_NE(fs::perms::none, fs::status(gameFolder / "kestrion").permissions() & fs::perms::owner_exec)
        << "the replaced program stays executable";
    EXPECT_FALSE(fs::exists(gameFolder / ".update"));
    EXPECT_FALSE(fs::exists(gameFolder / ".archive"));
    EXPECT_TRUE(Get<KVLButton>(KVLDialogue::IDC_PLAY).IsWindowEnabled());
    const std::vector<std::string> requests = server->Requests();
    ASSERT_FALSE(requests.empty());
    // The query is encoded: '.' becomes %2E, '/' becomes %2F and a space becomes '+'. The space
    // that ends the pattern below marks the end of the target, so a longer name would not match.
    EXPECT_EQ(0u, requests[0].rfind("GET /update?clientVer=1%2E0 HTTP/1.0\r\n", 0));
    EXPECT_NE(std::string::npos, requests.back().find("?download=maps%2Fdeep%2Fnew+map%2Erva "));
}

// Time that passes only when the test says so.
struct ManualClock : plat::Clock {
    // Atomic, so it can be read from another thread while the test moves it on.
    std::atomic<int64_t> ticks{0};
    // Ten thousand ticks make a millisecond: 25000 ticks read as 2.
    uint32_t MsecNow() override { return static_cast<uint32_t>(ticks / 10000); }
    int64_t PerformanceFrequency() override { return plat::kPerformanceFrequency; }
    int64_t PerformanceCounter() override { return ticks; }
};

TEST_F(UpdaterRun, ANotFoundFileIsRetriedAndTheSixthGivesUpLeavingTheFolderAsItWas) {
    // The dialog's own timer stands still, so only the test's ticks move the run: on a loaded
    // machine a timer of the platform's clock could otherwise retry again while the pages change.
    ManualClock clock;
    // Puts the previous clock back on each way out. It is declared after `clock` and so destroyed
    // before it, which keeps the platform from holding a pointer to a clock that is gone.
    struct Restore {
        plat::Clock* previous;
        ~Restore() { plat::SetClock(previous); }
    } restore{plat::SetClock(&clock)};
    WriteWhole(source / "kestrion", "new game");
    WriteWhole(source / "b.txt", "b");
    MakeUpdate();
    // One scripted answer repeats, so each attempt at this file fails while b.txt is served
    // normally.
    replies["/update?download=kestrion"] = {KVUpdateServer::Answer(404, "no")};
    StartRun();
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_RETRYING}));
    EXPECT_EQ(L"Error while downloading file; retrying (1)...", Status());
    // Showing the main page again is no download error.
    Command(KVLDialogue::IDC_CANCEL);
    Command(KVLDialogue::IDC_CANCEL);
    // Changing pages twice must neither count as a failure nor wipe the message about the retry.
    EXPECT_EQ(1, dialogue->RetryCount());
    EXPECT_EQ(L"Error while downloading file; retrying (1)...", Status());
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_FAILED}));
    EXPECT_EQ(L"Could not download file: kestrion", Status());
    const std::vector<std::string> files = FileRequests();
    // Six requests are the first attempt and five retries.
    EXPECT_EQ(6, std::count(files.begin(), files.end(), "GET /update?download=kestrion HTTP/1.0"));
    ExpectUnchanged();
}

TEST_F(UpdaterRun, ADownloadWithoutANewByteForTenSecondsIsRetried) {
    ManualClock clock;
    struct Restore {
        plat::Clock* previous;
        ~Restore() { plat::SetClock(previous); }
    } restore{plat::SetClock(&clock)};
    WriteWhole(source / "a.txt", "new a");
    MakeUpdate();
    // Announces five bytes, sends two and then goes quiet with the connection open, so neither an
    // end nor an error tells the dialogue that something is wrong.
    Reply stall{{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nne"}};
    stall.stall = true;
    // The stall is used up by the first attempt, and the retry gets the whole file.
    replies["/update?download=a%2Etxt"] = {stall, KVUpdateServer::Answer(200, "new a")};
    StartRun();
    // The first request is for the list, the second for a.txt.
    ASSERT_TRUE(TickUntilRequests(2));
    // The two bytes the server sends before it stalls have arrived and been seen.
    for (int i = 0; i < 3000 && dialogue->Network().Position() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(2, dialogue->Network().Position());
    // With the clock standing still, these ticks let the dialogue take note of the two bytes, so
    // the ten seconds count from this moment.
    Tick();
    Tick();
    clock.ticks += 9 * plat::kPerformanceFrequency;
    Tick();
    EXPECT_EQ(KVLDialogue::UPDATE_DOWNLOADING, dialogue->UpdateStateNow()) << "nine seconds are not a stall";
    // Nine seconds and two more make eleven without a new byte, which is past the limit of ten.
    clock.ticks += 2 * plat::kPerformanceFrequency;
    Tick();
    EXPECT_EQ(KVLDialogue::UPDATE_RETRYING, dialogue->UpdateStateNow());
    EXPECT_EQ(L"Error while downloading file; retrying (1)...", Status());
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_DONE, KVLDialogue::UPDATE_FAILED}));
    EXPECT_EQ("new a", ReadWhole(gameFolder / "a.txt"));
}

// Many small files: a tick goes on from file to file instead of taking one.
// The clock stands still, so no tick runs out of its time.
TEST_F(UpdaterRun, ATickDownloadsArchivesAndCommitsManyFiles) {
    ManualClock clock;
    struct Restore {
        plat::Clock* previous;
        ~Restore() { plat::SetClock(previous); }
    } restore{plat::SetClock(&clock)};
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "maps/small" + std::to_string(i) + ".txt";
        // The old versions exist, so each file has to be archived as well as downloaded and
        // committed.
        WriteWhole(gameFolder / name, "old " + std::to_string(i));
        WriteWhole(source / name, "new " + std::to_string(i));
    }
    MakeUpdate();
    StartRun();
    // Counting starts only with the downloads, because the wait for the list depends on the
    // network.
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_DOWNLOADING, KVLDialogue::UPDATE_FAILED}));
    int ticks = 0;
    for (; ticks < 1000 && dialogue->UpdateStateNow() != KVLDialogue::UPDATE_DONE &&
           dialogue->UpdateStateNow() != KVLDialogue::UPDATE_FAILED;
         ++ticks)
        Tick();
    ASSERT_EQ(L"Successfully updated.", Status());
    // The limit is 20 ticks for 40 files. One tick for each file in each of the three phases would
    // come to about 120.
    EXPECT_LT(ticks, kFiles / 2) << "every file downloaded, archived and committed in a tick of its own";
    EXPECT_EQ("new 39", ReadWhole(gameFolder / "maps/small39.txt"));
}

TEST_F(UpdaterRun, ACommitFailureRestoresTheArchivedFiles) {
    WriteWhole(source / "a.txt", "new a");
    WriteWhole(source / "b.txt", "new b");
    WriteWhole(gameFolder / "a.txt", "old a");
    MakeUpdate({"old.txt"});
    StartRun();
    // At this point a.txt and old.txt have been moved to the archive, so the rollback has
    // something to bring back.
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_COMMITTING}));
    // A folder takes the place of a file about to be committed.
    WriteWhole(gameFolder / "b.txt/inside", "x");
    // The intruding folder was put there by the test and not by the run, so the rollback is
    // expected to leave it; the record is amended to match.
    before["b.txt/"] = "";
    before["b.txt/inside"] = "x";
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_FAILED}));
    EXPECT_EQ(L"Failed to commit file to game directory.", Status());
    ExpectUnchanged();
}

TEST_F(UpdaterRun, ExitDuringADownloadRemovesTheUpdateFolderAndChangesNothingElse) {
    WriteWhole(source / "a.txt", "new a");
    WriteWhole(source / "b.txt", "new b");
    MakeUpdate();
    Reply stall{{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nne"}};
    stall.stall = true;
    // The second file does not finish, which holds the run in its download phase.
    replies["/update?download=b%2Etxt"] = {stall};
    StartRun();
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_DOWNLOADING}));
    EXPECT_FALSE(Get<KVLButton>(KVLDialogue::IDC_PLAY).IsWindowEnabled());
    // Sent although the button is disabled: Command does not go through the mouse, so the handler
    // itself has to refuse.
    Command(KVLDialogue::IDC_PLAY);
    EXPECT_FALSE(dialogue->Ended()) << "Play waits while the update runs";
    // Requests for the list, a.txt and b.txt: the third is made only once a.txt is complete.
    ASSERT_TRUE(TickUntilRequests(3));
    for (int i = 0; i < 20; ++i) Tick();
    // Makes sure there is something to remove; otherwise the final comparison would prove nothing
    // about the clean-up.
    EXPECT_TRUE(fs::exists(gameFolder / ".update/a.txt"));
    Command(KVLDialogue::IDC_EXIT);
    EXPECT_TRUE(dialogue->Ended());
    ExpectUnchanged();
}

TEST_F(UpdaterRun, EscapeDuringARunRollsBackBeforeTheDialogEnds) {
    // Replaces a file the game already has, so the run must archive the old one first.
    WriteWhole(source / "old.txt", "new");
    WriteWhole(source / "b.txt", "new b");
    MakeUpdate();
    StartRun();
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_COMMITTING}));
    // These two checks pin down the dangerous moment: the old file is out of its place and the new
    // one is not there yet. An exit without a rollback would leave the game without it.
    ASSERT_EQ("old file", ReadWhole(gameFolder / ".archive/old.txt"));
    ASSERT_FALSE(fs::exists(gameFolder / "old.txt"));
    Key(ui::VK_ESCAPE);
    Pump();
    EXPECT_TRUE(dialogue->Ended());
    ExpectUnchanged();
}

TEST_F(UpdaterRun, ServedFilesThatDoNotMatchTheListAreNeverInstalled) {
    const std::string content(1000, 'c');
    WriteWhole(source / "kestrion", content);
    MakeUpdate();
    std::string other = content;
    // One byte in the middle changes and the length stays 1000, so the size check cannot notice
    // and the digest has to.
    other[500] = 'x';
    // The header promises 1000 bytes and the body stops after 600.
    Reply cut{{"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + content.substr(0, 600)}};
    // The right content comes first and 4 MiB follow it, so the start of the file is correct and
    // only its length is wrong.
    Reply longer = KVUpdateServer::Answer(200, content + std::string(4 << 20, 'z'), false);
    longer = KVUpdateServer::Split(longer, 65536);
    struct Case {
        const char* name;
        Reply       reply;
    };
    const Case cases[] = {
        {"other bytes", KVUpdateServer::Answer(200, other)},
        {"cut short", cut},
        {"longer than announced", longer},
    };
    for (const Case& c : cases) {
        // The same bad answer is given to each request, so a retry cannot rescue the run.
        replies["/update?download=kestrion"] = {c.reply};
        StartRun();
        ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_FAILED})) << c.name;
        EXPECT_EQ(L"Downloaded file does not match the update list: kestrion", Status()) << c.name;
        ExpectUnchanged();
        // Ends this dialogue, so the next case starts with a new one in the same game folder.
        dialogue.reset();
    }
}

TEST_F(UpdaterRun, HostileListsAreRefusedBeforeAnyFileIsAsked) {
    const std::string outsidePath = "../outside/victim";
    fs::create_directories(gameFolder / "maps");
    // As text, "linked/victim" is a harmless path inside the game folder. Only a look at the disk
    // shows that it leads outside, so the check of the text alone cannot catch it.
    fs::create_directory_symlink(outside, gameFolder / "linked");
    struct Case {
        std::string name, path, action, status;
    };
    const std::string outsideText = "The update list names a file outside the game folder: ";
    const Case cases[] = {
        {"parent", "../outside.txt", "add", outsideText + "../outside.txt"},
        {"absolute", (outside / "victim").string(), "add", outsideText + (outside / "victim").string()},
        {"back out", "a/../../b", "add", outsideText + "a/../../b"},
        {"backslash", "sub\\x", "add", outsideText + "sub\\x"},
        {"drive", "C:x", "add", outsideText + "C:x"},
        {"delete outside", "../victim", "del", outsideText + "../victim"},
        {"through a link", "linked/victim", "add", outsideText + "linked/victim"},
        {"delete through a link", "linked/victim", "del", outsideText + "linked/victim"},
    };
    for (const Case& c : cases) {
        std::string list = "from 1.0\n" + c.action + " " + c.path + "\n";
        // An added file gets its digest line, so the list is complete and the path is the only
        // ground for refusing it; a deletion needs none.
        if (c.action == "add") list += Sha(c.path, "evil");
        // Signed with the key the dialogue trusts: a valid signature must not excuse a bad path.
        ServeList(list);
        StartRun();
        ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_FAILED})) << c.name;
        EXPECT_EQ(ToWide(c.status), Status()) << c.name;
        // The refusal comes from the list itself, before a single file is requested.
        EXPECT_TRUE(FileRequests().empty()) << c.name;
        ExpectUnchanged();
        dialogue.reset();
    }
}

TEST_F(UpdaterRun, ListsThatCannotBeTrustedAreRefused) {
    // A second, valid key pair that the dialogue is not told about.
    std::array<uint8_t, 32> otherSecret{};
    KVLUpdateKey            otherKey{};
    ASSERT_TRUE(KVLUpdateCrypto::Generate(otherSecret, otherKey));
    const std::string list = "from 1.0\nadd kestrion\n" + Sha("kestrion", "evil");
    std::string badSignature = KVLUpdateList::SignText(list, secret);
    // Flips the lowest bit of one byte near the end, which damages the signature and leaves the
    // signed text as it was.
    badSignature[badSignature.size() - 2] ^= 1;
    struct Case {
        std::string name, bytes, status;
    };
    const Case cases[] = {
        {"no sig", list, "The update list is not signed by a trusted key."},
        {"bad signature", badSignature, "The update list is not signed by a trusted key."},
        {"another key", KVLUpdateList::SignText(list, otherSecret), "The update list is not signed by a trusted key."},
        {"another version", KVLUpdateList::SignText("from 0.9\nadd kestrion\n" + Sha("kestrion", "evil"), secret),
         "The update list was made for another version."},
    };
    for (const Case& c : cases) {
        // The bytes are written as they are, because ServeList would sign them again and make them
        // acceptable.
        WriteWhole(served / "list.txt", c.bytes);
        StartRun();
        ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_FAILED})) << c.name;
        EXPECT_EQ(ToWide(c.status), Status()) << c.name;
        EXPECT_TRUE(FileRequests().empty()) << c.name;
        ExpectUnchanged();
        dialogue.reset();
    }
}

TEST_F(UpdaterRun, TheCheckNeedsAServerThatAnswersWithAList) {
    replies["/update?clientVer=1%2E0"] = {KVUpdateServer::Answer(404, "")};
    StartRun();
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_NO_SERVER, KVLDialogue::UPDATE_NONE}));
    EXPECT_EQ(L"Couldn't contact the update server.", Status());

    dialogue.reset();
    // StartRun would press Update at once; here the address has to be changed between the start
    // and the click.
    StartUpdater();
    // A line break in the address would end the request line early and add a header of its own to
    // the request, so the check has to stop before it sends anything.
    dialogue->Settings().UpdateURL = server->Address("/update\r\nX-Injected: 1");
    Command(KVLDialogue::IDC_UPDATE);
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_NO_SERVER}));
    EXPECT_EQ(L"Couldn't contact the update server.", Status());
    EXPECT_EQ(1u, server->Requests().size()) << "the second check sent nothing";

    dialogue.reset();
    // Without a version the launcher cannot say what it wants to update from, so the run fails
    // before it contacts the server and the request count stays at 1.
    fs::remove(gameFolder / "Kestrion.ver");
    StartRun();
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_FAILED}));
    EXPECT_EQ(L"Kestrion.ver is missing!", Status());
    EXPECT_EQ(1u, server->Requests().size());
}

TEST_F(UpdaterRun, ALongSignedListIsReadWhole) {
    // The list grows past 300 KiB, still below the limit of 1 MiB, with "note" lines, which are
    // unknown and passed over.
    std::string list = "from 1.0\n";
    while (list.size() < 300 * 1024) list += "note " + std::string(100, 'n') + "\n";
    // The only real step comes after the filler, so a list that was cut off while it was read
    // would lose it along with the signature.
    list += "del old.txt\n";
    ServeList(list);
    StartRun();
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_DONE, KVLDialogue::UPDATE_FAILED, KVLDialogue::UPDATE_TIMED_OUT}));
    EXPECT_EQ(L"Successfully updated.", Status());
    EXPECT_FALSE(fs::exists(gameFolder / "old.txt"));
}

TEST_F(UpdaterRun, ANewLauncherIsCheckedAgainAndStartedFromTheUpdateFolder) {
    WriteWhole(source / "launcher", "new launcher");
    WriteWhole(source / "a.txt", "new a");
    MakeUpdate();
    plat::ClearRecordedShellOpens();
    StartRun();
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_FINISHING, KVLDialogue::UPDATE_FAILED}));
    EXPECT_FALSE(Get<KVLButton>(KVLDialogue::IDC_PLAY).IsWindowEnabled());
    // One more tick from the finishing state starts the new launcher and ends this one.
    Tick();
    EXPECT_TRUE(dialogue->Ended()) << ToUTF8(Status());
    ASSERT_EQ(1u, plat::RecordedStarts().size());
    const plat::StartedProcess& started = plat::RecordedStarts()[0];
    EXPECT_EQ((gameFolder / ".update/launcher").string(), started.program);
    // The program is started by its full path but is given its name relative to the game folder.
    // The "copy" verb and its target tell it which file to replace.
    EXPECT_EQ((std::vector<std::string>{".update/launcher", "copy", (gameFolder / "launcher").string()}),
              started.arguments);
    EXPECT_EQ("new launcher", ReadWhole(gameFolder / ".update/launcher"));
    // The run does not touch the launcher in place; the one it started from ".update" does the
    // replacing.
    EXPECT_EQ("old launcher", ReadWhole(gameFolder / "launcher"));
    EXPECT_EQ("new a", ReadWhole(gameFolder / "a.txt"));
}

TEST_F(UpdaterRun, ALauncherFileChangedAfterItsDownloadIsNotStarted) {
    WriteWhole(source / "launcher", "new launcher");
    WriteWhole(source / "a.txt", "new a");
    MakeUpdate();
    StartRun();
    ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_FINISHING, KVLDialogue::UPDATE_FAILED}));
    // The file is swapped after its download was checked and before it is started, so a check made
    // only at the download would let it run.
    WriteWhole(gameFolder / ".update/launcher", "swapped");
    Tick();
    EXPECT_EQ(KVLDialogue::UPDATE_FAILED, dialogue->UpdateStateNow());
    EXPECT_TRUE(plat::RecordedStarts().empty());
    EXPECT_EQ("old launcher", ReadWhole(gameFolder / "launcher"));
    // The other new file had been put in place by then, and the failure takes it out again.
    EXPECT_FALSE(fs::exists(gameFolder / "a.txt"));
}

// A run killed right before each of its changes to the game folder in turn,
// then the launcher started again against a server whose files all fail:
// the folder holds the old game or the new one, every file of it.
TEST_F(UpdaterRun, AnUpdateKilledAtAnyStepLeavesTheOldGameOrTheNewOneWhole) {
    WriteWhole(source / "kestrion", "new game");
    WriteWhole(source / "maps/new.rva", "new map");
    MakeUpdate({"old.txt"});
    // Compared without folders, as an empty one may remain after a rollback.
    const std::map<std::string, std::string> oldGame = Files(gameFolder);
    long changes = 0;
    std::map<std::string, std::string> newGame;
    {
        // The 0 means that nothing is killed: this full run counts the changes and gives the tree
        // an update should end in.
        KillingDisk disk(gameFolder.string(), 0);
        plat::fs::ScopedCurrent use(disk);
        StartRun();
        ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_DONE, KVLDialogue::UPDATE_FAILED}));
        ASSERT_EQ(L"Successfully updated.", Status());
        changes = disk.changes;
        newGame = Files(gameFolder);
        // Closed inside the block, while the disk it uses still exists.
        dialogue.reset();
    }
    // If both trees were equal, the test for old or new below would say nothing.
    ASSERT_NE(oldGame, newGame);
    for (long step = 1; step <= changes; ++step) {
        // The old game as it was, the links to the build's data kept.
        for (const fs::directory_entry& entry : fs::directory_iterator(gameFolder))
            if (!entry.is_symlink()) fs::remove_all(entry.path());
        for (const auto& [path, bytes] : oldGame)
            if (bytes.rfind("-> ", 0) != 0) WriteWhole(gameFolder / path, bytes);
        // Removes the 404 answers of the round before, so the run in the child gets the real files
        // up to its kill.
        replies.clear();
        // The kill ends only the child, and the parent remains to look at the folder it leaves.
        const pid_t child = fork();
        if (child == 0) {
            KillingDisk disk(gameFolder.string(), step);
            plat::fs::ScopedCurrent use(disk);
            StartRun();
            RunUntil({KVLDialogue::UPDATE_DONE, KVLDialogue::UPDATE_FAILED});
            // Reached only if the kill did not come. _exit skips the destructors and the test
            // framework's own ending, which belong to the parent, and the exit status then fails
            // the signal check below.
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "change " << step << " of " << changes;
        // Both downloads fail now, so the second start cannot hide a half-finished folder by
        // simply installing the update again. The names are encoded as they appear in the request.
        for (const char* path : {"kestrion", "maps%2Fnew%2Erva"})
            replies[std::string("/update?download=") + path] = {KVUpdateServer::Answer(404, "no")};
        StartRun();
        ASSERT_TRUE(RunUntil({KVLDialogue::UPDATE_FAILED, KVLDialogue::UPDATE_DONE})) << step;
        const std::map<std::string, std::string> now = Files(gameFolder);
        // Whether the old or the new game remains depends on how far the killed run came; a
        // mixture of both is the failure.
        if (now != oldGame && now != newGame) {
            std::string listing;
            for (const auto& [path, bytes] : now) listing += path + " = " + bytes.substr(0, 20) + "\n";
            // Does not end the test, so the remaining steps are still tried and each bad one is
            // reported with its listing.
            ADD_FAILURE() << "killed before change " << step << " of " << changes << ", the folder holds:\n" << listing;
        }
        dialogue.reset();
    }
}

}  // namespace
}  // namespace launchertest
