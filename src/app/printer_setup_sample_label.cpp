// "Пробная этикетка": the built-in test label of the chosen size, straight to
// the printer; nothing is saved and the server is not asked.
#include "printers/print.h"

#include <ctime>

#include "app/printer_doctor.h"
#include "app/printer_setup.h"
#include "base/log.h"
#include "printers/print_lock.h"
#include "render/label_size.h"
#include "render/resolution.h"
#include "render/tspl_writer.h"

namespace app {
namespace {

// "25.12 18:04"
std::string caption(base::TimePoint at) {
    const std::time_t secs = base::Clock::to_time_t(at);
    std::tm local{};
    localtime_r(&secs, &local);
    return base::format("TEST %02d.%02d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_hour,
                        local.tm_min);
}

}  // namespace

std::string setupTestLabel(double widthMm, double heightMm, double gapMm, bool flip, base::TimePoint at) {
    std::string label = render::testLabel(caption(at), widthMm, heightMm, gapMm);
    constexpr std::string_view kUpright = "\r\nDIRECTION 1\r\n";
    if (size_t pos = label.find(kUpright); flip && pos != std::string::npos)
        label.replace(pos, kUpright.size(), "\r\nDIRECTION 0\r\n");
    return label;
}

void testPrint(App& a, const std::string& id, const std::string& sizeText, bool flip) {
    const render::parsedSize size = render::parseSize(sizeText);
    if (id.empty() || !size.found) return a.set([](App& x) { x.setMsg(kChooseSize, true); });
    if (base::Error e = render::labelTooLarge(size.width, size.height, 203))
        return a.set([&](App& x) { x.setMsg(e.text(), true); });
    a.set([](App& x) {
        x.busy = true;
        x.setMsg("Печатаю пробную этикетку…");
    });
    const std::string label = setupTestLabel(size.width, size.height, size.gap, flip, base::now());
    ::printers::PrintResult printed;
    {
        // Printer ways expect one writer at a time, as with jobs and drops.
        std::lock_guard lock(::printers::printLock());
        printed = ::printers::Print(*a.cfg, id, "tspl", label);
    }
    base::logf("пробная на %s %s: %v", id, sizeText, printed.error);
    // Outside the print lock, as after a server label: the doctor only reads.
    const std::string outcome = printed.error ? kTestFailed + failureSentence(id, printed.error)
                                              : "Пробная этикетка ушла на принтер.";
    a.set([&](App& x) {
        x.busy = false;
        x.setMsg(outcome, !printed.error.ok());
    });
}

}  // namespace app
