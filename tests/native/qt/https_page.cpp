/*
 * Serves one fixed page over TLS from a loopback port the system picks. The constructor makes a
 * key and certificate in the temporary folder, loads both into the server and starts listening;
 * the port is set only once all of that has worked. Each accepted socket then gathers its own
 * request, gets the page and is closed.
 */
#include "native/qt/https_page.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace ztqt::test {

namespace {

bool makeCertificate(const QString& folder) {
    QProcess openssl;
    // Self-signed, so a client that checks certificates must be told to accept it; -nodes leaves
    // the key unencrypted, so it loads without a passphrase.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=test", "-keyout", folder + "/key.pem", "-out", folder + "/cert.pem"});
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

HttpsPage::HttpsPage(QByteArray html) : m_html(std::move(html)) {
    if (!makeCertificate(m_dir.path())) return;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readAll(m_dir.path() + "/cert.pem")));
    config.setPrivateKey(QSslKey(readAll(m_dir.path() + "/key.pem"), QSsl::Rsa));
    m_server.setSslConfiguration(config);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) answer(socket);
    });
    if (m_server.listen(QHostAddress::LocalHost, 0)) m_port = m_server.serverPort();
}

// Every request gets the page; the connection closes after it.
void HttpsPage::answer(QSslSocket* socket) {
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
        // A request may arrive in pieces, so the bytes so far stay on the socket until the blank
        // line ending the headers shows up.
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n")) return;
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
            "Content-Length: " +
            QByteArray::number(m_html.size()) + "\r\n\r\n" + m_html);
        // Closes only after the queued response has been written out.
        socket->disconnectFromHost();
    });
}

}  // namespace ztqt::test
