/*
 * Attaches the buffer in the body, since the stream base is constructed before m_buffer.
 */
#include "rv3/script/RV3LogConsole.h"

RV3LogConsole::RV3LogConsole(RV3ScriptHost* app) : std::wostream(nullptr), m_buffer(app) { rdbuf(&m_buffer); }
