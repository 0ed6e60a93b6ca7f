// The web windows of a build without Qt WebEngine: the desktop's browser.
#include <QDesktopServices>

#include "native/qt/web_windows.h"

namespace ztqt {

// The record is made before show() runs and whatever show() does, so a page that was not displayed
// is still known. Opening a page again overwrites its title and address.
void WebWindows::open(int page, const QUrl& url, const QString& title, bool activate) {
    m_shown[page] = {title, url.toString()};
    show(page, url, title, activate);
}

namespace {

class BrowserWindows : public WebWindows {
public:
    explicit BrowserWindows(bool offscreen) : m_offscreen(offscreen) {}
    bool chatActive() const override { return false; }
    QWidget* window(int) const override { return nullptr; }

protected:
    void show(int, const QUrl& url, const QString&, bool) override {
        // Off-screen only the desktop call is left out; open() has already recorded the page.
        if (!m_offscreen) QDesktopServices::openUrl(url);
    }

private:
    bool m_offscreen;
};

}  // namespace

std::unique_ptr<WebWindows> browserWindows(bool offscreen) {
    return std::make_unique<BrowserWindows>(offscreen);
}

}  // namespace ztqt
