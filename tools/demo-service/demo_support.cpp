/*
 * Plays a support desk over HTTP, with its state in memory. Agent routes hand a known device chat
 * passes and notices and take its diagnostics; chat routes accept such a pass; a third group lets
 * people and scripts post answers, read back what arrived and make routes fail. The agent and chat
 * API handlers look for a set fault first, then check the device or pass, then act. httplib runs
 * handlers on several threads, so the lists, counters and maps are guarded by m_mu, which the
 * setters and getters called directly by tests take too.
 */
#include "demo_support.h"

#include <random>

#include "base/clock.h"
#include "base/time.h"

namespace demo {
namespace {

// Touches only the response, so it may be called with or without m_mu held. It returns void, which
// lets handlers refuse in one step with "return reply(...)".
void reply(httplib::Response& res, int status, const base::Json& body) {
    res.status = status;
    res.set_content(base::writeJson(body), "application/json");
}

std::string base(const httplib::Request& req) { return "http://" + req.get_header_value("Host"); }

// The generator is shared between threads and changes on each draw, hence its own mutex. The low
// four bits of a draw pick one hex digit, so a token is "chat-" plus 32 digits, 37 characters.
// pass() calls this with m_mu held; nothing here takes m_mu, so the two locks can't block each
// other.
std::string newToken() {
    static std::mutex mu;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(mu);
    static const char kHex[] = "0123456789abcdef";
    std::string out = "chat-";
    for (int i = 0; i < 32; ++i) out += kHex[random() & 15];
    return out;
}

// Reads one member of a JSON body. A body that doesn't parse or lacks the key gives a
// value-initialized T: 0 for a missing "after", "" for a missing "text". The decode result is
// dropped, so callers can't tell an absent member from an empty one. Each call parses the body
// anew.
template <class T>
T memberOf(const std::string& body, std::string_view key) {
    T value{};
    if (auto parsed = base::parseJson(body))
        if (const base::Json* m = base::member(*parsed, key)) (void)base::decode(*m, value);
    return value;
}

// Asks base::now() for the time, which lets a test with a fake clock move pass expiry forward
// without waiting.
int64_t unixNow() { return base::unixSeconds(base::now()); }

}  // namespace

// The lambdas keep a pointer to this object, so it must outlive the server's handling of requests.
void Support::install(httplib::Server& server) {
    server.Post("/agent/chat", [this](const auto& req, auto& res) { pass(req, res); });
    server.Post("/agent/profile-link", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted(req, res)) return;
        if (!m_service.knowsDevice(req)) return reply(res, 401, {{"error", "устройство не найдено"}});
        reply(res, 200, {{"url", base(req) + "/profile"}});
    });
    server.Post("/agent/notices", [this](const auto& req, auto& res) { notices(req, res); });
    server.Post("/agent/diag", [this](const auto& req, auto& res) { diag(req, res); });
    // pass() gives clients the prefix "/chat/api/" as "api"; these two routes must stay under it.
    server.Get("/chat/api/state", [this](const auto& req, auto& res) { state(req, res); });
    server.Post("/chat/api/send", [this](const auto& req, auto& res) { send(req, res); });
    server.Get("/chat", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(chatPage(), "text/html; charset=utf-8");
    });
    server.Get("/profile", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<!doctype html><meta charset=utf-8><title>Мои данные</title>"
            "<h1>Мои данные</h1><p>Магазин «Демо», demo@example.com</p>"
            "<p><a href=\"https://example.com/help\">Справка</a></p>",
            "text/html; charset=utf-8");
    });
    people(server);
}

// Handles for people and scripts, next to the agent's endpoints. The page's
// forms send their fields form-encoded, scripts a plain body or JSON.
void Support::people(httplib::Server& server) {
    server.Get("/support", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(peoplePage(), "text/html; charset=utf-8");
    });
    // The presence of "text" tells a page form from a script. A form's text=%3Cb%3E arrives
    // decoded as "<b>" and is answered with 303, so the browser loads /support by GET and a reload
    // doesn't post the answer twice. Without "text" the whole body becomes the message as it
    // stands, JSON included.
    server.Post("/chat/answer", [this](const httplib::Request& req, httplib::Response& res) {
        answer(req.has_param("text") ? req.get_param_value("text") : req.body);
        if (req.has_param("text")) return res.set_redirect("/support", 303);
        reply(res, 200, base::Json::object());
    });
    server.Get("/chat/messages", [this](const httplib::Request&, httplib::Response& res) {
        base::Json list = base::Json::array();
        for (const auto& m : messages()) list.push_back({{"support", m.fromSupport}, {"body", m.body}});
        reply(res, 200, list);
    });
    server.Post("/notices", [this](const httplib::Request& req, httplib::Response& res) {
        // A form is recognized by "title" alone; its other fields may be empty. Otherwise the
        // members are read from a JSON body, where a missing one becomes "".
        if (req.has_param("title")) {
            addNotice(req.get_param_value("title"), req.get_param_value("text"), req.get_param_value("link"));
            return res.set_redirect("/support", 303);
        }
        addNotice(memberOf<std::string>(req.body, "title"), memberOf<std::string>(req.body, "text"),
                  memberOf<std::string>(req.body, "link"));
        reply(res, 200, base::Json::object());
    });
    // What each notice request asked for ("after", "utc_offset"), oldest first.
    server.Get("/notices/asked", [this](const httplib::Request&, httplib::Response& res) {
        base::Json list = base::Json::array();
        for (const auto& asked : noticeRequests()) list.push_back(asked);
        reply(res, 200, list);
    });
    server.Get("/diag/reports", [this](const httplib::Request&, httplib::Response& res) {
        base::Json list = base::Json::array();
        // uploads() returns a copy, so the list is built without holding the lock. The file is
        // given by size only, while "report" and "doctor" are parsed so that they nest as JSON;
        // text that doesn't parse shows as null.
        for (const auto& u : uploads())
            list.push_back({{"parts", u.parts},
                            {"file", u.fileName},
                            {"bytes", u.fileBytes.size()},
                            {"report", base::parseJson(u.report).value_or(base::Json(nullptr))},
                            {"doctor", base::parseJson(u.doctor).value_or(base::Json(nullptr))}});
        reply(res, 200, list);
    });
    // ?path=/agent/chat&status=500&why=... (status 0: "ok": false); no status clears.
    server.Post("/faults", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.get_param_value("path");
        if (!req.has_param("status"))
            clearFault(path);
        else
            setFault(path, {std::atoi(req.get_param_value("status").c_str()), req.get_param_value("why")});
        reply(res, 200, base::Json::object());
    });
    server.Post("/chat/pass-life", [this](const httplib::Request& req, httplib::Response& res) {
        setPassLife(std::chrono::seconds(std::atoll(req.get_param_value("seconds").c_str())));
        reply(res, 200, base::Json::object());
    });
    // Just "0" switches a feature off; any other value, or no "on" at all, switches it on.
    server.Post("/features", [this](const httplib::Request& req, httplib::Response& res) {
        m_service.setFeature(req.get_param_value("name"), req.get_param_value("on") != "0");
        reply(res, 200, base::Json::object());
    });
}

// Returns true once it has written the failure, and the caller must then return without touching
// the response. It takes m_mu itself, so handlers call it before locking: the mutex isn't
// recursive, and a second lock on the same thread would hang or worse. The lock is held through
// reply() because the iterator points into the map.
bool Support::faulted(const httplib::Request& req, httplib::Response& res) const {
    std::lock_guard lock(m_mu);
    auto it = m_faults.find(req.path);
    if (it == m_faults.end()) return false;
    // The reason goes out under both names because the endpoints differ: send() explains a refusal
    // in "why", diag() has an "error" member.
    if (it->second.status == 0)
        reply(res, 200, {{"ok", false}, {"why", it->second.why}, {"error", it->second.why}});
    else
        reply(res, it->second.status, {{"error", it->second.why}});
    return true;
}

// A request without the header looks up "", which matches nothing since tokens start with "chat-".
// The comparison is strict: a pass given at 1000 for 600 seconds works at 1599 and is refused at
// 1600.
bool Support::validPass(const httplib::Request& req) const {
    auto it = m_passes.find(req.get_header_value("X-Chat-Token"));
    return it != m_passes.end() && it->second > unixNow();
}

// Each call issues a new token and leaves earlier ones in place, so a device may hold several
// valid passes. The fault comes before the device check, so a set fault is seen by unknown devices
// too.
void Support::pass(const httplib::Request& req, httplib::Response& res) {
    if (faulted(req, res)) return;
    if (!m_service.knowsDevice(req)) return reply(res, 401, {{"error", "устройство не найдено"}});
    std::lock_guard lock(m_mu);
    const std::string token = newToken();
    // Expiry is stored as an absolute time, so a later setPassLife() doesn't change passes already
    // given. The default two hours add 7200.
    const int64_t expires = unixNow() + m_passLife.count();
    m_passes[token] = expires;
    ++m_passesGiven;
    reply(res, 200,
          {{"url", base(req) + "/chat"},
           {"token", token},
           {"api", base(req) + "/chat/api/"},
           {"expires", expires},
           {"name_known", m_nameKnown}});
}

void Support::notices(const httplib::Request& req, httplib::Response& res) {
    if (faulted(req, res)) return;
    if (!m_service.knowsDevice(req)) return reply(res, 401, {{"error", "устройство не найдено"}});
    std::lock_guard lock(m_mu);
    // Recorded after the fault and device checks, so refused requests leave no trace here. A body
    // that isn't JSON is kept as null, which keeps one entry per accepted request.
    m_noticeRequests.push_back(base::parseJson(req.body).value_or(base::Json(nullptr)));
    const int64_t after = memberOf<int64_t>(req.body, "after");
    base::Json list = base::Json::array();
    // Ids start at 1, so a missing "after" reads as 0 and asks for everything. "last" starts from
    // "after", so a client with nothing new gets its own position back: with two notices, after=1
    // returns the second and last=2, after=2 returns none and last=2.
    int64_t last = after;
    for (const auto& n : m_notices) {
        const int64_t id = n["id"].get<int64_t>();
        if (id <= after) continue;
        list.push_back(n);
        last = std::max(last, id);
    }
    reply(res, 200, {{"notices", list}, {"last", last}});
}

void Support::diag(const httplib::Request& req, httplib::Response& res) {
    if (faulted(req, res)) return;
    if (!m_service.knowsDevice(req)) return reply(res, 401, {{"error", "устройство не найдено"}});
    if (!req.is_multipart_form_data()) return reply(res, 400, {{"error", "нужна форма multipart"}});
    DiagUpload upload;
    // A repeated part name adds another entry to parts, while its content replaces the earlier
    // one.
    for (const auto& [name, part] : req.files) {
        upload.parts.push_back(name);
        if (name == "report") upload.report = part.content;
        if (name == "doctor") upload.doctor = part.content;
        if (name == "file") {
            upload.fileName = part.filename;
            upload.fileBytes = part.content;
        }
    }
    // The upload is built from the request alone, so the lock is needed only from here. The id is
    // the count after the push: the first upload is R-1, the same number peoplePage() shows as i +
    // 1.
    std::lock_guard lock(m_mu);
    m_uploads.push_back(std::move(upload));
    reply(res, 200, {{"ok", true}, {"id", "R-" + std::to_string(m_uploads.size())}, {"error", ""}});
}

void Support::state(const httplib::Request& req, httplib::Response& res) {
    if (faulted(req, res)) return;
    std::lock_guard lock(m_mu);
    // Counted before the pass is checked, so polls with a bad or expired pass count too; those
    // stopped by a fault don't.
    ++m_stateChecks;
    // A bad pass is answered with 200 and "ok": false, unlike the agent routes' 401 for an unknown
    // device.
    if (!validPass(req)) return reply(res, 200, {{"ok", false}, {"unread", 0}, {"last", 0}});
    reply(res, 200, {{"ok", true}, {"unread", m_unread}, {"last", m_last}});
}

void Support::send(const httplib::Request& req, httplib::Response& res) {
    if (faulted(req, res)) return;
    std::lock_guard lock(m_mu);
    if (!validPass(req)) return reply(res, 200, {{"ok", false}, {"why", "пропуск не подходит"}});
    // A body that doesn't parse or has no "body" member also ends up empty and is refused below.
    const std::string body = memberOf<std::string>(req.body, "body");
    if (body.empty()) return reply(res, 200, {{"ok", false}, {"why", "пустое сообщение"}});
    // The user's own message changes neither m_unread nor m_last; those follow support's answers
    // only.
    m_messages.push_back({false, body});
    reply(res, 200, {{"ok", true}, {"why", ""}});
}

// Opening the page reads every answer.
std::string Support::chatPage() {
    std::string page =
        "<!doctype html><meta charset=utf-8><title>Чат с Tolvane</title><h1>Чат с Tolvane</h1>"
        "<p><a href=\"https://example.com/help\">Справка</a> · <a "
        "href=\"mailto:help@example.com\">Почта</a></p><ul>";
    // One lock covers both the listing and the reset. Released in between, it would let an answer
    // arrive that is marked read without being on the page.
    std::lock_guard lock(m_mu);
    for (const auto& m : m_messages)
        page += std::string("<li>") + (m.fromSupport ? "Поддержка: " : "Вы: ") + escapeHtml(m.body) + "</li>";
    // m_last stays as it is: after one answer and one visit, state() reports unread 0 and last 1.
    m_unread = 0;
    return page + "</ul>";
}

// Unlike chatPage() this leaves the unread count alone. The field names in the forms are the ones
// people() looks for, so they must change together.
std::string Support::peoplePage() const {
    std::string page =
        "<!doctype html><meta charset=utf-8><title>Поддержка — демо</title><h1>Поддержка</h1>"
        "<form method=post action=/chat/answer><input name=text size=60 placeholder='Ответ в чат'>"
        "<button>Ответить</button></form>"
        "<form method=post action=/notices><input name=title placeholder='Заголовок'>"
        "<input name=text size=40 placeholder='Текст'><input name=link placeholder='Ссылка'>"
        "<button>Разослать уведомление</button></form><h2>Чат</h2><ul>";
    std::lock_guard lock(m_mu);
    for (const auto& m : m_messages)
        page += std::string("<li>") + (m.fromSupport ? "Поддержка: " : "Пользователь: ") +
                escapeHtml(m.body) + "</li>";
    page += "</ul><h2>Разборы печати</h2><ul>";
    for (size_t i = 0; i < m_uploads.size(); ++i) {
        std::string summary;
        // A report that doesn't parse or isn't an object leaves the summary empty, and the upload
        // is still listed.
        if (auto r = base::parseJson(m_uploads[i].report); r && r->is_object())
            summary = r->value("summary", "");
        page += "<li>R-" + std::to_string(i + 1) + ": " + escapeHtml(summary) +
                (m_uploads[i].fileName.empty() ? "" : " (файл «" + escapeHtml(m_uploads[i].fileName) + "»)") +
                "</li>";
    }
    return page + "</ul>";
}

// m_unread falls back to 0 when the chat page is opened, while m_last only grows, so a client can
// tell a new answer from one already seen.
void Support::answer(const std::string& text) {
    std::lock_guard lock(m_mu);
    m_messages.push_back({true, text});
    ++m_unread;
    ++m_last;
}

// Ids run 1, 2, 3 because notices are only ever appended. notices() depends on that rising order;
// removing entries would hand out an id twice.
void Support::addNotice(const std::string& title, const std::string& text, const std::string& link) {
    std::lock_guard lock(m_mu);
    const int64_t id = static_cast<int64_t>(m_notices.size()) + 1;
    m_notices.push_back({{"id", id},
                         {"app", "tolvane"},
                         {"title", title},
                         {"text", text},
                         {"link", link},
                         {"at", unixNow()}});
}

void Support::setPassLife(std::chrono::seconds life) {
    std::lock_guard lock(m_mu);
    m_passLife = life;
}

void Support::setNameKnown(bool known) {
    std::lock_guard lock(m_mu);
    m_nameKnown = known;
}

// Replaces a fault already set for the path, with no need to clear it first.
void Support::setFault(const std::string& path, Fault fault) {
    std::lock_guard lock(m_mu);
    m_faults[path] = std::move(fault);
}

// Does nothing if the path has no fault.
void Support::clearFault(const std::string& path) {
    std::lock_guard lock(m_mu);
    m_faults.erase(path);
}

// Returns a copy made under the lock, as the two getters below do, so a caller can walk it while
// handlers keep appending.
std::vector<ChatMessage> Support::messages() const {
    std::lock_guard lock(m_mu);
    return m_messages;
}

std::vector<DiagUpload> Support::uploads() const {
    std::lock_guard lock(m_mu);
    return m_uploads;
}

std::vector<base::Json> Support::noticeRequests() const {
    std::lock_guard lock(m_mu);
    return m_noticeRequests;
}

int Support::passesGiven() const {
    std::lock_guard lock(m_mu);
    return m_passesGiven;
}

int Support::stateChecks() const {
    std::lock_guard lock(m_mu);
    return m_stateChecks;
}

}  // namespace demo
