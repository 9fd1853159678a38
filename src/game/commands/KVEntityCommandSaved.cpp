/*
 * Turns a command into XML and back, with one field visitor serving both directions so that names
 * and order can't drift apart. Writing takes the values from the command's getters; reading passes
 * them to its setters. The definition's name is handled outside the visitor, since reading needs
 * it to make the command that the visitor then fills. Until that is finished the new command
 * belongs to a local pointer, and the caller's pointer changes last.
 */
#include "game/commands/KVEntityCommandSaved.h"

#include <memory>
#include <string>

#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3SznMap.h"
#include "rv3/xml/RV3XMLTree.h"

// Named, not anonymous: the unity build joins this file with others.
namespace kvcommandsaved {

// The command's fields after its type, both ways; reading hands them to the command's setters,
// finding the target object in the world when one is given.
void VisitFields(KVSavedFields& fields, KVEntityCommand& command, KVWorldContext* world) {
    uint32_t targetId = command.GetTargetId();
    fields.Field(L"targetid", targetId, 0u);
    RV3Vector offset = command.GetTarget().GetPoint();
    fields.Field(L"targetoffset", offset, RV3Vector());
    if (fields.Reading()) {
        // The squared length only serves to tell whether there is an offset. ID 12 with offset (3,
        // 4) gives 25 and so an object target with an offset; ID 0 with (0, 0) gives the empty
        // target.
        const float d = offset.x * offset.x + offset.y * offset.y;
        KVTarget::ObjectRef object;
        // Without a world, or when nothing is found, the reference stays empty. The branches below
        // go by the saved ID, so such a target is still built in its object form.
        if (targetId != 0 && world) object = world->Objects().FindCmdObject(targetId);
        if (targetId != 0 && d > 0.0f)
            command.SetTarget(KVTarget(object, offset));
        else if (targetId != 0)
            command.SetTarget(KVTarget(object));
        else if (d > 0.0f)
            command.SetTarget(KVTarget(offset));
        else
            command.SetTarget(KVTarget());
    }
    bool chosen = command.IsTargetChosen();
    fields.Field(L"targetchosen", chosen, false);
    // The flag is taken as saved and not worked out again from the target, unlike in
    // KVEntityCommand::Create.
    if (fields.Reading()) command.SetTargetChosen(chosen);
    float day = command.GetLastProgressDay();
    fields.Field(L"lastprogressday", day, 0.0f);
    if (fields.Reading()) command.SetLastProgressDay(day);
    // The serializer is bound to the command's own map, so reading fills the variables in place
    // and needs no setter afterwards.
    RV3SznMap variables(&command.GetVariables(), L"type");
    fields.Always(L"variable", variables);
}

}  // namespace kvcommandsaved

void RV3BoundSerializer<KVEntityCommand*>::WriteXML(RV3XMLTree& tree) {
    KVEntityCommand& command = **m_value;
    KVSavedFields fields(tree);
    std::string typeName = command.GetCommandType()->GetTypeName();
    fields.Always(L"type", typeName, std::string());
    // No world is needed here, because the object lookup happens only when reading.
    kvcommandsaved::VisitFields(fields, command, nullptr);
}

// The type is read first: the command is made from it before its fields are read.
void RV3BoundSerializer<KVEntityCommand*>::ReadXML(const RV3XMLTree& tree) {
    const RV3Serializer<KVEntityCommand*>& context = GetSerializer();
    KVSavedFields fields(tree);
    std::string typeName;
    fields.Always(L"type", typeName, std::string());
    if (!context.GetEntities())
        RV3_THROW(RV3Exception, "Entity not found: command(" + typeName + ")", "KVEntityCommand");
    std::unique_ptr<RV3EntityBase> entity = context.GetEntities()->CreateEntity("command", typeName, kRV3ClassUNKN);
    auto* made = dynamic_cast<KVEntityCommand*>(entity.get());
    // The manager is asked for no particular class, so this cast is what ensures that the entity
    // is a command.
    if (!made) RV3_THROW(RV3Exception, "Entity not found: command(" + typeName + ")", "KVEntityCommand");
    entity.release();
    std::unique_ptr<KVEntityCommand> command(made);
    // If a field raises, the local pointer destroys the half-read command and the bound pointer
    // still holds the old one.
    kvcommandsaved::VisitFields(fields, *command, context.GetWorld());
    // Deleting a null pointer does nothing, so the bound pointer may start out empty, but it must
    // never be uninitialised.
    delete *m_value;
    *m_value = command.release();
}
