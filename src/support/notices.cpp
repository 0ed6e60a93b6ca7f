/*
 * Fetches the notices that follow a saved position and prepares them for display. noticesCheck
 * sends the position and the zone offset, receives a noticesAnswer, and raises and saves the
 * position before it returns the batch. The remaining functions keep the position in notices.json
 * and form the text and the link of a shown notice.
 */
#include "support/notices.h"

#include <ctime>

#include "base/clock.h"
#include "base/json.h"
#include "core/data_dir.h"
#include "core/server.h"
#include "support/seen_file.h"
#include "support/web_url.h"

namespace support {
namespace {

bool decode(const base::Json& v, notice& out) {
    return base::JsonFields(v)
        .field("id", out.ID)
        .field("app", out.App)
        .field("title", out.Title)
        .field("text", out.Text)
        .field("link", out.Link)
        .field("at", out.At)
        .ok();
}

struct noticesAnswer {
    std::vector<notice> Notices;
    int64_t Last = 0;
};

bool decode(const base::Json& v, noticesAnswer& out) {
    if (!v.is_object()) return false;
    const base::Json* list = base::member(v, "notices");
    bool ok = base::JsonFields(v).field("last", out.Last).ok();
    // A missing or null list is a valid answer without notices; last alone then decides the
    // result.
    if (!list || list->is_null()) return ok;
    if (!list->is_array()) return false;
    for (const auto& item : *list) {
        notice n;
        // decode stands first so that each item is read even after a bad one; a single bad item
        // makes the whole answer fail.
        ok = decode(item, n) && ok;
        out.Notices.push_back(std::move(n));
    }
    return ok;
}

}  // namespace

base::Result<std::vector<notice>> noticesCheck(const core::Config& cfg, int64_t& position) {
    base::OrderedJson request = base::OrderedJson::object();
    request["after"] = position;
    request["utc_offset"] = utcOffset();
    noticesAnswer answer;
    core::CallResult r = core::call(cfg, "/agent/notices", request, answer);
    if (r.error) return base::fail(r.error);
    // An equal or smaller last changes nothing: with position 9, an answer of 4 leaves 9 and
    // writes no file.
    if (answer.Last > position) {
        position = answer.Last;
        saveNoticeSeen(position);
    }
    return std::move(answer.Notices);
}

int utcOffset() {
    const std::time_t t = base::Clock::to_time_t(base::now());
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds: five hours west of UTC is -18000 / 60 = -300.
    return static_cast<int>(local.tm_gmtoff / 60);
}

std::string noticesPath() { return core::dataFile("notices.json"); }
int64_t loadNoticeSeen() { return loadLast(noticesPath()); }
void saveNoticeSeen(int64_t position) { saveLast(noticesPath(), position); }

std::string noticeBody(int count, const notice& first) {
    if (count < 2) return first.Text;
    std::string body = first.Text;
    if (!body.empty()) body += " ";
    // count includes first, so 3 notices with the text "A" give "A И ещё 2."
    return body + "И ещё " + std::to_string(count - 1) + ".";
}

std::string noticeLink(const notice& n) { return isWebURL(n.Link) ? n.Link : ""; }

}  // namespace support
