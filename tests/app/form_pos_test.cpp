/*
 * Checks that SaveFormPos writes a window's left, top, width and height in twips, plus its window
 * state, to the settings store under MAT318 and fmMAT318, and that LoadFormPos puts them back on
 * the window. A fake form with a fixed 120 DPI keeps the twip numbers exact. A real QWidget checks
 * the round trip at whatever DPI the screen reports. The fixture deletes the store file before and
 * after each test, and the stored helper returns "(absent)" for a missing key.
 */
#include "app/form_pos.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/settings_store.h"
#include "support/fixtures.h"

namespace mat {
namespace {

// A window-like object at a fixed 120 DPI, so the twips are exact whatever the screen.
struct FakeForm {
  // Must stay equal to the section the helpers read and write, fmMAT318.
  QString name = u"fmMAT318"_qs;
  // At 12 twips per pixel, 100 becomes 1200 and 640 becomes 7680.
  QRect rect{100, 50, 640, 480};
  Qt::WindowStates state = Qt::WindowNoState;
  QString objectName() const { return name; }
  QRect geometry() const { return rect; }
  void setGeometry(int x, int y, int w, int h) { rect = QRect(x, y, w, h); }
  Qt::WindowStates windowState() const { return state; }
  void setWindowState(Qt::WindowStates s) { state = s; }
  int logicalDpiX() const { return 120; }
  int logicalDpiY() const { return 120; }
};

class FormPos : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    QFile::remove(settingsStoreFile());
  }
  void TearDown() override {
    QFile::remove(settingsStoreFile());
    MatTest::TearDown();
  }
  QString stored(const char* key) {
    return GetSetting(u"MAT318"_qs, u"fmMAT318"_qs, QString::fromLatin1(key), u"(absent)"_qs);
  }
  void store(const char* key, const QString& value) {
    ASSERT_TRUE(SaveSetting(u"MAT318"_qs, u"fmMAT318"_qs, QString::fromLatin1(key), value));
  }
};

TEST_F(FormPos, SavesTwipsAndState) {
  FakeForm form;
  // Maximised is expected back as the stored text 2.
  form.state = Qt::WindowMaximized;
  SaveFormPos(u"MAT318"_qs, form);
  // 12 twips per pixel at 120 DPI.
  EXPECT_EQ(stored("Left"), u"1200"_qs);
  EXPECT_EQ(stored("Top"), u"600"_qs);
  EXPECT_EQ(stored("Width"), u"7680"_qs);
  EXPECT_EQ(stored("Height"), u"5760"_qs);
  EXPECT_EQ(stored("WindowState"), u"2"_qs);
}

TEST_F(FormPos, LoadsWhatIsStored) {
  // Each case gives the stored entries, the start state, and the geometry and state expected after
  // loading; twips divide by 12, so Left 2400 gives 200 and Height 3000 gives 250. A Width that is
  // no number cancels the whole move even though Left is valid, but WindowState still applies, and
  // an unknown state 5 gives a normal window.
  const struct {
    const char* name;
    QList<std::pair<const char*, QString>> entries;
    Qt::WindowStates startState;
    QRect rect;
    Qt::WindowStates state;
  } cases[] = {
      {"nothing stored leaves the window as it is",
       {},
       Qt::WindowNoState,
       {100, 50, 640, 480},
       Qt::WindowNoState},
      {"all four and a state",
       {{"Left", u"2400"_qs},
        {"Top", u"1200"_qs},
        {"Width", u"6000"_qs},
        {"Height", u"3000"_qs},
        {"WindowState", u"0"_qs}},
       Qt::WindowNoState,
       {200, 100, 500, 250},
       Qt::WindowNoState},
      {"missing entries keep the current values",
       {{"Left", u"0"_qs}},
       Qt::WindowNoState,
       {0, 50, 640, 480},
       Qt::WindowNoState},
      {"a state that is not stored comes back",
       {{"Top", u"120"_qs}},
       Qt::WindowMaximized,
       {100, 10, 640, 480},
       Qt::WindowMaximized},
      {"stored minimised",
       {{"WindowState", u"1"_qs}},
       Qt::WindowNoState,
       {100, 50, 640, 480},
       Qt::WindowMinimized},
      {"a value that is no number skips the move only",
       {{"Left", u"12"_qs}, {"Width", u"wide"_qs}, {"WindowState", u"2"_qs}},
       Qt::WindowNoState,
       {100, 50, 640, 480},
       Qt::WindowMaximized},
      {"an unknown state leaves the window normal",
       {{"WindowState", u"5"_qs}},
       Qt::WindowMinimized,
       {100, 50, 640, 480},
       Qt::WindowNoState},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the store per case keeps one case's entries out of the next.
    QFile::remove(settingsStoreFile());
    for (const auto& [key, value] : c.entries) store(key, value);
    FakeForm form;
    form.state = c.startState;
    LoadFormPos(u"MAT318"_qs, form);
    EXPECT_EQ(form.rect, c.rect);
    EXPECT_EQ(form.state, c.state);
  }
  // Unusable stored values are passed over without any message box.
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(FormPos, RealWindowRoundTrip) {
  QWidget window;
  window.setObjectName(u"fmMAT318"_qs);
  window.setGeometry(130, 70, 420, 310);
  SaveFormPos(u"MAT318"_qs, window);
  // The expected width uses the widget's own DPI, so the check holds on any screen.
  EXPECT_EQ(stored("Width"), QString::number(pixelsToTwips(420, window.logicalDpiX())));
  window.setGeometry(0, 0, 100, 100);
  // The window is maximised before loading, so the stored normal state must override it.
  window.setWindowState(Qt::WindowMaximized);
  LoadFormPos(u"MAT318"_qs, window);
  EXPECT_EQ(window.geometry(), QRect(130, 70, 420, 310));
  EXPECT_EQ(window.windowState(), Qt::WindowNoState);
}

}  // namespace
}  // namespace mat
