#pragma once
// Program-wide database handles. gvCnt is opened by InitGCNT at start and never closed;
// the message catalogue keeps its own connection and prepared query for the whole run.
#include <memory>

#include "platform/program_state.h"

namespace mat {

class Connection;
class Recordset;
class Command;

inline std::shared_ptr<Connection> gvCnt;     // the main business database
inline std::shared_ptr<Connection> gvMsgCnt;  // the message catalogue OXMSG.MDB
inline std::shared_ptr<Command> gvMsgCmd;     // its prepared lookup query
inline std::shared_ptr<Recordset> gvMsgRst;   // the last lookup's rows
inline std::shared_ptr<Connection> gvZMTCnt;  // the second business database (ZMTCntStr)

// Defined here so that every file that can touch the handles registers their reset.
inline const StateReset resetDbGlobals([] {
  gvMsgRst.reset();
  gvMsgCmd.reset();
  gvMsgCnt.reset();
  gvZMTCnt.reset();
  gvCnt.reset();
});

}  // namespace mat
