// A desktop session for one test, on the test program's QApplication.
#pragma once

#include <QCoreApplication>
#include <QLabel>

#include "native/qt/session.h"
#include "native/qt/test_callbacks.h"

namespace ztqt::test {

inline ControllerOptions offscreenOptions(int show = 0) {
    ControllerOptions options;
    options.offscreen = true;
    options.show = show;
    options.trayAvailable = [] { return true; };
    return options;
}

class SessionScope {
public:
    explicit SessionScope(ControllerOptions options = offscreenOptions()) {
        resetCalls();
        openSession(std::move(options));
    }
    ~SessionScope() {
        closeSession();
        resetCalls();
    }
    ZTController& controller() { return *ztqt::controller(); }
};

inline base::Json doc(const char* text) { return base::Json::parse(text); }

// The view's first label whose text starts so; null when none.
inline QLabel* labelStartingWith(QWidget* view, const QString& start) {
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->text().startsWith(start)) return label;
    return nullptr;
}

}  // namespace ztqt::test
