#pragma once
// The text styles the window's views share, sized from the desktop's general font as the platform's own
// styles are from its body text: callout a step smaller, captions smaller still, headlines bold. Read when
// a view is made. Main thread (fonts need the running application); throws nothing.

#include <QFont>

namespace texelforge::TextStyle {

QFont body();
QFont callout();
QFont caption();
QFont caption2();
QFont headline();
// A step above body text, for the headings of sheets.
QFont title3();
// The general font at `points`, of that weight.
QFont system(qreal points, QFont::Weight weight = QFont::Normal);
// The font with another weight.
QFont weighted(QFont font, QFont::Weight weight);

} // namespace texelforge::TextStyle
