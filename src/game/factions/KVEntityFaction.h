#pragma once
// A faction of the session. Commandable objects know a faction by its index
// in the game's faction list and write it by its type's name.

#include <cstdint>
#include <string>

#include "rv3/entities/RV3EntityBase.h"

class KVEntityFaction : public RV3EntityBase {
public:
    explicit KVEntityFaction(RV3EntityBaseType* type);
    ~KVEntityFaction() override;

    // The faction's place in the game's faction list.
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    // The faction's name: its entity type's name.
    const std::string& GetTypeName() const;

private:
    int32_t m_index = -1;
};
