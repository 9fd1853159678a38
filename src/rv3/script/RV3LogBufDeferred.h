#pragma once
// A line buffer that hands each line, behind its prefix, to another wide
// stream. The target is looked up through the place that holds it every time
// text arrives, so it may be made, replaced or dropped after this buffer;
// text written while the place is empty is dropped, not kept for later.

#include <memory>
#include <ostream>
#include <string>

#include "rv3/script/RV3LogBufLine.h"

class RV3LogBufDeferred : public RV3LogBufLine {
public:
    // The place holding the target stream is not owned and must outlive this buffer.
    RV3LogBufDeferred(const std::unique_ptr<std::wostream>* target, std::wstring prefix);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const wchar_t* text, std::streamsize count) override;
    int OutputLine() override;

private:
    std::wostream* Target() const { return m_target ? m_target->get() : nullptr; }

    std::wstring                           m_prefix;
    const std::unique_ptr<std::wostream>* m_target;  // not owned
};
