-- Message catalogue tables for SQLite files in the Access role. Text compares case-blind (COLLATE NOCASE);
-- dates are 'YYYY/MM/DD hh:mm:ss' text in DATETIME columns; RNo is the row id.

-- message catalogue
CREATE TABLE Msg (
  RNo INTEGER PRIMARY KEY AUTOINCREMENT,
  MsgID VARCHAR(30) COLLATE NOCASE NOT NULL,
  MsgText TEXT COLLATE NOCASE,
  Remark TEXT COLLATE NOCASE,
  UNIQUE (MsgID)
);
