// Lengths of the windows' design are twips, 1440 an inch. The screen has
// 1440 / its logical dpi twips a pixel: 15 at 96 dpi, 12 at 120, 10 at 144,
// so that on a screen of larger fonts a window keeps its proportions. Every
// conversion of the windows between twips and pixels is one of these.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace cliente {

// The screen's logical dpi as the toolkit reports it; 96 without a screen.
double PuntosPorPulgada();
// The screen's twips per pixel: 1440 / its logical dpi.
double TwipsPorPixel();

// Twips to pixels, cut towards zero (at 96 dpi the whole pixels of 15
// twips each).
int aPixeles(int twips);
QPoint aPixeles(QPoint twips);
QSize aPixeles(QSize twips);
QRect aPixeles(const QRect& twips);
// Pixels to twips, taken up to the next whole twip away from zero, so that
// a length of pixels converted to twips and back is the same length.
int aTwips(int pixeles);
QPoint aTwips(QPoint pixeles);
QSize aTwips(QSize pixeles);

} // namespace cliente
