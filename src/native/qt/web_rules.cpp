#include "native/qt/web_rules.h"

#include <algorithm>

#include <QDesktopServices>
#include <QDir>

#include "core/build_settings.h"
#include "native/qt/host.h"
#include "native/qt/window_place.h"

namespace ztqt {

namespace {

// Room for a window's title bar, which the frame does not include.
constexpr int kTitleBarAllowance = 40;

bool schemeIn(const QUrl& url, std::initializer_list<const char*> schemes) {
    if (!url.isValid()) return false;
    for (const char* scheme : schemes)
        if (url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

bool pageUrlAllowed(const QUrl& url) { return schemeIn(url, {"http", "https"}) && !url.host().isEmpty(); }

bool linkUrlAllowed(const QUrl& url) {
    return pageUrlAllowed(url) || (schemeIn(url, {"mailto"}) && !url.path().isEmpty());
}

void openLink(const QUrl& url) {
    if (!linkUrlAllowed(url)) {
        logLine("ссылка не открыта: " + url.toString().left(200).toStdString());
        return;
    }
    QDesktopServices::openUrl(url);
}

bool captureAllowed(const QUrl& origin, CaptureAsk ask, const QString& serviceHost) {
    return ask.audio && !ask.video && origin.scheme() == "https" && !serviceHost.isEmpty() &&
           origin.host() == serviceHost;
}

QRect webFrame(int page, const QRect& area) {
    // The frame is the window's inside; its title bar needs room above it.
    const QRect room = area.adjusted(0, kTitleBarAllowance, 0, 0);
    const QSize size = (page == 1 ? QSize(520, 600) : QSize(480, 680)).boundedTo(room.size());
    QPoint corner = centredIn(room, size);
    if (page == 1) corner += QPoint(40, 40);
    // The profile's offset never pushes it past the right or bottom edge.
    corner.setX(std::max(room.left(), std::min(corner.x(), room.right() + 1 - size.width())));
    corner.setY(std::max(room.top(), std::min(corner.y(), room.bottom() + 1 - size.height())));
    return QRect(corner, size);
}

QSize webMinimumSize(const QRect& frame) { return QSize(360, 420).boundedTo(frame.size()); }

QString webDataFolder() {
    // The same folder as the core's data folder, which this module cannot link.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.startsWith('/')) config = QDir::homePath() + "/.config";
    return config + "/" + QString::fromUtf8(core::kAppFolderName.data(), int(core::kAppFolderName.size())) +
           "/web";
}

}  // namespace ztqt
