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

// A second sequence of the same kind, this thread's too, for what is only heard or shown (sounds,
// music, the tags over the map): how a run's sound device keeps time, or whether it draws at all,
// must not move the game's own sequence.
int showRand();
void showSrand(unsigned int seed);

// Keeps this thread's sequence across a scope that reseeds it for a look of its own (ground
// cover, terrain paint): what is drawn, and when, must not change what the game draws next.
class KeptSequence {
public:
    KeptSequence() : m_state(state()) {}
    ~KeptSequence() { srand(m_state); }
    KeptSequence(const KeptSequence&) = delete;
    KeptSequence& operator=(const KeptSequence&) = delete;

private:
    unsigned int m_state;
};

}  // namespace plat::crt
