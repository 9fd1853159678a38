#pragma once
// A wide stream buffer that assembles what is written into whole lines and
// hands each one to OutputLine: at each newline, and at a flush when anything
// was written since the last line went. It keeps no put area, so every
// character and every block reaches it at once.

#include <streambuf>
#include <string>

class RV3LogBufLine : public std::basic_streambuf<wchar_t> {
public:
    RV3LogBufLine() = default;
    ~RV3LogBufLine() override = default;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const wchar_t* text, std::streamsize count) override;
    int sync() override;

    // Takes the assembled line in `line`; answers what sync answers.
    virtual int OutputLine() = 0;

    std::wstring line;             // the line being assembled, without its newline
    bool         pending = false;  // something was written since the last line went
};
