/*
 * Maps the suite's COMn and LPTn names to Linux device paths through the PORTS section of the
 * settings file, and uses those paths to set a serial line or to test whether a port opens. Device
 * wraps a file descriptor so each early return closes it.
 */
#include "maintenance/serial_ports.h"

#include <QFile>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/settings.h"
#include "platform/ui_services.h"

namespace mat {
namespace {

// An open device, closed when it goes.
class Device {
 public:
  // O_NONBLOCK keeps open from waiting on a serial line's carrier; O_NOCTTY keeps the port from
  // becoming our controlling terminal.
  explicit Device(const QString& path, int mode)
      : fd_(::open(QFile::encodeName(path).constData(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
  }
  ~Device() {
    if (fd_ >= 0) ::close(fd_);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  int fd() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_;
};

// 9600 baud, 8 data bits, no parity, 1 stop bit; true when the device took all of it.
bool setLineSettings(const QString& device) {
  const Device port(device, O_RDWR);
  termios t{};
  if (!port.isOpen() || ::tcgetattr(port.fd(), &t) != 0) return false;
  // Only size, parity and stop bits change; every other flag the device held stays as it was.
  t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | CSTOPB)) | CS8;
  if (::cfsetispeed(&t, B9600) != 0 || ::cfsetospeed(&t, B9600) != 0) return false;
  if (::tcsetattr(port.fd(), TCSANOW, &t) != 0) return false;
  // tcsetattr succeeds when any part was taken: read back what the device holds.
  termios now{};
  return ::tcgetattr(port.fd(), &now) == 0 && ::cfgetospeed(&now) == B9600 &&
         ::cfgetispeed(&now) == B9600 && (now.c_cflag & (CSIZE | PARENB | CSTOPB)) == CS8;
}

}  // namespace

QString portDevice(const QString& portName) {
  QString name = portName.toUpper();
  if (name.endsWith(u':')) name.chop(1);  // "LPT1:" as the suite's programs write it
  const QString kind = name.left(3);
  if (kind != u"COM" && kind != u"LPT") return {};
  const QString digits = name.mid(3);
  bool ok = false;
  const int n = digits.toInt(&ok);
  // The digits must equal the number written back, so COM01 or COM+1 is refused; COM10 maps by
  // default to /dev/ttyS9.
  if (!ok || n < 1 || n > 255 || digits != QString::number(n)) return {};
  const QString configured = ReadIni(gvIniFile, QStringLiteral("PORTS"), name);
  if (!configured.isEmpty()) return configured;
  return (kind == u"COM" ? QStringLiteral("/dev/ttyS") : QStringLiteral("/dev/lp")) +
         QString::number(n - 1);
}

bool ResetCOM(const QString& portName) {
  // Matched exactly, so com1 or COM1: is refused here though portDevice takes them.
  static const QStringList kPorts{"COM1", "COM2", "COM3", "COM4"};
  if (!kPorts.contains(portName)) {
    ui().msgBox(QStringLiteral("只能重設COM1-COM4通訊埠"), vbOKOnly + vbExclamation, {});
    return false;
  }
  if (setLineSettings(portDevice(portName))) return true;
  WriteLog(QStringLiteral("重設COM通訊埠失敗"));
  return false;
}

bool ChkPortOpen(const QString& portName) {
  const QString device = portDevice(portName);
  if (device.isEmpty()) return false;
  for (int mode : {O_RDWR, O_WRONLY, O_RDONLY})
    if (Device(device, mode).isOpen()) return true;
  return false;
}

}  // namespace mat
