#pragma once
// Program-wide state is kept by the layer it belongs to: settings and scratch texts, the
// database handles, the current error, the clock, windows kept for the whole run, the
// installed Ui services, hooks set by tests. Each layer registers here how to put its
// part back to the start value, so one call resets all of it while no lower layer knows
// about a higher one.
//
// Registration happens while the program's files are initialised: a layer defines one
// StateReset next to the state it owns (in the header for inline variables, so that
// every file that can touch them registers them).
#include <functional>

namespace mat {

class StateReset {
 public:
  explicit StateReset(std::function<void()> reset);
  StateReset(const StateReset&) = delete;
  StateReset& operator=(const StateReset&) = delete;
};

// Runs every registered reset, in the order they were registered.
void resetProgramState();

}  // namespace mat
