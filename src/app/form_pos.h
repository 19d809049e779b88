#pragma once
// Saving and restoring a window's place in the per-user settings store: application
// appName, section = the window's objectName, keys Left, Top, Width, Height (twips, as
// decimal text) and WindowState (0 normal, 1 minimised, 2 maximised). Works on any
// QWidget-like window (objectName, geometry, setGeometry, windowState, setWindowState,
// logicalDpiX/Y); pixels become twips through the window's logical DPI here and nowhere
// else. Left and Top are the window's geometry position, Width and Height its inner size,
// so a saved place comes back exactly.
#include <QRect>
#include <QString>

#include <cmath>
#include <optional>

#include "app/run_error.h"

namespace mat {

// A window's place in twips and its state in the suite's numbers.
struct FormPlacement {
  long left = 0, top = 0, width = 0, height = 0;
  int windowState = 0;
};

inline constexpr int kTwipsPerInch = 1440;

inline long pixelsToTwips(int pixels, int dpi) {
  return std::lround(static_cast<double>(pixels) * kTwipsPerInch / (dpi > 0 ? dpi : 96));
}
inline int twipsToPixels(double twips, int dpi) {
  return static_cast<int>(std::lround(twips * (dpi > 0 ? dpi : 96) / kTwipsPerInch));
}

// Writes Left, Top, Width, Height and WindowState in that order. Throws RunError 75 when
// the store cannot be written (SaveFormPos has no handler of its own).
void saveFormPlacement(const QString& appName, const QString& formName, const FormPlacement& p);

// The stored place, each of Left, Top, Width, Height defaulting to current's; nullopt
// when a stored value is no number (the window then stays where it is).
std::optional<FormPlacement> storedFormPlace(const QString& appName, const QString& formName,
                                             const FormPlacement& current);

// The stored WindowState with the given default; nullopt when it is not 0, 1 or 2.
std::optional<int> storedWindowState(const QString& appName, const QString& formName,
                                     int defaultState);

inline int suiteWindowState(Qt::WindowStates states) {
  if (states.testFlag(Qt::WindowMinimized)) return 1;
  if (states.testAnyFlags(Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
  return 0;
}

inline Qt::WindowStates qtWindowState(int suiteState) {
  return suiteState == 1   ? Qt::WindowMinimized
         : suiteState == 2 ? Qt::WindowMaximized
                           : Qt::WindowNoState;
}

template <class Form>
FormPlacement formPlacement(const Form& form) {
  const QRect g = form.geometry();
  return {pixelsToTwips(g.x(), form.logicalDpiX()), pixelsToTwips(g.y(), form.logicalDpiY()),
          pixelsToTwips(g.width(), form.logicalDpiX()),
          pixelsToTwips(g.height(), form.logicalDpiY()), suiteWindowState(form.windowState())};
}

template <class Form>
void SaveFormPos(const QString& appName, const Form& form) {
  saveFormPlacement(appName, form.objectName(), formPlacement(form));
}

// Restores the place saved by SaveFormPos; missing or unreadable entries leave the window
// as it is. Never reports an error.
template <class Form>
void LoadFormPos(const QString& appName, Form& form) {
  int remembered = 0;
  ignoreErrors({
      [&] {
        remembered = suiteWindowState(form.windowState());
        if (remembered != 0) form.setWindowState(Qt::WindowNoState);
      },
      [&] {
        const FormPlacement current = formPlacement(form);
        if (const auto p = storedFormPlace(appName, form.objectName(), current))
          form.setGeometry(twipsToPixels(p->left, form.logicalDpiX()),
                           twipsToPixels(p->top, form.logicalDpiY()),
                           twipsToPixels(p->width, form.logicalDpiX()),
                           twipsToPixels(p->height, form.logicalDpiY()));
      },
      [&] {
        if (const auto s = storedWindowState(appName, form.objectName(), remembered))
          form.setWindowState(qtWindowState(*s));
      },
  });
}

}  // namespace mat
