// A D-Bus daemon of the test's own, on a socket in a temporary folder, so no
// test sees the desktop's session bus or another test's.
#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "testkit/background.h"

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
    std::unique_ptr<testkit::Background> m_daemon;
    QString m_address;
};

}  // namespace ztqt::test
