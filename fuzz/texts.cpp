// Short texts from people, printers and the CUPS tools: label sizes, pairing
// codes, printer IDs and titles, status bytes and the lpstat listings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/pair_code.h"
#include "printers/cups.h"
#include "printers/print.h"
#include "printers/tcp_printer.h"
#include "printers/titles.h"
#include "render/label_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)render::parseSize(text);
    (void)app::normalizeCode(text);
    (void)printers::guessProtocol(text);
    (void)printers::splitID(text);
    (void)printers::withDefaultPort(text);
    (void)printers::printerTitle(text, "tcp", text);
    if (size > 0) (void)printers::tsplStatus(data[0]);
    (void)printers::parseQueues(text);
    (void)printers::parseDevices(text);
    (void)printers::parseDescriptions(text);
    (void)printers::printerState(text);
    std::string id = printers::parseRequestID(text);
    (void)printers::jobPending(text, id);
    (void)printers::plausibleQueueName(text);
    return 0;
}
