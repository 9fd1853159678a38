#pragma once
// One pass over an object's saved fields that both writes and reads them, so
// each field is named once, with its element name and its default, and the
// two directions cannot drift apart. A class lists its fields in one function
// taking a KVSavedFields; Save runs it over a writer, Load over a reader.
//
// A field held in another form than it is saved in (a flag bit, a string key
// by index, a clamped count) goes through a local of the saved form: the list
// fills it from the member before the field when writing, and puts it back
// after when reading. Work that only reading does (wiring the object back
// into the world) sits after its field under Reading().
//
// A reader may be handed a document's children grouped by name
// (RV3XMLChildIndex), so that each field touches only its own elements.

#include <cstddef>
#include <string>
#include <vector>

#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3XMLChildIndex.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

class KVSavedFields {
public:
    explicit KVSavedFields(RV3XMLTree& element) : m_write(&element), m_read(&element) {}
    explicit KVSavedFields(const RV3XMLTree& element) : m_read(&element) {}
    explicit KVSavedFields(const RV3XMLChildIndex& children) : m_read(&children.Tree()), m_index(&children) {}

    bool Writing() const { return m_write != nullptr; }
    bool Reading() const { return m_write == nullptr; }
    // The element being written; only while writing.
    RV3XMLTree& Written() const { return *m_write; }
    // The element being read or written.
    const RV3XMLTree& Element() const { return *m_read; }
    // Whether the read element has a child of the name; only while reading.
    bool Holds(const wchar_t* name) const {
        if (m_index) return !m_index->Named(name).empty();
        return !RV3XMLChildIterator(name, *m_read).AtEnd();
    }

    // Left out when it equals the default; an absent element reads the default.
    template <class T, class D>
    void Field(const wchar_t* name, T& value, const D& fallback) {
        Through(name, MakeBoundSerializer(&value, static_cast<T>(fallback)));
    }

    // Always written; an absent element reads the given value.
    template <class T, class D>
    void Always(const wchar_t* name, T& value, const D& absent) {
        if (Writing())
            Through(name, MakeBoundSerializer(&value));
        else
            Through(name, MakeBoundSerializer(&value, static_cast<T>(absent)));
    }

    // Always written; an absent element leaves the value as it is. Answers
    // whether an element was read (false while writing).
    template <class T>
    bool Always(const wchar_t* name, T& value) {
        return Through(name, MakeBoundSerializer(&value));
    }

    // Read from older or hand-written files, never written.
    template <class T, class D>
    void ReadOnly(const wchar_t* name, T& value, const D& fallback) {
        if (Reading()) Through(name, MakeBoundSerializer(&value, static_cast<T>(fallback)));
    }

    // A field through a bound serializer of its own (a text index saved by
    // its name, a value reached through its owner's getter and setter), with
    // whatever default it was bound with. Answers whether an element was read
    // (false while writing).
    template <class Bound>
    bool Through(const wchar_t* name, Bound&& bound) {
        if (Writing()) {
            bound.WriteElementNotify(name, *m_write);
            return false;
        }
        if (m_index) return bound.ReadElementsNotify(m_index->Named(name));
        return bound.ReadElementNotify(name, *m_read);
    }

    // An attribute of the element, always written; an absent one leaves the value as it is.
    template <class T>
    void Attribute(const wchar_t* name, T& value) {
        if (Writing())
            MakeBoundSerializer(&value).WriteAttributeNotify(name, *m_write);
        else
            MakeBoundSerializer(&value).ReadAttributeNotify(name, *m_read);
    }

    // One element of the name per value, in order; reading appends a value
    // for each element of the name it finds.
    template <class T>
    void Each(const wchar_t* name, std::vector<T>& values) {
        if (Writing()) {
            for (T& value : values) Through(name, MakeBoundSerializer(&value));
            return;
        }
        for (const RV3XMLTree* child : ChildrenNamed(name)) {
            T value{};
            MakeBoundSerializer(&value).ReadXMLNotify(*child);
            values.push_back(value);
        }
    }

    // One child element of the name, whose fields visit(fields) lists:
    // writing adds it; reading visits the first child of the name, if any.
    template <class Visit>
    void Child(const wchar_t* name, Visit&& visit) {
        if (Writing()) {
            KVSavedFields fields(AddChild(name));
            visit(fields);
            return;
        }
        for (const RV3XMLTree* child : ChildrenNamed(name)) {
            KVSavedFields fields(*child);
            visit(fields);
            return;
        }
    }

    // A child element of the name per record, whose fields visit(fields, index)
    // lists: writing adds count children; reading visits each child of the
    // name in order, and the visit makes its record when the index is new.
    template <class Visit>
    void Children(const wchar_t* name, std::size_t count, Visit&& visit) {
        if (Writing()) {
            for (std::size_t i = 0; i < count; ++i) {
                KVSavedFields fields(AddChild(name));
                visit(fields, i);
            }
            return;
        }
        std::size_t index = 0;
        for (const RV3XMLTree* child : ChildrenNamed(name)) {
            KVSavedFields fields(*child);
            visit(fields, index++);
        }
    }

private:
    RV3XMLTree& AddChild(const wchar_t* name) {
        auto* child = new RV3XMLTree(name);
        m_write->AddChild(child);
        return *child;
    }

    std::vector<const RV3XMLTree*> ChildrenNamed(const wchar_t* name) const {
        if (m_index) {
            const RV3XMLChildIndex::Elements named = m_index->Named(name);
            return {named.begin(), named.end()};
        }
        std::vector<const RV3XMLTree*> named;
        for (RV3XMLChildIterator it(name, *m_read); !it.AtEnd(); it.Next())
            if (const RV3XMLTree* child = it.Current().AsTree()) named.push_back(child);
        return named;
    }

    RV3XMLTree*             m_write = nullptr;  // not owned; null while reading
    const RV3XMLTree*       m_read;             // not owned
    const RV3XMLChildIndex* m_index = nullptr;  // not owned; the read element's children by name
};
