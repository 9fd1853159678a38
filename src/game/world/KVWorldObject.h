#pragma once
// The base of everything on the game map with an identity. So far it holds
// the object ID, the key by which saved games and scripts name the object.

#include <cstdint>

class KVWorldObject {
public:
    virtual ~KVWorldObject();

    // The object ID; 0 means none.
    uint32_t GetID() const { return m_id; }
    // Gives the object an explicit ID (map files and saved games).
    void SetID(uint32_t id) { m_id = id; }

private:
    uint32_t m_id = 0;
};
