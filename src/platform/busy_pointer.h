#pragma once
// BusyPointer: the busy mouse pointer (Ui services) for the life of a long step, and the
// normal one back when the step ends, however it ends.
#include "platform/ui_services.h"

namespace mat {

class BusyPointer {
 public:
  BusyPointer() { ui().setBusyPointer(true); }
  ~BusyPointer() {
    try {
      ui().setBusyPointer(false);
    } catch (...) {
      // A pointer left busy is no reason to lose the step's own result.
    }
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace mat
