// The launcher's update run: a state machine on the dialog's 100 ms timer
// that checks with the update server, downloads every listed file into
// ".update", moves the files it replaces or deletes into ".archive", moves
// the new files into place and cleans up, or undoes all of it when a step
// fails. Nothing is acted on before the list's signature, version and paths
// have been checked, and no downloaded file is installed before its size and
// digest match the list.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "KVLDialogue.h"
#include "KVLUpdateJournal.h"
#include "platform/FileMode.h"
#include "platform/ShellOpen.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr const char* kUpdateFolder = ".update";
constexpr const char* kArchiveFolder = ".archive";
constexpr uint32_t    kTickMs = 100;
// This mode is only for files with no installed predecessor; DownloadFinished otherwise copies the
// mode of the file being replaced.
constexpr uint32_t    kNewFileMode = 0644;

// Only ASCII letters change, so the result does not depend on the locale and bytes above 127 pass
// through untouched.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::wstring Mismatch(const std::string& path) {
    return L"Downloaded file does not match the update list: " + ToWide(path);
}

std::wstring JournalFailure() { return L"Failed to write the update journal."; }

std::wstring Outside(const std::string& path) {
    return L"The update list names a file outside the game folder: " + ToWide(path);
}

plat::fs::FileSystem& Disk() { return plat::fs::Current(); }

}  // namespace

// With an empty game folder the path stays relative. Joining anyway would turn "data/a" into
// "/data/a", which starts at the root of the file system.
std::string KVLDialogue::GamePath(const std::string& path) const {
    return m_gameFolder.empty() ? path : m_gameFolder + "/" + path;
}

// The comparison ignores ASCII case, so a list entry that spells the launcher's name differently
// is still kept out of the archive and commit steps.
bool KVLDialogue::IsLauncherFile(const std::string& path) const { return Upper(path) == Upper(m_programName); }

// The path is checked as text first, then against the disk. For "data/maps/a.pak" the loop looks
// at "data" and "data/maps", and the end of the function looks at the file itself. Since the disk
// can change during a run, the answer holds only for the moment: FinishCheck asks for the whole
// list, and the download, archive and commit steps ask again.
bool KVLDialogue::StaysInGameFolder(const std::string& path) const {
    if (!KVLUpdateList::IsSafePath(path)) return false;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::optional<plat::fs::FileInfo> folder = Disk().Stat(GamePath(path.substr(0, slash)));
        // Nothing can exist below a missing folder, so there is no link left to find and the walk
        // ends early.
        if (!folder) return true;
        if (folder->isLink || !folder->isFolder) return false;
    }
    const std::optional<plat::fs::FileInfo> file = Disk().Stat(GamePath(path));
    // A missing file is fine, since it is about to be created. An existing one must be neither
    // link nor folder, and its mode must be readable.
    return !file || (!file->isLink && !file->isFolder && plat::fs::FileMode(GamePath(path)).has_value());
}

// Creates each parent folder but not the last part of the path, which is the file. The prefix must
// be empty or end in a slash: ".update/" with "data/maps/a.pak" makes ".update/data" and then
// ".update/data/maps". Files share parents, so the code counts on MakeFolder succeeding for a
// folder that already exists.
bool KVLDialogue::MakeFoldersFor(const std::string& folder, const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (!Disk().MakeFolder(GamePath(folder + path.substr(0, slash)))) return false;
    return true;
}

// The archive is removed only after the update folder went without error. Callers must have undone
// or finished the earlier run first, because the archive may hold the only copy of a file.
bool KVLDialogue::RemoveRunFolders(bool keepLauncher) {
    const std::string keep = keepLauncher ? GamePath(std::string(kUpdateFolder) + "/" + m_programName) : std::string();
    return KVLApp::RemoveTree(GamePath(kUpdateFolder), keep) && KVLApp::RemoveTree(GamePath(kArchiveFolder));
}

// The flag is cleared along with the timer: OnTimer ignores a tick that still arrives, and
// UpdateTick leaves its loop.
void KVLDialogue::StopUpdateTimer() {
    KillTimer(kUpdateTimer);
    m_timerRunning = false;
}

// Returns true when no file is open, so the error paths and the rollback can call it without
// knowing how far the download got. The pointer is cleared even after a failure, which keeps a
// second call from closing the same file twice.
bool KVLDialogue::CloseUpdateFile() {
    if (!m_updateFile) return true;
    // The file is closed even when the sync fails.
    const bool synced = Disk().Sync(m_updateFile);
    const bool closed = std::fclose(m_updateFile) == 0;
    m_updateFile = nullptr;
    return synced && closed;
}

// Only records the failure. The rollback happens in OnTimer once the step has returned, so a step
// must return right after calling this.
void KVLDialogue::Fail(std::wstring& error, const std::wstring& text) {
    error = text;
    m_updateState = UPDATE_FAILED;
}

void KVLDialogue::OnUpdate() { EnterUpdateState(UPDATE_CHECKING); }

// The work of the new state starts on the next timer tick. The flag set here tells that state's
// handler to run its setup first, and the handler must clear it or the setup would run again.
void KVLDialogue::EnterUpdateState(int state) {
    m_updateState = state;
    m_newlyEntered = true;
    SetTimer(kUpdateTimer, kTickMs);
    m_timerRunning = true;
    RefreshUpdateStatus();
}

void KVLDialogue::RefreshUpdateStatus() {
    // The counter counts download errors, which DownloadError adds; showing
    // the page again is none.
    if (m_updateState != UPDATE_RETRYING) m_retryCounter = 0;
    std::wstring text;
    switch (m_updateState) {
    // A failure has no fixed text: m_statusText must be set before the refresh.
    case UPDATE_FAILED: text = m_statusText; break;
    case UPDATE_TIMED_OUT: text = L"Timed out while checking for updates."; break;
    case UPDATE_CHECKING: text = L"Checking for updates..."; break;
    case UPDATE_NO_SERVER: text = L"Couldn't contact the update server."; break;
    case UPDATE_NONE: text = L"No updates available at this time."; break;
    case UPDATE_DOWNLOADING: text = L"Downloading updates..."; break;
    case UPDATE_RETRYING:
        text = L"Error while downloading file; retrying (" + std::to_wstring(m_retryCounter) + L")...";
        break;
    case UPDATE_ARCHIVING: text = L"Archiving obsolete files..."; break;
    case UPDATE_COMMITTING: text = L"Committing updates..."; break;
    case UPDATE_FINISHING: text = L"Cleaning up..."; break;
    case UPDATE_DONE: text = L"Successfully updated."; break;
    default: break;
    }
    // The counter above is reset even when the dialog has no status line yet; only the display is
    // skipped.
    if (!m_statusLine.HasWindow()) return;
    m_statusLine.SetWindowText(text);
    // A quit while files move would leave the game half replaced.
    const bool moving = m_updateState >= UPDATE_DOWNLOADING && m_updateState <= UPDATE_FINISHING;
    // The range test above relies on the order of the state constants: a state that moves files
    // must lie between UPDATE_DOWNLOADING and UPDATE_FINISHING to lock this button.
    m_play.EnableWindow(!moving);
    m_statusLine.Invalidate(true);
    m_play.Invalidate(true);
}

void KVLDialogue::OnTimer() {
    if (!m_timerRunning) return;
    std::wstring error;
    // Exceptions from a step end here and become ordinary failures, so they lead to the same
    // rollback as an error the step reported itself.
    try {
        UpdateTick(error);
    } catch (const std::exception& thrown) {
        Fail(error, ToWide(thrown.what()));
    } catch (...) {
        Fail(error, L"Unknown exception thrown.");
    }
    // FinishTick sets this flag when only the cleanup failed. The state is UPDATE_FAILED then too,
    // but the new files are in place and must not be rolled back.
    if (m_keepInstalled) {
        m_keepInstalled = false;
    } else if (m_updateState == UPDATE_FAILED) {
        // The timer stops before the repair so that no further step runs on half-restored lists.
        // The status text is set twice: first the notice for the time the repair takes, then the
        // error that caused it.
        StopUpdateTimer();
        m_statusText = L"An error occurred while updating.  Attempting to repair.  Please wait.";
        RefreshUpdateStatus();
        RollBackUpdate();
        m_statusText = error;
        // Errors one to five each start another attempt; the sixth raises the counter to 6 and
        // ends the run. Files that succeed in between do not reset the counter, because the state
        // stays UPDATE_RETRYING for the rest of the download phase.
        RefreshUpdateStatus();
    } else if (m_retryCounter > 5) {
        m_statusText = L"Giving up after five retries.  Attempting to repair.  Please wait.";
        m_retryCounter = 0;
        m_updateState = UPDATE_FAILED;
        RefreshUpdateStatus();
        RollBackUpdate();
        m_statusText = error;
        RefreshUpdateStatus();
    }
}

// Runs at least one step, then repeats while the same file-moving state goes on without an error.
// Checking and finishing get a single step per tick.
void KVLDialogue::UpdateTick(std::wstring& error) {
    // A tick goes on from file to file for a share of the timer's period, so
    // many small files take seconds, not a tick each, and the window still
    // handles its messages between ticks. A change of state ends the tick:
    // the retry count is checked after it.
    RV3Timer spent;
    for (;;) {
        const int state = m_updateState;
        UpdateStep(error);
        const bool moving = state == UPDATE_DOWNLOADING || state == UPDATE_RETRYING || state == UPDATE_ARCHIVING ||
                            state == UPDATE_COMMITTING;
        if (!moving || m_updateState != state || !error.empty() || !m_timerRunning) return;
        const double left = kTickBudgetSeconds - spent.GetElapsedSeconds();
        if (left <= 0.0) return;
        // Without new data another download step would have nothing to do, so the remaining time
        // is spent waiting for the worker, and the tick ends if nothing comes.
        if ((state == UPDATE_DOWNLOADING || state == UPDATE_RETRYING) && !WaitForNetwork(left)) return;
    }
}

// Polls every millisecond and returns true as soon as DownloadTick has something to act on. It
// blocks the window's thread, which is why the wait is capped by the tick budget.
bool KVLDialogue::WaitForNetwork(double seconds) {
    // The worker hands a reply over when it pauses, ends or fails.
    const auto ready = [this] {
        return m_downloadDue || m_network.IsPaused() || m_network.IsFinished() ||
               m_network.State() == KVLNetwork::STATE_FAILED;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::min(seconds, kTickBudgetSeconds));
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void KVLDialogue::UpdateStep(std::wstring& error) {
    switch (m_updateState) {
    case UPDATE_FAILED:
        StopUpdateTimer();
        m_statusText = L"Something has gone horribly pear shaped";
        break;
    case UPDATE_CHECKING: CheckTick(error); break;
    case UPDATE_DOWNLOADING:
    case UPDATE_RETRYING: DownloadTick(error); break;
    case UPDATE_ARCHIVING: ArchiveTick(error); break;
    case UPDATE_COMMITTING: CommitTick(error); break;
    case UPDATE_FINISHING: FinishTick(error); break;
    default: StopUpdateTimer(); break;
    }
}

// This phase asks for the list and collects it over many ticks. It moves no files, so the ends
// without a list go through endRun, which stops the timer and shows the result without a rollback.
void KVLDialogue::CheckTick(std::wstring& error) {
    auto endRun = [this](int state) {
        StopUpdateTimer();
        m_updateState = state;
        RefreshUpdateStatus();
    };
    if (m_newlyEntered) {
        // Everything left by an earlier run is cleared, because the dialog object lives on and
        // FinishCheck appends to these lists.
        m_downloadList.clear();
        m_archiveList.clear();
        m_archivedList.clear();
        m_committedList.clear();
        m_totalSize = 0;
        m_downloadedBytes = 0;
        m_launcherReplaced = false;
        m_listBytes.clear();
        m_fileChecks.clear();
        std::FILE* version = Disk().Open(GamePath("Kestrion.ver"), "rb");
        if (!version) return Fail(error, L"Kestrion.ver is missing!");
        m_installedVersion.clear();
        // Only the first line counts as the version; stopping at either '\r' or '\n' keeps both
        // kinds of line ending out of the request and of the comparison in FinishCheck.
        for (int c = std::fgetc(version); c != EOF && c != '\r' && c != '\n'; c = std::fgetc(version))
            m_installedVersion += static_cast<char>(c);
        std::fclose(version);
        m_network.Reset();
        m_network.Get(m_settings.UpdateURL + "?clientVer=" + URLEncode(m_installedVersion, false));
        m_newlyEntered = false;
        m_markSeconds = 0.0;
        m_markBytes = 0;
        m_stopwatch.Restart();
    }
    if (m_network.State() == KVLNetwork::STATE_FAILED) return endRun(UPDATE_NO_SERVER);
    // A list is taken chunk by chunk: the client pauses after 128 KiB.
    if (m_network.IsPaused() || m_network.IsFinished()) {
        m_listBytes.append(reinterpret_cast<const char*>(m_network.Data()), static_cast<size_t>(m_network.Position()));
        // The limit is tested after each chunk, so an endless reply costs at most one chunk more
        // than allowed. Eight full chunks of 128 KiB make exactly 1 MiB and still pass; one more
        // byte is refused.
        if (m_listBytes.size() > KVLUpdateList::kMaxBytes) {
            m_network.Abort();
            return Fail(error, L"The update list is longer than 1 MiB.");
        }
        if (m_network.IsFinished()) {
            StopUpdateTimer();
            // An error page also arrives as a finished reply. It is dropped here, before its body
            // could be read as a list.
            if (m_network.StatusCode() != 200) return endRun(UPDATE_NO_SERVER);
            return FinishCheck(error);
        }
        // The bytes were copied above, so the buffer can be given back and the transfer goes on.
        m_network.ConsumeBuffer();
    }
    // Counts the bytes already taken plus those waiting in the buffer. The stall clock restarts
    // whenever this sum changes, so a slow but steady reply does not time out, whatever it takes
    // in total.
    const int64_t held = static_cast<int64_t>(m_listBytes.size()) + m_network.Position();
    if (held != m_markBytes) {
        m_markSeconds = m_stopwatch.GetElapsedSeconds();
        m_markBytes = held;
    } else if (m_stopwatch.GetElapsedSeconds() - m_markSeconds > kStallSeconds) {
        endRun(UPDATE_TIMED_OUT);
    }
}

// Turns the received bytes into the work lists of the run. The timer is already stopped here, and
// only EnterUpdateState starts it again.
void KVLDialogue::FinishCheck(std::wstring& error) {
    KVLUpdateList list;
    std::string  why;
    if (!list.Read(m_listBytes, m_updateKeys, m_installedVersion, why)) {
        WriteLog("The update list was refused: " + why);
        return Fail(error, ToWide(why));
    }
    // The whole list is checked before the first entry is queued, so one bad path refuses the
    // update instead of leaving part of it planned.
    for (const KVLUpdateList::Step& step : list.Steps())
        if (!StaysInGameFolder(step.path)) {
            WriteLog("The update list was refused: a link or folder stands at " + step.path);
            return Fail(error, Outside(step.path));
        }
    // Say the list adds a and b and deletes c and d, and only a and c exist. Then a and b are
    // downloaded, and a and c are archived. Deleting the missing d needs no work and is dropped.
    for (const KVLUpdateList::Step& step : list.Steps()) {
        const bool exists = Disk().Exists(GamePath(step.path));
        if (step.action == KVLUpdateList::Action::Add) {
            m_downloadList.push_back(step.path);
            m_fileChecks[step.path] = *list.Check(step.path);
            // The running launcher is not moved aside; FinishTick replaces it by starting the
            // downloaded copy.
            if (exists && !IsLauncherFile(step.path)) m_archiveList.push_back(step.path);
        } else if (exists) {
            m_archiveList.push_back(step.path);
        }
    }
    m_availableVersion = ToWide(list.Version());
    m_totalSize = list.TotalSize();
    if (m_downloadList.empty() && m_archiveList.empty()) {
        m_updateState = UPDATE_NONE;
        RefreshUpdateStatus();
        return;
    }
    EnterUpdateState(UPDATE_DOWNLOADING);
}

// Runs at the start of the first attempt and of each retry. A retry therefore fetches every file
// still in the list again, from entry 0, into a fresh folder.
bool KVLDialogue::StartDownloadPhase(std::wstring& error) {
    m_fileLine.SetWindowText(std::wstring());
    // The archive of a run that was cut short holds the only copy of the
    // files it moved aside: that run is undone before the folders go.
    if (!RecoverInterruptedRun()) {
        Fail(error, InterruptedRunText());
        return false;
    }
    // A launcher file downloaded and checked before the retry stays: its
    // entry has left the list.
    if (!RemoveRunFolders(m_launcherReplaced)) {
        Fail(error, L"Failed to remove old temporary directories.");
        return false;
    }
    if (!Disk().MakeFolder(GamePath(kUpdateFolder))) {
        Fail(error, L"Failed to create temporary directory.");
        return false;
    }
    m_network.Reset();
    m_currentEntry = 0;
    m_downloadDue = true;
    m_newlyEntered = false;
    return true;
}

// Drops the current transfer and schedules a new attempt. The file is closed before it is removed.
// A failed close ends the run instead of being retried.
void KVLDialogue::DownloadError(std::wstring& error, const std::wstring& text) {
    m_network.Abort();
    const bool closed = CloseUpdateFile();
    if (m_currentEntry < m_downloadList.size())
        Disk().RemoveFile(GamePath(std::string(kUpdateFolder) + "/" + m_downloadList[m_currentEntry]));
    if (!closed) return Fail(error, L"Failed to close update file.");
    error = text;
    StopUpdateTimer();
    ++m_retryCounter;
    // Entered without the refresh's reset of the counter.
    m_updateState = UPDATE_RETRYING;
    // Makes the next tick pass through StartDownloadPhase again, even when the state was already
    // UPDATE_RETRYING.
    m_newlyEntered = true;
    SetTimer(kUpdateTimer, kTickMs);
    m_timerRunning = true;
    RefreshUpdateStatus();
}

// One step of the download: it takes what the worker has ready, watches for a stall, and starts
// the next file when none is in flight. A file's reply may need many steps, one for each buffer
// the client fills.
void KVLDialogue::DownloadTick(std::wstring& error) {
    if (m_newlyEntered) {
        if (!StartDownloadPhase(error)) return;
    } else if (m_network.State() == KVLNetwork::STATE_FAILED) {
        return DownloadError(error, L"Encountered an error in the HTTP client.");
    } else if (m_network.IsPaused() || m_network.IsFinished()) {
        // Read once before the chunk is handled, so that the choice below fits the chunk that was
        // written.
        const bool finished = m_network.IsFinished();
        const int  state = m_updateState;
        DownloadChunk(error);
        // The state alone is not enough: a further error during a retry leaves it at
        // UPDATE_RETRYING, and only the error text shows that the transfer was dropped.
        if (m_updateState != state || !error.empty()) return;
        if (finished) {
            DownloadFinished(error);
            if (m_updateState != state || !error.empty()) return;
        } else {
            // Only after the bytes are in the file and in the hash may the client reuse the
            // buffer.
            m_network.ConsumeBuffer();
        }
    } else if (m_currentEntry < m_downloadList.size() && !m_downloadDue) {
        int32_t received = 0;
        m_network.Progress(&received, nullptr);
        const int64_t held = static_cast<int64_t>(received) + m_network.Position();
        if (held != m_markBytes) {
            m_markBytes = held;
            m_markSeconds = m_stopwatch.GetElapsedSeconds();
        } else if (m_stopwatch.GetElapsedSeconds() - m_markSeconds > kStallSeconds) {
            return DownloadError(error, L"Could not download file: " + ToWide(m_downloadList[m_currentEntry]));
        }
    }
    // This is also the way through when nothing has to be downloaded: a list of deletions alone
    // goes straight on to archiving.
    if (m_currentEntry >= m_downloadList.size()) {
        StopUpdateTimer();
        EnterUpdateState(UPDATE_ARCHIVING);
        return;
    }
    if (m_downloadDue) StartNextDownload(error);
}

void KVLDialogue::DownloadChunk(std::wstring& error) {
    const std::string& path = m_downloadList[m_currentEntry];
    // The status is checked before anything is written, so the text of an error page does not end
    // up in a game file.
    if (m_network.StatusCode() != 200) return DownloadError(error, L"Could not download file: " + ToWide(path));
    const KVLUpdateList::FileCheck& check = m_fileChecks[path];
    int32_t  received = 0;
    uint32_t length = 0;
    // A length of 0 means that none was announced, and it is let through. For a listed size of
    // 1000, an announced 900 is refused at the first chunk, and without a length the transfer
    // stops once more than 1000 bytes have come in.
    m_network.Progress(&received, &length);
    // Never more than the list announced: a longer body is stopped at once.
    if (received < 0 || static_cast<uint64_t>(received) > check.size || (length != 0 && length != check.size))
        return DownloadError(error, Mismatch(path));
    const size_t count = static_cast<size_t>(m_network.Position());
    // A short write is a disk problem that a new download would not cure, so it fails the run
    // instead of counting as a retry.
    if (count && std::fwrite(m_network.Data(), 1, count, m_updateFile) != count)
        return Fail(error, L"Failed to write downloaded data to file.");
    // The hash must see the same bytes in the same order as the file, each chunk once.
    m_downloadHash->Add(m_network.Data(), count);
}

void KVLDialogue::DownloadFinished(std::wstring& error) {
    const std::string path = m_downloadList[m_currentEntry];
    const KVLUpdateList::FileCheck& check = m_fileChecks[path];
    int32_t  received = 0;
    uint32_t length = 0;
    m_network.Progress(&received, &length);
    // A cut connection ends like a complete reply: only the counts tell.
    const bool complete = m_network.State() == KVLNetwork::STATE_IDLE && (length == 0 || length == static_cast<uint32_t>(received)) &&
                          static_cast<uint64_t>(received) == check.size && m_downloadHash->HexDigest() == check.sha256;
    if (!complete) return DownloadError(error, Mismatch(path));
    m_downloadedBytes += received;
    // Closing flushes and syncs the data, so a full disk can still show up here. The file counts
    // as downloaded only after that.
    if (!CloseUpdateFile()) return Fail(error, L"Failed to close update file.");
    const std::string downloaded = GamePath(std::string(kUpdateFolder) + "/" + path);
    // The game and the launcher stay executable.
    plat::fs::SetFileMode(downloaded, plat::fs::FileMode(GamePath(path)).value_or(kNewFileMode));
    m_fileLine.SetWindowText(std::wstring());
    if (IsLauncherFile(path)) {
        m_launcherReplaced = true;
        // The launcher leaves the list, so the archive and commit steps do not touch it. The index
        // stays: with a, launcher and c at index 1, erasing gives a and c, and index 1 is now c.
        m_downloadList.erase(m_downloadList.begin() + static_cast<std::ptrdiff_t>(m_currentEntry));
    } else {
        ++m_currentEntry;
    }
    m_downloadDue = true;
}

// The request goes out before the target file is open. That works because the reply is first read
// in a later step; if opening fails, the rollback aborts the transfer.
void KVLDialogue::StartNextDownload(std::wstring& error) {
    const std::string& path = m_downloadList[m_currentEntry];
    if (!StaysInGameFolder(path)) return Fail(error, Outside(path));
    m_fileLine.SetWindowText(ToWide(path));
    m_network.Reset();
    m_network.Get(m_settings.UpdateURL + "?download=" + URLEncode(path, true));
    if (!MakeFoldersFor(std::string(kUpdateFolder) + "/", path)) return Fail(error, L"Failed to create update directory.");
    m_updateFile = Disk().Open(GamePath(std::string(kUpdateFolder) + "/" + path), "wb");
    if (!m_updateFile) return Fail(error, L"Failed to open file '" + ToWide(path) + L"' for updating.");
    // Each file needs a fresh hash; a reused one would still contain the previous file.
    m_downloadHash = std::make_unique<KVLSha256>();
    m_downloadDue = false;
    m_markBytes = 0;
    m_markSeconds = 0.0;
    m_stopwatch.Restart();
}

// Moves one file per step into the archive under its own relative path, so that it can be put
// back. Setup is a step of its own.
void KVLDialogue::ArchiveTick(std::wstring& error) {
    if (m_newlyEntered) {
        m_newlyEntered = false;
        if (!Disk().MakeFolder(GamePath(kArchiveFolder))) return Fail(error, L"Failed to create archive directory.");
        // The journal receives both lists before the first file moves. Later notes only give a
        // phase and a count, so the lists must keep this order.
        if (!KVLUpdateJournal(m_gameFolder).Begin(m_archiveList, m_downloadList)) return Fail(error, JournalFailure());
        m_currentEntry = 0;
        return;
    }
    if (m_currentEntry >= m_archiveList.size()) {
        StopUpdateTimer();
        EnterUpdateState(UPDATE_COMMITTING);
        return;
    }
    const std::string& path = m_archiveList[m_currentEntry];
    if (!MakeFoldersFor(std::string(kArchiveFolder) + "/", path))
        return Fail(error, L"Failed to create folder in archive directory.");
    // The note comes before the move. If the run is killed in between, the journal names a move
    // that may not have happened; the other way round, a moved file would go unrecorded.
    if (!KVLUpdateJournal(m_gameFolder).Note(KVLUpdateJournal::Phase::Archive, m_currentEntry + 1))
        return Fail(error, JournalFailure());
    if (!StaysInGameFolder(path) || !Disk().Move(GamePath(path), GamePath(std::string(kArchiveFolder) + "/" + path)))
        return Fail(error, L"Failed to archive file.");
    m_archivedList.push_back(path);
    ++m_currentEntry;
}

// The entry in front is installed and then erased, so the index stays 0 and m_downloadList holds
// just what is not yet installed.
void KVLDialogue::CommitTick(std::wstring& error) {
    if (m_newlyEntered) {
        m_newlyEntered = false;
        m_currentEntry = 0;
    }
    if (m_currentEntry >= m_downloadList.size()) {
        StopUpdateTimer();
        EnterUpdateState(UPDATE_FINISHING);
        return;
    }
    const std::string path = m_downloadList[m_currentEntry];
    if (!StaysInGameFolder(path)) return Fail(error, L"Failed to commit file to game directory.");
    if (!MakeFoldersFor(std::string(), path)) return Fail(error, L"Failed to create folder in game directory.");
    // The list shrinks here, so the count comes from the committed files. With a, b and c, once a
    // is in place the list is b and c, and the note for b is 1 + 1 = 2, its place in the list
    // given to Begin.
    if (!KVLUpdateJournal(m_gameFolder).Note(KVLUpdateJournal::Phase::Commit, m_committedList.size() + 1))
        return Fail(error, JournalFailure());
    if (!Disk().Move(GamePath(std::string(kUpdateFolder) + "/" + path), GamePath(path)))
        return Fail(error, L"Failed to commit file to game directory.");
    m_committedList.push_back(path);
    m_downloadList.erase(m_downloadList.begin() + static_cast<std::ptrdiff_t>(m_currentEntry));
}

// Reads the file back from disk and compares size and digest with the list. Unlike the hash kept
// during the download, this covers what happened to the file afterwards. The update folder itself
// must not be a link, which StaysInGameFolder does not look at.
bool KVLDialogue::DownloadMatches(const std::string& path) {
    const auto found = m_fileChecks.find(path);
    const std::optional<plat::fs::FileInfo> folder = Disk().Stat(GamePath(kUpdateFolder));
    const std::string downloaded = GamePath(std::string(kUpdateFolder) + "/" + path);
    if (found == m_fileChecks.end() || !folder || folder->isLink || !folder->isFolder ||
        !plat::fs::FileMode(downloaded))
        return false;
    std::FILE* file = Disk().Open(downloaded, "rb");
    if (!file) return false;
    KVLSha256 sha;
    uint64_t  size = 0;
    char      bytes[65536];
    for (size_t got; (got = std::fread(bytes, 1, sizeof bytes, file)) > 0;) {
        sha.Add(bytes, got);
        size += got;
    }
    std::fclose(file);
    return size == found->second.size && sha.HexDigest() == found->second.sha256;
}

void KVLDialogue::FinishTick(std::wstring& error) {
    StopUpdateTimer();
    // The file is checked again right before it runs: it waited in
    // ".update" while the rest was installed.
    if (m_launcherReplaced && !DownloadMatches(m_programName)) return Fail(error, Mismatch(m_programName));
    // From here on the run is kept, whatever cuts it short.
    KVLUpdateJournal journal(m_gameFolder);
    // This note must come before the launcher restarts or the folders are removed: without the
    // archive the run can no longer be undone.
    if (!journal.Note(KVLUpdateJournal::Phase::Done)) return Fail(error, JournalFailure());
    if (m_launcherReplaced) {
        MessageBox(L"The launcher must restart to update itself.", L"Restarting launcher",
                   plat::MB_OK | plat::MB_ICONINFORMATION);
        const std::string program = std::string(kUpdateFolder) + "/" + m_programName;
        // Starts the new launcher from the update folder and passes it the path of the installed
        // one. The folders stay, since the new process runs from there.
        plat::StartProcess(GamePath(program), {program, "copy", m_programPath});
        PostQuitMessage(0);
        return;
    }
    // The journal ends only after both folders are gone. If removing them fails, End is not
    // called.
    if (!RemoveRunFolders(false) || !journal.End()) {
        m_updateState = UPDATE_FAILED;
        m_statusText = L"An error occurred while cleaning up.";
        RefreshUpdateStatus();
        MessageBox(L"An error occurred while cleaning up.\nPlease remove the " + ToWide(kUpdateFolder) + L" and " +
                       ToWide(kArchiveFolder) + L" folders in the kestrion folder manually.",
                   L"Kestrion", plat::MB_OK);
        // Everything is installed: only the folders are left, so nothing is undone.
        m_keepInstalled = true;
        return;
    }
    m_downloadList.clear();
    m_archiveList.clear();
    m_archivedList.clear();
    m_committedList.clear();
    m_updateState = UPDATE_DONE;
    RefreshUpdateStatus();
    m_play.EnableWindow(true);
}

bool KVLDialogue::RecoverInterruptedRun() {
    std::vector<std::string> failures;
    return KVLUpdateJournal(m_gameFolder).Recover(failures);
}

std::wstring KVLDialogue::InterruptedRunText() {
    return L"An interrupted update could not be undone; its files are kept in the '" + ToWide(kArchiveFolder) +
           L"' directory.";
}

// Called from OnTimer, OnExit and OnCancel, so it must also work with no file open and with empty
// lists. The timer and the transfer are stopped before the file is closed and anything on disk is
// undone.
void KVLDialogue::RollBackUpdate() {
    StopUpdateTimer();
    m_network.Abort();
    m_network.ConsumeBuffer();
    CloseUpdateFile();
    // What the run moved is undone from its journal, which also covers a
    // run killed before this launcher started.
    std::vector<std::string> failures;
    const bool restoreFailed = !KVLUpdateJournal(m_gameFolder).Recover(failures);
    bool updateFolderFailed = false;
    // If the restore failed, nothing more is deleted, because the archive may hold the only copies
    // and the message below sends the user there.
    if (!restoreFailed) {
        for (const std::string& path : m_downloadList) {
            const std::string downloaded = GamePath(std::string(kUpdateFolder) + "/" + path);
            if (Disk().Exists(downloaded) && !Disk().RemoveFile(downloaded)) updateFolderFailed = true;
        }
    }
    if (updateFolderFailed || restoreFailed) {
        std::wstring text = L"An error occurred while attempting to perform and update.\nAnother error occurred while "
                            L"attempting to restore the game to a stable state.\nTo correct this error please open the "
                            L"Kestrion folder and:\n";
        if (updateFolderFailed) text += L" - Remove the directory named '" + ToWide(kUpdateFolder) + L"'.\n";
        if (restoreFailed)
            text += L" - Copy all files from the '" + ToWide(kArchiveFolder) + L"' directory to the game's directory.\n";
        text += L"\nSorry for the inconvenience.";
        MessageBox(text, L"Critical update error", plat::MB_OK | plat::MB_ICONERROR);
    } else if (Disk().Exists(GamePath(kUpdateFolder)) || Disk().Exists(GamePath(kArchiveFolder))) {
        // Everything is back: the run's folders hold nothing the game needs.
        RemoveRunFolders(false);
    }
    m_downloadList.clear();
    m_archiveList.clear();
    m_archivedList.clear();
    m_committedList.clear();
    m_launcherReplaced = false;
}

void KVLDialogue::OnExit() {
    m_statusText = L"Cleaning up...";
    RefreshUpdateStatus();
    RollBackUpdate();
    PostQuitMessage(0);
}

void KVLDialogue::OnCancel() {
    const int state = m_updateState;
    // The range relies on the order of the state constants. The two states taken out of it are
    // ends of a check, where no work is in progress.
    if (state >= UPDATE_CHECKING && state <= UPDATE_FINISHING && state != UPDATE_NO_SERVER && state != UPDATE_NONE) {
        m_statusText = L"Cleaning up...";
        RefreshUpdateStatus();
        RollBackUpdate();
    }
    ui::Dialog::OnCancel();
}
