/*
 * Converts between type names and entities, leaving lookup and creation to the entity manager,
 * which is held by reference and must outlive the converter.
 */
#include "rv3/entities/RV3EntityTextConversion.h"

#include <utility>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityManagerServices.h"

RV3EntityTextConversion::RV3EntityTextConversion(RV3EntityManagerServices& manager, std::string className,
                                                 uint32_t classId)
    : m_manager(manager), m_className(std::move(className)), m_classId(classId) {}

std::unique_ptr<RV3EntityBase> RV3EntityTextConversion::FromText(const std::wstring& text) const {
    std::unique_ptr<RV3EntityBase> entity = m_manager.CreateEntity(m_className, ToUTF8(text), m_classId);
    // RV3EntityManager raises by itself for an unknown type, but answers null when class name and
    // text are both empty; that null becomes an exception here, so callers need no null check.
    if (!entity)
        RV3_THROW(RV3Exception, L"Entity not found: " + ToWide(m_className) + L"(" + text + L")",
                  "Entities\\RV3EntityManager");
    return entity;
}

std::wstring RV3EntityTextConversion::ToText(const RV3EntityBase& entity) {
    const RV3EntityBaseType* type = entity.GetType();
    return type ? ToWide(type->GetTypeName()) : std::wstring();
}
