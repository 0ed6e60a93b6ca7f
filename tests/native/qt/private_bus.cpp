#include "native/qt/private_bus.h"

#include <QFile>

#include "testkit/sandbox.h"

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

// Started by fork and exec rather than QProcess, whose spawning under the
// thread sanitizer marks this process as a forked child; the daemon prints
// its address as its first line.
PrivateBus::PrivateBus(Kind kind) {
    const std::string folder = m_dir.path().toStdString();
    std::vector<std::string> args = {"--nofork", "--print-address", "--address=unix:path=" + folder + "/bus"};
    if (kind == Kind::Session)
        args.push_back("--session");
    else
        args.push_back("--config-file=" + writeBareConfig(m_dir.path()).toStdString());
    const std::string output = folder + "/daemon.out";
    m_daemon = std::make_unique<testkit::Background>("/usr/bin/dbus-daemon", args, std::vector<std::string>{},
                                                     output);
    std::string line;
    testkit::waitUntil(
        [&] {
            const std::string text = testkit::slurp(output);
            const size_t end = text.find('\n');
            if (end != std::string::npos) line = text.substr(0, end);
            return !line.empty() || !m_daemon->running();
        },
        std::chrono::seconds(5));
    m_address = QString::fromStdString(line).trimmed();
}

PrivateBus::~PrivateBus() = default;

}  // namespace ztqt::test
