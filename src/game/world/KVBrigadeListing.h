#pragma once
// What the shared tooltip texts of a commandable object read of a brigade:
// its command hints (grouped, its group's leader) and its line in the details
// block of the object that holds it. The brigade answers it
// (KVCmdObject::GetBrigadeListing), so the world's texts name no brigade type.

#include <array>
#include <cstdint>

class KVCmdObject;

struct KVBrigadeListing {
    // The line a contained brigade takes in the details block, first match
    // in this order: a general's own line, a count of slaves, workers,
    // catapults or triremes, none for a dummy, else its name.
    enum class Line { General, Slave, Worker, Catapult, Trireme, Dummy, Named };

    Line                   line = Line::Named;
    // A general's initiative, logistics, heroics and engineering levels.
    std::array<int32_t, 4> skillLevels{};
    // In a group of the first layer, and that group's leader (null without one).
    bool                   grouped = false;
    const KVCmdObject*     groupLeader = nullptr;
};
