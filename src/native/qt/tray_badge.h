// The tray icon with the chat's unread count drawn on it: the tray has no
// title beside the icon, so the count goes on the picture.
#pragma once

#include <QIcon>
#include <QString>

namespace ztqt {

// The icon unchanged for an empty badge.
QIcon badgedIcon(const QIcon& icon, const QString& badge);
// The colour of the badge's disc, for whoever checks the picture.
QColor badgeColor();
// The icon with a warning triangle over its bottom right corner.
QIcon warnedIcon(const QIcon& icon);
QColor warningColor();

}  // namespace ztqt
