// Placing controls at frames given with the origin at the bottom left of the
// parent (y growing upwards), and the few label and button looks the window uses.
#pragma once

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

void setLabelColor(QLabel* label, bool red);

// A text from the document as a wrapping label of that font and width shows
// it: a size such as "58 × 40 мм" never breaks inside, and a run too wide for
// a line (a long file name) may break anywhere rather than run past the edge.
QString breakableText(const QString& text, const QFontMetrics& metrics, int width);
void setWrappedText(QLabel* label, const QString& text);

}  // namespace ztqt
