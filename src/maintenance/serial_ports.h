#pragma once
// The serial and parallel ports of the suite's design on Linux devices. The port names
// COMn and LPTn stand for the devices that the settings file names in section "PORTS"
// (gvIniFile, keys "COM1", "LPT1" ...), by default /dev/ttyS<n-1> and /dev/lp<n-1>:
//
//   [PORTS]
//   COM1=/dev/ttyUSB0
#include <QString>

namespace mat {

// The device of a port name ("COM1", "lpt2", "LPT1:": letter case does not matter, n
// from 1 to 255, one ":" may follow); empty text for any other name.
QString portDevice(const QString& portName);

// Sets COM1 to COM4 (upper case only) to 9600 baud, 8 data bits, no parity, 1 stop bit on
// the port's serial device (termios). Another name shows "只能重設COM1-COM4通訊埠" with the
// warning icon and gives false; a device that cannot be set writes "重設COM通訊埠失敗" to
// the LOG file and gives false. Never raises.
bool ResetCOM(const QString& portName);

// True when the device of an LPTn or COMn port can be opened (read and write, else
// write only, else read only) and closed again. Any other name, and every failure, gives
// false without a message.
bool ChkPortOpen(const QString& portName);

}  // namespace mat
