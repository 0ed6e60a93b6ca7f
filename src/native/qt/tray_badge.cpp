/*
 * Paints marks over copies of the tray icon: a count on a red disc at the top right and an amber
 * warning triangle at the bottom right. Each mark is drawn anew for five icon sizes, in proportion
 * to the side. The two can be combined, badge first: the triangle then covers part of the disc's
 * lower half.
 */
#include "native/qt/tray_badge.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ztqt {

namespace {

QPixmap drawBadge(const QIcon& icon, int side, const QString& badge) {
    QPixmap pixmap = icon.pixmap(side, side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A disc over the top right corner, wide enough for the count's digits.
    const qreal height = side * 0.62;
    // One character gives a circle, and each further one adds 0.4 of the height. At side 32 the
    // height is 19.84, so two characters take about 27.8 and three would take 35.7, which is cut
    // to 32.
    const qreal width = std::min<qreal>(side, height + (badge.size() - 1) * height * 0.4);
    const QRectF disc(side - width, 0, width, height);
    p.setPen(Qt::NoPen);
    p.setBrush(badgeColor());
    p.drawRoundedRect(disc, height / 2, height / 2);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(std::max(6, int(height * 0.8)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(disc, Qt::AlignCenter, badge.size() > 2 ? QString("99+") : badge);
    return pixmap;
}

// An amber triangle with a dark "!", outlined in white so that it stands
// out on dark and light panels alike.
QPixmap drawWarning(const QIcon& icon, int side) {
    QPixmap pixmap = icon.pixmap(side, side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal size = side * 0.66;
    const QRectF box(side - size, side - size, size, size);
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.bottomRight());
    triangle.lineTo(box.bottomLeft());
    triangle.closeSubpath();
    p.setPen(QPen(Qt::white, std::max<qreal>(1, side / 16.0)));
    p.setBrush(warningColor());
    p.drawPath(triangle);
    // The floor keeps the "!" readable on small icons: at side 16 the share would be about 1.37,
    // so 1.5 is used.
    const qreal stroke = std::max<qreal>(1.5, size * 0.13);
    p.setPen(QPen(QColor(0x21, 0x21, 0x21), stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal x = box.center().x();
    p.drawLine(QPointF(x, box.top() + size * 0.38), QPointF(x, box.top() + size * 0.66));
    // With the round cap a single point comes out as a dot as wide as the stroke.
    p.drawPoint(QPointF(x, box.top() + size * 0.83));
    return pixmap;
}

}  // namespace

QColor warningColor() { return QColor(0xf5, 0x9f, 0x00); }

QIcon warnedIcon(const QIcon& icon) {
    QIcon out;
    for (int side : {16, 22, 32, 48, 64}) out.addPixmap(drawWarning(icon, side));
    return out;
}

QColor badgeColor() { return QColor(0xd9, 0x30, 0x25); }

QIcon badgedIcon(const QIcon& icon, const QString& badge) {
    if (badge.isEmpty()) return icon;
    QIcon out;
    for (int side : {16, 22, 32, 48, 64}) out.addPixmap(drawBadge(icon, side, badge));
    return out;
}

}  // namespace ztqt
