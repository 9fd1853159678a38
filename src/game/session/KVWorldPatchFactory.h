#pragma once
// Makes the world patches of a map as the map file's reader meets them: the
// patch types belong to the game for the life of the map, each patch gets
// its path regions, ground cover, season-shade mask and named map region
// from its record, takes its place in the patch grid beside the neighbours
// read before it, and joins the game's terrain and world-patch map.

#include <cstdint>
#include <memory>

#include "game/map/KVMapFile.h"

class KVGame;
class KVWorldPatch;

class KVWorldPatchFactory : public KVMapFile::PatchFactory {
public:
    // For the game's terrain, which must exist while patches are made.
    explicit KVWorldPatchFactory(KVGame& game);
    ~KVWorldPatchFactory() override;

    RV3EntityTerrainPatchType& MakePatchType(uint32_t id) override;
    RV3EntityTerrainPatch& MakePatch(RV3EntityTerrainPatchType& type, const KVMapFile::Patch& record) override;
    void AddPatch(RV3EntityTerrainPatch& patch, const KVMapFile::Patch& record) override;
    // Deletes a patch made for a record the reader then refused, while its
    // type still stands.
    void DropPending();

private:
    // Joins the patch and the patches already at its four sides, both ways.
    void LinkNeighbours(KVWorldPatch& patch);

    KVGame&                       m_game;
    std::unique_ptr<KVWorldPatch> m_pending;  // made, its terrain not yet read
};
