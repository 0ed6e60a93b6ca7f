// Network printers: the virtual printer refusing, stalling and answering
// each status byte, a port nobody listens on and a connect that hangs.
#include "doctor/network_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>

#include "base/clock.h"
#include "doctor/network_printers.h"

namespace doctor {
namespace {

using namespace std::chrono_literals;
using testing::RunningPrinter;

// What the last finding of a case must say, compared word for word. A case that ends well expects
// both texts empty, so an Ok finding that carried advice would fail too.
struct Expect {
    Verdict verdict;
    std::string problem, fix;
};

// Runs the check with the process clock standing still, moving it on in
// small steps while the check waits, so its time limits pass without sleeping.
std::vector<Finding> examine(const std::string& address) {
    // The clock has to exist before the check starts on its own thread, and it is declared before
    // the future so that it is destroyed after it: a future from std::async waits for its thread
    // when it goes away, so the check can't outlive the clock. A 5 s limit takes 50 steps of 100
    // ms, each after a real wait of at most 20 ms, so it passes in about one second.
    base::FakeClock clock;
    auto run = std::async(std::launch::async, [&] {
        return checkNetwork({"tcp:" + address, "tcp", address});
    });
    while (run.wait_for(20ms) != std::future_status::ready) clock.advance(100ms);
    // Hands over the findings, or rethrows here what the check threw on its thread, so the
    // exception reaches the test.
    return run.get();
}

// Judges only the last finding; earlier ones are left unchecked. The assertion on an empty list
// returns from this helper alone, before back() would be undefined, and the remaining cases still
// run.
void expectLast(const std::vector<Finding>& found, const Expect& e) {
    ASSERT_FALSE(found.empty());
    const Finding& f = found.back();
    EXPECT_EQ(f.verdict, e.verdict);
    EXPECT_EQ(f.Problem, e.problem);
    EXPECT_EQ(f.Fix, e.fix);
}

TEST(NetworkPrinter, Causes) {
    testkit::Sandbox box;
    struct Case {
        const char* name;
        // Sets up the printer, calls the function it is given with the address, and tears the
        // printer down on return. The address is valid only during that call, which is why the
        // check is passed in rather than the address handed out.
        std::function<void(const std::function<void(const std::string&)>&)> around;
        // Receives the same address, because some texts name it and it is known only once the case
        // runs.
        std::function<Expect(const std::string&)> expect;
    };
    // Builds the set-up step for one behaviour and status byte. Both are copied into the inner
    // lambda, since these parameters are gone by the time the loop runs it; the sandbox is held by
    // reference and outlives the table.
    auto printer = [&](vprinter::Behaviour b, uint8_t status) {
        return [&box, b, status](const std::function<void(const std::string&)>& check) {
            RunningPrinter p(box, b, status);
            EXPECT_TRUE(p.ok());
            check(p.address());
        };
    };
    auto paper = [](const std::string&) {
        return Expect{Verdict::Fault, "Принтер сообщает «out of paper»: закончились этикетки",
                      "Вставьте новый рулон этикеток и закройте крышку"};
    };
    const Case cases[] = {
        {"ready", printer(vprinter::Behaviour::Normal, 0x00),
         [](const std::string&) {
             return Expect{Verdict::Ok, "", ""};
         }},
        {"printing", printer(vprinter::Behaviour::Normal, 0x20),
         [](const std::string&) {
             // The printing bit, 0x20, is no fault: a printer busy with a label must be reported
             // just like an idle one.
             return Expect{Verdict::Ok, "", ""};
         }},
        {"head open", printer(vprinter::Behaviour::Normal, 0x01),
         [](const std::string&) {
             return Expect{Verdict::Fault, "Принтер сообщает «head open»: открыта печатающая головка",
                           "Закройте печатающую головку до щелчка"};
         }},
        {"paper jam", printer(vprinter::Behaviour::Normal, 0x02),
         [](const std::string&) {
             return Expect{Verdict::Fault, "Принтер сообщает «paper jam»: замялась бумага",
                           "Откройте крышку, уберите замятые этикетки и заправьте рулон заново"};
         }},
        {"out of paper", printer(vprinter::Behaviour::Normal, 0x04), paper},
        {"out of ribbon", printer(vprinter::Behaviour::Normal, 0x08),
         [](const std::string&) {
             return Expect{Verdict::Fault, "Принтер сообщает «out of ribbon»: закончилась красящая лента",
                           "Вставьте новую красящую ленту"};
         }},
        {"paused", printer(vprinter::Behaviour::Normal, 0x10),
         [](const std::string&) {
             return Expect{Verdict::Fault, "Принтер сообщает «pause»: принтер на паузе",
                           "Нажмите на принтере кнопку паузы (FEED или PAUSE), чтобы продолжить печать"};
         }},
        {"cover open and out of paper", printer(vprinter::Behaviour::Normal, 0x44),
         [](const std::string&) {
             // 0x44 is 0x04 (out of paper) plus 0x40 (cover open). Every set bit must be told, the
             // lower one first: the names and causes are joined with commas, and the two pieces of
             // advice become separate sentences.
             return Expect{
                 Verdict::Fault,
                 "Принтер сообщает «out of paper, cover open»: закончились этикетки, открыта крышка",
                 "Вставьте новый рулон этикеток и закройте крышку. Закройте крышку принтера до щелчка"};
         }},
        {"other error", printer(vprinter::Behaviour::Normal, 0x80),
         [](const std::string&) {
             return Expect{Verdict::Fault, "Принтер сообщает «other error»: ошибка принтера",
                           "Выключите и включите принтер; если ошибка останется, посмотрите индикатор на "
                           "принтере"};
         }},
        {"stalled: no answer", printer(vprinter::Behaviour::Stall, 0x00),
         [](const std::string&) {
             // Silence is only a warning, unlike the error bits: the connection was taken, so the
             // label may still come out, and the advice is worded for the case where it did not.
             return Expect{Verdict::Warning, "Принтер не ответил на запрос состояния за 1 секунду",
                           "Если этикетка не вышла, выключите и включите принтер"};
         }},
        {"refusing: resets the connection", printer(vprinter::Behaviour::Refuse, 0x00),
         [](const std::string& a) {
             return Expect{
                 Verdict::Fault, "Принтер " + a + " сразу разрывает соединение",
                 "Выключите и включите принтер; проверьте, что печать по этому порту на нём включена"};
         }},
        {"nobody listens",
         [](const std::function<void(const std::string&)>& check) { check(testing::closedAddress()); },
         [](const std::string& a) {
             // Differs from the reset above: here the connection is never taken, so the advice
             // turns to the address and port instead of the printer's own settings.
             return Expect{
                 Verdict::Fault, "Принтер " + a + " отклоняет подключение: на этом порту не принимают печать",
                 "Проверьте адрес и порт принтера (обычно 9100) в его настройках и перезапустите принтер"};
         }},
        {"connect times out",
         [](const std::function<void(const std::string&)>& check) {
             // The listener must stay alive until the check returns, because the connect has to
             // hang for the whole limit rather than be refused.
             testing::FullListener full;
             EXPECT_TRUE(full.ok());
             check(full.address());
         },
         [](const std::string& a) {
             return Expect{Verdict::Fault, "Принтер " + a + " не ответил за 5 секунд",
                           "Проверьте, что принтер включён и подключён к той же сети, что и компьютер"};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.around([&](const std::string& address) { expectLast(examine(address), c.expect(address)); });
    }
}

// No route cannot be made here without changing the machine's routes, so the
// errno printing reports is given to the finding directly.
TEST(NetworkPrinter, NoRouteNamesTheNetwork) {
    printers::TcpProbe probe;
    probe.err = EHOSTUNREACH;
    probe.error = base::Error("нет связи с принтером 10.0.0.9:9100: узел недоступен");
    Finding f = connectFinding({"tcp:10.0.0.9", "tcp", "10.0.0.9"}, probe);
    EXPECT_EQ(f.verdict, Verdict::Fault);
    EXPECT_EQ(f.Problem, "Нет пути по сети к принтеру 10.0.0.9:9100");
    EXPECT_EQ(f.Fix, "Проверьте сетевой кабель или Wi-Fi компьютера и адрес принтера");
}

}  // namespace
}  // namespace doctor
