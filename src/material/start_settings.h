#pragma once
// The settings step of a start, shared by the program's start and the batch report.

namespace mat {

// InitGlobal("OXPARAM.INI"), then the per-user store that holds the handed-over login is
// closed to other users, once, with a LOG line saying so.
void initGlobalAndStore();

}  // namespace mat
