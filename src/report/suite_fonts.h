#pragma once
// The suite's forms and reports name Windows font families (新細明體, 細明體, 標楷體).
// substituteSuiteFonts() maps them to the installed AR PL families once per process, so a
// QFont built with the designed family name renders the Chinese texts.

namespace mat {

// Registers the substitutions; calling it again does nothing more.
void substituteSuiteFonts();

}  // namespace mat
