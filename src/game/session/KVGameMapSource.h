#pragma once
// What the game's strategy map reads of the game: its object lists, the fog
// redraw queue, the control-mesh table, the lit trade routes and the
// objective markers (KVGameStrategyMap.cpp).

#include "game/session/KVVectorMapSource.h"

class KVGame;

class KVGameMapSource : public KVVectorMapSource {
public:
    explicit KVGameMapSource(KVGame& game) : m_game(game) {}

    const std::list<KVWorldPatch*>& GetFogRedrawQueue() const override;
    const std::array<int32_t, 4>& GetFogRedrawArea() const override;
    const std::map<uint32_t, uint32_t>& GetControlLayerCities() const override;
    KVCity* FindMapCity(uint32_t id) override;
    void ListCities(std::vector<KVCity*>& out) override;
    void ListBuildings(std::vector<KVEntityBuilding*>& out) override;
    void ListTerrainProps(std::vector<KVEntityTerrainProp*>& out) override;
    void ListTradeRoutes(std::vector<KVTradeRoute*>& out, bool lit) override;
    void ListObjectiveMarkers(std::vector<ObjectiveMarker>& out) override;
    int32_t GetMapGamePhase() const override;
    int32_t GetMapPlayerFaction() const override;
    bool IsMapPointUnexplored(float first, float second) const override;

private:
    KVGame& m_game;
};
