#include "platform/program_state.h"

#include <vector>

namespace mat {
namespace {

// A function-local list: registrations run during static initialisation, in any order.
std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> list;
  return list;
}

}  // namespace

StateReset::StateReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void resetProgramState() {
  for (const auto& reset : resets()) reset();
}

}  // namespace mat
