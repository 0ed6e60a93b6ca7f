// Placing controls at frames given with the origin at the bottom left of the
// parent (y growing upwards), and the few label and button looks the window uses.
#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ztqt {

struct Frame {
    int x, y, width, height;
};

// y_qt = parentHeight - y - height.
void place(QWidget* widget, int parentHeight, Frame frame);

enum class Tone { normal, secondary };

// A wrapping, non-selectable label in the system font of pixelSize.
QLabel* makeLabel(QWidget* parent, int parentHeight, Frame frame, const QString& text, int pixelSize,
                  Tone tone = Tone::normal, bool bold = false);
QPushButton* makeButton(QWidget* parent, int parentHeight, Frame frame, const QString& title);
QCheckBox* makeCheckBox(QWidget* parent, int parentHeight, Frame frame, const QString& title);
// A plain child view that holds a section or a row.
QWidget* makeSection(QWidget* parent, int parentHeight, Frame frame);

void setLabelColor(QLabel* label, bool red);

}  // namespace ztqt
