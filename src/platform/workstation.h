#pragma once
// The names of the user and the workstation.
#include <QString>

#include <optional>

namespace mat {

// The logon name of the user running the program (from the user database, not from the
// environment); empty text when the system cannot tell.
QString loginName();

// The name of this computer (its host name); empty text when the system cannot tell.
QString computerName();

// Tests: fixes the names; nullopt goes back to the system's.
void setWorkstationNamesForTest(std::optional<QString> login, std::optional<QString> computer);

}  // namespace mat
