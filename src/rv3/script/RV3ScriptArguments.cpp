#include "rv3/script/RV3ScriptArguments.h"

#include "rv3/types/RV3ParamList.h"

void RV3ScriptArgumentReader::Positional(RV3BoundSerializerABC& bound, bool, WholeWriter, void*) {
    bound.ReadParamNotify(m_params);
}

void RV3ScriptArgumentReader::Named(const wchar_t* name, RV3BoundSerializerABC& bound) {
    bound.ReadNamedParamNotify(name, m_params);
}

// A value at its default is held back with its whole text and put in its
// place once a later positional value is written, the latest first so that
// the places recorded before stay true. A type whose binder writes at its
// default as well (the name class) is held back all the same.
void RV3ScriptArgumentWriter::Positional(RV3BoundSerializerABC& bound, bool atDefault, WholeWriter whole,
                                         void* field) {
    if (atDefault) {
        if (whole) {
            Held held{m_line.size(), {}};
            whole(field, held.text);
            m_held.push_back(std::move(held));
        }
        return;
    }
    for (auto held = m_held.rbegin(); held != m_held.rend(); ++held) m_line.insert(held->at, held->text);
    m_held.clear();
    bound.WriteParamNotify(m_line);
}

void RV3ScriptArgumentWriter::Named(const wchar_t* name, RV3BoundSerializerABC& bound) {
    bound.WriteNamedParamNotify(name, m_line);
}
