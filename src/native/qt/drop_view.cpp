/*
 * A widget that takes local files dropped on it and passes their paths to a callback. Drag enter
 * decides once whether there is a usable file and keeps the answer in m_hot, which move events
 * follow and which shows the frame. Leaving or dropping clears it.
 */
#include "native/qt/drop_view.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace ztqt {

// Null data, or data without URLs, gives an empty list. Web links are skipped and the order of the
// files is kept.
QStringList droppedPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        QString path = url.toLocalFile();
        if (!path.isEmpty()) paths << path;
    }
    return paths;
}

namespace {

// The rounded frame of a drag over the window; it lets every mouse event
// through to the controls below.
class Highlight : public QWidget {
public:
    explicit Highlight(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(0.8);
        painter.setPen(QPen(accent, 3));
        QPainterPath path;
        // The pen is 3 wide and centred on the path, so 1.5 lies outside it; the inset of 3 keeps
        // the stroke from being cut at the edge.
        path.addRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 8, 8);
        painter.drawPath(path);
    }
};

}  // namespace

ZTDropView::ZTDropView(QWidget* parent) : QWidget(parent), m_highlight(new Highlight(this)) {
    setAcceptDrops(true);
}

void ZTDropView::setHot(bool hot) {
    m_hot = hot;
    m_highlight->setGeometry(rect());
    // Children added after the constructor lie above the frame, so it is brought to the front
    // again.
    m_highlight->raise();
    m_highlight->setVisible(hot);
}

void ZTDropView::resizeEvent(QResizeEvent*) { m_highlight->setGeometry(rect()); }

void ZTDropView::dragEnterEvent(QDragEnterEvent* event) {
    setHot(!droppedPaths(event->mimeData()).isEmpty());
    if (m_hot) {
        // Copy, whatever the source proposed: a move could make the source remove the user's file.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ZTDropView::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_hot) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ZTDropView::dragLeaveEvent(QDragLeaveEvent*) { setHot(false); }

void ZTDropView::dropEvent(QDropEvent* event) {
    // Cleared first, so the highlight is already off when the callback runs.
    setHot(false);
    QStringList paths = droppedPaths(event->mimeData());
    // The paths are read again from the drop itself and go out as one text, one path per line;
    // with no path or no callback set, nothing is called.
    if (!paths.isEmpty() && m_onDrop) m_onDrop(paths.join('\n'));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

}  // namespace ztqt
