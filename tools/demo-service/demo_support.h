// The support side of the demo service: chat passes and the chat server
// they name, the profile link, notices and diagnostics uploads, with a few
// handles for people and tests (post an answer or a notice, list what came
// in, make an endpoint fail).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "base/json.h"
#include "demo_service.h"

namespace demo {

// How an endpoint fails while set: a status with {"error": why}, or (status
// 0) 200 with {"ok": false, "why": why}.
struct Fault {
    int status = 0;
    std::string why;
};

struct ChatMessage {
    bool fromSupport = false;
    std::string body;
};

struct DiagUpload {
    std::vector<std::string> parts;  // part names in order
    std::string report;              // the "report" part as sent
    std::string doctor;              // the "doctor" part as sent
    std::string fileName, fileBytes;
};

class Support {
public:
    explicit Support(Service& service) : m_service(service) {}

    void install(httplib::Server& server);

    // An answer from support: one more unread, a greater "last".
    void answer(const std::string& text);
    void addNotice(const std::string& title, const std::string& text, const std::string& link);
    void setPassLife(std::chrono::seconds life);
    void setNameKnown(bool known);
    // Path as requested ("/agent/chat", "/chat/api/state", ...).
    void setFault(const std::string& path, Fault fault);
    void clearFault(const std::string& path);

    std::vector<ChatMessage> messages() const;
    std::vector<DiagUpload> uploads() const;
    // The bodies of the /agent/notices requests, in order.
    std::vector<base::Json> noticeRequests() const;
    int passesGiven() const;
    int stateChecks() const;

private:
    bool faulted(const httplib::Request& req, httplib::Response& res) const;
    bool validPass(const httplib::Request& req) const;  // caller holds m_mu
    void pass(const httplib::Request& req, httplib::Response& res);
    void notices(const httplib::Request& req, httplib::Response& res);
    void diag(const httplib::Request& req, httplib::Response& res);
    void state(const httplib::Request& req, httplib::Response& res);
    void send(const httplib::Request& req, httplib::Response& res);
    void people(httplib::Server& server);
    std::string chatPage();
    std::string peoplePage() const;

    Service& m_service;
    mutable std::mutex m_mu;
    std::map<std::string, Fault> m_faults;
    std::map<std::string, int64_t> m_passes;  // token -> expiry, Unix seconds
    std::chrono::seconds m_passLife{std::chrono::hours(2)};
    bool m_nameKnown = true;
    std::vector<ChatMessage> m_messages;
    int m_unread = 0;
    int64_t m_last = 0;
    std::vector<base::Json> m_notices;
    std::vector<base::Json> m_noticeRequests;
    std::vector<DiagUpload> m_uploads;
    int m_passesGiven = 0;
    int m_stateChecks = 0;
};

}  // namespace demo
