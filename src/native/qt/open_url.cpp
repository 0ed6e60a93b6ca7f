// openUrl (zt_open_url): the one bridge function that waits for the main thread.
#include <chrono>
#include <future>
#include <memory>

#include <QDesktopServices>
#include <QUrl>

#include "native/qt/hop.h"
#include "native/qt/session.h"
#include "native/qt/window_functions.h"

namespace {

bool isValidUrl(const QUrl& url) { return url.isValid() && !url.scheme().isEmpty(); }

}  // namespace

int32_t ztqt::openUrl(const char* url) {
    QUrl parsed(QString::fromUtf8(url ? url : ""), QUrl::StrictMode);
    if (!isValidUrl(parsed)) return 0;
    if (ztqt::offscreenMode()) return 1;
    // Waiting on the main thread from the main thread would never end.
    if (ztqt::onMainThread()) return 0;
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> opened = answer->get_future();
    // Only the queued work holds the promise, so dropping the work breaks it.
    bool queued = ztqt::hop(
        [answer = std::move(answer), parsed] { answer->set_value(QDesktopServices::openUrl(parsed)); });
    if (!queued) return 0;
    try {
        return opened.get() ? 1 : 0;
    } catch (const std::future_error&) {
        return 0;
    }
}
