/*
 * Converts twips to pixels and back through the primary screen's logical DPI, and colours between
 * QColor and the integer form with red in the low byte. Both twips conversions go through
 * logicalDpi, which falls back to 96.
 */
#include "forms/screen_units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace mat {

double logicalDpi() {
  const QScreen* s = QGuiApplication::primaryScreen();
  const double dpi = s ? s->logicalDotsPerInch() : 0;
  return dpi > 0 ? dpi : 96.0;
}

// For example, 1440 twips at 96 dpi gives 96 px, and 567 twips gives 37.8, which rounds to 38.
int twipsToPx(int twips) { return int(std::lround(twips * logicalDpi() / kTwipsPerInch)); }

int pxToTwips(int px) { return int(std::lround(px * kTwipsPerInch / logicalDpi())); }

void placeTwips(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

QColor vbColor(long value) {
  // Byte 0 is red, byte 1 green and byte 2 blue; any higher bits are ignored.
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

long vbColorValue(const QColor& c) {
  return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}

QColor qbColor(int n) {
  // The classic 16-colour palette: dark colours 0-7, bright ones 8-15.
  static const QRgb palette[16] = {
      qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
      qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
      qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
  // Any index outside 0..15 gives black instead of reading past the table.
  return n >= 0 && n < 16 ? QColor(palette[n]) : QColor(Qt::black);
}

}  // namespace mat
