#pragma once
// Where in a document a read failed, so that the reader of a user's file can
// say which element held which value. A reader opens a trail around its read
// (RV3ElementTrail::Read); the element reads of the serializers note each
// element an error leaves, and the first element noted for an error (the
// innermost) is kept with its path from the document's root and its value.
// Without an open trail on the thread, noting does nothing.
//
// The path is the element names from the root down, '/' between them, each
// with its "name" attribute where it has one: controls/binding[@name="GUI"]/button/vkey.
// The value is the element's text, or its content as compact markup when it
// holds elements, cut to kMaxValueLength characters.

#include <cstddef>
#include <exception>
#include <string>

class RV3XMLTree;

class RV3ElementTrail {
public:
    static constexpr std::size_t kMaxValueLength = 200;

    RV3ElementTrail(const RV3ElementTrail&) = delete;
    RV3ElementTrail& operator=(const RV3ElementTrail&) = delete;

    // Runs read; an engine error or a failed conversion raised inside an
    // element is raised again as an RV3Exception "Bad value '<value>' in
    // element '<path>': <the error's text>". Other errors, and errors raised
    // outside every element, pass unchanged.
    template <class Reader>
    static void Read(Reader&& read) {
        RV3ElementTrail trail;
        try {
            read();
        } catch (const std::exception& error) {
            trail.RaiseNamed(error);
            throw;
        }
    }

    // Runs read for one element of a document; an error leaving it is noted
    // against the element before it goes on.
    template <class Reader>
    static void Within(const RV3XMLTree& element, Reader&& read) {
        try {
            read();
        } catch (...) {
            Note(element);
            throw;
        }
    }

    // Runs convert, which turns the text read from the parent's child
    // elements of that name into a value; an error it raises is noted
    // against the last of those elements (the parent when there is none).
    template <class Convert>
    static decltype(auto) Converting(const RV3XMLTree& parent, const std::wstring& name, Convert&& convert) {
        try {
            return convert();
        } catch (...) {
            NoteLast(parent, name);
            throw;
        }
    }

    // Notes the element for the error being handled, unless an element inside
    // it was noted for the same error already.
    static void Note(const RV3XMLTree& element) noexcept;
    // Notes the last child element of that name: the one whose text a read of
    // every element of the name keeps.
    static void NoteLast(const RV3XMLTree& parent, const std::wstring& name) noexcept;

private:
    RV3ElementTrail();
    ~RV3ElementTrail();

    // Raises the named error when an element was noted for it; returns otherwise.
    void RaiseNamed(const std::exception& error);

    RV3ElementTrail*   m_outer;  // the trail open before this one, or null
    std::exception_ptr m_error;  // the error the element was noted for
    std::wstring       m_path;
    std::wstring       m_value;
};
