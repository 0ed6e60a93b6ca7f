// What the web windows may open and grant, apart from any web engine, so that
// both builds and the notification clicks share one answer.
#pragma once

#include <QRect>
#include <QString>
#include <QUrl>

namespace ztqt {

// A page of the service loads only over http or https.
bool pageUrlAllowed(const QUrl& url);
// A link the seller clicked may also write a letter.
bool linkUrlAllowed(const QUrl& url);
// Opens a clicked link with the desktop's handler, or logs why it does not.
void openLink(const QUrl& url);

struct CaptureAsk {
    bool audio = false;
    bool video = false;
};
// Only the service's own pages over https may record, and only sound.
bool captureAllowed(const QUrl& origin, CaptureAsk ask, const QString& serviceHost);

// The window of a page: the chat centred in the area, the profile 40 to the
// right of and 40 below where it would be centred, so both stay in sight.
// Either shrinks to fit the area with its title bar (a small or scaled screen).
QRect webFrame(int page, const QRect& area);
// The least size a page's window may be dragged to: 360 × 420, or its frame when smaller.
QSize webMinimumSize(const QRect& frame);

// The persistent web profile's folder: "web" in the data folder.
QString webDataFolder();

}  // namespace ztqt
