#pragma once
// A named trigger area of the game map, the base of every plate. So far it
// holds the name, which saved games and the "addpressureplate" command line
// carry: as the element "name" (the plate's class writes its own fields after
// it) and as the positional parameter that ends a command line.

#include <string>

#include "rv3/types/RV3BoundSerializer.h"

class KVPressurePlate {
public:
    explicit KVPressurePlate(const std::string& name = std::string()) : m_name(name) {}
    KVPressurePlate(const KVPressurePlate&) = delete;
    KVPressurePlate& operator=(const KVPressurePlate&) = delete;
    virtual ~KVPressurePlate();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

private:
    std::string m_name;
};

template <>
class RV3BoundSerializer<KVPressurePlate> : public RV3BoundSerializerBase<KVPressurePlate> {
public:
    using RV3BoundSerializerBase<KVPressurePlate>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVPressurePlate.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVPressurePlate>;
