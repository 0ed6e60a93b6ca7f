/*
 * Runs the set-up actions against the demo service and a virtual printer, and checks them from
 * three sides: the state documents pushed to the fake window, the settings kept in memory and on
 * disk, and the requests and labels that went out. The fixture pairs the record and puts a
 * counting handler in front of the service, which a test can replace with one that answers in the
 * service's place. The actions are called directly and not as tasks, so their last document is
 * there when they return.
 */
#include "app/printer_setup.h"

#include <gmock/gmock.h>
#include <atomic>
#include <cstring>
#include <ctime>

#include "app/agent_fixture.h"
#include "app/flips.h"
#include "core/data_dir.h"
#include "printers/printer_settings.h"
#include "render/tspl_writer.h"
#include "testkit/ports.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::Fault;

// A paired record (no job loop) against the demo service, with a display
// name for the virtual printer; counts the requests that reach the server.
class PrinterSetup : public testing::AgentFixture {
protected:
    // Pairs through the real claim, then sets paired and online by hand because no job loop runs
    // to do it. countRequests comes last, so the requests of pairing itself are not counted.
    PrinterSetup() {
        demo.addCode("TEST-CODE");
        EXPECT_FALSE(claimCode(cfg, "TEST-CODE"));
        a.paired = true;
        a.online = Link::online;
        // Listed, or the document shows the USB hint in place of msg.
        a.printers = {{printerID(), "tcp", printerAddress()}};
        a.names[printerID()] = "Склад";
        countRequests();
    }

    // An empty Fault makes the handler return false, which leaves the answer to the demo service.
    // Calling this again replaces the handler but does not reset the count.
    void countRequests(Fault then = {}) {
        setFault([this, then](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            return then && then(req, res);
        });
    }

    // The states pushed since the last fake::reset, oldest first, so back() is what the window
    // shows now.
    std::vector<base::Json> documents() {
        std::vector<base::Json> docs;
        for (const auto& d : fake::stateDocuments()) docs.push_back(*base::parseJson(d));
        return docs;
    }

    std::string msg() {
        std::lock_guard lock(a.mu);
        return a.msg;
    }

    // Each action raises busy with its waiting text first and ends with it down.
    void expectBusyThenDone(const std::string& waiting) {
        // Looks at the last two documents, so it must be called right after an action that pushed
        // its waiting text and then its outcome. Older documents from earlier rounds do no harm.
        auto docs = documents();
        ASSERT_GE(docs.size(), 2u);
        EXPECT_EQ(docs[docs.size() - 2]["busy"], true);
        EXPECT_EQ(docs[docs.size() - 2]["msg"], waiting);
        EXPECT_EQ(docs[docs.size() - 2]["msgFail"], false);
        EXPECT_EQ(docs.back()["busy"], false);
    }

    // n counts from 1. When fewer jobs arrive the result is "", and the caller's checks fail
    // instead of reading past the end.
    std::string waitPrinted(size_t n) {
        auto printed = awaitPrinted(n);
        return printed.size() >= n ? printed[n - 1] : "";
    }

    // Atomic because the handler counts on the server's thread while the test reads it on its own.
    std::atomic<int> requests{0};
};

TEST_F(PrinterSetup, PrintHereSavesTheSizeAndTakesBackTheSettings) {
    struct Case {
        const char* size;
        bool flip;
        double w, h;
        std::string msg;
    };
    // Spaces, a capital X, a decimal comma and the × sign must all parse; "58,5 × 40" is saved as
    // 58.5. 120x300 is the largest size allowed, as 121 and 301 are refused in the next test.
    const Case cases[] = {
        {"58x40", false, 58, 40, "Готово: этикетки из «Stikkra» пойдут на «Склад», 58 × 40 мм."},
        {" 58X40 ", true, 58, 40,
         "Готово: этикетки из «Stikkra» пойдут на «Склад», 58 × 40 мм, перевёрнутыми."},
        {"58,5 × 40", false, 58.5, 40, "Готово: этикетки из «Stikkra» пойдут на «Склад», 58.5 × 40 мм."},
        {"120x300", true, 120, 300,
         "Готово: этикетки из «Stikkra» пойдут на «Склад», 120 × 300 мм, перевёрнутыми."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        printHere(a, printerID(), c.size, c.flip);
        expectBusyThenDone("Сохраняю…");
        auto docs = documents();
        EXPECT_EQ(docs.back()["msg"], c.msg);
        EXPECT_EQ(docs.back()["msgFail"], false);
        EXPECT_EQ(docs.back()["select"], printerID());
        {
            std::lock_guard lock(a.mu);
            const savedSize& s = a.settings.at(printerID());
            EXPECT_EQ(s.W, c.w);
            EXPECT_EQ(s.H, c.h);
            EXPECT_EQ(s.Gap, 2);
            EXPECT_EQ(s.Flip, c.flip);
            // The config keeps the size alone, without the rotation, which goes to the flip table
            // checked below.
            EXPECT_EQ(cfg.Settings.at(printerID()), (core::LabelSize{.W = c.w, .H = c.h, .Gap = 2}));
        }
        // An upright printer has no entry at all, not one that says false. The third case follows
        // a flipped one, so it also proves that an existing entry is removed.
        EXPECT_EQ(loadFlips(), (c.flip ? FlipTable{{printerID(), true}} : FlipTable{}));
        EXPECT_EQ(::printers::loadPrinterSettings().at(printerID()).W, c.w);
        auto saved = base::parseJson(testkit::slurp(core::configPath()));
        ASSERT_TRUE(saved);
        EXPECT_EQ((*saved)["settings"][printerID()]["w"], c.w);
    }
}

TEST_F(PrinterSetup, NoPrinterOrNoValidSizeContactsNothing) {
    struct Case {
        const char* name;
        std::string id, size;
    };
    // The sizes lie just outside the limits: 9 and 121 wide, 301 high. "58x" lacks its height, and
    // the empty size is what the window's placeholder gives.
    const Case cases[] = {
        {"placeholder size", printerID(), ""}, {"no printer", "", "58x40"},
        {"too narrow", printerID(), "9x40"},   {"too wide", printerID(), "121x40"},
        {"too high", printerID(), "58x301"},   {"not a size", printerID(), "58x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both actions share one signature and must refuse the same input in the same way.
        for (auto action : {printHere, testPrint}) {
            // Cleared for each action, so that the one document counted below can only be its
            // refusal.
            fake::reset();
            action(a, c.id, c.size, true);
            auto docs = documents();
            ASSERT_EQ(docs.size(), 1u) << "busy is never raised";
            EXPECT_EQ(docs[0]["msg"], kChooseSize);
            EXPECT_EQ(docs[0]["msgFail"], true);
            EXPECT_EQ(docs[0]["busy"], false);
        }
    }
    fake::reset();
    saveFlip(a, "", true);
    EXPECT_TRUE(fake::stateDocuments().empty()) << "a rotation without a printer does nothing";
    // Checked once at the end: none of the calls above reached the server or the printer.
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(printedJobs().empty());
}

TEST_F(PrinterSetup, SaveFlipSavesTheRotationOfASizedPrinter) {
    // The size has to be saved first, since the demo service refuses a rotation without one.
    printHere(a, printerID(), "58x40", false);
    struct Case {
        bool flip;
        std::string msg;
        FlipTable flips;
    };
    // The second case turns the label back and expects an empty table, so the first case's entry
    // must go.
    const Case cases[] = {
        {true, "Этикетки на «Склад» будут печататься перевёрнутыми.", {{printerID(), true}}},
        {false, "Этикетки на «Склад» будут печататься как обычно.", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flip);
        saveFlip(a, printerID(), c.flip);
        expectBusyThenDone("Сохраняю…");
        auto docs = documents();
        EXPECT_EQ(docs.back()["msg"], c.msg);
        EXPECT_FALSE(docs.back().contains("select")) << "the rotation leaves the selection alone";
        EXPECT_EQ(loadFlips(), c.flips);
        // Taken after saveFlip, which locks a.mu itself when it looks up the name, and released at
        // the end of the round before the next call.
        std::lock_guard lock(a.mu);
        EXPECT_EQ(a.settings.at(printerID()).Flip, c.flip);
        EXPECT_EQ(a.settings.at(printerID()).W, 58) << "the size stays";
    }
}

TEST_F(PrinterSetup, FailedSavesSayWhatToDo) {
    struct Case {
        const char* name;
        Fault answer;  // empty: the demo service answers
        std::string printHereMsg, flipMsg;
    };
    // Builds a handler that answers the save request alone and lets other paths through to the
    // demo service. With an empty body just the status is sent, which the client reports as "HTTP
    // 404".
    auto status = [](int code, std::string body) {
        return [code, body](const httplib::Request& req, httplib::Response& res) {
            if (req.path != "/agent/printer") return false;
            res.status = code;
            if (!body.empty()) res.set_content(body, "application/json");
            return true;
        };
    };
    // The two 404 cases differ by their body: a bare one sends the user to the printer tab, one
    // with a message shows that message. For 409 printHere repeats the server's words, while the
    // rotation gets advice to save a size first.
    const Case cases[] = {
        {"no such request", status(404, ""),
         "Не сохранилось. Выберите принтер и размер на вкладке «Принтер» в «Stikkra».",
         "Не сохранилось: HTTP 404"},
        {"404 with a message", status(404, R"({"error":"нет такого принтера"})"), "нет такого принтера",
         "Не сохранилось: нет такого принтера"},
        {"server fault", status(500, R"({"error":"сбой базы"})"), "сбой базы", "Не сохранилось: сбой базы"},
        {"no size saved yet", status(409, R"({"error":"нет размера"})"), "нет размера",
         "Выберите размер этикетки и нажмите «Печатать сюда»: галочка сохранится вместе с ним."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        countRequests(c.answer);
        printHere(a, printerID(), "58x40", true);
        expectBusyThenDone("Сохраняю…");
        EXPECT_EQ(documents().back()["msg"], c.printHereMsg);
        EXPECT_EQ(documents().back()["msgFail"], true);
        EXPECT_EQ(documents().back()["select"], printerID()) << "selected again whatever the outcome";
        saveFlip(a, printerID(), true);
        expectBusyThenDone("Сохраняю…");
        EXPECT_EQ(documents().back()["msg"], c.flipMsg);
        EXPECT_EQ(documents().back()["msgFail"], true);
        std::lock_guard lock(a.mu);
        EXPECT_TRUE(a.settings.empty()) << "nothing taken in from a failed save";
        // Of the statuses sendSave receives, 401 alone unpairs; these failures must leave the
        // pairing in place.
        EXPECT_TRUE(a.paired);
    }
    // The flip was true in every call, so an entry here would mean that a refused rotation was
    // stored.
    EXPECT_TRUE(loadFlips().empty());
}

TEST_F(PrinterSetup, TheDemoServiceRefusesARotationBeforeASize) {
    // The table above makes up its 409; here the refusal comes from the demo service itself, which
    // ties the advice to a real exchange.
    saveFlip(a, printerID(), true);
    EXPECT_EQ(msg(), "Выберите размер этикетки и нажмите «Печатать сюда»: галочка сохранится вместе с ним.");
}

TEST_F(PrinterSetup, NoAnswerFromTheServer) {
    // Nothing listens on that port, so the call ends with status 0 and both actions fall back on
    // the same text.
    cfg.Server = "http://127.0.0.1:" + std::to_string(testkit::closedPort());
    printHere(a, printerID(), "58x40", false);
    EXPECT_EQ(msg(), kNoServer);
    saveFlip(a, printerID(), false);
    EXPECT_EQ(msg(), kNoServer);
    std::lock_guard lock(a.mu);
    EXPECT_FALSE(a.busy);
}

TEST_F(PrinterSetup, AForgottenInstallationUnpairs) {
    const std::function<void()> actions[] = {
        [&] { printHere(a, printerID(), "58x40", false); },
        [&] { saveFlip(a, printerID(), true); },
    };
    for (size_t i = 0; i < std::size(actions); ++i) {
        SCOPED_TRACE(i);
        // The service drops the installation, so the next save is answered with 401.
        demo.forgetDevices();
        actions[i]();
        auto docs = documents();
        // At least three pushes: the waiting text, busy lowered, then the unpaired state.
        ASSERT_GE(docs.size(), 3u);
        EXPECT_EQ(docs[docs.size() - 2]["busy"], false) << "busy is down before unpairing";
        EXPECT_EQ(docs.back()["paired"], false);
        EXPECT_EQ(docs.back()["pairMsg"], kForgotten);
        EXPECT_FALSE(fake::callsNamed("zt_ui_show").empty());
        EXPECT_FALSE(cfg.paired());
        // Paired again for the next action.
        a.tasks.stop();
        demo.addCode("TEST-CODE");
        ASSERT_FALSE(claimCode(cfg, "TEST-CODE"));
        std::lock_guard lock(a.mu);
        a.paired = true;
    }
}

TEST_F(PrinterSetup, TestPrintSendsTheLabelAndAsksNoServer) {
    struct Case {
        bool flip;
        const char* direction;
        const char* notDirection;
    };
    // The flip is a single TSPL command, DIRECTION 1 for upright and 0 for turned. Looking for the
    // other value as well shows that the command was replaced and not added a second time.
    const Case cases[] = {{false, "\r\nDIRECTION 1\r\n", "DIRECTION 0"},
                          {true, "\r\nDIRECTION 0\r\n", "DIRECTION 1"}};
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flip);
        testPrint(a, printerID(), "70x50", c.flip);
        expectBusyThenDone("Печатаю пробную этикетку…");
        EXPECT_EQ(documents().back()["msg"], "Пробная этикетка ушла на принтер.");
        EXPECT_EQ(documents().back()["msgFail"], false);
        EXPECT_FALSE(documents().back().contains("select"));
        // n runs on across the cases, so the first round waits for job 1 and the second for job 2.
        const std::string label = waitPrinted(++n);
        // "70x50" names no gap, and the label still comes out with a gap of 2 mm.
        EXPECT_TRUE(label.starts_with("SIZE 70 mm,50 mm\r\nGAP 2 mm,0 mm\r\n")) << label;
        EXPECT_THAT(label, HasSubstr(c.direction));
        EXPECT_THAT(label, Not(HasSubstr(c.notDirection)));
        EXPECT_THAT(label, HasSubstr("\"70x50 mm\""));
    }
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(loadFlips().empty()) << "nothing saved";

    // A printer ID whose port refuses connections, to reach the failure path with the doctor's
    // sentence.
    const std::string gone = "tcp:127.0.0.1:" + std::to_string(testkit::closedPort());
    testPrint(a, gone, "58x40", false);
    // substr(4) cuts off "tcp:", leaving the host and port as the doctor words them. The whole
    // message is kTestFailed followed by that sentence.
    EXPECT_EQ(msg(), "Пробная этикетка не напечаталась. Принтер " + gone.substr(4) +
                         " отклоняет подключение: на этом порту не принимают печать — проверьте адрес и порт "
                         "принтера (обычно 9100) в его настройках и перезапустите принтер.");
    EXPECT_EQ(documents().back()["msgFail"], true);
}

TEST(SetupTestLabel, CaptionIsTheLocalDayAndTime) {
    const base::TimePoint at = base::TimePoint(std::chrono::seconds(1'766'682'240));  // late December 2025
    const std::time_t secs = base::Clock::to_time_t(at);
    std::tm local{};
    localtime_r(&secs, &local);
    char want[32];
    // The expected text comes from the same local time conversion as the caption, so the test
    // holds in any time zone. The quotes are part of it because the label carries the caption as a
    // quoted string.
    std::strftime(want, sizeof want, "\"TEST %d.%m %H:%M\"", &local);
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        const std::string label = setupTestLabel(58, 40, 2, flip, at);
        EXPECT_THAT(label, HasSubstr(want));
        // want + 1 and the length less 2 strip the two quotes, since testLabel takes the bare
        // caption.
        const std::string upright =
            render::testLabel(std::string(want + 1, std::strlen(want) - 2), 58, 40, 2);
        // Unflipped, the label equals the renderer's own output. Flipped, it may differ in the 11
        // characters of "DIRECTION 1" and nowhere else.
        if (!flip)
            EXPECT_EQ(label, upright);
        else
            EXPECT_EQ(label, std::string(upright).replace(upright.find("DIRECTION 1"), 11, "DIRECTION 0"));
    }
}

}  // namespace
}  // namespace app
