// The built agent as a seller meets a chat answer: the demo service beside
// it, a notification service on a private bus, and the agent's own snapshot
// reports to see its tray and window by.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

#include <httplib.h>

#include "demo_service.h"
#include "demo_support.h"
#include "native/qt/notify_server.h"
#include "native/qt/private_bus.h"
#include "testkit/background.h"
#include "testkit/child.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"

namespace ztqt::test {
namespace {

// The newest snapshot report under the prefix, empty before the first.
QString latestReport(const std::string& prefix) {
    QString last;
    for (int k = 1;; ++k) {
        QFile file(QString::fromStdString(prefix + "-" + std::to_string(k) + "-menu.txt"));
        if (!file.open(QIODevice::ReadOnly)) return last;
        last = QString::fromUtf8(file.readAll());
    }
}

// Waits in real time, with the test's event loop running (the notification
// service and the bus daemon live beside it).
bool reportShows(const std::string& prefix, const QString& text, int ms = 30000) {
    return QTest::qWaitFor([&] { return latestReport(prefix).contains(text); }, ms);
}

TEST(AgentChat, AnAnswerBringsTheLineTheCountAndANotificationThatOpensTheChat) {
    testkit::Sandbox sandbox;
    demo::Service service;
    service.setPollEvery(1);
    service.setFeature("chat", true);
    demo::Support support{service};
    testkit::HttpServer http;
    service.install(http.server());
    support.install(http.server());
    http.start();
    service.addCode("CHAT-CODE");
    const testkit::ChildResult paired =
        testkit::runChild(testkit::agentPath(), {"pair", "CHAT-CODE"}, {"ZENTREL_SERVER=" + http.url()});
    ASSERT_EQ(paired.status, 0) << paired.err;

    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    NotifyServer notifications(bus.address());
    ASSERT_TRUE(notifications.registered());

    const std::string runDir = sandbox.path("run");
    ASSERT_EQ(::mkdir(runDir.c_str(), 0700), 0);
    const std::string shots = sandbox.path("shot");
    // On screen as far as notifications go (no ZENTREL_TEST_OFFSCREEN), on
    // the off-screen platform for want of a display.
    testkit::Background agent(
        testkit::agentPath(), {},
        {"QT_QPA_PLATFORM=offscreen", "ZENTREL_TEST_OFFSCREEN", "DISPLAY", "WAYLAND_DISPLAY",
         "DBUS_SESSION_BUS_ADDRESS=" + bus.address().toStdString(), "XDG_RUNTIME_DIR=" + runDir,
         "ZENTREL_SERVER=" + http.url(), "ZENTREL_USB_DIRECT=0", "ZENTREL_TEST_TIMESCALE=20",
         "ZENTREL_SNAPSHOT=" + shots, "ZENTREL_TEST_EXTRA=200"},
        sandbox.path("agent.log"));
    ASSERT_TRUE(reportShows(shots, "чат: ряд виден, строка «», непрочитанных 0"));
    EXPECT_TRUE(notifications.calls().empty());

    // As the demo page's answer form posts it.
    httplib::Client page("127.0.0.1", http.port());
    const auto posted = page.Post("/chat/answer", "text=Здравствуйте!", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);

    ASSERT_TRUE(reportShows(shots,
                            "чат: ряд виден, строка «Новый ответ в чате», непрочитанных 1, на Доке «1», у "
                            "значка « 1»"));
    EXPECT_TRUE(latestReport(shots).contains("\nЧат с Tolvane — новый ответ\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.calls().size() == 1; }, 10000));
    const NotifyCall shown = notifications.calls()[0];
    EXPECT_EQ(shown.app, "Tolvane");
    EXPECT_EQ(shown.summary, "Tolvane");
    EXPECT_EQ(shown.body, "Новый ответ в чате.");
    EXPECT_FALSE(reportShows(shots, "окно 0:", 500)) << "no chat window before the click";

    const int passes = support.passesGiven();
    notifications.click(shown.id);
    EXPECT_TRUE(reportShows(
        shots, QString("окно 0: «Чат с Tolvane», адрес %1/chat\n").arg(QString::fromStdString(http.url()))))
        << latestReport(shots).toStdString();
    EXPECT_EQ(support.passesGiven(), passes + 1) << "the chat window takes a fresh pass";
    EXPECT_EQ(notifications.calls().size(), 1u) << "the answer is announced once";
    agent.stop();
}

}  // namespace
}  // namespace ztqt::test
