#pragma once
// Enters every goal kind a saved game can hold and the AI has built in the
// game's table of saved kinds (KVAISession::RegisterSavedKind): its maker
// and its own fields. Each game does it as it is made; tests that read or
// write goals do it for the AI they make.

class KVAISession;

void KVRegisterSavedGoalKinds(KVAISession& ai);
