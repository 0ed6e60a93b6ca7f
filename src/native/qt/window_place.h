// Where the window opens: centred on the screen that holds the pointer, where
// the seller is looking, rather than on whichever screen is the first.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ztqt {

// The index of the screen (by its whole area) that holds the point; 0 when none does.
int screenHolding(const QList<QRect>& screens, QPoint point);
// The top left corner that centres a window of this size in the area; a
// window taller or wider than the area starts at its top or left edge.
QPoint centredIn(const QRect& area, QSize size);
// Moves the window to the centre of the pointer's screen.
void centreOnPointerScreen(QWidget* window);

}  // namespace ztqt
