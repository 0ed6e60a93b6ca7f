/*
 * Runs the support features of an app record against a demo service and a fake native layer: the
 * chat and notice loops, the web windows, the support link, the diagnostic report and waitHelp. A
 * test arranges answers or faults, calls the app, then reads the recorded native calls or the text
 * left in the record. The support link and the report leave their message in dropPanel.text while
 * unpaired and in App::msg once paired. Tests that depend on the app's own waits move the fake
 * clock instead of sleeping.
 */
#include <gmock/gmock.h>
#include <algorithm>
#include <condition_variable>

#include "app/agent_fixture.h"
#include "app/claim.h"
#include "app/desktop_calls.h"
#include "app/server_features.h"
#include "app/support_side.h"
#include "app/test_hooks.h"
#include "core/data_dir.h"
#include "support/chat.h"
#include "support/support_settings.h"
#include "testkit/child.h"
#include "testkit/ports.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace app::testing {
namespace {

class Support : public AgentFixture {
protected:
    // Chat state and server features live outside the fixture, so without this reset one test
    // would leak into the next. Links open by default: a result of 1 counts as opened, 0 as not
    // opened.
    Support() {
        support::resetChat();
        setServerFeatures({});
        installDesktopCalls();
        fake::setOpenURLResult(1);
    }
    // The code is added first so that the demo service can accept it. claimCode is given just cfg,
    // so the record's own paired flag is set by hand.
    void claim() {
        demo.addCode("TEST-CODE");
        ASSERT_FALSE(claimCode(cfg, "TEST-CODE"));
        a.paired = true;
    }
    // Copies the string while a.mu is held, so the caller can compare it after the lock is gone.
    // The overload below does the same for the drop panel.
    std::string field(std::string App::*member) {
        std::lock_guard lock(a.mu);
        return a.*member;
    }
    std::string field(std::string DropPanelState::*member) {
        std::lock_guard lock(a.mu);
        return a.dropPanel.*member;
    }
};

TEST_F(Support, StartAgentRunsTheChatAndNoticeLoops) {
    demo.setFeature("chat", true);
    demo.setFeature("notices", true);
    support.answer("Здравствуйте!");
    support.addNotice("Новое в складе", "Печать быстрее.", "file:///etc/passwd");
    support.addNotice("Второе", "", "");
    a.supportLoops = true;
    startPaired();
    ASSERT_TRUE(awaitPolls(1));
    // Time moves only once three waits are on the clock, so the loops are already waiting when it
    // jumps. Ten steps of 2s make 20s, and neither native call may repeat in that time.
    ASSERT_TRUE(clock.awaitSleepers(3));
    for (int i = 0; i < 10; ++i) clock.advance(2s);
    EXPECT_EQ(fake::callsNamed("zt_chat_new").size(), 1u);
    // Two notices become one call: the title and body of the first, with "И ещё 1." for the one
    // left over.
    ASSERT_EQ(fake::callsNamed("zt_notice").size(), 1u);
    EXPECT_EQ(fake::callsNamed("zt_notice")[0].args,
              (std::vector<std::string>{"Новое в складе", "Печать быстрее. И ещё 1.", ""}))
        << "a link that is not a web one is not offered";
    EXPECT_EQ(fake::callsNamed("zt_chat_new")[0].args, std::vector<std::string>{"1"});
    std::lock_guard lock(a.mu);
    EXPECT_EQ(a.stateDocument()["chat"],
              base::Json::parse(R"({"on":true,"line":"Новый ответ в чате","unread":1})"));
}

TEST_F(Support, OpenWebOpensTheChatWithAFreshPassAndTheProfile) {
    claim();
    // Three opens give three windows but two passes: the profile goes through its own link request
    // and does not count as a pass.
    a.openWeb(0);
    a.openWeb(0);
    a.openWeb(1);
    const auto calls = fake::callsNamed("zt_web_open");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"0", http.url() + "/chat", "Чат с Tolvane"}));
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{"1", http.url() + "/profile", "Мои данные"}));
    EXPECT_EQ(support.passesGiven(), 2) << "each chat window takes a fresh pass";

    struct Case {
        int page;
        const char* path;
        const char* msg;
    };
    const Case cases[] = {
        {0, "/agent/chat", "Чат с Tolvane сейчас не открывается: чат на обслуживании"},
        {1, "/agent/profile-link", "Мои данные сейчас не открывается: чат на обслуживании"},
    };
    // Each path is made to answer 503, and the server's own text must follow the window's title in
    // App::msg. The count after the loop stays at 3, as a failed request opens no window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        support.setFault(c.path, {503, "чат на обслуживании"});
        a.openWeb(c.page);
        EXPECT_EQ(field(&App::msg), c.msg);
    }
    EXPECT_EQ(fake::callsNamed("zt_web_open").size(), 3u);
}

TEST_F(Support, SupportOpensTheBotOrNamesIt) {
    openSupport(a);
    ASSERT_EQ(fake::callsNamed("zt_open_url").size(), 1u);
    EXPECT_EQ(fake::callsNamed("zt_open_url")[0].args[0], support::kSupportLink);
    EXPECT_EQ(field(&DropPanelState::text), "");
    // With 0 the link does not open, so the handle is shown instead. The same call writes to the
    // drop panel while unpaired and to App::msg after paired is set.
    fake::setOpenURLResult(0);
    const std::string said = "Напишите нам в Telegram: @" + std::string(support::kSupportBot) + ".";
    openSupport(a);
    EXPECT_EQ(field(&DropPanelState::text), said);
    a.paired = true;
    openSupport(a);
    EXPECT_EQ(field(&App::msg), said);
}

TEST_F(Support, TwoQuickPressesMakeOneUpload) {
    claim();
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Holds the first upload inside the server until release is set, then returns false so that
    // the request is handled normally. The 10s limit keeps a broken run from hanging here for
    // good.
    setFault([&](const httplib::Request& req, httplib::Response&) {
        if (req.path != "/agent/diag") return false;
        std::unique_lock lock(m);
        cv.wait_for(lock, 10s, [&] { return release; });
        return false;
    });
    std::thread first([&] { a.help(); });
    while (field(&App::msg) != "Отправляю разбор…") std::this_thread::yield();
    // The message seen above proves that the first run has begun, and its upload is still held, so
    // this press meets a busy record and must return without an upload of its own.
    a.help();
    {
        // release is written under the mutex the handler waits with, so the wake-up cannot fall
        // between its check and its wait.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    first.join();
    EXPECT_EQ(support.uploads().size(), 1u);
    std::lock_guard lock(a.mu);
    EXPECT_EQ(a.msg, "Отправил разбор, посмотрим и ответим.");
    EXPECT_EQ(a.helpMsg, a.msg);
    EXPECT_FALSE(a.helpBusy);
}

TEST_F(Support, UnpairedHelpSavesTheZipAndOpensTheSupportChat) {
    // Nothing was claimed, so the report becomes a zip on the desktop and no upload is made. Only
    // the text around the file name is compared.
    a.help();
    const std::string said = field(&DropPanelState::text);
    EXPECT_TRUE(said.starts_with("Сохранил разбор на рабочем столе: «Tolvane разбор печати ")) << said;
    EXPECT_TRUE(said.ends_with("». Открыл чат поддержки, приложите этот файл в чат.")) << said;
    EXPECT_TRUE(support.uploads().empty());
}

// The doctor's findings go with the report, the upload as its own part and
// the zip as its own file: here a network printer that refuses beside the
// virtual printer that answers.
class SupportDoctor : public Support {
protected:
    SupportDoctor() {
        // A closed loopback port refuses the connection, which gives the doctor a predictable
        // fault. In the findings this printer's ID is "tcp:" plus this address.
        gone = "127.0.0.1:" + std::to_string(testkit::closedPort());
        auto list = cfg.network();
        list->push_back(gone);
        cfg.setNetwork(list);
    }
    // Needs both findings, in whatever order they come. The defaults given to value() make a
    // finding that lacks a field a non-match instead of an exception.
    void expectFindings(const base::Json& doctor) {
        ASSERT_TRUE(doctor.is_array()) << doctor.dump();
        bool refused = false, answered = false;
        for (const auto& f : doctor) {
            const std::string id = f.value("printer_id", "");
            if (id == "tcp:" + gone && f.value("verdict", "") == "fault")
                refused = testkit::has(f.value("problem", ""), "отклоняет подключение");
            if (id == printerID() && f.value("verdict", "") == "ok") answered = true;
        }
        EXPECT_TRUE(refused) << doctor.dump();
        EXPECT_TRUE(answered) << doctor.dump();
    }
    std::string gone;
};

TEST_F(SupportDoctor, TheUploadCarriesTheDoctorsReport) {
    claim();
    a.help();
    EXPECT_EQ(field(&App::msg), "Отправил разбор, посмотрим и ответим.");
    // Reads the report back from the demo service, so the check covers what arrived and not just
    // what the app says it sent.
    httplib::Client client(http.url());
    auto got = client.Get("/diag/reports");
    ASSERT_TRUE(got);
    auto reports = base::parseJson(got->body);
    ASSERT_TRUE(reports && reports->is_array() && reports->size() == 1) << got->body;
    const auto& parts = (*reports)[0]["parts"];
    EXPECT_NE(std::find(parts.begin(), parts.end(), "doctor"), parts.end()) << parts.dump();
    expectFindings((*reports)[0]["doctor"]);
}

TEST_F(SupportDoctor, TheZipCarriesTheDoctorsReport) {
    a.help();
    const std::string said = field(&DropPanelState::text);
    const std::string start = "Сохранил разбор на рабочем столе: «";
    ASSERT_TRUE(said.starts_with(start)) << said;
    // The file name is what stands between « and ». All offsets are in bytes, so the multi-byte
    // quotes do no harm as long as start ends with the opening one.
    const std::string name = said.substr(start.size(), said.find("»", start.size()) - start.size());
    const std::string path = core::userDesktop() + "/" + name;
    const std::string listing = testkit::runChild("/usr/bin/unzip", {"-l", path}).out;
    EXPECT_THAT(listing, HasSubstr("doctor.json"));
    // With -p unzip writes only the file's contents to standard output, so the text can be parsed
    // as it is.
    auto doctor = base::parseJson(testkit::runChild("/usr/bin/unzip", {"-p", path, "doctor.json"}).out);
    ASSERT_TRUE(doctor);
    expectFindings(*doctor);
}

TEST_F(Support, WaitHelpWaitsASecondThenForTheRunToEnd) {
    a.helpBusy = true;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = waitHelp(a) ? 1 : 0; });
    ASSERT_TRUE(clock.awaitSleepers(1));
    // The first second passes before helpBusy is looked at, and the next 500ms end in a look that
    // finds it still true, so there is no result yet. Once the flag is cleared, the following look
    // answers 1.
    clock.advance(1s);
    clock.advance(500ms);
    EXPECT_EQ(result, -1);
    {
        std::lock_guard lock(a.mu);
        a.helpBusy = false;
    }
    clock.advance(500ms);
    waiter.join();
    EXPECT_EQ(result, 1);

    a.helpBusy = true;
    std::thread giveUp([&] { result = waitHelp(a) ? 1 : 0; });
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(1s);
    // The flag stays set this time: 1s and then 60 waits of 500ms, 31s in all, after which
    // waitHelp gives up with false.
    for (int i = 0; i < 60; ++i) clock.advance(500ms);
    giveUp.join();
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace app::testing
