#pragma once
// The suite's message catalogue: table Msg (MsgID, MsgText) of the Access-role file
// OXMSG.MDB beside the program, opened once by InitMsgDB and looked up by message id.
// A missing catalogue does not stop the program; lookups then give empty text.
#include <QString>

#include <optional>

namespace mat {

// Opens the catalogue named by OXPARAM.INI PARAM/OXMSG (default "OXMSG.MDB"), taken
// relative to the program folder, and prepares its lookup. A missing file shows
// "Error Open MSGDB:<path>" in an information box and gives false; other failures
// ShowRunError "InitMsgDB", false.
bool InitMsgDB();

// The catalogue text of id with "%%1", "%%2", "%%3" filled in order by the texts given;
// a later text is used only when every earlier one was given. An id the catalogue lacks
// comes back as it is; a NULL text as "". Failures (no catalogue, an id longer than 30
// characters, a broken connection): LogRunError "LocalMsg", "".
QString LocalMsg(const QString& id, const std::optional<QString>& text1 = std::nullopt,
                 const std::optional<QString>& text2 = std::nullopt,
                 const std::optional<QString>& text3 = std::nullopt);

// The same lookup; failures are logged under "OXMSG".
QString OXMsg(const QString& id, const std::optional<QString>& text1 = std::nullopt,
              const std::optional<QString>& text2 = std::nullopt,
              const std::optional<QString>& text3 = std::nullopt);

// The placeholder rule of LocalMsg on a text already looked up.
QString fillMsgText(QString text, const std::optional<QString>& text1,
                    const std::optional<QString>& text2, const std::optional<QString>& text3);

}  // namespace mat
