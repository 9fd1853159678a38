/*
 * Moves the placeholder name into the base and defines its virtual destructor.
 */
#include "rv3/types/RV3MacroArgumentBase.h"

RV3MacroArgumentBase::RV3MacroArgumentBase(std::wstring name) : m_name(std::move(name)) {}

RV3MacroArgumentBase::~RV3MacroArgumentBase() = default;
