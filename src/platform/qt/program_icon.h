#pragma once
// The program's icon (the menu entry's picture) on every window it opens.

namespace mat {

// Makes the program's icon the application's window icon; call once the QApplication
// exists. False when the icon could not be loaded.
bool installProgramIcon();

}  // namespace mat
