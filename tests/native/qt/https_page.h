// One page over https on 127.0.0.1 with a certificate made for the test, for
// rules that hold only for the service's own https pages. Served on the
// main thread's event loop.
#pragma once

#include <QSslServer>
#include <QString>
#include <QTemporaryDir>

namespace ztqt::test {

class HttpsPage : public QObject {
public:
    explicit HttpsPage(QByteArray html);
    // 0 when the certificate or the listener could not be had.
    int port() const { return m_port; }

private:
    void answer(QSslSocket* socket);

    QTemporaryDir m_dir;
    QSslServer m_server;
    QByteArray m_html;
    int m_port = 0;
};

}  // namespace ztqt::test
