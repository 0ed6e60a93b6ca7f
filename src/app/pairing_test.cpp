/*
 * Tests pairing from the typed text to the saved token: the code parser alone, App::pair against a
 * local claim server, the window's callbacks, and the `pair` command in a child process. The
 * PairFlow fixture scripts an answer per code, records the codes it receives and holds back the
 * agent's polls. Where an attempt has to wait, it runs on a second thread; the test waits until it
 * sleeps on the fake clock, changes the answer if needed, and only then advances the time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "app/app.h"
#include "app/pair_code.h"
#include "base/clock.h"
#include "core/data_dir.h"
#include "core/server.h"
#include "native/bridge.h"
#include "native/fake/fake_bridge.h"
#include "testkit/child.h"
#include "testkit/http_server.h"
#include "testkit/log_capture.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace app {
namespace {

using namespace std::chrono_literals;

// These repeat texts that pair_flow.cpp keeps in its unnamed namespace, so a change of wording has
// to be made in both places.
const std::string kRefused = "Код не подошёл: проверьте буквы или возьмите новый, старый живёт десять минут.";
const std::string kNoConnection = "Нет связи с сервером, пробую ещё раз через 5 секунд.";
const std::string kPaired = "Готово. Выберите принтер и размер этикетки и нажмите «Печатать сюда».";

TEST(NormalizeCode, Candidates) {
    struct Case {
        const char* typed;
        std::vector<std::string> want;
    };
    // Each list is in the order the codes are to be tried, and comparing vectors checks that order
    // too.
    const Case cases[] = {
        {"abcd-ef23", {"ABCDEF23"}},
        {"ABCD EF23", {"ABCDEF23"}},
        {"abcd.ef23", {"ABCDEF23"}},
        {"abcd_ef23", {"ABCDEF23"}},
        {"abcd–ef23", {"ABCDEF23"}},
        {"abcd—ef23", {"ABCDEF23"}},
        {" ab cd\tef23\n", {"ABCDEF23"}},
        {"ABC1-EF2I", {"ABCLEF2L"}},
        {"abc1-ef2ı", {"ABCLEF2L"}},
        {"ABC0-EF23", {"ABCDEF23", "ABCQEF23"}},
        {"AB0O-EF23", {"ABDDEF23", "ABDQEF23", "ABQDEF23", "ABQQEF23"}},
        {"A000-EF23", {"ADDDEF23", "ADDQEF23", "ADQDEF23", "ADQQEF23"}},
        {"ABCD-EF2", {}},
        {"ABCD-EF234", {}},
        {"ABCD-EF2Ж", {}},
        {"ABCD-EF2!", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(normalizeCode(c.typed), c.want);
    }
    EXPECT_EQ(displayCode("ABCDEF23"), "ABCD-EF23");
}

// A claim endpoint that answers each code as the test says and records the codes.
class PairFlow : public ::testing::Test {
protected:
    PairFlow() {
        // The fake's documents are reached through free functions, not through the fixture, so
        // they are cleared before each test counts them.
        fake::reset();
        core::setCallTimeout(10s);
        http.server().Post("/agent/claim", [this](const httplib::Request& req, httplib::Response& res) {
            std::string code = base::parseJson(req.body)->value("code", "");
            // The handler runs on a server thread while the test reads claims or changes answers,
            // so both sides take mu.
            std::lock_guard lock(mu);
            claims.push_back(code);
            // A code the test did not name is refused with 403, so a test lists only the codes
            // that should get something else.
            int status = answers.count(code) ? answers[code] : 403;
            // The two marker values are no HTTP statuses; they go out as 200 and only choose the
            // body.
            res.status = status == kWithoutToken || status == kTokenInAList ? 200 : status;
            if (status == kTokenInAList)
                res.set_content(R"(["TOKEN-7f3a"])", "application/json");
            else if (status == kWithoutToken)
                res.set_content(R"({"Device":"dev-7"})", "application/json");
            else if (status == 200)
                res.set_content(R"({"Token":"tok-1","Device":"dev-7"})", "application/json");
            else
                res.set_content(R"({"error":"нет"})", "application/json");
        });
        // The agent a pairing starts polls at once; its poll is answered only
        // at the test's end, so the state right after pairing holds still.
        http.server().Post("/agent/poll", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mu);
            // Waiting releases mu, so claims can still be recorded while a poll is held.
            pollsGate.wait(lock, [this] { return pollsOpen; });
            res.set_content(R"({"poll_every":600})", "application/json");
        });
        // The handlers are registered before the server starts, and its URL is read afterwards.
        http.start();
        cfg.Server = http.url();
        a.cfg = &cfg;
    }
    ~PairFlow() override {
        // Opens the gate before any member is destroyed. Otherwise a held poll would never be
        // answered, and the shutdown of the server or the agent could wait for it.
        std::lock_guard lock(mu);
        pollsOpen = true;
        pollsGate.notify_all();
    }
    // A claim answered 200 without a token.
    static constexpr int kWithoutToken = 1;
    // A claim answered 200 with the token in a list.
    static constexpr int kTokenInAList = 2;
    // May be called in mid-test; the code's next claim gets the new status.
    void answer(const std::string& code, int status) {
        std::lock_guard lock(mu);
        answers[code] = status;
    }
    std::vector<std::string> claimed() {
        std::lock_guard lock(mu);
        return claims;
    }
    // The parse result is used unchecked, so every pushed document has to be valid JSON.
    std::vector<base::Json> documents() {
        std::vector<base::Json> docs;
        for (const auto& d : fake::stateDocuments()) docs.push_back(*base::parseJson(d));
        return docs;
    }

    // Order matters, as members are destroyed from the last to the first. The App goes before the
    // config it points to, and the server goes before the mutex, gate and maps that its handlers
    // use.
    testkit::Sandbox sandbox;
    base::FakeClock clock;
    std::mutex mu;
    std::condition_variable pollsGate;
    bool pollsOpen = false;
    std::map<std::string, int> answers;
    std::vector<std::string> claims;
    testkit::HttpServer http;
    core::Config cfg;
    App a;
};

TEST_F(PairFlow, RefusedCandidateThenTheNext) {
    // Only the Q reading is accepted; the D reading is tried first and gets the default 403.
    answer("ABCQ-EF23", 200);
    a.pair("abc0-ef23", 5s);
    EXPECT_EQ(claimed(), (std::vector<std::string>{"ABCD-EF23", "ABCQ-EF23"}));
    // The fixture answers with capitalised "Token" and "Device", while the command test below uses
    // small letters; both spellings have to be read.
    EXPECT_EQ(cfg.token(), "tok-1");
    EXPECT_EQ(cfg.device(), "dev-7");
    EXPECT_EQ(testkit::modeOf(core::configPath()), 0600);
    // Read back from disk, to show that the token was saved and not just kept in memory.
    auto saved = base::parseJson(testkit::slurp(core::configPath()));
    EXPECT_EQ((*saved)["token"], "tok-1");
    auto docs = documents();
    // The refusal between the two candidates pushes nothing, so success is the second document.
    // The started agent may push more, hence "at least".
    ASSERT_GE(docs.size(), 2u);
    EXPECT_EQ(docs[0]["busy"], true);
    EXPECT_EQ(docs[0]["pairMsg"], "Проверяю код…");
    EXPECT_EQ(docs[1]["paired"], true);
    EXPECT_EQ(docs[1]["busy"], false);
    EXPECT_EQ(docs[1]["pairMsg"], "");
    EXPECT_EQ(docs[1]["msg"], kPaired);
    // The agent's own tasks are running by now, so the record is read under its lock.
    std::lock_guard lock(a.mu);
    EXPECT_TRUE(a.agentOn) << "the agent starts";
    EXPECT_FALSE(a.pairing.open);
    EXPECT_EQ(a.online, Link::connecting);
}

TEST_F(PairFlow, EveryCandidateRefusedKeepsTheTypedText) {
    a.pair("abc0-ef23", 5s);
    // The 0 gives two candidates, and with no answer set both are refused.
    EXPECT_EQ(claimed().size(), 2u);
    auto docs = documents();
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(docs.back()["pairMsg"], kRefused);
    EXPECT_EQ(docs.back()["busy"], false);
    EXPECT_EQ(docs.back()["code"], "abc0-ef23");
    // Pushes the state again with nothing changed, so the missing "code" shows that the previous
    // push used it up.
    a.push();
    EXPECT_FALSE(documents().back().contains("code")) << "the typed text goes back once";
    EXPECT_TRUE(cfg.token().empty());
}

TEST_F(PairFlow, TextThatIsNoCodeIsNotSent) {
    struct Case {
        const char* typed;
        std::string msg;
    };
    // The three inputs fail at different points: blank text, a wrong length, and eight letters
    // that pass the length test but lie outside the alphabet.
    const Case cases[] = {
        {"  \t", "Впишите код из приложения Tolvane."},
        {"abc", "Это не похоже на код: в нём 8 латинских букв и цифр, например ABCD-EF23."},
        {"АБВГ-ДЕЖЗ", "Это не похоже на код: в нём 8 латинских букв и цифр, например ABCD-EF23."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        a.pair(c.typed, 5s);
        EXPECT_EQ(documents().back()["pairMsg"], c.msg);
    }
    EXPECT_TRUE(claimed().empty());
    std::lock_guard lock(a.mu);
    // Each of the three submissions took a number although none reached the server.
    EXPECT_EQ(a.pairing.gen, 3);
}

TEST_F(PairFlow, RetriesWhileTheServerFails) {
    answer("ABCD-EF23", 500);
    // pair() blocks while it waits for a retry, so it needs a thread of its own.
    std::thread attempt([&] { a.pair("ABCD-EF23", 5s); });
    // A sleeper on the clock means that the first claim has failed and its message is already
    // pushed.
    ASSERT_TRUE(clock.awaitSleepers(1));
    auto docs = documents();
    EXPECT_EQ(docs.back()["pairMsg"], kNoConnection);
    EXPECT_EQ(docs.back()["busy"], false);
    // One millisecond short of the wait: the attempt must still be asleep.
    clock.advance(5s - 1ms);
    EXPECT_EQ(clock.sleepers(), 1);
    // Changed while the attempt sleeps, so the retry released by the last millisecond is sure to
    // see it.
    answer("ABCD-EF23", 200);
    clock.advance(1ms);
    attempt.join();
    // This text has a single candidate, so the two entries are the first claim and its retry.
    EXPECT_EQ(claimed(), (std::vector<std::string>{"ABCD-EF23", "ABCD-EF23"}));
    EXPECT_EQ(documents().back()["paired"], true);
}

TEST_F(PairFlow, NoTokenEndsTheAttemptWithoutRetries) {
    answer("ABCD-EF23", kWithoutToken);
    std::atomic<bool> done{false};
    testkit::LogCapture capture;
    std::thread attempt([&] {
        a.pair("abcd ef23", 5s);
        done = true;
    });
    while (!done && clock.sleepers() == 0) std::this_thread::yield();
    // The loop above ends when the attempt finishes or when it goes to sleep; the second would
    // mean a retry was planned.
    EXPECT_TRUE(done) << "no wait for a retry";
    // Lets a failing run end as well: the refusal and the advanced clock release the sleeping
    // attempt, which join() would otherwise wait for without end.
    if (!done) {
        answer("ABCD-EF23", 403);
        clock.advance(5s);
    }
    attempt.join();
    // Taken after the join, so the attempt's last log line is included.
    const std::string logged = capture.text();
    EXPECT_EQ(claimed(), std::vector<std::string>{"ABCD-EF23"});
    auto docs = documents();
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(docs.back()["pairMsg"], "Сервер не выдал ключ устройства — код не подошёл, попросите новый.");
    EXPECT_EQ(docs.back()["busy"], false);
    EXPECT_EQ(docs.back()["code"], "abcd ef23");
    EXPECT_FALSE(docs.back()["paired"]);
    EXPECT_TRUE(cfg.token().empty());
    // The log names the code in its display form, not as it was typed.
    EXPECT_THAT(logged, HasSubstr("сервер не выдал ключ устройства — код ABCD-EF23 больше не пробую"));
}

TEST_F(PairFlow, AnAnswerItCannotReadNeverShowsItsToken) {
    // A list is valid JSON but not the object a claim expects. It counts as a failed connection,
    // so the attempt goes to sleep instead of ending.
    answer("ABCD-EF23", kTokenInAList);
    testkit::LogCapture capture;
    std::thread attempt([&] { a.pair("ABCD-EF23", 5s); });
    ASSERT_TRUE(clock.awaitSleepers(1));
    // A refusal ends the retries, so the thread can be joined.
    answer("ABCD-EF23", 403);
    clock.advance(5s);
    attempt.join();
    const std::string logged = capture.text();
    // Only the length is logged: ten characters of token, two quotes and two brackets make 14
    // bytes.
    EXPECT_THAT(logged, HasSubstr("привязка: нет связи: сервер ответил не JSON (14 байт)"));
    EXPECT_THAT(logged, Not(HasSubstr("TOKEN-7f3a")));
    for (const auto& doc : fake::stateDocuments()) EXPECT_THAT(doc, Not(HasSubstr("TOKEN-7f3a")));
}

TEST_F(PairFlow, ANewerAttemptStopsTheWaitingOne) {
    answer("AAAA-BBBB", 500);
    std::thread first([&] { a.pair("AAAA-BBBB", 5s); });
    ASSERT_TRUE(clock.awaitSleepers(1));
    // No answer is set for this code, so it is refused at once and the call returns without
    // sleeping, which allows it on the test's own thread.
    a.pair("CCCC-DDDD", 5s);
    // Counted after the newer attempt has finished, so one more document could only come from the
    // older one.
    const size_t shown = fake::stateDocuments().size();
    clock.advance(5s);
    first.join();
    // The older code appears once: after waking, the attempt sees the higher number and returns
    // before it claims again.
    EXPECT_EQ(claimed(), (std::vector<std::string>{"AAAA-BBBB", "CCCC-DDDD"}));
    EXPECT_EQ(fake::stateDocuments().size(), shown) << "the old attempt leaves the window alone";
    EXPECT_EQ(documents().back()["pairMsg"], kRefused);
}

TEST(PairCallbacks, RunOnTheProcessRecord) {
    testkit::Sandbox sandbox;
    fake::reset();
    goPairOpen(1);
    // Blank text ends before any claim, so this test needs no server.
    goPair(" ");
    theApp().tasks.stop();  // waits for both tasks; the record takes no more in this process
    std::lock_guard lock(theApp().mu);
    EXPECT_TRUE(theApp().pairing.open);
    EXPECT_EQ(theApp().pairing.msg, "Впишите код из приложения Tolvane.");
    // One document for opening the pairing view and one for the message.
    EXPECT_EQ(fake::stateDocuments().size(), 2u);
}

TEST(PairCommand, ClaimsFromTheCommandLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out, err, token;
    };
    const Case cases[] = {
        {"typed code sent unchanged",
         {"pair", "abcd-ef23"},
         0,
         "Готово: помощник привязан. Запустите его — печать пойдёт сама.\n",
         "",
         "tok-9"},
        {"refused", {"pair", "ZZZZ-ZZZZ"}, 1, "", "привязка не удалась: код не найден или устарел\n", ""},
        {"no code", {"pair"}, 1, "", "Tolvane pair КОД\n", ""},
        {"answer that is no object",
         {"pair", "list-code"},
         1,
         "",
         "привязка не удалась: сервер ответил не JSON (14 байт)\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sandbox for each case keeps one case's saved token out of the next one's config.
        testkit::Sandbox sandbox;
        std::mutex mu;
        std::vector<std::string> codes;  // outlives the server's threads
        testkit::HttpServer http;
        http.server().Post("/agent/claim", [&](const httplib::Request& req, httplib::Response& res) {
            std::string code = base::parseJson(req.body)->value("code", "");
            std::lock_guard lock(mu);
            codes.push_back(code);
            if (code == "abcd-ef23")
                return res.set_content(R"({"token":"tok-9","device":"dev-9"})", "application/json");
            if (code == "list-code") return res.set_content(R"(["TOKEN-7f3a"])", "application/json");
            res.status = 403;
            res.set_content(R"({"error":"код не найден или устарел"})", "application/json");
        });
        http.start();
        // The child shares no memory with the test, so the server address goes in through its
        // environment and results come back as output, status and files.
        auto r = testkit::runChild(testkit::agentPath(), c.args, {"ZENTREL_SERVER=" + http.url()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        // Only the end is compared, which leaves room for whatever the log puts in front of the
        // message.
        EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
        // The unreadable answer carries a token, and neither the output nor the log file may
        // repeat it.
        for (const std::string& shown : {r.out, r.err, testkit::slurp(core::dataFile("agent.log"))})
            EXPECT_EQ(shown.find("TOKEN-7f3a"), std::string::npos) << shown;
        // A failed claim may leave no file that parses, so a result is required only where a token
        // is expected.
        auto saved = base::parseJson(testkit::slurp(core::configPath()));
        if (!c.token.empty()) {
            ASSERT_TRUE(saved);
            EXPECT_EQ((*saved)["token"], c.token);
            EXPECT_EQ((*saved)["device"], "dev-9");
            EXPECT_EQ(testkit::modeOf(core::configPath()), 0600);
            std::lock_guard lock(mu);
            // One claim, in small letters as typed: the command does not pass the text through
            // normalizeCode.
            EXPECT_EQ(codes, std::vector<std::string>{"abcd-ef23"});
        } else if (saved) {
            EXPECT_EQ((*saved)["token"], "");
        }
    }
}

}  // namespace
}  // namespace app
