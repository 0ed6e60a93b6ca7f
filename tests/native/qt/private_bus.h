// A D-Bus daemon of the test's own, on a socket in a temporary folder, so no
// test sees the desktop's session bus or another test's.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace ztqt::test {

class PrivateBus {
public:
    enum class Kind { Session, NoServiceFolders };
    explicit PrivateBus(Kind kind = Kind::Session);
    ~PrivateBus();
    // Empty when the daemon did not start.
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

}  // namespace ztqt::test
