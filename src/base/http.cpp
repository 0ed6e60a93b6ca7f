#include "base/http.h"

#include <curl/curl.h>

#include <mutex>

#include "base/format.h"

namespace base {
namespace {

class HandlePool {
public:
    HandlePool() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~HandlePool() {
        std::lock_guard lock(m_mu);
        for (CURL* h : m_free) curl_easy_cleanup(h);
        m_free.clear();
    }

    CURL* take() {
        {
            std::lock_guard lock(m_mu);
            if (!m_free.empty()) {
                CURL* h = m_free.back();
                m_free.pop_back();
                return h;
            }
        }
        return curl_easy_init();
    }

    void give(CURL* h) {
        curl_easy_reset(h);  // keeps the handle's connection cache
        std::lock_guard lock(m_mu);
        m_free.push_back(h);
    }

private:
    std::mutex m_mu;
    std::vector<CURL*> m_free;
};

HandlePool& pool() {
    static HandlePool p;
    return p;
}

struct Transfer {
    const HttpRequest* request;
    HttpAnswer answer;
    size_t received = 0;
    bool stoppedBySink = false;
    CURL* handle = nullptr;
    TimePoint started{};
    bool headersSeen = false;
    bool statusGiven = false;
    bool headersLate = false;
};

long statusOf(CURL* h) {
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// False when the request's onStatus stops the transfer.
bool giveStatus(Transfer* t, long status) {
    if (!t->request->onStatus || t->statusGiven) return true;
    t->statusGiven = true;
    return t->request->onStatus(static_cast<int>(status));
}

size_t onHeader(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->headersSeen = true;
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    const HttpRequest& r = *t->request;
    if (r.cancel && r.cancel->load()) {
        t->answer.cancelled = true;
        return 1;
    }
    if (r.headerTimeout.count() > 0 && !t->headersSeen && now() - t->started > r.headerTimeout) {
        t->headersLate = true;
        return 1;
    }
    return 0;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!giveStatus(t, statusOf(t->handle))) {
        t->stoppedBySink = true;
        return 0;
    }
    size_t room = t->request->maxBytes - t->received;
    size_t take = n < room ? n : room;
    if (t->request->sink) {
        if (take > 0 && !t->request->sink(data, take)) {
            t->stoppedBySink = true;
            return 0;
        }
    } else {
        t->answer.body.append(data, take);
    }
    t->received += take;
    if (take < n) {
        t->answer.cut = true;
        return 0;  // stop reading: the cap is reached
    }
    return n;
}

std::string methodWord(const std::string& method) {
    std::string word;
    for (size_t i = 0; i < method.size(); ++i)
        word += i == 0 ? method[i] : static_cast<char>(std::tolower(method[i]));
    return word;
}

long millis(Duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void setDownloadOptions(CURL* h, const HttpRequest& request, Transfer* t) {
    if (request.connectTimeout.count() > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, millis(request.connectTimeout));
    if (request.idleConnectionAge.count() > 0)
        curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, std::max(1L, millis(request.idleConnectionAge) / 1000));
    if (request.httpOnly) {
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    if (request.maxRedirects > 0) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    }
    if (request.cancel || request.headerTimeout.count() > 0) {
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, t);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, t);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
}

// curl writes the file name's quotes and line breaks as %22, %0D and %0A but
// leaves a backslash, which a reader of quoted strings takes for an escape
// (a name ending in one would swallow the closing quote): it goes as %5C.
std::string escapedFileName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '\\')
            out += "%5C";
        else
            out += c;
    }
    return out;
}

// So a part cannot be split or renamed by the name of a dropped file.
curl_mime* mimeForm(CURL* h, const std::vector<HttpPart>& parts) {
    curl_mime* mime = curl_mime_init(h);
    for (const auto& p : parts) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, p.name.c_str());
        curl_mime_data(part, p.data.data(), p.data.size());
        if (!p.fileName.empty()) curl_mime_filename(part, escapedFileName(p.fileName).c_str());
        if (!p.contentType.empty()) curl_mime_type(part, p.contentType.c_str());
    }
    return mime;
}

}  // namespace

Result<HttpAnswer> httpSend(const HttpRequest& request) {
    CURLU* parsed = curl_url();
    CURLUcode uc = curl_url_set(parsed, CURLUPART_URL, request.url.c_str(), 0);
    curl_url_cleanup(parsed);
    if (uc != CURLUE_OK) return fail(format("parse %q: %s", request.url, curl_url_strerror(uc)));

    CURL* h = pool().take();
    if (!h) return fail("curl: no handle");
    Transfer t{&request, {}, 0, false, h, now()};
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& line : request.headers) headers = curl_slist_append(headers, line.c_str());

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, millis(request.timeout));
    if (request.decodeContent) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    if (request.sendOnce) curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    setDownloadOptions(h, request, &t);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_mime* mime = nullptr;
    if (!request.parts.empty()) {
        mime = mimeForm(h, request.parts);
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime);
    } else if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    CURLcode rc = curl_easy_perform(h);
    long status = statusOf(h);
    curl_slist_free_all(headers);
    pool().give(h);
    curl_mime_free(mime);
    if (status > 0) (void)giveStatus(&t, status);

    bool stoppedByUs = rc == CURLE_WRITE_ERROR && (t.answer.cut || t.stoppedBySink);
    if (rc != CURLE_OK && !stoppedByUs) {
        std::string why = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        if (t.headersLate) why = "timeout awaiting response headers";
        if (t.answer.cancelled) why = "cancelled";
        return fail(format("%s %q: %s", methodWord(request.method), request.url, why));
    }
    t.answer.status = static_cast<int>(status);
    return std::move(t.answer);
}

}  // namespace base
