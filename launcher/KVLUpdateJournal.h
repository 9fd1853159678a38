#pragma once
// What an update run moves, kept on disk so that a run killed while it moves
// files (a power cut, a kill) is undone or finished by the next launcher
// before anything of the run's folders is removed. Two files in the game
// folder: the plan (the paths the run moves aside into ".archive" and the
// paths it puts in place from ".update", in the run's order), written once
// before the first move, and the step, rewritten before every move: which
// phase runs and how many of its entries may have moved. Both are written
// whole under a temporary name and renamed, so a kill leaves the old one or
// the new one.
//
// Undoing checks the disk as well as the step: an entry counts as moved
// only when its file is where the move put it and gone from where it came
// from, so an undo that was itself cut short can simply run again.

#include <string>
#include <vector>

class KVLUpdateJournal {
public:
    static constexpr const char* kPlanFile = ".update-plan";
    static constexpr const char* kStepFile = ".update-journal";

    enum class Phase { Archive, Commit, Done };

    // gameFolder: the folder holding ".update" and ".archive"; empty for the current folder.
    explicit KVLUpdateJournal(std::string gameFolder);

    // Records the run's moves before the first of them; the step becomes
    // "nothing archived yet". False when either file cannot be written.
    bool Begin(const std::vector<std::string>& archive, const std::vector<std::string>& commit);
    // Before the move of entry `count - 1` of the phase's list; Done once
    // every file is in place (nothing is undone after that).
    bool Note(Phase phase, size_t count = 0);
    // True when an earlier or the running run left a journal.
    bool Exists() const;
    // Undoes a run the journal shows unfinished (files put in place go back
    // into ".update", archived files back into the game folder), or, for a
    // run that had put every file in place, keeps it. Then the run's folders
    // and the journal are removed. Without a journal nothing is done. False,
    // with the paths that could not be restored in `failures` and every file
    // and folder left where it is, when the undo cannot be completed or the
    // journal does not read.
    bool Recover(std::vector<std::string>& failures);
    // Whether the last Recover found a run that had put everything in place.
    bool RecoveredFinishedRun() const { return m_finished; }
    // Removes the journal once the run's folders are gone.
    bool End();

private:
    std::string Path(const std::string& path) const;
    bool        Undo(const std::string& from, const std::string& to, std::vector<std::string>& failures,
                     const std::string& path);

    std::string m_gameFolder;
    bool        m_finished = false;
};
