/*
 * Looks up message texts by id in a catalogue database and fills up to three numbered placeholders
 * in them. InitMsgDB opens the connection and prepares one command with a single 30-character text
 * parameter, and only once all of that has succeeded does it store them in gvMsgCnt, gvMsgCmd and
 * gvMsgRst. LocalMsg and OXMsg both go through lookup, which rebinds that parameter and reuses
 * those globals. InitMsgDB must therefore have succeeded first, or each lookup fails with
 * errObjectClosed and is logged.
 */
#include "suite/msg_catalog.h"

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/settings.h"
#include "app/values.h"
#include "db/client.h"
#include "platform/program_info.h"
#include "platform/ui_services.h"
#include "suite/db_globals.h"
#include "text/paths.h"

namespace mat {

namespace {

QString lookup(const QString& label, const QString& id, const std::optional<QString>& text1,
               const std::optional<QString>& text2, const std::optional<QString>& text3) {
  // On any thrown error LogRunError records it under label and the empty default is returned.
  return guarded(label, LogRunError, QString(), [&](QString& result) {
    if (!gvMsgCmd) throw RunError(errObjectClosed, QStringLiteral("Object variable not set"));
    gvMsgCmd->Parameters().Item(0).Value = id;
    gvMsgRst = gvMsgCmd->Execute();
    // The statement is finished as soon as its row is read: an open one would hold the
    // catalogue's read lock until the next lookup and keep other programs from writing.
    QString text = id;
    // No row leaves text as the id itself, so an unknown id is returned unchanged.
    if (!gvMsgRst->Eof()) {
      text = fillMsgText(valueText(gvMsgRst->Fields(QStringLiteral("MsgText")).Value()), text1,
                         text2, text3);
    }
    gvMsgRst->Close();
    result = text;
  });
}

}  // namespace

QString fillMsgText(QString text, const std::optional<QString>& text1,
                    const std::optional<QString>& text2, const std::optional<QString>& text3) {
  const std::optional<QString>* fills[] = {&text1, &text2, &text3};
  for (int i = 0; i < 3; ++i) {
    // Filling stops at the first absent text, e.g. text1 "3" with text2 absent and text3 "x" turns
    // "%%1 of %%2 %%3" into "3 of %%2 %%3".
    if (!fills[i]->has_value()) break;
    text.replace(QStringLiteral("%%") + QString::number(i + 1), **fills[i], Qt::CaseSensitive);
  }
  return text;
}

bool InitMsgDB() {
  return guarded(QStringLiteral("InitMsgDB"), ShowRunError, false, [&](bool& ok) {
    QString name = ReadIni(gvIniFile, QStringLiteral("PARAM"), QStringLiteral("OXMSG"));
    // An empty or missing setting falls back to the default file name.
    if (name.isEmpty()) name = QStringLiteral("OXMSG.MDB");
    const QString path = programFolder() + u'/' + name;
    if (!IsFile(path)) {
      gvPrompt = QStringLiteral("Error Open MSGDB") + u':' + path;
      ui().msgBox(gvPrompt, vbInformation, {});
      // Leaving here keeps ok at the guarded default of false, with the globals untouched.
      return;
    }
    auto cnt = std::make_shared<Connection>();
    cnt->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;data source=") + path + u';');
    auto cmd = std::make_shared<Command>();
    cmd->ActiveConnection = cnt;
    cmd->CommandText = QStringLiteral("Select * From Msg Where MsgID = ?");
    cmd->CommandTimeout = 5;
    cmd->Parameters().Append(Command::CreateParameter({}, adVarChar, adParamInput, 30));
    // The globals are assigned only after Open and the command setup have succeeded, so a thrown
    // failure leaves any earlier catalogue in place.
    gvMsgCnt = cnt;
    gvMsgCmd = cmd;
    gvMsgRst = std::make_shared<Recordset>();
    ok = true;
  });
}

QString LocalMsg(const QString& id, const std::optional<QString>& text1,
                 const std::optional<QString>& text2, const std::optional<QString>& text3) {
  return lookup(QStringLiteral("LocalMsg"), id, text1, text2, text3);
}

QString OXMsg(const QString& id, const std::optional<QString>& text1,
              const std::optional<QString>& text2, const std::optional<QString>& text3) {
  return lookup(QStringLiteral("OXMSG"), id, text1, text2, text3);
}

}  // namespace mat
