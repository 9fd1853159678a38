#pragma once
// The load step that reads a scenario or saved game into the game, in three
// working stages and one empty one (progress 0.25 each): parse the file (an
// optional saved-game header, then the document in either XML form), empty
// the session, read the document. Parsing comes first so that a file that
// cannot be read leaves the session as it was.

#include <cstdint>
#include <string>

#include "game/session/LoadItem.h"
#include "rv3/xml/RV3XMLTree.h"

class KVGame;

class ScenarioLoadItem : public LoadItem {
public:
    // A step reading the file into the application's game, or into game
    // when given (a game that loads a saved game names itself).
    ScenarioLoadItem(RV3App* app, std::wstring fileName, KVGame* game = nullptr);

    // One stage. Parse errors of the engine's family, damaged streams and
    // documents the check refuses (KVScenarioCheck: versions, includes, ids)
    // raise KVScenarioLoadRecoverableException (game text "ScenarioLoadError");
    // errors while emptying or reading raise RV3Exception (game text
    // "ScenarioLoadUnrecoverableError"), both naming the file and the error,
    // after clearing the session to its map and marking it unsaveable.
    int Step(float* progress) override;
    bool IsDone() override { return m_stage >= kStageCount; }
    // By stage: reading, nothing, placing, finishing.
    std::wstring GetStatusText() override;
    std::wstring GetStatusDetail() override { return m_fileName; }

    int32_t GetStage() const { return m_stage; }

private:
    static constexpr int32_t kStageCount = 4;

    void Parse();
    void CheckDocument();
    void Clear();
    void Read();
    void Abandon();
    KVGame* Game() const;

    std::wstring m_fileName;
    RV3XMLTree   m_tree;
    int32_t      m_stage = 0;
    KVGame*      m_game;  // not owned; null: the application's
};
