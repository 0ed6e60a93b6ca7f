/*
 * Prints one test label from the command line. cliTest loads the configuration, settles the size
 * through testSize and the rotation through printerFlip, then builds the label and sends it as
 * TSPL. Both lookups go through askServer, which tells a server that did not answer from one that
 * has no entry for the printer; for a paired user only the first case lets the local copy be used.
 * The size is settled before anything is sent, so a missing or unreadable one ends the command.
 */
#include "app/test_command.h"

#include <iostream>
#include <string_view>

#include "app/flips.h"
#include "app/printer_setup.h"
#include "app/settings_answer.h"
#include "base/strings.h"
#include "core/launch.h"
#include "core/server.h"
#include "printers/print.h"
#include "render/label_size.h"
#include "render/resolution.h"

namespace app {
namespace {

// The server's settings of one printer; none when unpaired, unreachable or
// when the server has no entry for it.
struct serverLook {
    // True once the server has replied, even without an entry; the callers turn to their local
    // copy only when this is false.
    bool answered = false;
    std::optional<::printers::PrinterSettings> entry;
};

serverLook askServer(const core::Config& cfg, const std::string& id) {
    if (!cfg.paired()) return {};
    settingsAnswer answer;
    if (core::call(cfg, "/agent/settings", base::OrderedJson::object(), answer).error) return {};
    serverLook look{true, std::nullopt};
    if (answer.settings)
        if (auto it = answer.settings->find(id); it != answer.settings->end()) look.entry = it->second;
    return look;
}

base::Result<testSizeChoice> askPerson(std::istream& in, std::ostream& out) {
    out << "Какого размера этикетка в принтере? Ширина×высота в мм, например 58x40 или 100x150: "
        << std::flush;
    std::string line;
    std::getline(in, line);
    const std::string typed(base::trimSpace(line));
    // Input that has ended leaves the line empty too, so it fails here instead of printing at a
    // guessed size.
    if (typed.empty()) return base::fail("размер не указан — не печатаю, чтобы не сбить подачу");
    const render::parsedSize s = render::parseSize(typed);
    if (!s.found) return base::fail(base::errorf("размер %q не понял — не печатаю", typed));
    return testSizeChoice{{s.width, s.height, s.gap}, "введён вручную"};
}

}  // namespace

bool printerFlip(const core::Config& cfg, const std::string& id) {
    // An answer without an entry means not rotated, and the local table is not looked at.
    if (serverLook look = askServer(cfg, id); look.answered) return look.entry && look.entry->Flip;
    const FlipTable flips = loadFlips();
    auto it = flips.find(id);
    return it != flips.end() && it->second;
}

base::Result<testSizeChoice> testSize(const core::Config& cfg, const std::string& id,
                                      const std::string& sizeText, std::istream& in, std::ostream& out) {
    if (!sizeText.empty()) {
        const render::parsedSize s = render::parseSize(sizeText);
        if (!s.found)
            return base::fail(
                base::errorf("размер %q не понял: нужно ширина×высота в мм, например 58x40", sizeText));
        return testSizeChoice{{s.width, s.height, s.gap}, "из параметра"};
    }
    if (cfg.paired()) {
        const serverLook look = askServer(cfg, id);
        // A width of zero counts as no size. When the server answered with such an entry, the
        // saved copy is skipped as well and the person is asked.
        if (look.entry && look.entry->W > 0)
            return testSizeChoice{{look.entry->W, look.entry->H, look.entry->Gap},
                                  "из настроек принтера в окне приложения"};
        // A server that answered without this printer knows better than the saved copy.
        auto it = cfg.Settings.find(id);
        if (!look.answered && it != cfg.Settings.end() && it->second.W > 0)
            return testSizeChoice{it->second, "из последних настроек (сервер недоступен)"};
    }
    return askPerson(in, out);
}

int cliTest(const std::vector<std::string>& args) {
    core::setupLog();
    const core::Config cfg = core::loadConfig();
    // at() throws on an empty list, so a run without a printer ID must go to testUsage instead.
    const std::string id = args.at(0);
    auto choice = testSize(cfg, id, args.size() > 1 ? args[1] : "", std::cin, std::cout);
    if (!choice) return core::commandFailed("%s", choice.error().text());
    // A size given as an argument does not skip this lookup: the rotation still comes from the
    // server or the local table.
    const bool flip = printerFlip(cfg, id);
    const core::LabelSize& s = choice->size;
    // The test label is written at 8 dots per millimetre.
    if (base::Error e = render::labelTooLarge(s.W, s.H, 203)) return core::commandFailed("%s", e.text());
    std::cout << base::format("Этикетка %gx%g мм (%s)%s.\n", s.W, s.H, choice->source,
                              flip ? ", перевёрнутая" : "")
              << std::flush;
    const std::string label = setupTestLabel(s.W, s.H, s.Gap, flip, base::now());
    ::printers::PrintResult printed = ::printers::Print(cfg, id, "tspl", label);
    if (printed.error) return core::commandFailed("не напечаталось: %v", printed.error);
    std::cout << "Отправлено. Принтер: " << printed.status << "\n" << std::flush;
    return 0;
}

int testUsage(core::Config&, const std::vector<std::string>&) {
    return core::commandFailed("Tolvane test ID-принтера [ШxВ] (ID — из Tolvane list, размер в мм)");
}

}  // namespace app
