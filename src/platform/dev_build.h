#pragma once
// The development-build flag. Only a build configured with MAT318_DEV_BUILD=ON can ever
// report a development run; in every other build developmentRun() is false and the test
// hook has no effect, so an installed program can never take a development path.
namespace mat {

// True when the program was built for development (MAT318_DEV_BUILD).
bool isDevelopmentBuild();

// True when this run counts as a development run: in a development build this is the
// default, and tests can switch it; in a normal build always false.
bool developmentRun();

// Switches the development run on or off. Acts only in a development build; returns
// whether it acted.
bool setDevelopmentRunForTest(bool on);

}  // namespace mat
