#pragma once
// The session's collision systems: groups of moving objects checked against
// each other while they are close. The game owns one and advances it every
// frame; the systems themselves come with the collision code.

class KVCollisionManager {
public:
    virtual ~KVCollisionManager() = default;

    // Advances every system one step and deletes the finished ones.
    virtual void Update() = 0;
};
