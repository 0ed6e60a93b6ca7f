// The service's backup side: while switched on, paired agents are offered
// one archive, served with Range from /backup/archive, and their reports of
// taking it are kept for the page.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "base/json.h"

namespace demo {

struct TakenRecord {
    std::string device, name;
    bool ok = false;
    std::string error;
};

class BackupSide {
public:
    // deviceOf answers the paired device of a request, "" for none.
    void install(httplib::Server& server, std::function<std::string(const httplib::Request&)> deviceOf);
    void setArchive(std::string name, std::string bytes);
    void setOn(bool on);
    bool on() const;
    std::vector<TakenRecord> taken() const;
    // The page's part: the switch, the archive, the reports.
    std::string pageSection() const;

private:
    base::Json offer(const httplib::Request& req) const;

    mutable std::mutex m_mu;
    bool m_on = false;
    std::string m_name, m_bytes, m_sha256;
    std::vector<TakenRecord> m_taken;
};

}  // namespace demo
