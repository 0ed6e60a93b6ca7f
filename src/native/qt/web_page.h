// A web page of the chat or profile window under the agent's rules: clicked
// links and new windows go to the desktop's handler, script prompts are
// cancelled, and nothing is granted but the service's microphone. Main thread.
#pragma once

#include <QWebEnginePage>

namespace ztqt {

class ZTWebPage : public QWebEnginePage {
    Q_OBJECT

public:
    ZTWebPage(QWebEngineProfile* profile, QString serviceHost, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& value,
                          QString* result) override;

private:
    void decideFeature(const QUrl& origin, Feature feature);

    QString m_serviceHost;
};

}  // namespace ztqt
