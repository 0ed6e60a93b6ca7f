#include <archive.h>
#include <archive_entry.h>
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "base/files.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/build_settings.h"
#include "core/data_dir.h"
#include "core/journal.h"
#include "drop/drop_conf.h"
#include "drop/last_drop.h"
#include "printers/printer_settings.h"
#include "printers/titles.h"
#include "support/diag_send.h"
#include "support/diag_text.h"
#include "support/diag_zip.h"
#include "support/support_fixture.h"
#include "support/support_settings.h"
#include "testkit/child.h"
#include "testkit/http_server.h"
#include "testkit/ports.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace support {
namespace {

using namespace std::chrono_literals;
using testing::SupportFixture;

const char* const kOS = "Debian GNU/Linux 12 (bookworm) amd64";

TEST(DiagSummary, Lines) {
    drop::dropTarget local;
    local.Printer = "usb:1-2";
    local.Settings = {58, 40, 2, 203, false, "tspl", 0};
    local.SettingsFrom = "local";
    local.Protocol = "tspl";
    drop::dropTarget server = local;
    server.Printer = "tcp:10.0.0.9:9100";
    server.SettingsFrom = "server";
    drop::dropTarget queue = server;
    queue.Printer = "cups:Stand_In";
    drop::dropTarget described = server;
    described.Printer = "cups:Label_58";
    // The names the window's menu takes its printer from.
    const ::printers::NameTable names{{"usb:1-2", "Xprinter XP-365B"},
                                      {"tcp:10.0.0.9:9100", "10.0.0.9:9100"},
                                      {"cups:Label_58", "Склад 58"}};
    const base::Result<drop::dropTarget> none = base::fail("нет принтера");
    const std::string head = std::string("Tolvane ") + std::string(core::kVersion) + ", " + kOS;
    const std::string localPrinter =
        "; принтер «Xprinter XP-365B», " + drop::targetParts(local) + " (свои настройки)";

    struct Case {
        const char* name;
        base::Result<drop::dropTarget> target;
        std::vector<std::string> history;
        std::string want;
    };
    const Case cases[] = {
        {"no printer", none, {}, head + "; принтер не выбран"},
        {"local settings", local, {}, head + localPrinter},
        {"network printer", server, {}, head + "; принтер «10.0.0.9:9100», " + drop::targetParts(server)},
        {"queue without a description",
         queue,
         {},
         head + "; принтер «Stand In», " + drop::targetParts(queue)},
        {"described queue", described, {}, head + "; принтер «Склад 58», " + drop::targetParts(described)},
        {"job printed",
         none,
         {std::string(R"({"kind":"drop","file":"a.pdf","ok":false})"),
          std::string(R"({"kind":"job","ok":true})")},
         head + "; принтер не выбран; последняя печать: задание из приложения напечатан"},
        {"drop failed",
         none,
         {std::string(R"({"kind":"drop","file":"box.pdf","ok":false,"error":"Принтер не отвечает."})")},
         head + "; принтер не выбран; последняя печать: «box.pdf» — Принтер не отвечает"},
        {"broken entry", none, {"{not json"}, head + "; принтер не выбран"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diagSummary(kOS, c.target, names, c.history), c.want);
    }
}

TEST(DiagSummary, CutsByCharactersNotBytes) {
    std::string os;
    for (int i = 0; i < 300; ++i) os += "ж";
    const std::string s = diagSummary(os, base::fail("нет"), {}, {});
    EXPECT_EQ(base::runeCount(s), 280u);
    EXPECT_TRUE(s.ends_with("жж…"));
    EXPECT_GT(s.size(), 280u);
}

TEST(DiagText, ScrubHome) {
    struct Case {
        const char* text;
        const char* home;
        const char* want;
    };
    const Case cases[] = {
        {"/home/shop/label.pdf", "/home/shop", "~/label.pdf"},
        {R"({"file":"C:\\Users\\shop\\a.pdf"})", R"(C:\Users\shop)", R"({"file":"~\\a.pdf"})"},
        {"/usr/a /usr/b", "/usr", "~/a ~/b"},
        {"/ab/x", "/ab", "/ab/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scrubHome(c.text, c.home), c.want);
    }
}

TEST(DiagText, WithoutUserInfo) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://user:secret@api.example.com/base", "https://api.example.com/base"},
        {"https://api.example.com/a@b", "https://api.example.com/a@b"},
        {"http://u@h:8080", "http://h:8080"},
        {"https://api.tolvane.ru", "https://api.tolvane.ru"},
    };
    for (const auto& [url, want] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(withoutUserInfo(url), want);
    }
}

TEST(DiagText, LogTailReadsTheEndFromALineStart) {
    testkit::Sandbox sandbox;
    const std::string path = sandbox.path("agent.log");
    std::string log;
    for (int i = 0; log.size() < 200 * 1024; ++i)
        log += "2026/03/07 03:15:04 строка " + std::to_string(i) + " " + sandbox.home() + "/a.pdf\n";
    log += "битый \xff\xfe\xfd байт и \xd0 обрыв\n";
    sandbox.write(path, log);
    const std::string tail = logTail(path, sandbox.home());
    const size_t firstLine = log.find('\n', log.size() - kLogTailBytes) + 1;
    const std::string first = log.substr(firstLine, log.find('\n', firstLine) + 1 - firstLine);
    EXPECT_TRUE(tail.starts_with(scrubHome(first, sandbox.home()))) << tail.substr(0, 80);
    EXPECT_LT(tail.size(), kLogTailBytes);
    EXPECT_TRUE(tail.ends_with("битый ? байт и ? обрыв\n"));
    EXPECT_THAT(tail, Not(HasSubstr(sandbox.home())));
    EXPECT_THAT(tail, HasSubstr("~/a.pdf"));
    EXPECT_EQ(validUTF8(tail), tail);
    EXPECT_EQ(logTail(sandbox.path("missing.log"), sandbox.home()), "");
    sandbox.write(path, "short\n");
    EXPECT_EQ(logTail(path, sandbox.home()), "short\n");
}

class Diag : public SupportFixture {
protected:
    Diag() {
        support::setDiagTimeout(10s);
        (void)base::mkdirAll(core::appDir());
    }
    DiagSide sideWith(std::vector<std::string> f, bool opens = false) {
        return {std::move(f),
                [this, opens](const std::string& url) {
                    std::lock_guard lock(mu);
                    opened.push_back(url);
                    return opens;
                },
                {}};
    }
    std::string lastReport() {
        auto uploads = side.uploads();
        return uploads.empty() ? "" : uploads.back().report;
    }
    std::vector<std::string> opened;
};

TEST_F(Diag, ReportMembers) {
    core::printEntry e;
    e.Kind = "drop";
    e.File = sandbox.home() + "/labels/box.pdf";
    e.OK = true;
    core::historyAdd(e);
    const PrinterList printers{{"usb:1-2", "usb", "Zebra ZD220"}, {"cups:Office", "cups", "Office"}};
    diagReport d = buildDiag(cfg, printers, {});
    const auto& r = d.report;
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.items()) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"summary", "version", "os", "platform", "compiler", "device",
                                        "server", "at", "target", "choice", "settings", "local", "paired",
                                        "printers", "journal", "log", "last_file", "features"}));
    EXPECT_EQ(r["platform"], "darwin");
    EXPECT_EQ(r["compiler"], "g++ " __VERSION__);
    EXPECT_EQ(r["os"], core::osVersion());
    EXPECT_EQ(r["device"], cfg.device());
    EXPECT_EQ(r["paired"], true);
    EXPECT_TRUE(r["last_file"].is_null());
    EXPECT_TRUE(r["features"].is_null());
    EXPECT_EQ(r["target"]["error"], drop::kChoosePrinter);
    // A chosen printer is named in the summary as the window's menu names it.
    ASSERT_FALSE(drop::saveDropChoice("usb:1-2"));
    EXPECT_NE(buildDiag(cfg, printers, {}).summary.find("; принтер «Zebra ZD220», "), std::string::npos);
    EXPECT_EQ(r["printers"][0],
              base::Json::parse(R"({"id":"usb:1-2","kind":"usb","name":"Zebra ZD220",)"
                                R"("title":")" +
                                ::printers::printerTitles(printers)[0] + R"(","protocol_guess":"tspl"})"));
    EXPECT_EQ(r["journal"][0]["file"], "~/labels/box.pdf");
    EXPECT_TRUE(d.summary.ends_with("; последняя печать: «~/labels/box.pdf» напечатан")) << d.summary;
    EXPECT_EQ(diagBody(d).size(), 1u) << "no dropped file: the report alone";
    EXPECT_EQ(buildDiag(cfg, printers, {"chat"}).report["features"], base::Json::parse(R"(["chat"])"));
}

TEST_F(Diag, NoSecretLeaves) {
    ASSERT_TRUE(chatPassFor(cfg, false));
    const std::string passToken = chatTokensSeen().back();
    const std::string bearer = cfg.token();
    cfg.Server = "http://shop:pa55word@" + http.url().substr(7);
    {
        FILE* f = std::fopen(core::dataFile("agent.log").c_str(), "w");
        std::fprintf(f, "сервер %s токен %s пропуск %s\n", cfg.Server.c_str(), bearer.c_str(),
                     passToken.c_str());
        std::fclose(f);
    }
    core::printEntry e;
    e.Kind = "drop";
    e.File = "label-" + bearer + ".pdf";
    e.Error = "пропуск " + passToken;
    core::historyAdd(e);
    drop::saveLastDrop("a.tspl", "SIZE 58 mm\nTEXT \"" + bearer + "\"\n", {});

    EXPECT_EQ(sendDiag(cfg, {}, sideWith({})), "Отправил разбор, посмотрим и ответим.");
    const auto uploads = side.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    auto zip = diagZip(buildDiag(cfg, {}, {}), base::now());
    ASSERT_TRUE(zip);
    sandbox.write(sandbox.path("d.zip"), *zip);
    const std::string unzipped = testkit::runChild("/usr/bin/unzip", {"-p", sandbox.path("d.zip")}).out;
    ASSERT_THAT(unzipped, HasSubstr("\"log\"")) << "the report is in the zip";
    for (const std::string& where : {uploads[0].report + uploads[0].fileBytes, unzipped}) {
        for (const std::string& secret : {bearer, passToken, std::string("pa55word")}) {
            SCOPED_TRACE(secret);
            EXPECT_THAT(where, Not(HasSubstr(secret)));
        }
        EXPECT_THAT(where, HasSubstr("токен *** пропуск ***"));
        EXPECT_THAT(where, HasSubstr("TEXT \"***\""));
    }
    EXPECT_EQ(base::parseJson(uploads[0].report)->at("server"), http.url());
}

// The doctor's report is one more part of the upload and one more file of
// the zip, masked like the rest; without one neither has it.
TEST_F(Diag, TheDoctorsReportIsAPartOfItsOwn) {
    const std::string bearer = cfg.token();
    const std::string home = core::homeDir();
    const std::string doctor = "[{\"printer_id\":\"dev:" + home + "/lp0\",\"evidence\":\"" + bearer + "\"}]";
    DiagSide with = sideWith({});
    with.doctor = [&] { return doctor; };
    const std::string masked = "[{\"printer_id\":\"dev:~/lp0\",\"evidence\":\"***\"}]";

    EXPECT_EQ(sendDiag(cfg, {}, with), "Отправил разбор, посмотрим и ответим.");
    EXPECT_EQ(sendDiag(cfg, {}, sideWith({})), "Отправил разбор, посмотрим и ответим.");
    const auto uploads = side.uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].doctor, masked);
    EXPECT_NE(std::find(uploads[0].parts.begin(), uploads[0].parts.end(), "doctor"), uploads[0].parts.end());
    EXPECT_EQ(std::find(uploads[1].parts.begin(), uploads[1].parts.end(), "doctor"), uploads[1].parts.end());

    // The zip read back with libarchive: every entry's name and bytes.
    auto entries = [](const std::string& zip) {
        std::map<std::string, std::string> out;
        archive* a = archive_read_new();
        archive_read_support_format_zip(a);
        EXPECT_EQ(archive_read_open_memory(a, zip.data(), zip.size()), ARCHIVE_OK);
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            std::string bytes(static_cast<size_t>(archive_entry_size(e)), '\0');
            EXPECT_EQ(archive_read_data(a, bytes.data(), bytes.size()),
                      static_cast<la_ssize_t>(bytes.size()));
            out[archive_entry_pathname(e)] = bytes;
        }
        archive_read_free(a);
        return out;
    };
    auto zip = diagZip(buildDiag(cfg, {}, {}, doctor), base::now());
    ASSERT_TRUE(zip);
    const auto files = entries(*zip);
    ASSERT_TRUE(files.contains("doctor.json"));
    EXPECT_EQ(files.at("doctor.json"), masked);
    EXPECT_TRUE(files.contains("report.json"));
    auto plain = diagZip(buildDiag(cfg, {}, {}), base::now());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(entries(*plain).contains("doctor.json"));
}

TEST_F(Diag, SendSentences) {
    const std::string sorry = kDiagNoServer;
    struct Case {
        const char* name;
        int status;  // -1: the demo service answers
        const char* body;
        std::vector<std::string> features;
        std::string want;
    };
    const Case cases[] = {
        {"sent, no chat", -1, "", {}, "Отправил разбор, посмотрим и ответим."},
        {"sent, chat", -1, "", {"chat"}, "Отправил разбор, ответим в чате."},
        {"unpaired", 401, R"({"error":"нет"})", {}, "Разбор не отправился: Tolvane отвязан от аккаунта."},
        {"404", 404, "", {}, "Разбор пока не принимается. Напишите нам в «Чат с Tolvane»."},
        {"405", 405, "", {}, "Разбор пока не принимается. Напишите нам в «Чат с Tolvane»."},
        {"500 with error", 500, R"({"error":"диск полон"})", {}, "Разбор не отправился. Диск полон."},
        {"500 without", 500, "oops", {}, sorry},
        {"200 not ok",
         200,
         R"({"ok":false,"error":"отчёт велик"})",
         {},
         "Разбор не отправился. Отчёт велик."},
        {"200 not json", 200, "<html>", {}, sorry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status >= 0)
            answerFor("/agent/diag", [&c](const httplib::Request&, httplib::Response& res) {
                res.status = c.status;
                res.set_content(c.body, "application/json");
            });
        else
            answerFor("/agent/diag", {});
        EXPECT_EQ(sendDiag(cfg, {}, sideWith(c.features)), c.want);
    }
    ASSERT_EQ(side.messages().size(), 1u);
    EXPECT_EQ(side.messages()[0].body,
              "Разбор печати от программы: " +
                  *base::parseJson(side.uploads()[1].report)->at("summary").get_ptr<const std::string*>() +
                  ". Разбор R-2.");

    answerFor("/agent/diag", {});
    side.setFault("/chat/api/send", {500, ""});
    EXPECT_EQ(sendDiag(cfg, {}, sideWith({"chat"})),
              "Отправил разбор. Напишите в «Чат с Tolvane», что не так с печатью, ответим там.");
}

TEST_F(Diag, NoAnswerMeansNoConnection) {
    core::Config closed = cfg;
    closed.Server = "http://127.0.0.1:" + std::to_string(testkit::closedPort());
    EXPECT_EQ(sendDiag(closed, {}, sideWith({})), kDiagNoServer);

    // Shared with the handler: the server may run it, or still be in it,
    // after this test's body has returned.
    struct Hold {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto hold = std::make_shared<Hold>();
    answerFor("/agent/diag", [hold](const httplib::Request&, httplib::Response&) {
        std::unique_lock lock(hold->m);
        hold->cv.wait_for(lock, 5s, [&] { return hold->done; });
    });
    setDiagTimeout(200ms);
    EXPECT_EQ(sendDiag(cfg, {}, sideWith({})), kDiagNoServer);
    {
        std::lock_guard lock(hold->m);
        hold->done = true;
    }
    hold->cv.notify_all();
}

TEST_F(Diag, AFileNamedWithAQuoteAndALineFeedStaysOnePart) {
    const std::string name = "a\"b\nc; name=\"report\".tspl";
    drop::saveLastDrop(name, "SIZE 58 mm,40 mm\nPRINT 1\n", {});
    ASSERT_EQ(sendDiag(cfg, {}, sideWith({})), "Отправил разбор, посмотрим и ответим.");
    const auto upload = side.uploads().back();
    EXPECT_EQ(upload.parts, (std::vector<std::string>{"file", "report"}));
    EXPECT_EQ(upload.fileBytes, "SIZE 58 mm,40 mm\nPRINT 1\n");
    EXPECT_TRUE(base::parseJson(upload.report)) << "the report part is whole";
}

TEST_F(Diag, OfflineZipLandsOnTheDesktop) {
    const std::string desktop = sandbox.home() + "/Рабочий стол";
    sandbox.write(sandbox.configHome() + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n");
    drop::saveLastDrop("C:\\labels\\box.pdf", "%PDF-1.4 label", {});
    core::Config unpaired;
    unpaired.Server = cfg.Server;

    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        const std::string said = diagOffline(unpaired, {}, sideWith({}, opens));
        const size_t open = said.find("«"), close = said.find("»");
        ASSERT_NE(close, std::string::npos) << said;
        const std::string name = said.substr(open + 2, close - open - 2);
        EXPECT_EQ(name, diagZipName(base::now()));
        const std::string rest = opens ? "». Открыл чат поддержки, приложите этот файл в чат."
                                       : "». Напишите нам в Telegram, @" + std::string(kSupportBot) +
                                             ", и приложите этот файл в чат.";
        EXPECT_EQ(said, "Сохранил разбор на рабочем столе: «" + name + rest);
        const std::string path = desktop + "/" + name;
        EXPECT_EQ(testkit::modeOf(path), 0600);
        EXPECT_EQ(testkit::runChild("/usr/bin/unzip", {"-t", path}).status, 0);
        const std::string listing = testkit::runChild("/usr/bin/unzip", {"-l", path}).out;
        EXPECT_THAT(listing, HasSubstr("report.json"));
        EXPECT_THAT(listing, HasSubstr("label-box.pdf"));
    }
    std::lock_guard lock(mu);
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(kSupportLink), std::string(kSupportLink)}));
}

TEST_F(Diag, ZipNameAndFailure) {
    setenv("TZ", "UTC0", 1);
    tzset();
    const auto at = base::TimePoint(std::chrono::seconds(1772853304));
    EXPECT_EQ(diagZipName(at), "Tolvane разбор печати 2026-03-07 03-15-04.zip");
    unsetenv("TZ");
    tzset();
    sandbox.write(sandbox.path("file"), "");
    auto saved = saveDiagZip(cfg, {}, {}, sandbox.path("file") + "/desk", at);
    ASSERT_FALSE(saved);
    core::Config unpaired;
    sandbox.write(sandbox.configHome() + "/user-dirs.dirs",
                  "XDG_DESKTOP_DIR=\"" + sandbox.path("file") + "/d\"\n");
    EXPECT_TRUE(diagOffline(unpaired, {}, sideWith({})).starts_with("Разбор не сохранился: "));
}

}  // namespace
}  // namespace support

namespace support {
namespace {

TEST_F(Diag, TheUploadFollowsNoRedirect) {
    testkit::HttpServer other;
    std::atomic<int> reached{0};
    other.server().Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++reached;
        res.set_content(R"({"ok":true,"id":"X"})", "application/json");
    });
    other.start();
    answerFor("/agent/diag", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", other.url() + "/agent/diag");
    });
    EXPECT_EQ(sendDiag(cfg, {}, sideWith({})), kDiagNoServer);
    EXPECT_EQ(reached, 0) << "the bearer token went to another host";
}

}  // namespace
}  // namespace support

namespace support {
namespace {

// An HTTP server of the test's own on 127.0.0.1, for answers cpp-httplib
// cannot give: it serves each connection on a thread of its own, keeps it
// for more requests, answers any path
// but /agent/diag with "{}", and for /agent/diag records the request as sent
// and either answers a success or closes without a byte.
class RawServer {
public:
    explicit RawServer(bool answerDiag) : m_answerDiag(answerDiag) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(m_fd, 8);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            for (int c; (c = ::accept(m_fd, nullptr, nullptr)) >= 0;) {
                std::lock_guard lock(m_mu);
                m_connections.push_back(c);
                m_servers.emplace_back([this, c] { serve(c); });
            }
        });
    }
    // The client's pool may still hold a connection open.
    ~RawServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        for (int c : m_connections) ::shutdown(c, SHUT_RDWR);
        for (auto& t : m_servers) t.join();
        for (int c : m_connections) ::close(c);
        ::close(m_fd);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> diagRequests() {
        std::lock_guard lock(m_mu);
        return m_diag;
    }

private:
    // One request with its Content-Length body; "" when the peer is gone.
    static std::string readRequest(int fd, std::string& buffered) {
        size_t need = std::string::npos;
        while (true) {
            const size_t head = buffered.find("\r\n\r\n");
            if (head != std::string::npos && need == std::string::npos) {
                const std::string lower = base::asciiLower(buffered.substr(0, head));
                const size_t at = lower.find("content-length:");
                need = head + 4 + (at == std::string::npos ? 0 : std::stoul(lower.substr(at + 15)));
            }
            if (need != std::string::npos && buffered.size() >= need) {
                std::string request = buffered.substr(0, need);
                buffered.erase(0, need);
                return request;
            }
            char buf[65536];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return "";
            buffered.append(buf, static_cast<size_t>(n));
        }
    }
    void serve(int fd) {
        std::string buffered;
        for (std::string request; !(request = readRequest(fd, buffered)).empty();) {
            const bool diag = request.starts_with("POST /agent/diag ");
            if (diag) {
                std::lock_guard lock(m_mu);
                m_diag.push_back(request);
            }
            if (diag && !m_answerDiag) break;
            const std::string body = diag ? R"({"ok":true,"id":"R-9"})" : "{}";
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
            (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        ::shutdown(fd, SHUT_RDWR);
    }

    const bool m_answerDiag;
    int m_fd = -1, m_port = 0;
    std::mutex m_mu;
    std::vector<std::string> m_diag;
    std::vector<int> m_connections;
    std::vector<std::thread> m_servers;
    std::thread m_thread;
};

// curl sends a request again at once when a reused connection closes before
// any answer; the upload is never sent twice.
TEST_F(Diag, AnEmptyAnswerDoesNotSendTheUploadAgain) {
    RawServer raw(false);
    core::Config there = cfg;
    there.Server = raw.url();
    // An earlier exchange leaves a connection to the server in the pool.
    base::HttpRequest earlier;
    earlier.url = raw.url() + "/agent/poll";
    ASSERT_EQ(base::httpSend(earlier).value_or(base::HttpAnswer{}).status, 200);
    EXPECT_EQ(sendDiag(there, {}, sideWith({})), kDiagNoServer);
    EXPECT_EQ(raw.diagRequests().size(), 1u);
}

TEST_F(Diag, TheFileNamesQuoteBackslashAndLineFeedAreEscaped) {
    RawServer raw(true);
    core::Config there = cfg;
    there.Server = raw.url();
    drop::saveLastDrop("C:\\labels\\a\"b\nc.tspl\\", "PRINT 1\n", {});
    ASSERT_EQ(sendDiag(there, {}, sideWith({})), "Отправил разбор, посмотрим и ответим.");
    const auto requests = raw.diagRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("Content-Disposition: form-data; name=\"file\"; "
                               "filename=\"C:%5Clabels%5Ca%22b%0Ac.tspl%5C\"\r\n"),
              std::string::npos)
        << requests[0];
}

}  // namespace
}  // namespace support
