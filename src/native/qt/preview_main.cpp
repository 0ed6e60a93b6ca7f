// native_qt_preview [folder]: runs the window with stand-in callbacks, feeds
// it a state document for each section and writes a snapshot of each into
// the folder (build/screenshots by default), then quits. For screenshots
// under Xvfb: every section shows without a server, a pairing or a printer.
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "native/qt/window_area.h"
#include "native/seam.h"

namespace {

// main sets this before zt_app_run, and feedSections reads it on a thread that starts later; that
// order is why it needs no lock.
std::string outFolder = "build/screenshots";

// Each pair is a file stem and the state document behind it, fed from top to bottom, so stems must
// differ or one section's files would land on another's. "sel" has to fit its "printers" list: in
// "drop" it is 1, the second of two printers, and the line of text names that same printer, while
// "drop-empty" has no printers and uses -1. The "-long" entries carry texts meant to outgrow their
// frames, the "-empty" ones have nothing to list.
const std::vector<std::pair<const char*, const char*>> kSections = {
    {"pairing", R"({"paired": false, "busy": false, "menu": ["Не привязан"],
      "pairMsg": "Код не подошёл: его уже использовали. Получите новый код и введите его здесь.",
      "code": "ABCD-EF23", "drop": {"pairOpen": true}})"},
    {"drop", R"({"paired": false, "menu": ["Не привязан"], "note": "",
      "drop": {"printers": [{"id": "usb:1", "title": "TSC TE200"},
                            {"id": "cups:Xprinter_XP_365B", "title": "Xprinter XP-365B — не подключён"}],
               "sel": 1, "size": "58 × 40", "flip": false, "proto": 0,
               "sizes": ["58 × 40", "58 × 30", "75 × 120", "100 × 150", "43 × 25"],
               "sizeOn": true, "protoOn": true,
               "line": "Файлы печатаются на «Xprinter XP-365B», этикетка 58 × 40 мм, язык выберет Tolvane.",
               "busy": false, "pairOpen": false}})"},
    {"drop-long", R"({"paired": false, "menu": ["Не привязан"], "note": "",
      "drop": {"printers": [{"id": "usb:1", "title": "TSC TE200"}], "sel": 0, "size": "58 × 40", "flip": false,
               "proto": 0, "sizes": ["58 × 40", "58 × 30", "75 × 120", "100 × 150", "43 × 25"],
               "sizeOn": true, "protoOn": true,
               "line": "Напечатал 2 из 3. «Этикетки_для_маркетплейса_Озон_партия_2025-03-07_коробки_с_1_по_40.pdf» не напечатался: в файле нет ни одной страницы. «Очень длинное имя картинки с товаром для склада на Садовой улице.png» напечатался, но картинка больше этикетки 58 × 40 мм, край не поместился. Проверьте, что в принтере рулон 58 × 40 мм, и перетащите файл ещё раз.",
               "busy": false, "pairOpen": false}})"},
    {"drop-empty", R"({"paired": false, "menu": ["Не привязан"],
      "drop": {"printers": [], "sel": -1, "size": "58 × 40", "sizes": ["58 × 40"],
               "sizeOn": false, "protoOn": false, "line": "Выберите принтер.", "pairOpen": false}})"},
    {"paired", R"({"paired": true, "busy": false,
      "note": "Автозапуск выключен: включите Tolvane в настройках автозапуска рабочего стола.",
      "menu": ["Привязан к аккаунту, версия 0.8.0", "Принтер: TSC TE200, 58 × 40 мм", "Связь: есть"],
      "conn": "Связь с сервером есть.", "pairMsg": "",
      "printers": [{"id": "usb:1", "name": "TSC TE200", "size": "58x40", "flip": true},
                   {"id": "tcp:192.168.1.50", "name": "192.168.1.50", "size": "", "flip": false}],
      "sizes": [{"v": "43x25", "t": "43 × 25 мм"}, {"v": "58x30", "t": "58 × 30 мм"},
                {"v": "58x40", "t": "58 × 40 мм"}, {"v": "100x150", "t": "100 × 150 мм"}],
      "target": "usb:1", "msg": "Пробная этикетка ушла на «TSC TE200».", "helpBusy": false,
      "backup": {"on": true, "dir": "/home/seller/Документы/Резервные копии МоегоСклада/2025",
                 "status": "Последняя копия: 7 марта, 03:10. Хранятся 14 копий.", "busy": false},
      "chat": {"on": true, "line": "Есть новый ответ", "unread": 1}, "drop": {"pairOpen": false}})"},
    {"paired-long",
     R"({"paired": true, "busy": false, "note": "", "menu": ["Привязан к аккаунту, версия 0.8.0"],
      "conn": "Связь с сервером есть.",
      "printers": [{"id": "usb:1", "name": "TSC TE200", "size": "58x40", "flip": false}],
      "sizes": [{"v": "58x40", "t": "58 × 40 мм"}], "target": "usb:1",
      "msg": "Пробная этикетка не напечаталась: принтер «TSC TE200» ответил, что в нём кончилась бумага или открыта крышка. Вставьте рулон 58 × 40 мм этикетками наружу, закройте крышку до щелчка, нажмите на принтере кнопку подачи, чтобы он нашёл начало этикетки, и нажмите «Пробная этикетка» ещё раз. Если не поможет, нажмите «Помочь с печатью».",
      "backup": {"on": true, "dir": "/home/seller/Копии", "status": "Последняя копия: 7 марта, 03:10. Хранятся 14 копий.", "busy": false},
      "chat": {"on": false}, "drop": {"pairOpen": false}})"},
    {"paired-empty", R"({"paired": true, "menu": ["Привязан к аккаунту, версия 0.8.0", "Принтер не выбран"],
      "conn": "Нет связи с сервером, пробую снова.", "printers": [], "sizes": [],
      "msg": "Принтеров не видно. Подключите термопринтер кабелем USB и включите его.",
      "chat": {"on": false}, "drop": {"pairOpen": false}})"},
};

// Runs on the detached thread that the started callback creates, so the window's own thread stays
// free to draw while the documents are fed one after another.
void feedSections() {
    // Makes missing parent folders too, and a folder that is already there is no error, so a
    // repeated run can use the same one.
    std::filesystem::create_directories(outFolder);
    for (const auto& [name, doc] : kSections) {
        // The state goes in before its snapshot is asked for; the other way round, each picture
        // would show the section before it.
        zt_ui_state(doc);
        // With the default folder the first section asks for build/screenshots/pairing.png and
        // build/screenshots/pairing-menu.txt.
        std::string stem = outFolder + "/" + name;
        zt_ui_snapshot((stem + ".png").c_str(), (stem + "-menu.txt").c_str());
    }
    // Comes after the loop, so every section has had its snapshot asked for before the window is
    // told to quit.
    zt_ui_quit();
}

}  // namespace

namespace {

// Only the start matters here: it feeds the sections from another thread.
const zt_callbacks kCallbacks = {
    .started = [] { std::thread(feedSections).detach(); },
    .window_opened = [] {},
    .pair = [](const char*) {},
    .help = [] {},
    .open_chat = [] {},
    .open_profile = [] {},
    .print_here = [](const char*, const char*, int32_t) {},
    .test_print = [](const char*, const char*, int32_t) {},
    .flip = [](const char*, int32_t) {},
    .show_mode = [](int32_t) {},
    .backup_dir = [](const char*) {},
    .drop_files = [](const char*, int32_t) {},
    .drop_printer = [](const char*) {},
    .drop_size = [](const char*) {},
    .drop_flip = [](int32_t) {},
    .drop_proto = [](int32_t) {},
    .pair_open = [](int32_t) {},
    .support = [] {},
};

// Adds the line end itself, and passes the text as an argument to %s, so a percent sign in a log
// line is printed as it is.
void logToStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }

// main hands over its address, and it points to kCallbacks in turn; both are globals, so the
// pointers stay good for the whole run.
const zt_host kHost = {&kCallbacks, logToStderr};

}  // namespace

int main(int argc, char** argv) {
    // Has to come before zt_app_run, as the started callback sets off the thread that reads the
    // folder name.
    if (argc > 1) outFolder = argv[1];
    // The window entry must be in place before zt_app_run: it carries kHost, whose started
    // callback is what sets feedSections going.
    native::install({.window = zt_window_entry(&kHost)});
    zt_app_run(0, 0);
    return 0;
}
