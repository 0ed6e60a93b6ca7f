// Texts longer than their frames: a wrapping label grows downwards to its
// text, whatever lies wholly below it in the same view moves down as far,
// and a view whose children then reach past its frame grows with them, up
// to the window's content. Every run starts again from the frames place()
// gave, so a text that gets short again gives the room back.
#pragma once

class QWidget;

namespace ztqt {

// Moves and sizes the view's placed children; returns the height the view
// needs (at least frameHeight).
int reflow(QWidget* view, int frameHeight);

}  // namespace ztqt
