// ZTDropView: the window's whole content view as a drop target for files.
// It highlights while printable files are dragged over it and hands the
// dropped paths on as one text joined by line feeds.
#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

class QMimeData;

namespace ztqt {

// The paths of the local file URLs among the dragged data, in their order.
QStringList droppedPaths(const QMimeData* data);

class ZTDropView : public QWidget {
    Q_OBJECT

public:
    explicit ZTDropView(QWidget* parent = nullptr);

    bool hot() const { return m_hot; }
    void setHot(bool hot);
    // Called with the paths joined by "\n" when files are dropped.
    void setOnDrop(std::function<void(const QString&)> onDrop) { m_onDrop = std::move(onDrop); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_hot = false;
    // Drawn above the menu bar and the content, which would hide a frame
    // painted on this view itself.
    QWidget* m_highlight = nullptr;
    std::function<void(const QString&)> m_onDrop;
};

}  // namespace ztqt
