#pragma once
// The leaves of the engine's vectors, RV3Vector (x, y) and RV3Vector3D
// (x, y, z), and of the float rectangle RV3VRect (left, top, right, bottom),
// which reads and writes like a vector of four. In XML a vector is one float list, x first (six significant
// digits in text, exact in binary documents); it is read from a single data
// node holding the numbers, or else from child elements "x", "y" and "z".
// On a command line it is two, three or four consecutive parameters, always all of
// them; a read that runs out of tokens midway gives back what it took.
// Vectors have no single-text form, so they are never attributes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLListType.h"

// The coordinates of a vector type in their order, with their element names.
template <class V>
struct RV3VectorCoordinates;

template <>
struct RV3VectorCoordinates<RV3Vector> {
    static constexpr float RV3Vector::*members[] = {&RV3Vector::x, &RV3Vector::y};
    static constexpr const wchar_t* names[]      = {L"x", L"y"};
};

template <>
struct RV3VectorCoordinates<RV3Vector3D> {
    static constexpr float RV3Vector3D::*members[] = {&RV3Vector3D::x, &RV3Vector3D::y, &RV3Vector3D::z};
    static constexpr const wchar_t* names[]        = {L"x", L"y", L"z"};
};

template <>
struct RV3VectorCoordinates<RV3VRect> {
    static constexpr float RV3VRect::*members[] = {&RV3VRect::left, &RV3VRect::top, &RV3VRect::right,
                                                   &RV3VRect::bottom};
    static constexpr const wchar_t* names[]     = {L"left", L"top", L"right", L"bottom"};
};

template <class V>
class RV3BoundSerializerVector : public RV3BoundSerializerBase<V> {
public:
    using RV3BoundSerializerBase<V>::RV3BoundSerializerBase;

    // Appends one float list of the coordinates.
    void WriteXML(RV3XMLTree& tree) override {
        auto list = std::make_unique<RV3XMLFloatList>();
        list->items.reserve(kCount);
        for (auto member : Coordinates::members) list->items.push_back(this->m_value->*member);
        tree.AddChild(list.release());
    }

    // A lone data node gives the coordinates by index, each stored as soon as
    // it is read; anything else is searched for coordinate elements, and a
    // coordinate without one keeps its value. A lone child element (no data)
    // is read the second way, so <v><x>1</x></v> sets x.
    void ReadXML(const RV3XMLTree& tree) override {
        const auto& children = tree.GetChildren();
        const RV3XMLDataAny* data = children.size() == 1 ? children.front()->AsDataAny() : nullptr;
        if (data) {
            for (std::size_t i = 0; i < kCount; ++i)
                this->m_value->*Coordinates::members[i] = data->GetFloat(static_cast<uint32_t>(i));
            return;
        }
        for (std::size_t i = 0; i < kCount; ++i)
            MakeBoundSerializer(&(this->m_value->*Coordinates::members[i])).ReadElementNotify(Coordinates::names[i], tree);
    }

    // Appends every coordinate as one parameter, defaults included; on failure
    // the line is as it was.
    void WriteParam(std::wstring& line) override {
        const std::size_t length = line.size();
        try {
            for (auto member : Coordinates::members)
                MakeBoundSerializer(&(this->m_value->*member)).WriteParamNotify(line);
        } catch (...) {
            line.resize(length);
            throw;
        }
    }

    // Reads every coordinate from the next tokens. On any failure the tokens
    // taken are given back and the error goes on; coordinates already read
    // keep their values, and the vector's default is not taken here.
    void ReadParam(RV3ParamList& params) override {
        const RV3ParamList::Mark mark = params.GetMark();
        try {
            for (auto member : Coordinates::members)
                MakeBoundSerializer(&(this->m_value->*member)).ReadParamNotify(params);
        } catch (...) {
            params.Restore(mark);
            throw;
        }
    }

private:
    using Coordinates = RV3VectorCoordinates<V>;
    static constexpr std::size_t kCount = std::size(Coordinates::members);
};

template <>
class RV3BoundSerializer<RV3Vector> : public RV3BoundSerializerVector<RV3Vector> {
public:
    using RV3BoundSerializerVector<RV3Vector>::RV3BoundSerializerVector;
};

template <>
class RV3BoundSerializer<RV3Vector3D> : public RV3BoundSerializerVector<RV3Vector3D> {
public:
    using RV3BoundSerializerVector<RV3Vector3D>::RV3BoundSerializerVector;
};

template <>
class RV3BoundSerializer<RV3VRect> : public RV3BoundSerializerVector<RV3VRect> {
public:
    using RV3BoundSerializerVector<RV3VRect>::RV3BoundSerializerVector;
};

// Compiled once, in RV3BoundSerializerVector.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<RV3Vector>;
extern template class RV3BoundSerializerVector<RV3Vector>;
extern template class RV3BoundSerializerBase<RV3Vector3D>;
extern template class RV3BoundSerializerVector<RV3Vector3D>;
extern template class RV3BoundSerializerBase<RV3VRect>;
extern template class RV3BoundSerializerVector<RV3VRect>;
