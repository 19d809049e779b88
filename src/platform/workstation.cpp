/*
 * Looks up the effective user's name in the user database and the host name, unless a test has
 * fixed either.
 */
#include "platform/workstation.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/program_state.h"

namespace mat {
namespace {
std::optional<QString> g_login, g_computer;
const StateReset resetNames([] {
  g_login.reset();
  g_computer.reset();
});
}  // namespace

QString loginName() {
  if (g_login) return *g_login;
  // sysconf gives -1 when it sets no limit; 16384 bytes are used then.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 16384));
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return {};
  return QString::fromLocal8Bit(found->pw_name);
}

QString computerName() {
  if (g_computer) return *g_computer;
  char name[256] = {};
  // One byte is held back, so the zeroed buffer stays terminated even when gethostname truncates
  // the name.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return QString::fromLocal8Bit(name);
}

void setWorkstationNamesForTest(std::optional<QString> login, std::optional<QString> computer) {
  g_login = std::move(login);
  g_computer = std::move(computer);
}

}  // namespace mat
