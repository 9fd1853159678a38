#pragma once
// The arguments of a script command, named once for both directions. A
// command class lists them in BindArguments, options and switches first,
// then the positional values in line order:
//
//   void BindArguments(RV3ScriptArguments& args) {
//       args.Switch(L"-setfocus", setFocus);
//       args.Option(L"-radius", radius, 0.0f);
//       args.Required(file);
//       args.Optional(name, L"");
//       args.List(names);
//   }
//
// Every argument goes through its field's own bound serializer, so any type
// with one (numbers, both text types, vectors, named enumerations, the
// types with parameter forms of their own) needs nothing here.
//
// Reading fills the fields from a command line's parameters: a positional
// value takes the next unconsumed token; a required one fails with the
// missing-argument error when none is left, an optional one takes its
// default then. An option is found wherever it stands among the unconsumed
// tokens and takes the token after it; one without a default is required. A
// switch is true when its exact token stands anywhere among the unconsumed
// ones. A list takes every item to the end of the line, or one item per
// occurrence of its option; the tokens a repeated option took stay taken.
// Options are read before the positional values because a positional read
// takes whatever token stands at the cursor, an option's word too.
//
// Writing appends each argument in declaration order: options and switches
// at their default are left out, and so are the optional values at their
// default that no later positional value follows (one that does is written
// in its place, so that the values after it keep theirs when the line is read
// back). Each value is one escaped token; a text that begins or ends with a
// blank or a carriage return is put in double quotes, so that the trimming of
// script lines cannot take it or leave a continuation backslash behind. The
// empty text is written as ''.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "rv3/gui/RV3MsgBox.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3SznContainer.h"

class RV3ParamList;

class RV3ScriptArguments {
public:
    // A positional value that must be there.
    template <class T>
    void Required(T& field) {
        auto bound = MakeBoundSerializer(&field);
        Positional(bound, false, &WriteWhole<T>, &field);
    }
    // A positional value that takes defaultValue when the line has run out.
    template <class T>
    void Optional(T& field, const std::type_identity_t<T>& defaultValue) {
        auto bound = MakeBoundSerializer(&field, defaultValue);
        Positional(bound, bound.GetSerializer().IsDefault(field), &WriteWhole<T>, &field);
    }
    // The value after the token name, which must be there.
    template <class T>
    void Option(const wchar_t* name, T& field) {
        auto bound = MakeBoundSerializer(&field);
        Named(name, bound);
    }
    // The value after the token name, or defaultValue without one.
    template <class T>
    void Option(const wchar_t* name, T& field, const std::type_identity_t<T>& defaultValue) {
        auto bound = MakeBoundSerializer(&field, defaultValue);
        Named(name, bound);
    }
    // True when the token name stands on the line.
    void Switch(const wchar_t* name, bool& field) { Option(name, field, false); }
    // Every item from the cursor to the end of the line; reading adds to items.
    template <class C>
    void List(C& items) {
        RV3SznContainer<C> wrapper(&items);
        auto               bound = MakeBoundSerializer(&wrapper);
        Positional(bound, items.empty(), nullptr, nullptr);
    }
    // One item after each occurrence of the token name; reading adds to items.
    template <class C>
    void ListOption(const wchar_t* name, C& items) {
        RV3SznContainer<C> wrapper(&items);
        auto               bound = MakeBoundSerializer(&wrapper);
        Named(name, bound);
    }

protected:
    // Appends a field's parameter whatever its default: the text of a value
    // held back at its default, for when a later value turns out to follow.
    using WholeWriter = void (*)(void* field, std::wstring& line);

    ~RV3ScriptArguments() = default;

    // A positional argument through its binder. At its default (an empty
    // list, an optional value equal to its default) whole writes field
    // as if it had none; a list has nothing to write then and no whole.
    virtual void Positional(RV3BoundSerializerABC& bound, bool atDefault, WholeWriter whole, void* field) = 0;
    // An option or switch through its binder.
    virtual void Named(const wchar_t* name, RV3BoundSerializerABC& bound) = 0;

private:
    template <class T>
    static void WriteWhole(void* field, std::wstring& line) {
        MakeBoundSerializer(static_cast<T*>(field)).WriteParamNotify(line);
    }
};

// Fills a command's fields from a parameter list.
class RV3ScriptArgumentReader final : public RV3ScriptArguments {
public:
    explicit RV3ScriptArgumentReader(RV3ParamList& params) : m_params(params) {}

private:
    void Positional(RV3BoundSerializerABC& bound, bool atDefault, WholeWriter whole, void* field) override;
    void Named(const wchar_t* name, RV3BoundSerializerABC& bound) override;

    RV3ParamList& m_params;
};

// Appends a command's fields to a command line.
class RV3ScriptArgumentWriter final : public RV3ScriptArguments {
public:
    explicit RV3ScriptArgumentWriter(std::wstring& line) : m_line(line) {}

private:
    void Positional(RV3BoundSerializerABC& bound, bool atDefault, WholeWriter whole, void* field) override;
    void Named(const wchar_t* name, RV3BoundSerializerABC& bound) override;

    // A value left out at its default, and where on the line it would stand.
    struct Held {
        std::size_t  at;
        std::wstring text;
    };

    std::wstring&     m_line;
    std::vector<Held> m_held;  // not yet known to be needed, in line order
};

// The bound serializer of every command class: its parameters are its
// arguments; it has no text or XML form of its own.
template <class X>
    requires std::is_base_of_v<RV3ScriptCommand, X>
class RV3BoundSerializer<X> : public RV3BoundSerializerBase<X> {
public:
    using RV3BoundSerializerBase<X>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override {
        RV3ScriptArgumentWriter writer(line);
        this->m_value->BindArguments(writer);
    }
    void ReadParam(RV3ParamList& params) override {
        RV3ScriptArgumentReader reader(params);
        this->m_value->BindArguments(reader);
    }
};
