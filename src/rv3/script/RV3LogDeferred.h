#pragma once
// A wide log stream whose lines go, behind a prefix, to another stream
// (a script's log to the manager's log, the manager's to the console's).

#include <memory>
#include <ostream>
#include <string>

#include "rv3/script/RV3LogBufDeferred.h"

class RV3LogDeferred : public std::wostream {
public:
    // The place holding the target is not owned and must outlive this stream.
    RV3LogDeferred(const std::unique_ptr<std::wostream>* target, const std::wstring& prefix);

private:
    RV3LogBufDeferred m_buffer;
};
