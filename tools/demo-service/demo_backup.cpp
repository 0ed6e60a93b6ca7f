/*
 * Runs the backup exchange between the service and its agents around one archive held in memory.
 * setArchive and setOn prepare what offer describes; an agent asks for the offer, downloads the
 * bytes from its URL and posts a report, which lands in m_taken and in pageSection's table.
 * Handlers and direct callers share this state under m_mu, which is not recursive, so code holding
 * it must not call on, taken or offer.
 */
#include "demo_backup.h"

#include "base/encoding.h"

namespace demo {
namespace {

// Goes over the input once, so the ampersands it inserts are not escaped again. Quotes pass
// unchanged: the result fits between tags, not inside an attribute value.
std::string escapeText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

void json(httplib::Response& res, int status, const base::Json& body) {
    res.status = status;
    res.set_content(base::writeJson(body), "application/json");
}

}  // namespace

// The handlers keep this, so the object must outlive the server's last request.
void BackupSide::install(httplib::Server& server,
                         std::function<std::string(const httplib::Request&)> deviceOf) {
    server.Post("/agent/backup", [this, deviceOf](const httplib::Request& req, httplib::Response& res) {
        if (deviceOf(req).empty()) return json(res, 401, {{"error", "устройство не найдено"}});
        json(res, 200, offer(req));
    });
    server.Post("/agent/backup/taken", [this, deviceOf](const httplib::Request& req, httplib::Response& res) {
        const std::string device = deviceOf(req);
        if (device.empty()) return json(res, 401, {{"error", "устройство не найдено"}});
        auto body = base::parseJson(req.body);
        // A body that is not a JSON object still leaves a record, with an empty name and ok false,
        // and is answered 200.
        TakenRecord t{device, "", false, ""};
        if (body && body->is_object()) {
            (void)base::JsonFields(*body).field("name", t.name).field("ok", t.ok).field("error", t.error);
        }
        // Locked only after deviceOf has returned. Service's callback takes Service::m_mu, and a
        // poll holds that mutex while calling on(), so asking with m_mu held would reverse the
        // lock order and could deadlock.
        std::lock_guard lock(m_mu);
        m_taken.push_back(std::move(t));
        json(res, 200, base::Json::object());
    });
    // No authorization here: the agent fetches archives as a plain download.
    server.Get("/backup/archive", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(m_mu);
        if (m_bytes.empty()) return json(res, 404, {{"error", "архива нет"}});
        res.set_content(m_bytes, "application/zip");  // cpp-httplib answers a Range itself
    });
    server.Post("/backup", [this](const httplib::Request& req, httplib::Response& res) {
        // Only the value 0 switches off; without the parameter cpp-httplib gives an empty string,
        // which switches on.
        setOn(req.get_param_value("on") != "0");
        json(res, 200, {{"on", on()}});
    });
}

void BackupSide::setArchive(std::string name, std::string bytes) {
    std::lock_guard lock(m_mu);
    m_name = std::move(name);
    m_bytes = std::move(bytes);
    // Hashes the member, since bytes has been moved from by now. One lock covers name, bytes and
    // hash, so an offer never mixes two archives.
    m_sha256 = base::hexEncode(base::sha256(m_bytes));
}

void BackupSide::setOn(bool on) {
    std::lock_guard lock(m_mu);
    m_on = on;
}

bool BackupSide::on() const {
    std::lock_guard lock(m_mu);
    return m_on;
}

std::vector<TakenRecord> BackupSide::taken() const {
    std::lock_guard lock(m_mu);
    return m_taken;
}

base::Json BackupSide::offer(const httplib::Request& req) const {
    std::lock_guard lock(m_mu);
    if (!m_on) return {{"enabled", false}};
    if (m_bytes.empty()) return {{"enabled", true}, {"ready", false}};
    // The URL repeats the request's Host header, so the agent is sent back to the name and port it
    // used for asking.
    return {{"enabled", true},    {"ready", true},
            {"name", m_name},     {"size", m_bytes.size()},
            {"sha256", m_sha256}, {"url", "http://" + req.get_header_value("Host") + "/backup/archive"},
            {"keep", 7},          {"check_every", 3600}};
}

std::string BackupSide::pageSection() const {
    std::lock_guard lock(m_mu);
    std::string rows;
    for (const auto& t : m_taken)
        rows += "<tr><td>" + escapeText(t.device) + "</td><td>" + escapeText(t.name) + "</td><td>" +
                (t.ok ? "взята" : "не взята") + "</td><td>" + escapeText(t.error) + "</td></tr>\n";
    std::string state = m_on ? "включены" : "выключены";
    std::string archive =
        m_bytes.empty() ? "архива нет" : escapeText(m_name) + ", " + std::to_string(m_bytes.size()) + " байт";
    return "<h2>Резервные копии</h2>\n<p>Копии на компьютер " + state + "; " + archive +
           ". Включить: <code>POST /backup?on=1</code>.</p>\n"
           "<table><tr><th>Устройство</th><th>Архив</th><th>Итог</th><th>Ошибка</th></tr>\n" +
           rows + "</table>\n";
}

}  // namespace demo
