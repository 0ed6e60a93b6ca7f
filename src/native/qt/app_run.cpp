// appRun (zt_app_run) and the session it holds for the life of the event loop.
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPalette>
#include <QTimer>
#include <QTranslator>

#include "native/qt/headless.h"
#include "native/qt/hop.h"
#include "native/qt/host.h"
#include "native/qt/second_instance.h"
#include "native/qt/session.h"
#include "native/qt/window_functions.h"

namespace ztqt {

namespace {

ZTController* theController = nullptr;
InstanceServer* theServer = nullptr;
std::atomic<bool> offscreenFlag{false};
std::mutex pendingMutex;
QStringList pendingFiles;

bool offscreenRequested() {
    const char* value = std::getenv("ZENTREL_TEST_OFFSCREEN");
    return value && std::string_view(value) == "1";
}

// The Tolvane.app layout: the program in Contents/MacOS of its bundle.
bool runsFromBundle() {
    QDir folder = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath().section('/', 0, -2);
    if (folder.dirName() != "MacOS" || !folder.cdUp()) return false;
    return folder.dirName() == "Contents";
}

void startInstanceServer() {
    theServer = new InstanceServer();
    QObject::connect(theServer, &InstanceServer::showRequested, theController, &ZTController::showWindow);
    QObject::connect(theServer, &InstanceServer::filesOpened, theController, &ZTController::openFiles);
    theServer->listen();
}

}  // namespace

// ZENTREL_TEST_DARK=1: the look of a desktop with a dark theme, for the
// pictures of scripts/screenshot.sh (Qt 6.4 takes no dark palette from GNOME).
void useDarkLookWhenAsked() {
    const char* value = std::getenv("ZENTREL_TEST_DARK");
    if (!value || std::string_view(value) != "1") return;
    QApplication::setStyle("Fusion");
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(dark);
}

// Every text of the agent is Russian; Qt's own (dialog buttons, a field's
// context menu, the file dialog) follow from its Russian catalogues.
int loadQtTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    int installed = 0;
    for (const char* catalogue : {"qtbase_ru", "qtwebengine_ru"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(catalogue, folder) && QCoreApplication::installTranslator(translator))
            ++installed;
        else
            delete translator;
    }
    if (installed == 0) logLine("окно: нет русских переводов Qt в " + folder.toStdString());
    return installed;
}

void launchSession() {
    if (!theController) return;
    startInstanceServer();
    theController->launch();
    QStringList files = takePendingFiles();
    if (!files.isEmpty()) theController->openFiles(files);
}

void stopInstanceSignal() {
    if (theServer) theServer->stop();
}

void resumeInstanceSignal() {
    if (theServer) theServer->listen();
}

void openSession(ControllerOptions options) {
    offscreenFlag = options.offscreen;
    startHops();
    theController = new ZTController(std::move(options));
}

void closeSession() {
    stopHops();
    delete theServer;
    theServer = nullptr;
    delete theController;
    theController = nullptr;
    offscreenFlag = false;
}

ZTController* controller() { return theController; }

bool offscreenMode() { return offscreenFlag; }

void setPendingFiles(const QStringList& paths) {
    std::lock_guard lock(pendingMutex);
    pendingFiles = paths;
}

QStringList takePendingFiles() {
    std::lock_guard lock(pendingMutex);
    QStringList files;
    files.swap(pendingFiles);
    return files;
}

void appRun(int32_t quiet, int32_t show_mode) {
    useOffscreenPlatformWhenHeadless();
    static int argc = 1;
    static char name[] = "Tolvane";
    static char* argv[] = {name, nullptr};
    // No OpenGL context shared from the start: Qt WebEngine would like one,
    // but making it loads the GPU driver (with llvmpipe, LLVM and 30 threads)
    // into every agent. The web module's pages draw without the GPU instead.
    // Nothing outside the data folder: no shader cache in the shared ~/.cache,
    // which uninstalling could not name.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("Tolvane");
    QGuiApplication::setDesktopFileName("tolvane");
    loadQtTranslations(app);
    useDarkLookWhenAsked();
    ControllerOptions options;
    options.quiet = quiet != 0;
    options.show = show_mode >= 0 && show_mode < 3 ? show_mode : 0;
    options.offscreen = offscreenRequested();
    options.bundled = runsFromBundle();
    openSession(std::move(options));
    QTimer::singleShot(0, &app, launchSession);
    app.exec();
    closeSession();
}

void openFiles(const char* paths) {
    QStringList list = QString::fromUtf8(paths ? paths : "").split('\n', Qt::SkipEmptyParts);
    setPendingFiles(list);
}

}  // namespace ztqt
