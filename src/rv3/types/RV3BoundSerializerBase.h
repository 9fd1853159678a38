#pragma once
// The generic bound serializer of a T: the default rules, XML as character
// data, attributes, child elements, escaped command parameters and the
// reading protocol over RV3ParamList. Leaves (RV3BoundSerializer<T>) supply
// what is particular to their type: text types ToString and FromString,
// class types WriteXML and ReadXML, script commands WriteParam and ReadParam.
// The base ToString and FromString raise "Could not serialize".
//
// Bound serializers are made by RV3Serializer<T>::Bind, BindProperty or
// MakeBoundSerializer and live for one statement; they never own the value.
//
// The rules shared by every type (RV3BoundSerializerGeneric) are compiled
// once, in RV3BoundSerializerBase.cpp; every file that binds a T compiles
// the rest of T's classes again, through their virtual table: the leaf's
// operations and the default's test and assignment. The types bound all over the engine
// and the game are therefore compiled once: their headers declare the
// classes `extern template` after the leaf, and the leaf's .cpp instantiates
// them.

#include <memory>
#include <span>
#include <string>

#include "rv3/types/RV3BoundSerializerABC.h"
#include "rv3/types/RV3ElementTrail.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/types/RV3SznErrors.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

// The leaf of each serializable type; RV3BoundSerializer.h gathers the
// engine's own leaves.
template <class T>
class RV3BoundSerializer;

// The rules every bound serializer follows whatever its type, written and
// compiled once here instead of once per bound type in every file that binds
// it: they reach the value only through the leaf's own forms (ToString,
// FromString, WriteXML, ReadXML) and the default operations of the typed
// layer below.
class RV3BoundSerializerGeneric : public RV3BoundSerializerABC {
public:
    using RV3BoundSerializerABC::RV3BoundSerializerABC;

    void ToString(std::wstring& out) override;
    void FromString(const RV3StringRef& text) override;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
    void WriteAttribute(const std::wstring& name, RV3XMLTree& tree) override;
    bool ReadAttribute(const std::wstring& name, const RV3XMLTree& tree) override;
    void WriteElement(const std::wstring& name, RV3XMLTree& parent) override;
    bool ReadElement(const std::wstring& name, const RV3XMLTree& parent) override;
    bool ReadElements(std::span<const RV3XMLTree* const> elements) override;
    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
    void WriteNamedParam(const std::wstring& name, std::wstring& line) override;
    bool ReadNamedParam(const std::wstring& name, RV3ParamList& params) override;

    // The escaped form of a parameter text.
    static std::wstring Escape(const std::wstring& text) { return EscapeParam(text); }

protected:
    // True when a default is set and the value equals it.
    virtual bool IsAtDefault() const = 0;
    // Assigns the default when there is one; answers whether there was.
    virtual bool TakeDefault() = 0;

    // Runs read, which takes tokens from params (directly or through nested
    // bound serializers). When the line runs out of tokens anywhere inside,
    // everything read takes is given back and the cursor returns to where it
    // stood; then the default is assigned, or the end-of-parameters error
    // goes on to the caller when there is none. Other errors pass untouched.
    template <class Read>
    void ReadWithRollback(RV3ParamList& params, Read&& read) {
        const RV3ParamList::Mark mark = params.GetMark();
        try {
            read();
        } catch (const RV3ExceptionUnexpectedEndOfParams&) {
            params.Restore(mark);
            if (!TakeDefault()) throw;
        }
    }

    // Appends one parameter: a space and the text as QuoteParam writes it, so
    // that it reads back as one token equal to the text and the parameters
    // after it keep their places.
    static void AppendParam(std::wstring& line, const std::wstring& text);

    // The first child of tree when it is a data node, or null.
    static const RV3XMLDataAny* FirstData(const RV3XMLTree& tree);

    // Puts the cursor on the first available token equal to name, searching
    // the whole list; false when there is none.
    static bool FindName(const std::wstring& name, RV3ParamList& params);
};

template <class T>
class RV3BoundSerializerBase : public RV3BoundSerializerGeneric {
public:
    RV3BoundSerializerBase(T* value, std::unique_ptr<RV3Serializer<T>> serializer,
                           std::unique_ptr<RV3PropertySerializerABC> notify)
        : RV3BoundSerializerGeneric(std::move(notify)), m_value(value), m_serializer(std::move(serializer)) {}

    // The bound value.
    virtual T* GetObject() { return m_value; }

    // The type serializer this binding holds (its default, its context).
    const RV3Serializer<T>& GetSerializer() const { return *m_serializer; }

protected:
    bool IsAtDefault() const override { return m_serializer->IsDefault(*m_value); }
    bool TakeDefault() override {
        if (!m_serializer->HasDefault()) return false;
        m_serializer->AssignDefault(*m_value);
        return true;
    }

    T* m_value;  // not owned

private:
    std::unique_ptr<RV3Serializer<T>> m_serializer;
};
