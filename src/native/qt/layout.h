// Placing controls at frames given with the origin at the bottom left of the
// parent (y growing upwards), and the few label and button looks the window uses.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>

class QCheckBox;
class QFontMetrics;
class QLabel;
class QPushButton;
class QWidget;

namespace ztqt {

struct Frame {
    int x, y, width, height;
};

// y_qt = parentHeight - y - height. The frame is kept with the widget as
// the place it grows from (reflow.h).
void place(QWidget* widget, int parentHeight, Frame frame);
// The frame place() gave, in the parent's top-down coordinates; null when none.
QRect placedFrame(const QWidget* widget);

enum class Tone { normal, secondary };

// A wrapping, non-selectable label in the system font of pixelSize.
QLabel* makeLabel(QWidget* parent, int parentHeight, Frame frame, const QString& text, int pixelSize,
                  Tone tone = Tone::normal, bool bold = false);
QPushButton* makeButton(QWidget* parent, int parentHeight, Frame frame, const QString& title);
QCheckBox* makeCheckBox(QWidget* parent, int parentHeight, Frame frame, const QString& title);
// A plain child view that holds a section or a row.
QWidget* makeSection(QWidget* parent, int parentHeight, Frame frame);

// The chat line: secondary while nothing is unread, else in the error colour.
void setLabelColor(QLabel* label, bool red);

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrast(const QColor& a, const QColor& b);
// Grey text that still reads 4.5:1 against the palette's window.
QColor secondaryColor(const QPalette& palette);
// Red for texts that report a failure, 4.5:1 against a light or dark window.
QColor errorColor(const QPalette& palette);
// A label's text in the error colour, or back in the normal text colour.
void setErrorTone(QLabel* label, bool error);
// A label's text in the secondary colour of a hint, or in the normal one.
void setHintTone(QLabel* label, bool hint);

// A text from the document as a wrapping label of that font and width shows
// it: a size such as "58 × 40 мм" never breaks inside, and a run too wide for
// a line (a long file name) may break anywhere rather than run past the edge.
QString breakableText(const QString& text, const QFontMetrics& metrics, int width);
void setWrappedText(QLabel* label, const QString& text);
// A label's text as it was given, without the marks breakableText adds.
QString unwrappedText(const QLabel* label);

}  // namespace ztqt
