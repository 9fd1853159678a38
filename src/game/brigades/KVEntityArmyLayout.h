#pragma once
// Lays a group of brigades out behind its leader: a battle line in front,
// then rows whose centre holds support troops and whose ends hold flanking
// troops. Each brigade gets its default formation, an offset from the
// leader and links into the group's chains: direction 2 from one row's
// first brigade to the next row's, direction 3 along a row. A preview lays
// the group out in link layer 1 and formation slot 3, the real group in
// layer 0 and slot 2.

#include <cstdint>
#include <vector>

class KVBrigade;

class KVEntityArmyLayout {
public:
    // A brigade's place in the rows, from its type's "groupposrank".
    enum class BrigadeClass : int32_t { BattleLine = 0, Flank = 1, Support = 3 };

    // Lays out the leader's group with the added brigades, rows no wider than
    // width; the leader's layout width becomes the final row width limit.
    // A failure leaves the brigades placed so far as they are.
    static void Arrange(KVBrigade* leader, const std::vector<KVBrigade*>& added, bool preview, float width);
    // Appends the leader's group (layer 0) row by row, each row by rank, highest first.
    static void CollectGroup(KVBrigade* leader, std::vector<KVBrigade*>& out);
    // Inserts each added brigade behind the last one of at least its rank.
    static void MergeByRank(std::vector<KVBrigade*>& list, const std::vector<KVBrigade*>& added);
    static BrigadeClass ClassifyBrigade(const KVBrigade& brigade);
};
