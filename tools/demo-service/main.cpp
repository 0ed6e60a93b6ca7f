// demo-service: a local stand-in for the service's server, on 127.0.0.1
// only, state in memory only.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/files.h"
#include "base/strings.h"
#include "demo_service.h"
#include "demo_support.h"

namespace {

// Printed with exit status 2 when parseArgs() refuses the command line, so the flags named here
// should change together with the ones it accepts.
constexpr const char* kUsage =
    "demo-service [--port N] [--codes N] [--code CODE] [--poll-every SECONDS] [--features a,b] [--backup "
    "FILE]\n"
    "  --port 0 picks a free port; the first line printed names the address.\n"
    "  Queue a label: curl --data-binary @label.tspl "
    "'http://127.0.0.1:PORT/jobs?printer=tcp:127.0.0.1:9100'\n"
    "  Outcomes: GET /jobs (JSON) or / (page); printer settings: GET /settings. New code: POST /codes. "
    "Forget devices: POST /forget.\n"
    "  Support: POST /chat/answer (text), POST /notices ({title,text,link}), GET /chat/messages,\n"
    "  GET /diag/reports, GET /notices/asked, POST /faults?path=P&status=N&why=T (no status clears),\n"
    "  POST /features?name=chat&on=1, POST /chat/pass-life?seconds=N.\n"
    "  --backup offers FILE as the nightly archive (switch: POST /backup?on=0 or 1).\n";

// The codes counted by "codes" come on top of fixedCodes: with one --code and no --codes, two
// codes are printed.
struct Args {
    int port = 8765;
    int codes = 1;
    std::vector<std::string> fixedCodes;
    std::string backupFile;
    demo::Options options;
};

// The whole text must be a number: "80x" stops at the x and "" moves end nowhere, so both are
// refused, while "1e3" is read as 1000.
bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text;
}

// Arguments come in pairs of flag and value, so a flag at the very end is refused before its name
// is looked at. A repeated flag overrides the earlier one, except --code, which adds to the list.
bool parseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        double n = 0;
        // The range is checked before the cast, since converting a double that doesn't fit an int
        // is undefined. A value out of range matches no later branch either: --port 70000 falls
        // through to the final else and is refused.
        if (arg == "--port" && parseNumber(value, n) && n >= 0 && n < 65536)
            a.port = static_cast<int>(n);
        else if (arg == "--codes" && parseNumber(value, n) && n >= 0 && n <= 100)
            a.codes = static_cast<int>(n);
        else if (arg == "--code")
            a.fixedCodes.push_back(value);
        else if (arg == "--poll-every" && parseNumber(value, n) && n >= 0)
            a.options.pollEvery = n;
        else if (arg == "--backup")
            a.backupFile = value;
        else if (arg == "--features")
            a.options.features = base::split(value, ",");
        else
            return false;
    }
    return true;
}

// A signal handler takes no context of its own, so the server is reached through this pointer.
httplib::Server* g_server = nullptr;

void stopOnSignal(int) {
    if (g_server) g_server->stop();
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parseArgs(argc, argv, args)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    demo::Service service(args.options);
    if (!args.backupFile.empty()) {
        // Read before the port is opened, so an unreadable file ends the program before any
        // address is printed.
        auto bytes = base::readFile(args.backupFile);
        if (!bytes) {
            std::fprintf(stderr, "demo-service: %s\n", bytes.error().text().c_str());
            return 1;
        }
        service.backup.setArchive(base::baseName(args.backupFile), std::move(*bytes));
        service.backup.setOn(true);
    }
    httplib::Server server;
    // Without it a kept-alive client waits out delayed acknowledgements on every request.
    server.set_tcp_nodelay(true);
    service.install(server);
    demo::Support support(service);
    support.install(server);
    int port = args.port;
    if (port == 0)
        port = server.bind_to_any_port("127.0.0.1");
    else if (!server.bind_to_port("127.0.0.1", port))
        port = -1;
    // Both ways of binding report failure as a negative port. The message uses args.port because
    // port no longer holds the number asked for.
    if (port < 0) {
        std::fprintf(stderr, "demo-service: порт 127.0.0.1:%d не открыт\n", args.port);
        return 1;
    }
    std::printf("demo-service: http://127.0.0.1:%d\n", port);
    for (const auto& code : args.fixedCodes) {
        service.addCode(code);
        std::printf("код привязки: %s\n", code.c_str());
    }
    for (int i = 0; i < args.codes; ++i) std::printf("код привязки: %s\n", service.newCode().c_str());
    // Output to a pipe is buffered, and the call below blocks until the server stops; without the
    // flush a script waiting for the address would not see it.
    std::fflush(stdout);
    // Set before the handlers are installed, so a signal finds the server. stop() makes
    // listen_after_bind() return, and main then ends.
    g_server = &server;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    return server.listen_after_bind() ? 0 : 1;
}
