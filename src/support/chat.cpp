/*
 * Talks to the support chat in two steps: the agent's server hands out a pass, and the pass's
 * address and token then carry direct requests to the chat server. A mutex-guarded cache keeps the
 * current pass and recent tokens, while the unread count, name state and timeout are atomics that
 * can be read without waiting for a pass fetch. A pass is fetched with the cache lock held; the
 * exchanges with the chat server run after it is released. A failed state check drops the cached
 * pass, and a failed send is repeated with a forced one, so a pass the chat no longer accepts gets
 * replaced.
 */
#include "support/chat.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "base/format.h"
#include "base/http.h"
#include "base/time.h"
#include "core/build_settings.h"
#include "core/data_dir.h"
#include "core/server.h"
#include "support/seen_file.h"
#include "support/web_url.h"

namespace support {

bool decode(const base::Json& v, chatPass& out) {
    return base::JsonFields(v)
        .field("url", out.URL)
        .field("token", out.Token)
        .field("api", out.API)
        .field("expires", out.Expires)
        .field("name_known", out.NameKnown)
        .ok();
}

bool decode(const base::Json& v, chatState& out) {
    return base::JsonFields(v).field("ok", out.OK).field("unread", out.Unread).field("last", out.Last).ok();
}

namespace {

using std::chrono::hours;

// 64 << 10 is 65536 bytes, the most the chat client accepts in one answer.
constexpr size_t kMaxChatAnswer = 64 << 10;
// Passes are fetched at most once a minute; the log's end holds only the
// latest few, so only those are kept for masking.
constexpr size_t kTokensKept = 64;

std::atomic<int> g_unread{0};
std::atomic<int> g_nameState{0};
// Kept as a plain nanosecond count so that it fits an atomic; 20 s is 20,000,000,000.
std::atomic<int64_t> g_timeoutNs{std::chrono::nanoseconds(std::chrono::seconds(20)).count()};

struct PassCache {
    std::mutex mu;  // the chat lock
    std::optional<chatPass> pass;
    // Oldest first. Entries outlive the pass they came with: dropping or resetting the pass leaves
    // them here, since log lines may still hold them.
    std::vector<std::string> tokens;
};

PassCache& cache() {
    static PassCache c;
    return c;
}

struct sendAnswer {
    bool OK = false;
    std::string Why;
};

// A body that is not an object is refused here, so chatSendWith reports the HTTP status and not an
// empty reason.
bool decode(const base::Json& v, sendAnswer& out) {
    return v.is_object() && base::JsonFields(v).field("ok", out.OK).field("why", out.Why).ok();
}

struct profileAnswer {
    std::string URL;
};

bool decode(const base::Json& v, profileAnswer& out) {
    return base::JsonFields(v).field("url", out.URL).ok();
}

// The chat server is outside the agent's own: only http or https, and no
// redirect, so the pass reaches no other host.
base::Result<base::HttpAnswer> chatRequest(const std::string& method, const std::string& url,
                                           const std::string& token, std::string body = {}) {
    base::HttpRequest req;
    req.method = method;
    req.url = url;
    req.maxBytes = kMaxChatAnswer;
    req.timeout = base::Duration(g_timeoutNs.load());
    req.httpOnly = true;
    req.headers = {"User-Agent: Tolvane/" + std::string(core::kVersion), "X-Chat-Token: " + token, "Expect:"};
    if (method == "POST") req.headers.push_back("Content-Type: application/json");
    req.body = std::move(body);
    return base::httpSend(req);
}

// Makes the next chatPassFor fetch even without force. The tokens stay, so masking still covers
// the dropped pass.
void dropPass() {
    std::lock_guard lock(cache().mu);
    cache().pass.reset();
}

}  // namespace

bool chatPass::usable() const {
    return !URL.empty() && !Token.empty() && !API.empty() && isWebURL(URL) && isWebURL(API);
}

int unreadCount() { return g_unread.load(); }
void setUnreadCount(int unread) { g_unread = unread; }
int nameState() { return g_nameState.load(); }

base::OrderedJson chatView(bool paired, bool chatFeatureOn) {
    // Read once, so the line and the number in the same document agree even if a check changes the
    // counter meanwhile.
    const int unread = unreadCount();
    std::string line;
    // Unread answers win over the hint about the missing name. Name state 0, before a pass has
    // come, leaves the line empty.
    if (unread >= 1)
        line = "Новый ответ в чате";
    else if (nameState() == 2)
        line = "Имя не указано";
    base::OrderedJson view = base::OrderedJson::object();
    view["on"] = paired && chatFeatureOn;
    view["line"] = line;
    view["unread"] = unread;
    return view;
}

// The lock is held through the server call: of two unforced callers that arrive together, the
// second waits and can reuse the pass the first one got. Code that already holds the lock must not
// call this, as the mutex is not recursive.
base::Result<chatPass> chatPassFor(const core::Config& cfg, bool force) {
    std::lock_guard lock(cache().mu);
    const int64_t inAnHour = base::unixSeconds(base::now() + hours(1));
    // Strictly more than an hour: with the clock at 1000 the limit is 4600, so a pass expiring at
    // 4600 is fetched anew and one expiring at 4601 is reused.
    if (!force && cache().pass && cache().pass->Expires > inAnHour) return *cache().pass;
    chatPass pass;
    core::CallResult r = core::call(cfg, "/agent/chat", base::OrderedJson::object(), pass);
    if (r.error) return base::fail(r.error);
    // Checked before the cache is touched, so an unusable pass is not stored and the previous one,
    // if there is one, stays.
    if (!pass.usable()) return base::fail("сервер не дал ссылку на чат");
    cache().pass = pass;
    cache().tokens.push_back(pass.Token);
    // One token goes in per fetch, so removing one is enough: the 65th pushes out the oldest.
    if (cache().tokens.size() > kTokensKept) cache().tokens.erase(cache().tokens.begin());
    g_nameState = pass.NameKnown ? 1 : 2;
    return pass;
}

// Leaves the cache and counters alone; dropping a refused pass is up to the caller. "state" is
// joined to API without a separator, so API has to bring its own trailing slash.
base::Result<chatState> chatAsk(const chatPass& pass) {
    auto answer = chatRequest("GET", pass.API + "state", pass.Token);
    if (!answer) return base::fail(answer.error());
    if (answer->status != 200) return base::fail(base::format("чат ответил %d", answer->status));
    chatState state;
    if (base::Error e = base::decodeText(answer->body, state)) return base::fail(e);
    if (!state.OK) return base::fail("чат не принял пропуск");
    return state;
}

base::Result<chatNews> chatCheck(const core::Config& cfg, int64_t& announced) {
    auto pass = chatPassFor(cfg, false);
    if (!pass) return base::fail(pass.error());
    auto state = chatAsk(*pass);
    if (!state) {
        // Done for a transport error or a bad status as well as for a refusal. The unread counter
        // keeps its last good value.
        dropPass();
        return base::fail(state.error());
    }
    g_unread = state->Unread;
    // With announced at 17, unread 2 and last 18 are fresh and raise it to 18; the same answer
    // next time gives 18 > 18, which is not. With unread 0 nothing is fresh, however large last
    // is, and announced stays put.
    chatNews news{state->Unread, state->Unread >= 1 && state->Last > announced};
    if (news.fresh) {
        announced = state->Last;
        saveChatSeen(announced);
    }
    return news;
}

std::string chatSeenPath() { return core::dataFile("chat.json"); }
int64_t loadChatSeen() { return loadLast(chatSeenPath()); }
void saveChatSeen(int64_t last) { saveLast(chatSeenPath(), last); }

// The first error is discarded; the caller sees the outcome of the second try. An unforced first
// try spares a pass fetch while the cached one still works.
base::Error chatSend(const core::Config& cfg, const std::string& text) {
    if (chatSendWith(cfg, text, false).ok()) return {};
    return chatSendWith(cfg, text, true);
}

base::Error chatSendWith(const core::Config& cfg, const std::string& text, bool force) {
    auto pass = chatPassFor(cfg, force);
    if (!pass) return pass.error();
    base::OrderedJson body = base::OrderedJson::object();
    body["body"] = text;
    auto answer = chatRequest("POST", pass->API + "send", pass->Token, base::writeJson(body));
    if (!answer) return answer.error();
    sendAnswer sent;
    // A 200 whose body does not decode falls through to the status message, so the error then
    // reads "чат ответил 200".
    if (answer->status == 200 && base::decodeText(answer->body, sent).ok()) {
        if (sent.OK) return {};
        return base::Error("чат не принял сообщение: " + sent.Why);
    }
    return base::errorf("чат ответил %d", answer->status);
}

base::Result<std::string> profileURL(const core::Config& cfg) {
    profileAnswer answer;
    core::CallResult r = core::call(cfg, "/agent/profile-link", base::OrderedJson::object(), answer);
    if (r.error) return base::fail(r.error);
    if (answer.URL.empty() || !isWebURL(answer.URL))
        return base::fail("сервер не дал ссылку на «Мои данные»");
    return answer.URL;
}

// Returns a copy made under the lock, so the caller can walk it while new passes are added.
std::vector<std::string> chatTokensSeen() {
    std::lock_guard lock(cache().mu);
    return cache().tokens;
}

// The tokens and the timeout survive a reset.
void resetChat() {
    std::lock_guard lock(cache().mu);
    cache().pass.reset();
    g_unread = 0;
    g_nameState = 0;
}

// Read when a request is built, so a request already under way keeps its old limit.
void setChatTimeout(base::Duration timeout) { g_timeoutNs = timeout.count(); }

}  // namespace support
