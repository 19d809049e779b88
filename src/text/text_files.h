#pragma once
// Whole text files and raw lines. Files are in code page 950 unless a routine says
// otherwise; paths may use "\" or "/" (see fsPath).
#include <QByteArray>
#include <QString>

class QIODevice;

namespace mat {

class TextControl;

// Puts the file's content, decoded from code page 950, into the text box. A missing or
// unreadable file is reported with ShowRunError under "TxtLoadFile" (error 53 file not
// found, or 75 path/file access error) and the text box is left as it was.
void TxtLoadFile(const QString& path, TextControl& box);

// Creates or replaces the file with the text box's text in code page 950 followed by CR
// LF. A file that cannot be written is reported under "TxtSaveFile"; an existing file is
// then left as it was (the new content is written beside it and moved into place).
void TxtSaveFile(const QString& path, TextControl& box);

// Reads the next line of a device opened for reading, one byte at a time. CR LF ends the
// line and is dropped; a CR before any other byte (or last in the file) becomes a blank,
// a zero byte becomes a blank, a lone LF is an ordinary byte; the end of the device ends
// the line too. True when the line holds at least one byte: line then holds its code page
// 950 bytes (cut them with MidBTrim/MidBStr, convert them with AnsiTrim). False at the
// end of the device (line unchanged) and for an empty line (line emptied): a caller that
// must read past empty lines tests device.atEnd(). A device that is not open for reading
// is reported under "ReadLine" and gives false.
bool ReadLine(QIODevice& device, QByteArray& line);

// Appends the text's UTF-16 bytes (low byte first) and the bytes 13 10 to the file,
// creating it when missing. A failure is reported under "basBase_WriteStrCode".
void WriteStrCode(const QString& text, const QString& path);

}  // namespace mat
