#include "native/qt/private_bus.h"

#include <QFile>

namespace ztqt::test {

namespace {

// A session bus that knows no service folders: nothing can be started on
// demand, so a name has an owner only when someone on the bus took it.
QString writeBareConfig(const QString& folder) {
    QString path = folder + "/bus.conf";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    return path;
}

}  // namespace

PrivateBus::PrivateBus(Kind kind) {
    QStringList args = {"--nofork", "--print-address"};
    if (kind == Kind::Session)
        args << "--session"
             << "--address=unix:path=" + m_dir.path() + "/bus";
    else
        args << "--config-file=" + writeBareConfig(m_dir.path())
             << "--address=unix:path=" + m_dir.path() + "/bus";
    m_daemon.start("dbus-daemon", args);
    if (!m_daemon.waitForStarted(5000)) return;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

}  // namespace ztqt::test
