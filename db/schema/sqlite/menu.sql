-- Main menu (users and rights) tables for SQLite files in the Access role. Text compares case-blind (COLLATE NOCASE);
-- dates are 'YYYY/MM/DD hh:mm:ss' text in DATETIME columns; RNo is the row id.

-- users of the suite
CREATE TABLE OX_User (
  RNo INTEGER PRIMARY KEY AUTOINCREMENT,
  UserID VARCHAR(20) COLLATE NOCASE NOT NULL,
  UserName VARCHAR(40) COLLATE NOCASE,
  GrpID VARCHAR(20) COLLATE NOCASE,
  UserPwd VARCHAR(255) COLLATE NOCASE,  -- the stored form: 4 hex digits per password character
  PwdUpdDate DATETIME,
  Remark TEXT COLLATE NOCASE,
  FileDate DATETIME,
  UpdDate DATETIME,
  EditInfo VARCHAR(30) COLLATE NOCASE,
  EditTime DATETIME,
  UNIQUE (UserID)
);

-- rights of a group on a program
CREATE TABLE OX_Right (
  RNo INTEGER PRIMARY KEY AUTOINCREMENT,
  GrpID VARCHAR(20) COLLATE NOCASE NOT NULL,
  ProgID VARCHAR(30) COLLATE NOCASE NOT NULL,
  RFlag VARCHAR(1) COLLATE NOCASE,
  AFlag VARCHAR(1) COLLATE NOCASE,
  DFlag VARCHAR(1) COLLATE NOCASE,
  UFlag VARCHAR(1) COLLATE NOCASE,
  QFlag VARCHAR(1) COLLATE NOCASE,
  PFlag VARCHAR(1) COLLATE NOCASE,
  FileDate DATETIME,
  UpdDate DATETIME,
  EditInfo VARCHAR(30) COLLATE NOCASE,
  EditTime DATETIME,
  UNIQUE (GrpID, ProgID)
);

-- user groups; Remark holds the permitted departments (#D01#D02#)
CREATE TABLE OX_grp (
  RNo INTEGER PRIMARY KEY AUTOINCREMENT,
  GrpID VARCHAR(20) COLLATE NOCASE NOT NULL,
  GrpName VARCHAR(40) COLLATE NOCASE,
  Remark TEXT COLLATE NOCASE,
  FileDate DATETIME,
  UpdDate DATETIME,
  EditInfo VARCHAR(30) COLLATE NOCASE,
  EditTime DATETIME,
  UNIQUE (GrpID)
);
