#include "game/commands/KVEntityCommandSaved.h"

#include <memory>
#include <string>

#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3SznMap.h"
#include "rv3/xml/RV3XMLTree.h"

void RV3BoundSerializer<KVEntityCommand*>::WriteXML(RV3XMLTree& tree) {
    KVEntityCommand& command = **m_value;
    std::string typeName = command.GetCommandType()->GetTypeName();
    MakeBoundSerializer(&typeName).WriteElementNotify(L"type", tree);
    uint32_t targetId = command.GetTargetId();
    MakeBoundSerializer(&targetId, 0u).WriteElementNotify(L"targetid", tree);
    RV3Vector offset = command.GetTarget().GetPoint();
    MakeBoundSerializer(&offset, RV3Vector()).WriteElementNotify(L"targetoffset", tree);
    bool chosen = command.IsTargetChosen();
    MakeBoundSerializer(&chosen, false).WriteElementNotify(L"targetchosen", tree);
    float day = command.GetLastProgressDay();
    MakeBoundSerializer(&day, 0.0f).WriteElementNotify(L"lastprogressday", tree);
    RV3SznMap variables(&command.GetVariables(), L"type");
    MakeBoundSerializer(&variables).WriteElementNotify(L"variable", tree);
}

void RV3BoundSerializer<KVEntityCommand*>::ReadXML(const RV3XMLTree& tree) {
    const RV3Serializer<KVEntityCommand*>& context = GetSerializer();
    std::string typeName;
    MakeBoundSerializer(&typeName, std::string()).ReadElementNotify(L"type", tree);
    if (!context.GetEntities())
        RV3_THROW(RV3Exception, "Entity not found: command(" + typeName + ")", "KVEntityCommand");
    std::unique_ptr<RV3EntityBase> entity = context.GetEntities()->CreateEntity("command", typeName, kRV3ClassUNKN);
    auto* made = dynamic_cast<KVEntityCommand*>(entity.get());
    if (!made) RV3_THROW(RV3Exception, "Entity not found: command(" + typeName + ")", "KVEntityCommand");
    entity.release();
    std::unique_ptr<KVEntityCommand> command(made);

    uint32_t targetId = 0;
    MakeBoundSerializer(&targetId, 0u).ReadElementNotify(L"targetid", tree);
    RV3Vector offset;
    MakeBoundSerializer(&offset, RV3Vector()).ReadElementNotify(L"targetoffset", tree);
    const float d = offset.x * offset.x + offset.y * offset.y;
    KVTarget::ObjectRef object;
    if (targetId != 0 && context.GetWorld()) object = context.GetWorld()->Objects().FindCmdObject(targetId);
    if (targetId != 0 && d > 0.0f)
        command->SetTarget(KVTarget(object, offset));
    else if (targetId != 0)
        command->SetTarget(KVTarget(object));
    else if (d > 0.0f)
        command->SetTarget(KVTarget(offset));
    else
        command->SetTarget(KVTarget());

    bool chosen = false;
    MakeBoundSerializer(&chosen, false).ReadElementNotify(L"targetchosen", tree);
    command->SetTargetChosen(chosen);
    float day = 0.0f;
    MakeBoundSerializer(&day, 0.0f).ReadElementNotify(L"lastprogressday", tree);
    command->SetLastProgressDay(day);
    RV3SznMap variables(&command->GetVariables(), L"type");
    MakeBoundSerializer(&variables).ReadElementNotify(L"variable", tree);

    delete *m_value;
    *m_value = command.release();
}
