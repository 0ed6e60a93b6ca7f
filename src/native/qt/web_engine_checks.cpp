// What the web engine needs before it may start, looked at without loading
// it: a refusal here costs the seller the web windows, never the agent.
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>

#include "native/qt/web_module.h"

namespace ztqt {

namespace {

bool sandboxTurnedOff() {
    return qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == "1" ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

// Where the helper process reads its Qt paths: its own qt.conf when the
// program has one (a bundle), else the system's Qt.
QString helperProblem() {
    const QString helpers = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath);
    const QString helper = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH", helpers + "/QtWebEngineProcess");
    if (!QFileInfo(helper).isExecutable()) return "нет " + helper;
    const bool bundled = QFileInfo::exists(QCoreApplication::applicationDirPath() + "/qt.conf");
    const QString helperConf = QFileInfo(helper).absolutePath() + "/qt.conf";
    if (bundled && !QFileInfo::exists(helperConf)) return "нет " + helperConf;
    return {};
}

QString resourcesProblem() {
    QString folder = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH");
    if (folder.isEmpty()) folder = QLibraryInfo::path(QLibraryInfo::DataPath) + "/resources";
    const QString pak = folder + "/qtwebengine_resources.pak";
    return QFileInfo::exists(pak) ? QString() : "нет " + pak;
}

// Chromium ends the whole process when it finds no keyboard layouts (the
// desktop's xkb-data); off-screen it never asks for them.
QString keyboardProblem() {
    if (QGuiApplication::platformName() == "offscreen") return {};
    QString root = qEnvironmentVariable("XKB_CONFIG_ROOT", "/usr/share/X11/xkb");
    return QFileInfo::exists(root + "/rules/evdev") ? QString() : "нет раскладок клавиатуры в " + root;
}

}  // namespace

QString engineCannotStart() {
    // Chromium refuses to run as root with its sandbox, and turning the
    // sandbox off is the person's choice (QTWEBENGINE_DISABLE_SANDBOX=1),
    // never this program's.
    if (::geteuid() == 0 && !sandboxTurnedOff()) return "Tolvane запущен от root, веб-движок так не работает";
    for (auto check : {helperProblem, resourcesProblem, keyboardProblem})
        if (QString problem = check(); !problem.isEmpty()) return problem;
    return {};
}

}  // namespace ztqt
