#include "native/qt/tray_badge.h"

#include <QPainter>
#include <QPixmap>

namespace ztqt {

namespace {

QPixmap drawBadge(const QIcon& icon, int side, const QString& badge) {
    QPixmap pixmap = icon.pixmap(side, side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A disc over the top right corner, wide enough for the count's digits.
    const qreal height = side * 0.62;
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

}  // namespace

QColor badgeColor() { return QColor(0xd9, 0x30, 0x25); }

QIcon badgedIcon(const QIcon& icon, const QString& badge) {
    if (badge.isEmpty()) return icon;
    QIcon out;
    for (int side : {16, 22, 32, 48, 64}) out.addPixmap(drawBadge(icon, side, badge));
    return out;
}

}  // namespace ztqt
