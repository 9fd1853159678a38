#pragma once
// One value bound to its external forms: XML content, attribute or child
// element, and a positional or named parameter of a script command line.
// Every serializable type has a bound serializer (RV3BoundSerializer<T>);
// field lists make one per field and operation and drop it at once.
//
// Defaults: the writes of attributes, elements and parameters write nothing
// when the value equals the bound default; the reads of attributes and
// elements assign the default first, those of parameters only when the
// parameter is missing. ToString, FromString, WriteXML and ReadXML never look
// at the default.
//
// The ...Notify wrappers add the optional notify object (a property binder):
// BeforeWrite before a write, AfterRead after a read that succeeded.

#include <memory>
#include <span>
#include <string>

#include "rv3/types/RV3PropertySerializerABC.h"
#include "rv3/xml/RV3StringRef.h"

class RV3XMLTree;
class RV3ParamList;

class RV3BoundSerializerABC {
public:
    explicit RV3BoundSerializerABC(std::unique_ptr<RV3PropertySerializerABC> notify) : m_notify(std::move(notify)) {}
    RV3BoundSerializerABC(const RV3BoundSerializerABC&) = delete;
    RV3BoundSerializerABC& operator=(const RV3BoundSerializerABC&) = delete;
    virtual ~RV3BoundSerializerABC();

    // The value as text, replacing out.
    virtual void ToString(std::wstring& out) = 0;
    // The value from text.
    virtual void FromString(const RV3StringRef& text) = 0;
    // Appends the value as content of tree.
    virtual void WriteXML(RV3XMLTree& tree) = 0;
    // Reads the value from the content of tree.
    virtual void ReadXML(const RV3XMLTree& tree) = 0;
    // Stores the value as attribute name of tree, replacing one there.
    virtual void WriteAttribute(const std::wstring& name, RV3XMLTree& tree) = 0;
    // Reads the value from attribute name; true when a value was set.
    virtual bool ReadAttribute(const std::wstring& name, const RV3XMLTree& tree) = 0;
    // Appends a child element name holding the value.
    virtual void WriteElement(const std::wstring& name, RV3XMLTree& parent) = 0;
    // Reads every child element name in order; true when a value was set.
    virtual bool ReadElement(const std::wstring& name, const RV3XMLTree& parent) = 0;
    // Reads these elements in order, as ReadElement reads the children of one
    // name, for a reader that gathered a document's children by name once
    // (RV3XMLChildIndex); true when a value was set.
    virtual bool ReadElements(std::span<const RV3XMLTree* const> elements) = 0;
    // Appends a space and the value as one escaped parameter.
    virtual void WriteParam(std::wstring& line) = 0;
    // Reads the parameter under the cursor.
    virtual void ReadParam(RV3ParamList& params) = 0;
    // Appends a space, name, a space and the value.
    virtual void WriteNamedParam(const std::wstring& name, std::wstring& line) = 0;
    // Reads the value following the token name, wherever it stands; true
    // when a value was set.
    virtual bool ReadNamedParam(const std::wstring& name, RV3ParamList& params) = 0;

    void ToStringNotify(std::wstring& out);
    void FromStringNotify(const RV3StringRef& text);
    void WriteXMLNotify(RV3XMLTree& tree);
    void ReadXMLNotify(const RV3XMLTree& tree);
    void WriteAttributeNotify(const std::wstring& name, RV3XMLTree& tree);
    bool ReadAttributeNotify(const std::wstring& name, const RV3XMLTree& tree);
    void WriteElementNotify(const std::wstring& name, RV3XMLTree& parent);
    bool ReadElementNotify(const std::wstring& name, const RV3XMLTree& parent);
    bool ReadElementsNotify(std::span<const RV3XMLTree* const> elements);
    void WriteParamNotify(std::wstring& line);
    void ReadParamNotify(RV3ParamList& params);
    void WriteNamedParamNotify(const std::wstring& name, std::wstring& line);
    bool ReadNamedParamNotify(const std::wstring& name, RV3ParamList& params);

    // The property binder, or null.
    RV3PropertySerializerABC* Notify() const { return m_notify.get(); }
    // Tells the property binder, if any, that a write follows / a read succeeded.
    void BeforeWrite() const;
    void AfterRead() const;

private:
    std::unique_ptr<RV3PropertySerializerABC> m_notify;
};
