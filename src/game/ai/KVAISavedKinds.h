#pragma once
// Enters every goal kind a saved game can hold and the AI has built in the
// process-wide table of saved kinds (KVAIGoal::RegisterSavedKind): its maker
// and its own fields. The program does it as it starts; tests that read or
// write goals do it after putting the AI's process state back.

void KVRegisterSavedGoalKinds();
