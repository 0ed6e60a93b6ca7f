/*
 * Delivers the diagnostics report and returns the sentence to show the user. A paired agent
 * uploads it to its server as a multipart request and, if the chat feature is on, mentions it in
 * the support chat; an unpaired one saves a zip on the desktop and tries to open the support link.
 * Failures are not passed on as errors: details go to the log and the returned text says what the
 * user can do. Both ways take features and optional callbacks from DiagSide.
 */
#include "support/diag_send.h"

#include <algorithm>
#include <atomic>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "core/data_dir.h"
#include "core/server.h"
#include "drop/texts.h"
#include "support/chat.h"
#include "support/diag_zip.h"
#include "support/support_settings.h"

namespace support {
namespace {

// 64 << 10 is 65536 bytes; the limit is on the server's answer, not on the report sent.
constexpr size_t kMaxDiagAnswer = 64 << 10;

// A nanosecond count, as in the chat client: 120 s is 120,000,000,000.
std::atomic<int64_t> g_timeoutNs{std::chrono::nanoseconds(std::chrono::seconds(120)).count()};

struct diagAnswer {
    bool OK = false;
    std::string ID, Error;
};

// A body that does not parse counts as all empty.
diagAnswer readAnswer(const std::string& body) {
    diagAnswer a;
    auto parsed = base::parseJson(body);
    if (!parsed || !parsed->is_object()) return a;
    // Returns a fresh value, not a, which may already hold the fields read before the bad one; a
    // half-read "ok" must not count as success.
    if (!base::JsonFields(*parsed).field("ok", a.OK).field("id", a.ID).field("error", a.Error).ok())
        return {};
    return a;
}

bool has(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Its own request, not the agent API's call: a multipart body, a longer
// limit, and only http or https with no redirect, so the bearer token stays
// with the agent's server.
base::Result<base::HttpAnswer> upload(const core::Config& cfg, const diagReport& d) {
    base::HttpRequest req;
    req.url = cfg.Server + "/agent/diag";
    req.parts = diagBody(d);
    req.maxBytes = kMaxDiagAnswer;
    req.timeout = base::Duration(g_timeoutNs.load());
    req.httpOnly = true;
    req.sendOnce = true;
    req.headers = {"User-Agent: " + core::userAgent(), "Authorization: Bearer " + cfg.token(), "Expect:"};
    return base::httpSend(req);
}

// Called once the server has taken the report. Nothing here can undo that, so a chat failure
// changes the closing sentence and is logged, but the result still reads as sent.
std::string afterUpload(const core::Config& cfg, const DiagSide& side, const diagReport& d,
                        const diagAnswer& answer) {
    base::logf("разбор печати %s отправлен: %s", answer.ID, d.summary);
    if (!has(side.features, "chat")) return "Отправил разбор, посмотрим и ответим.";
    // The ID from the server's answer ties the chat message to the uploaded report.
    const std::string text = "Разбор печати от программы: " + d.summary + ". Разбор " + answer.ID + ".";
    if (base::Error e = chatSend(cfg, text)) {
        base::logf("разбор печати: в чат не написал: %v", e);
        return "Отправил разбор. Напишите в «Чат с Tolvane», что не так с печатью, ответим там.";
    }
    return "Отправил разбор, ответим в чате.";
}

}  // namespace

// The report part is always present. The doctor's part and the file are added only when they have
// content, so an empty file is not sent even if its name is known.
std::vector<base::HttpPart> diagBody(const diagReport& d) {
    std::vector<base::HttpPart> parts{
        {"report", "report.json", "application/json", base::writeJson(d.report)}};
    if (!d.doctor.empty()) parts.push_back({"doctor", "doctor.json", "application/json", d.doctor});
    if (!d.fileBytes.empty())
        parts.push_back(
            {"file", d.fileName.empty() ? "label" : d.fileName, "application/octet-stream", d.fileBytes});
    return parts;
}

std::string helpNow(const core::Config& cfg, const PrinterList& printers, const DiagSide& side) {
    return cfg.paired() ? sendDiag(cfg, printers, side) : diagOffline(cfg, printers, side);
}

std::string sendDiag(const core::Config& cfg, const PrinterList& printers, const DiagSide& side) {
    // The doctor callback may be unset, and calling an empty std::function would throw, hence the
    // test.
    const diagReport d = buildDiag(cfg, printers, side.features, side.doctor ? side.doctor() : "");
    auto sent = upload(cfg, d);
    if (!sent) {
        base::logf("разбор печати: %v", sent.error());
        return kDiagNoServer;
    }
    const int status = sent->status;
    const diagAnswer answer = readAnswer(sent->body);
    // These statuses are decided before the body is looked at, as their advice does not depend on
    // what the server wrote: 401 means the agent's token was not accepted, 404 or 405 that the
    // address does not take reports.
    if (status == 401) return "Разбор не отправился: Tolvane отвязан от аккаунта.";
    if (status == 404 || status == 405) return "Разбор пока не принимается. Напишите нам в «Чат с Tolvane».";
    if (status == 200 && answer.OK) return afterUpload(cfg, side, d, answer);
    // A 200 without a true "ok" ends up here too. The server's own error text is shown if it sent
    // one; otherwise the user gets the same sentence as when the server could not be reached.
    base::logf("разбор печати: HTTP %d %s", status, answer.Error);
    if (!answer.Error.empty()) return "Разбор не отправился. " + drop::sentence(answer.Error);
    return kDiagNoServer;
}

// Builds the same kind of report but needs no server: the file lands on the desktop and the user
// attaches it by hand.
std::string diagOffline(const core::Config& cfg, const PrinterList& printers, const DiagSide& side) {
    auto path = saveDiagZip(cfg, printers, side.features, core::userDesktop(), base::now(),
                            side.doctor ? side.doctor() : "");
    if (!path) {
        base::logf("разбор печати не сохранился: %v", path.error());
        return "Разбор не сохранился: " + drop::sentence(path.error().text());
    }
    const std::string name = base::baseName(*path);
    // With no openURL callback, or when it returns false, the text below names the bot, so the
    // user can find the chat without the browser. The file's name is given in both sentences.
    if (side.openURL && side.openURL(std::string(kSupportLink)))
        return "Сохранил разбор на рабочем столе: «" + name +
               "». Открыл чат поддержки, приложите этот файл в чат.";
    return "Сохранил разбор на рабочем столе: «" + name + "». Напишите нам в Telegram, @" +
           std::string(kSupportBot) + ", и приложите этот файл в чат.";
}

// Affects uploads started after the call; one under way has already taken its limit.
void setDiagTimeout(base::Duration timeout) { g_timeoutNs = timeout.count(); }

}  // namespace support
