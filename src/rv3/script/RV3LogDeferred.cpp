/*
 * Starts without a buffer, then attaches m_buffer once that member exists.
 */
#include "rv3/script/RV3LogDeferred.h"

RV3LogDeferred::RV3LogDeferred(const std::unique_ptr<std::wostream>* target, const std::wstring& prefix)
    : std::wostream(nullptr), m_buffer(target, prefix) {
    rdbuf(&m_buffer);
}
