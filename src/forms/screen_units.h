#pragma once
// Screen measures of the forms: the suite states places and sizes in twips (1440 per
// inch) and colours as &H00BBGGRR values. They are converted here, at the edge, through
// the primary screen's logical DPI, so every window keeps its designed proportions.
#include <QColor>
#include <QRect>

class QWidget;

namespace mat {

inline constexpr int kTwipsPerInch = 1440;

// The logical DPI of the primary screen; 96 when no screen is known.
double logicalDpi();

// Twips to device-independent pixels, rounded to the nearest pixel.
int twipsToPx(int twips);
// Pixels to twips, rounded to the nearest twip.
int pxToTwips(int px);

// Places and sizes a widget by its designed twips rectangle (left, top, width, height).
void placeTwips(QWidget* w, int left, int top, int width, int height);

// A colour value of the form &H00BBGGRR (red in the low byte).
QColor vbColor(long value);
// The colour back in the form &H00BBGGRR.
long vbColorValue(const QColor& c);

// Colour n (0 to 15) of the 16-colour palette; 12 is light red RGB(255, 0, 0).
// An index outside 0..15 gives black.
QColor qbColor(int n);

}  // namespace mat
