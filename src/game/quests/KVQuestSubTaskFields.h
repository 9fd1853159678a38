#pragma once
// The shape every kind's field list takes: the family's fields on the same
// element first, then the kind's own, which a visitor of (key, bound field)
// reads or writes in element order. Included only by the kinds' sources.

#include "game/world/KVSavedFields.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvquests {

// The kind's own fields, both ways: each bound field goes through one saved-fields pass.
template <class Kind, class Fields>
void VisitOwnFields(Kind& subtask, KVSavedFields& saved, Fields&& fields) {
    fields(subtask, [&](const wchar_t* key, auto&& field) { saved.Through(key, field); });
}

template <class Family, class Kind, class Fields>
void WriteFields(Kind& subtask, RV3XMLTree& tree, Fields&& fields) {
    RV3Serializer<Family>().Bind(&subtask).WriteXMLNotify(tree);
    KVSavedFields saved(tree);
    VisitOwnFields(subtask, saved, fields);
}

template <class Family, class Kind, class Fields>
void ReadFields(Kind& subtask, const RV3XMLTree& tree, Fields&& fields) {
    RV3Serializer<Family>().Bind(&subtask).ReadXMLNotify(tree);
    KVSavedFields saved(tree);
    VisitOwnFields(subtask, saved, fields);
}

// The field list of a kind without fields of its own.
struct NoFields {
    template <class Kind, class Visit>
    void operator()(Kind&, Visit&&) const {}
};

}  // namespace kvquests

// Defines the field list a kind declared with KV_DECLARE_QUEST_SUBTASK_FIELDS:
// its family's, then those Fields()(subtask, visit) visits.
#define KV_DEFINE_QUEST_SUBTASK_FIELDS(Kind, Family, Fields)                  \
    template class RV3BoundSerializerBase<Kind>;                              \
    void RV3BoundSerializer<Kind>::WriteXML(RV3XMLTree& tree) {               \
        kvquests::WriteFields<Family>(*m_value, tree, Fields());              \
    }                                                                         \
    void RV3BoundSerializer<Kind>::ReadXML(const RV3XMLTree& tree) {          \
        kvquests::ReadFields<Family>(*m_value, tree, Fields());               \
    }
