/*
 * Paints the label printer with vector calls and hands it out through an icon engine, so a
 * requested size gets its own sharp drawing. Nothing is cached here: a repaint draws the picture
 * again. menuIcon() uses the same engine when the theme has no icon.
 */
#include "native/qt/menu_icon.h"

#include <algorithm>

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ztqt {

namespace {

QPixmap drawIcon(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below use a 64 × 64 grid: at side 32 the factor is 0.5, and the body, 52 wide,
    // takes 26 pixels.
    p.scale(side / 64.0, side / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x6c, 0xb0));
    p.drawRoundedRect(QRectF(6, 18, 52, 30), 6, 6);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16, 6, 32, 16));
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2));
    QPainterPath label;
    label.addRoundedRect(QRectF(16, 38, 32, 22), 2, 2);
    p.fillPath(label, Qt::white);
    p.drawPath(label);
    p.drawLine(QPointF(21, 45), QPointF(43, 45));
    p.drawLine(QPointF(21, 51), QPointF(36, 51));
    return pixmap;
}

// Drawn at the size asked for, when asked: an icon of eight ready pixmaps
// up to 256 × 256 held a third of a megabyte for every window and tray
// that shows it.
class DrawnIcon : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->drawPixmap(rect, drawIcon(std::min(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return drawIcon(std::min(size.width(), size.height()));
    }
    // The picture is square, so the shorter side decides: 100 × 40 gives 40 × 40.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : {16, 22, 32, 36, 48, 64, 128, 256}) sizes << QSize(side, side);
        return sizes;
    }
    // The engine has no state, so a new one is a full copy.
    QIconEngine* clone() const override { return new DrawnIcon; }
};

}  // namespace

// QIcon takes ownership of the engine.
QIcon appIcon() { return QIcon(new DrawnIcon); }

QIcon menuIcon() {
    QIcon themed = QIcon::fromTheme("tolvane");
    return themed.isNull() ? appIcon() : themed;
}

}  // namespace ztqt
