#pragma once
// The player's selection and highlight: the command objects picked and the
// ones under the pointer. Entries whose object is gone are dropped as the
// operations meet them; kinds are object type codes (0: any).
//
// The game composes it (KVGame::GetSelection) and answers
// KVWorldSelection::ForgetSelected through it. It owns the selection refresh
// mask (KVSelectionRefresh), which objects set through their world and the
// game scene reads and clears through its game.

#include <cstdint>
#include <list>
#include <vector>

#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObjects.h"

class KVBrigade;
class KVCmdObject;
class RV3Game;

class KVSelection {
public:
    using CmdObjectRef = KVWorldObjects::CmdObjectRef;

    // A selection of the game's world; a selection sets the game's scene to
    // its select mode (while that scene is the game scene).
    KVSelection(RV3Game& game, KVWorldContext& world) : m_game(game), m_world(world) {}
    KVSelection(const KVSelection&) = delete;
    KVSelection& operator=(const KVSelection&) = delete;

    // The selected objects; the first is the primary selection.
    const std::list<CmdObjectRef>& GetEntries() const { return m_selection; }
    // The live selected objects as they stand now, in order: a copy to act on, as acting on an
    // object may change the selection. The brigades among them.
    std::vector<KVCmdObject*> GetLiveEntries() const;
    std::vector<KVBrigade*> GetLiveBrigades() const;

    // The first selected object when it is live and of the kind, else null.
    KVCmdObject* GetPrimarySelection(int kind);
    CmdObjectRef TrackPrimarySelection(int kind) const;
    // The leader of the brigade group that the whole selection forms in the
    // layer, with every follower selected; else null.
    KVBrigade* GetSelectedGroupLeader(int32_t layer);
    // Live selected objects of the kind.
    uint32_t CountSelected(int kind);
    // Deselects every object and empties the selection.
    void ClearSelection();
    // Takes the object out of the selection and deselects it, selected or not.
    void DeselectObject(KVCmdObject* object);
    // Selects from the candidates: only objects of the first accepted
    // one's kind and faction, never an enemy the player cannot see (unless
    // debugging), at most one object that is not a brigade; brigades of a
    // group led by a dummy go whole. Additive adds to the selection, and
    // takes selected brigades out of it.
    void SetSelection(const std::list<CmdObjectRef>& candidates, bool additive, bool groupSelect);
    // Selects that one object instead of the selection; an unknown ID changes nothing.
    void SelectObject(uint32_t id);
    // The highlighted objects, in the order they were highlighted.
    const std::list<CmdObjectRef>& GetHighlighted() const { return m_highlight; }
    // Live highlighted objects of the kind (an object highlighted twice counts twice).
    uint32_t CountHighlighted(int kind);
    CmdObjectRef TrackFirstHighlighted(int kind);
    KVCmdObject* GetFirstHighlighted(int kind);
    // Un-highlights and drops the highlighted objects of the kind.
    void ClearHighlighted(int kind);
    // Drops the object's first entry and clears its hover, highlighted or not.
    void UnhighlightObject(KVCmdObject* object);
    // Highlights the object (after clearing the others unless additive): 1,
    // or 0 for an empty reference.
    int Highlight(const CmdObjectRef& object, bool additive);
    // Highlights the object and, for a brigade, stores the hover value on
    // it: 1 for a brigade, else 0 (the object stays highlighted).
    int HighlightBrigade(const CmdObjectRef& object, bool additive, int32_t hoverValue);
    // The same, for an object the caller reads through the session's const view: the selection
    // takes the world's own handle to it.
    int Highlight(const KVCmdObject& object, bool additive);
    int HighlightBrigade(const KVBrigade& brigade, bool additive, int32_t hoverValue);

    // Drops the entries of the object with that ID (it is going) and the
    // dead ones, from the selection and the highlight.
    void Forget(uint32_t id);
    // Drops every entry without touching the objects (the world is being cleared).
    void Reset();

    // What of the selection's panels the game scene redraws on its next think.
    KVSelectionRefresh& GetRefresh() { return m_refresh; }
    const KVSelectionRefresh& GetRefresh() const { return m_refresh; }

private:
    // Selects the brigades of toSelect that are not selected and deselects
    // those of toDeselect that are; empties both.
    void ApplyPendingSelection(std::vector<KVBrigade*>& toSelect, std::vector<KVBrigade*>& toDeselect);

    RV3Game&                m_game;
    KVWorldContext&         m_world;
    std::list<CmdObjectRef> m_selection;
    std::list<CmdObjectRef> m_highlight;
    KVSelectionRefresh      m_refresh;
};
