#pragma once
// The leaves of the NURBS curves. A curve is the content of one element:
//
//   <curve>
//     <degree>3</degree>        unsigned number
//     <type>uniform</type>      uniform | endpoint | bezier
//     <weight>1</weight> ...    one per weight, in order
//     <point>0 1.5</point> ...  one per control point (RV3Vector or RV3Vector3D)
//   </curve>
//
// Every field is always written and nothing is ever replaced by a default:
// a missing degree or type keeps its value, missing weights or points leave
// them empty. The fields are read by name, so their order does not matter
// except among the weights and among the points. No relation between the
// fields is checked. A curve has no text, attribute or command-line form.

#include <string>
#include <vector>

#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3NurbsCurve.h"
#include "rv3/types/RV3NurbsCurveBase.h"
#include "rv3/types/RV3SznContainer.h"

RV3_ENUM_NAMES(RV3NurbsCurveBase::CurveType, {"uniform", RV3NurbsCurveBase::Uniform},
               {"endpoint", RV3NurbsCurveBase::Endpoint}, {"bezier", RV3NurbsCurveBase::Bezier});

template <>
class RV3BoundSerializer<RV3NurbsCurveBase> : public RV3BoundSerializerBase<RV3NurbsCurveBase> {
public:
    using RV3BoundSerializerBase<RV3NurbsCurveBase>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->degree).WriteElementNotify(L"degree", tree);
        MakeBoundSerializer(&m_value->type).WriteElementNotify(L"type", tree);
        RV3SznContainer weights(&m_value->weights);
        MakeBoundSerializer(&weights).WriteElementNotify(L"weight", tree);
    }

    void ReadXML(const RV3XMLTree& tree) override {
        MakeBoundSerializer(&m_value->degree).ReadElementNotify(L"degree", tree);
        MakeBoundSerializer(&m_value->type).ReadElementNotify(L"type", tree);
        RV3SznContainer weights(&m_value->weights);
        MakeBoundSerializer(&weights).ReadElementNotify(L"weight", tree);
    }
};

// The base part first, in the same element, then the control points.
template <class T>
class RV3BoundSerializer<RV3NurbsCurve<T>> : public RV3BoundSerializerBase<RV3NurbsCurve<T>> {
public:
    using RV3BoundSerializerBase<RV3NurbsCurve<T>>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        RV3NurbsCurveBase& base = *this->m_value;
        MakeBoundSerializer(&base).WriteXMLNotify(tree);
        RV3SznContainer points(&this->m_value->points);
        MakeBoundSerializer(&points).WriteElementNotify(L"point", tree);
    }

    void ReadXML(const RV3XMLTree& tree) override {
        RV3NurbsCurveBase& base = *this->m_value;
        MakeBoundSerializer(&base).ReadXMLNotify(tree);
        RV3SznContainer points(&this->m_value->points);
        MakeBoundSerializer(&points).ReadElementNotify(L"point", tree);
    }
};
