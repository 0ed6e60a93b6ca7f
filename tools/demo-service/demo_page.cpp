// The people's page: what is queued, what the agents reported, who is paired.
#include "demo_service.h"

namespace demo {

// Builds a new string in one pass, so the ampersand of an inserted entity is not escaped a second
// time. Both kinds of quote are replaced too, which makes the result fit for quoted attribute
// values. Bytes of UTF-8 letters match none of the five cases and pass through.
std::string escapeHtml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

std::string cell(std::string_view text) { return "<td>" + escapeHtml(text) + "</td>"; }

// The eight cells follow the order of the headings in page(); a column added here needs its
// heading there. Of the file itself only the length is shown.
std::string jobRows(const std::vector<JobRecord>& jobs) {
    std::string rows;
    for (const auto& j : jobs) {
        rows += "<tr>" + cell(j.id) + cell(j.printer) + cell(j.format) +
                cell(std::to_string(j.bytes.size())) + cell(j.state) + cell(std::to_string(j.attempts)) +
                cell(j.printerStatus) + cell(j.error) + "</tr>\n";
    }
    return rows;
}

// The list is what an agent sent, and poll checks only that it is an array. Elements that are not
// objects are therefore skipped here, and a missing id, kind or name gives an empty cell.
std::string printerRows(const base::Json& printers) {
    std::string rows;
    for (const auto& p : printers) {
        if (!p.is_object()) continue;
        auto text = [&](const char* key) {
            std::string v;
            if (const base::Json* m = base::member(p, key)) (void)base::decode(*m, v);
            return v;
        };
        rows += "<tr>" + cell(text("id")) + cell(text("kind")) + cell(text("name")) + "</tr>\n";
    }
    return rows;
}

}  // namespace

// Must be called without m_mu: jobs, printersSeen, devices and polls lock it one after another.
// The parts are thus separate snapshots, and a poll arriving in between may show in the counter
// but not yet in the job table.
std::string Service::page(const std::string& host) const {
    const auto list = jobs();
    const auto seen = printersSeen();
    std::string devicesText;
    // The separator goes in before every name but the first: "dev-1", then "dev-1, dev-2".
    for (const auto& d : devices()) devicesText += (devicesText.empty() ? "" : ", ") + d;
    return "<!doctype html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" "
           "content=\"3\">"
           "<title>Демо-сервис Tolvane</title>"
           "<style>body{font:14px sans-serif;margin:2em}table{border-collapse:collapse}"
           "td,th{border:1px solid #ccc;padding:4px 8px;text-align:left}</style></head><body>\n"
           "<h1>Демо-сервис Tolvane</h1>\n"
           "<p>Привязанные устройства: " +
           escapeHtml(devicesText.empty() ? "нет" : devicesText) + ". Опросов: " + std::to_string(polls()) +
           ".</p>\n"
           "<h2>Задания</h2>\n<table><tr><th>ID</th><th>Принтер</th><th>Язык</th><th>Байт</th><th>Состояние</"
           "th>"
           "<th>Выдано раз</th><th>Статус принтера</th><th>Ошибка</th></tr>\n" +
           jobRows(list) +
           "</table>\n"
           "<h2>Принтеры агента</h2>\n<table><tr><th>ID</th><th>Вид</th><th>Имя</th></tr>\n" +
           printerRows(seen) + "</table>\n" + backup.pageSection() +
           "<p>Поставить задание: <code>curl --data-binary @label.tspl 'http://" + escapeHtml(host) +
           "/jobs?printer=ID'</code></p>\n</body></html>\n";
}

}  // namespace demo
