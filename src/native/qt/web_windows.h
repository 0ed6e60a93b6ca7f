// The chat (page 0) and profile (page 1) windows. Two builds: web windows on
// Qt WebEngine, or the desktop's browser. Either keeps, per page, the title
// and URL it was last asked to show. Main thread only.
#pragma once

#include <map>
#include <memory>

#include <QString>
#include <QUrl>

class QWidget;

namespace ztqt {

struct WebShown {
    QString title;
    QString url;
};

class WebWindows {
public:
    virtual ~WebWindows() = default;
    // Shows the page; activate brings its window to the front.
    void open(int page, const QUrl& url, const QString& title, bool activate);
    // The seller is looking at the chat: its window is the active one.
    virtual bool chatActive() const = 0;
    // The page's window, null in the browser build or before the first open.
    virtual QWidget* window(int page) const = 0;
    std::map<int, WebShown> shown() const { return m_shown; }

protected:
    virtual void show(int page, const QUrl& url, const QString& title, bool activate) = 0;

private:
    std::map<int, WebShown> m_shown;
};

// The desktop's browser opens the page (nothing in the off-screen mode).
std::unique_ptr<WebWindows> browserWindows(bool offscreen);
// The build's choice; ZENTREL_NO_WEBENGINE=1 takes the browser in either.
std::unique_ptr<WebWindows> makeWebWindows(bool offscreen);

}  // namespace ztqt
