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
// Every file that binds a T compiles the twelve operations of T's classes
// again, through their virtual table. The types bound all over the engine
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

template <class T>
class RV3BoundSerializerBase : public RV3BoundSerializerABC {
public:
    RV3BoundSerializerBase(T* value, std::unique_ptr<RV3Serializer<T>> serializer,
                           std::unique_ptr<RV3PropertySerializerABC> notify)
        : RV3BoundSerializerABC(std::move(notify)), m_value(value), m_serializer(std::move(serializer)) {}

    void ToString(std::wstring& out) override { RV3SznThrowCouldNotSerialize(); }
    void FromString(const RV3StringRef& text) override { RV3SznThrowCouldNotSerialize(); }

    void WriteXML(RV3XMLTree& tree) override {
        std::wstring text;
        ToString(text);
        tree.AddChild(new RV3XMLCData(std::move(text)));
    }

    void ReadXML(const RV3XMLTree& tree) override {
        const RV3XMLDataAny* data = FirstData(tree);
        if (data) FromString(data->GetString());
    }

    void WriteAttribute(const std::wstring& name, RV3XMLTree& tree) override {
        if (IsAtDefault()) return;
        // The attribute is stored before the text is made, so a value
        // without a text form leaves an empty attribute behind.
        auto* node = new RV3XMLCData();
        tree.SetAttribute(name, node);
        std::wstring text;
        ToString(text);
        node->text = text;
    }

    bool ReadAttribute(const std::wstring& name, const RV3XMLTree& tree) override {
        bool read = TakeDefault();
        const RV3XMLDataAny* data = tree.FindAttribute(name);
        if (!data) return read;
        FromString(data->GetString());
        return true;
    }

    void WriteElement(const std::wstring& name, RV3XMLTree& parent) override {
        if (IsAtDefault()) return;
        // Appended before it is filled and named after: a failing write
        // leaves an unnamed child in the parent.
        auto* child = new RV3XMLTree();
        parent.AddChild(child);
        WriteXML(*child);
        child->SetName(name);
    }

    bool ReadElement(const std::wstring& name, const RV3XMLTree& parent) override {
        bool read = TakeDefault();
        for (const RV3XMLElement* child : parent.GetChildren()) {
            const RV3XMLTree* element = child->AsTree();
            if (!element || element->GetName() != name) continue;
            RV3ElementTrail::Within(*element, [&] { ReadXML(*element); });
            read = true;
        }
        return read;
    }

    bool ReadElements(std::span<const RV3XMLTree* const> elements) override {
        bool read = TakeDefault();
        for (const RV3XMLTree* element : elements) {
            RV3ElementTrail::Within(*element, [&] { ReadXML(*element); });
            read = true;
        }
        return read;
    }

    void WriteParam(std::wstring& line) override {
        if (IsAtDefault()) return;
        std::wstring text;
        ToString(text);
        AppendParam(line, text);
    }

    void ReadParam(RV3ParamList& params) override {
        const RV3ParamList::Mark mark = params.GetMark();
        ReadWithRollback(params, [&] {
            if (params.AtEnd()) RV3SznThrowEndOfParams();
            FromString(RV3StringRef(params.CurrentText()));
            params.SkipConsumed();
            params.ConsumeFrom(mark);
        });
    }

    void WriteNamedParam(const std::wstring& name, std::wstring& line) override {
        if (IsAtDefault()) return;
        line += L' ';
        line += name;
        WriteParam(line);
    }

    bool ReadNamedParam(const std::wstring& name, RV3ParamList& params) override {
        const RV3ParamList::Mark mark = params.GetMark();
        if (FindName(name, params)) {
            const RV3ParamList::Mark nameMark = params.GetMark();
            params.SkipConsumed();
            ReadParam(params);
            params.ConsumeFrom(nameMark);
            params.SeekFrom(mark.position);
            return true;
        }
        params.Restore(mark);
        if (!TakeDefault()) RV3SznThrowEndOfParams();
        return true;
    }

    // The bound value.
    virtual T* GetObject() { return m_value; }

    // The escaped form of a parameter text.
    static std::wstring Escape(const std::wstring& text) { return EscapeParam(text); }

    // The type serializer this binding holds (its default, its context).
    const RV3Serializer<T>& GetSerializer() const { return *m_serializer; }

protected:
    // True when a default is set and the value equals it.
    bool IsAtDefault() const { return m_serializer->IsDefault(*m_value); }
    // Assigns the default when there is one; answers whether there was.
    bool TakeDefault() {
        if (!m_serializer->HasDefault()) return false;
        m_serializer->AssignDefault(*m_value);
        return true;
    }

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
    static void AppendParam(std::wstring& line, const std::wstring& text) {
        line += L' ';
        line += QuoteParam(text);
    }

    // The first child of tree when it is a data node, or null.
    static const RV3XMLDataAny* FirstData(const RV3XMLTree& tree) {
        if (tree.GetChildren().empty()) return nullptr;
        return tree.GetChildren().front()->AsDataAny();
    }

    // Puts the cursor on the first available token equal to name, searching
    // the whole list; false when there is none.
    static bool FindName(const std::wstring& name, RV3ParamList& params) {
        params.Rewind();
        while (!params.AtEnd()) {
            if (params.CurrentText() == name) return true;
            params.SkipConsumed();
        }
        return false;
    }

    T* m_value;  // not owned

private:
    std::unique_ptr<RV3Serializer<T>> m_serializer;
};
