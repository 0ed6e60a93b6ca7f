/*
 * Trades a pairing code for a token and a device name in one server call. Both entry points send
 * the same request, decode the answer into a claimAnswer and pass it to store, which puts the
 * credentials into the configuration and saves it. They differ only in how a 403 comes back.
 */
#include "app/claim.h"

#include <unistd.h>

#include "core/build_settings.h"
#include "core/server.h"

namespace app {
namespace {

struct claimAnswer {
    std::string token, device;
};

bool decode(const base::Json& v, claimAnswer& out) {
    return base::JsonFields(v).field("token", out.token).field("device", out.device).ok();
}

// The last byte is kept out of the call and stays zero, so a name cut short is still terminated.
// On failure the claim goes out with an empty name.
std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

base::OrderedJson claimRequest(const std::string& code) {
    base::OrderedJson req = base::OrderedJson::object();
    req["os"] = core::kSystemName;
    req["app"] = "tolvane";
    req["code"] = code;
    req["name"] = hostName();
    req["version"] = core::kVersion;
    req["platform"] = core::kSystemName;
    return req;
}

// Without a token the agent would count as paired and be refused at once.
base::Error store(core::Config& cfg, const claimAnswer& answer) {
    if (answer.token.empty()) return kNoDeviceKey;
    cfg.setAuth(answer.token, answer.device);
    return cfg.save();
}

}  // namespace

const base::Error kCodeRefused("код не подошёл");
const base::Error kNoDeviceKey("сервер не выдал ключ устройства");

base::Error claimCode(core::Config& cfg, const std::string& code) {
    claimAnswer answer;
    core::CallResult r = core::callForCredentials(cfg, "/agent/claim", claimRequest(code), answer);
    // Must come before the r.error check, or a refusal could return as the call's own error and
    // callers could not recognise it.
    if (r.status == 403) return kCodeRefused;
    if (r.error) return r.error;
    return store(cfg, answer);
}

base::Error pair(core::Config& cfg, const std::string& code) {
    claimAnswer answer;
    core::CallResult r = core::callForCredentials(cfg, "/agent/claim", claimRequest(code), answer);
    if (r.error) return r.error;
    return store(cfg, answer);
}

}  // namespace app
