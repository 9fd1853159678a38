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

#include <string>

#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

class KVSavedFields {
public:
    explicit KVSavedFields(RV3XMLTree& element) : m_write(&element), m_read(&element) {}
    explicit KVSavedFields(const RV3XMLTree& element) : m_read(&element) {}

    bool Writing() const { return m_write != nullptr; }
    bool Reading() const { return m_write == nullptr; }
    // The element being written; only while writing.
    RV3XMLTree& Written() const { return *m_write; }
    // The element being read or written.
    const RV3XMLTree& Element() const { return *m_read; }

    // Left out when it equals the default; an absent element reads the default.
    template <class T, class D>
    void Field(const wchar_t* name, T& value, const D& fallback) {
        if (Writing())
            MakeBoundSerializer(&value, static_cast<T>(fallback)).WriteElementNotify(name, *m_write);
        else
            MakeBoundSerializer(&value, static_cast<T>(fallback)).ReadElementNotify(name, *m_read);
    }

    // Always written; an absent element reads the given value.
    template <class T, class D>
    void Always(const wchar_t* name, T& value, const D& absent) {
        if (Writing())
            MakeBoundSerializer(&value).WriteElementNotify(name, *m_write);
        else
            MakeBoundSerializer(&value, static_cast<T>(absent)).ReadElementNotify(name, *m_read);
    }

    // Always written; an absent element leaves the value as it is. Answers
    // whether an element was read (false while writing).
    template <class T>
    bool Always(const wchar_t* name, T& value) {
        if (Writing()) {
            MakeBoundSerializer(&value).WriteElementNotify(name, *m_write);
            return false;
        }
        return MakeBoundSerializer(&value).ReadElementNotify(name, *m_read);
    }

    // Read from older or hand-written files, never written.
    template <class T, class D>
    void ReadOnly(const wchar_t* name, T& value, const D& fallback) {
        if (Reading()) MakeBoundSerializer(&value, static_cast<T>(fallback)).ReadElementNotify(name, *m_read);
    }

private:
    RV3XMLTree*       m_write = nullptr;  // not owned; null while reading
    const RV3XMLTree* m_read;             // not owned
};
