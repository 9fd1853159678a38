#pragma once
// Enters every goal kind a saved game can hold and the AI has built in the
// process-wide table of saved kinds (KVAIGoal::RegisterSavedKind): its maker
// and its own fields. Each game does it as it is made; tests that read or
// write goals after putting the AI's process state back do it again.

void KVRegisterSavedGoalKinds();
