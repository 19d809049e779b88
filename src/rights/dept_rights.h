#pragma once
// The departments the logged-in group may see: OX_grp.Remark of the group, a list of
// department codes each followed by "#" ("D01#D02#").
#include <QString>

#include "platform/program_state.h"

namespace mat {

// The group's department list with a leading "#" ("#D01#D02#"), or "" when the group
// has no restriction (a Remark without "#"). Set by getDeptRight.
inline QString gvDeptRight;
inline const StateReset resetDeptRight([] { gvDeptRight.clear(); });

// Reads the login from the settings store (leaving it there) and the group's department
// list from the menu database into gvDeptRight; true when the group's row was found.
// Only a development run skips this as user and group OXFEN. An unreachable menu
// database shows the catalogue text of "Connect_OXMENU_Fail" with the masked connection
// string. Failures: ShowRunError "getDeptRight", false.
bool getDeptRight();

// True when department is permitted: always when it or gvDeptRight is empty, else when
// "#" + its first three characters occurs in gvDeptRight; department receives that
// search text. Failures: ShowRunError "bmLUMO_CheckDeptRight", false.
bool CheckDeptRight(QString& department);

}  // namespace mat
