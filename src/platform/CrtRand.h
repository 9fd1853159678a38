#pragma once
// The C runtime's random generator as the game's original runtime had it.
// Terrain noise tables, atlas tiles and scattering follow its exact sequence,
// which glibc's rand does not produce: game code calls these instead.
// Each thread has its own state, seeded with 1 until srand says otherwise.

namespace plat::crt {

// The next draw, 0 to 32767: state = state * 214013 + 2531011 (mod 2^32),
// answering bits 16 to 30 of the new state.
int rand();
// Restarts this thread's sequence from `seed`.
void srand(unsigned int seed);
// This thread's state as it stands: srand of it goes on with the same sequence. A saved game
// holds no generator, so a program that reloads its own save and runs on beside the original
// carries the state across by this.
unsigned int state();

}  // namespace plat::crt
