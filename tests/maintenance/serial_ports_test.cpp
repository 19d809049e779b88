// Serial and parallel ports on a real pseudo-terminal mapped through the settings file.
#include <QFile>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "app/settings.h"
#include "maintenance/maintenance_support.h"
#include "maintenance/serial_ports.h"

namespace mat::test {
namespace {

// Each test gets a fresh pseudo-terminal pair and a temporary OXPARAM.INI, so a WriteIni entry
// under PORTS decides which device a port name reaches.
class SerialPortsTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // Set before any test writes, so WriteIni and the code under test read the same temporary
    // file.
    gvIniFile = tmpPath("OXPARAM.INI");
    char name[256] = {};
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    pty = QString::fromLocal8Bit(name);
    // Start from settings a reset must change: 1200 baud, 7 data bits, even parity, 2 stop bits.
    termios t{};
    ASSERT_EQ(::tcgetattr(slave_, &t), 0);
    // CSIZE is cleared first because CS7 and CS8 share bits: OR-ing CS7 onto a CS8 size would
    // still read as CS8.
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB;
    cfsetispeed(&t, B1200);
    cfsetospeed(&t, B1200);
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &t), 0);
  }
  void TearDown() override {
    // Only descriptors that openpty filled are closed; after a failed ASSERT in SetUp they are
    // still -1.
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    MaintenanceTest::TearDown();
  }

  // A failed read is recorded as a test failure and returns zeroed settings.
  termios deviceSettings() const {
    termios t{};
    EXPECT_EQ(::tcgetattr(slave_, &t), 0);
    return t;
  }

  QString pty;
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(SerialPortsTest, ResetComSetsTheMappedDeviceTo9600Baud8N1) {
  WriteIni(gvIniFile, "PORTS", "COM2", pty);
  ASSERT_TRUE(ResetCOM("COM2"));
  const termios t = deviceSettings();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  // A successful reset raises no box and writes no log line.
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(SerialPortsTest, ResetComRefusesOtherPortNames) {
  WriteIni(gvIniFile, "PORTS", "COM5", pty);
  // Every name is refused: lower case, COM5 even though it is mapped, COM0, a trailing colon,
  // empty, LPT1 and a 500-character name.
  for (const QString& name : {QString("com1"), QString("COM5"), QString("COM0"), QString("COM1:"),
                              QString(""), QString("LPT1"), QString(500, u'C')}) {
    SCOPED_TRACE(name.left(20).toStdString());
    // Cleared for each name, so each refusal must raise exactly one box.
    ui.boxes.clear();
    EXPECT_FALSE(ResetCOM(name));
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].text, "只能重設COM1-COM4通訊埠");
    EXPECT_EQ(ui.boxes[0].style, vbOKOnly + vbExclamation);
  }
  // The device mapped to COM5 still reads 1200 baud, so no refused name touched it.
  const termios unchanged = deviceSettings();
  EXPECT_EQ(cfgetospeed(&unchanged), B1200);
  EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(SerialPortsTest, ResetComLogsADeviceThatCannotBeSet) {
  writeFile(tmpPath("plain.txt"), "not a terminal");
  WriteIni(gvIniFile, "PORTS", "COM3", tmpPath("missing"));
  WriteIni(gvIniFile, "PORTS", "COM4", tmpPath("plain.txt"));
  // COM3 names a path that does not exist and COM4 a plain file; each failure writes one log line
  // instead of raising a box.
  EXPECT_FALSE(ResetCOM("COM3"));
  EXPECT_FALSE(ResetCOM("COM4"));
  EXPECT_EQ(logLines(), QStringList({"重設COM通訊埠失敗", "重設COM通訊埠失敗"}));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// An unmapped COMn falls back to /dev/ttyS(n-1), so COM12 gives /dev/ttyS11. Case and a trailing
// colon are ignored, and leading zeros, suffixes, COM0, COM256 or an empty name give no device.
TEST_F(SerialPortsTest, PortNamesMapToDevices) {
  WriteIni(gvIniFile, "PORTS", "LPT2", "/srv/printer");
  const std::pair<QString, QString> cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"com4", "/dev/ttyS3"},
      {"COM12", "/dev/ttyS11"},
      {"LPT1", "/dev/lp0"},
      {"lpt2", "/srv/printer"},
      {"LPT1:", "/dev/lp0"},
      {"PRN", ""},
      {"COM", ""},
      {"COM0", ""},
      {"COM01", ""},
      {"COM1X", ""},
      {"COM256", ""},
      {"", ""},
      {QString(500, u'M'), ""},
      {"COM" + QString(497, u'9'), ""},
  };
  for (const auto& [name, device] : cases)
    EXPECT_EQ(portDevice(name), device) << name.left(20).toStdString();
}

TEST_F(SerialPortsTest, ChkPortOpenTriesTheMappedDevice) {
  writeFile(tmpPath("lpt.out"), "");
  WriteIni(gvIniFile, "PORTS", "COM2", pty);
  WriteIni(gvIniFile, "PORTS", "LPT1", tmpPath("lpt.out"));
  WriteIni(gvIniFile, "PORTS", "LPT2", tmpPath("missing"));
  WriteIni(gvIniFile, "PORTS", "PRN", tmpPath("lpt.out"));
  EXPECT_TRUE(ChkPortOpen("COM2"));
  EXPECT_TRUE(ChkPortOpen("com2"));
  EXPECT_TRUE(ChkPortOpen("lpt1"));
  EXPECT_FALSE(ChkPortOpen("LPT2"));
  EXPECT_FALSE(ChkPortOpen("PRN"));  // never tried, whatever the settings say
  EXPECT_FALSE(ChkPortOpen(QString(500, u'L')));
  // Trying a missing device must not create it.
  EXPECT_FALSE(QFile::exists(tmpPath("missing")));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

}  // namespace
}  // namespace mat::test
