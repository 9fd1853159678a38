#include "game/dialogs/KVDialogBase.h"

KVDialogBase::~KVDialogBase() = default;

bool KVDialogBase::GetTooltip(KVEntityGameScene*, KVTooltipText&) { return false; }
