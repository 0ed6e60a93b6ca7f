// virtual-printer: a label printer on 127.0.0.1 for the demo, the tests and
// for seeing a label before paper is spent.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "virtual_printer.h"

namespace {

constexpr const char* kUsage =
    "virtual-printer [--host IPV4] [--port N] [--out DIR] [--status 0x04] [--status-file PATH] [--dpi "
    "203|300] "
    "[--stall|--refuse] [--silent]\n"
    "  --port 0 picks a free port; the first line printed names it.\n"
    "  --status-file: when the file exists, its number is the status byte, read at every query.\n"
    "  --silent: takes the status query and never answers it.\n";

// A signal handler gets no context argument, so it reaches the printer through this pointer.
vprinter::VirtualPrinter* g_printer = nullptr;

// Only asks for the stop; run() then finishes the waiting jobs and returns, and main exits with 0.
void stopOnSignal(int) {
    if (g_printer) g_printer->stop();
}

// Base 0 takes "0x04" as hex, "010" as octal 8 and "9100" as decimal. Empty text and trailing
// characters, as in "80a", are refused.
bool parseNumber(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 0);
    return end && *end == '\0' && end != text;
}

// hasValue is tested before ++i, so argv is not read past its end. A missing or out-of-range value
// matches no other option and ends in the final else. --stall and --refuse set the same field, so
// the later one wins.
bool parseArgs(int argc, char** argv, vprinter::Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        long n = 0;
        if (a == "--stall")
            o.behaviour = vprinter::Behaviour::Stall;
        else if (a == "--silent")
            o.answersStatus = false;
        else if (a == "--refuse")
            o.behaviour = vprinter::Behaviour::Refuse;
        else if (a == "--port" && hasValue && parseNumber(argv[++i], n) && n >= 0 && n < 65536)
            o.port = static_cast<int>(n);
        else if (a == "--status" && hasValue && parseNumber(argv[++i], n) && n >= 0 && n < 256)
            o.status = static_cast<uint8_t>(n);
        else if (a == "--host" && hasValue)
            o.host = argv[++i];
        else if (a == "--status-file" && hasValue)
            o.statusFile = argv[++i];
        else if (a == "--out" && hasValue)
            o.outDir = argv[++i];
        else if (a == "--dpi" && hasValue && parseNumber(argv[++i], n))
            o.dotsPerMM = n == 300 ? 12 : 8;
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    vprinter::Options options;
    if (!parseArgs(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    auto printer = vprinter::VirtualPrinter::open(options);
    if (!printer) {
        std::fprintf(stderr, "virtual-printer: %s\n", printer.error().text().c_str());
        return 1;
    }
    // Set before the handlers are installed, so a signal they catch finds the printer.
    g_printer = printer->get();
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    // Prints port() and not the option, since with --port 0 the system chooses the port.
    std::printf("принтер слушает %s:%d, задания в %s\n", options.host.c_str(), (*printer)->port(),
                options.outDir.c_str());
    // Output to a pipe is block-buffered; without the flush a program waiting for this line would
    // not see it.
    std::fflush(stdout);
    (*printer)->run([](const vprinter::JobReport& r) {
        std::printf("%s\n", vprinter::reportLine(r).c_str());
        std::fflush(stdout);
    });
    return 0;
}
