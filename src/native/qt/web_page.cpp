/*
 * Decides what a web page may do. Requests reach the page in two ways: as engine signals connected
 * in the constructor, and as virtual calls. Links from both end in openLink and capture requests
 * in captureAllowed, so those rules stay in web_rules.
 */
#include "native/qt/web_page.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineView>

#include "native/qt/web_rules.h"

namespace ztqt {

ZTWebPage::ZTWebPage(QWebEngineProfile* profile, QString serviceHost, QObject* parent)
    : QWebEnginePage(profile, parent), m_serviceHost(std::move(serviceHost)) {
    // Left unopened, the request makes no page: the link goes to the browser.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest& request) { openLink(request.requestedUrl()); });
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &ZTWebPage::decideFeature);
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

bool ZTWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool) {
    // Loads started by the program, redirects and form posts come with other types and stay in the
    // page; refusing them too would stop the window's own first load.
    if (type != NavigationTypeLinkClicked) return true;
    openLink(url);
    return false;
}

void ZTWebPage::javaScriptAlert(const QUrl&, const QString& message) {
    QMessageBox box(QWebEngineView::forPage(this));
    box.setText(message);
    box.addButton("OK", QMessageBox::AcceptRole);
    // exec runs a nested event loop, so other window events are handled before it returns.
    box.exec();
}

bool ZTWebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    QMessageBox box(QWebEngineView::forPage(this));
    box.setText(message);
    QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
    box.addButton("Отмена", QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    // Escape or closing the box counts as the reject button, so only OK gives true.
    return box.clickedButton() == ok;
}

// False tells the script the prompt was cancelled; the result string is left unwritten.
bool ZTWebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) { return false; }

void ZTWebPage::decideFeature(const QUrl& origin, Feature feature) {
    // A request for microphone and camera together sets both flags and is refused whole. Features
    // other than capture leave both false and are refused too.
    CaptureAsk ask{feature == MediaAudioCapture || feature == MediaAudioVideoCapture,
                   feature == MediaVideoCapture || feature == MediaAudioVideoCapture};
    bool granted = captureAllowed(origin, ask, m_serviceHost);
    setFeaturePermission(origin, feature, granted ? PermissionGrantedByUser : PermissionDeniedByUser);
}

}  // namespace ztqt
