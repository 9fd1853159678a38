#pragma once
// The entity manager's two text conversions for a field that holds an entity
// of one class: a type name becomes a new entity of that type, and an entity
// becomes its type's name. The class name and class id are bound once.

#include <cstdint>
#include <memory>
#include <string>

class RV3EntityBase;
class RV3EntityManagerServices;

class RV3EntityTextConversion {
public:
    RV3EntityTextConversion(RV3EntityManagerServices& manager, std::string className, uint32_t classId);

    // A new entity of the bound class and the type the text names (UTF-8 of
    // the text), owned by the caller. Raises CreateEntity's errors, and
    // RV3Exception "Entity not found: <class>(<text>)" when no entity results.
    std::unique_ptr<RV3EntityBase> FromText(const std::wstring& text) const;
    // The entity's type name; empty for an entity without a type.
    static std::wstring ToText(const RV3EntityBase& entity);

private:
    RV3EntityManagerServices& m_manager;
    std::string               m_className;
    uint32_t                  m_classId;
};
