// Stands in for the desktop's URL handlers: QDesktopServices hands every URL
// of the schemes it is set for to this object instead of a browser.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace ztqt::test {

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    explicit UrlCatcher(QStringList schemes = {"http", "https", "mailto", "file"}) : m_schemes(schemes) {
        for (const QString& scheme : m_schemes) QDesktopServices::setUrlHandler(scheme, this, "take");
    }
    ~UrlCatcher() override {
        for (const QString& scheme : m_schemes) QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;

public slots:
    void take(const QUrl& url) { urls << url; }

private:
    QStringList m_schemes;
};

}  // namespace ztqt::test
