// The network printers of a running agent, whether paired or not.
#include <sys/stat.h>

#include <tuple>

#include "app/app.h"
#include "base/log.h"
#include "core/data_dir.h"
#include "network/network_list.h"
#include "printers/found_printers.h"

namespace app {
namespace {

using FileStamp = std::tuple<ino_t, off_t, long, long>;

FileStamp stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

}  // namespace

void App::startNetworkPrinters() {
    {
        std::lock_guard lock(mu);
        if (m_networkOn) return;
        m_networkOn = true;
    }
    // The browser's thread only hands over: discovery runs in a task.
    ::printers::browseNetwork([this] { tasks.spawn([this] { storePrinters(); }); });
    tasks.spawn([this] { watchNetworkList(); });
}

void App::addNetworkPrinter(const std::string& typed, bool anyway) {
    set([](App& a) { a.netAdd = {true, false, "Проверяю принтер…"}; });
    network::Checked checked = network::checkNewPrinter(*cfg, typed, anyway);
    if (checked.ok) {
        if (base::Error e = network::addChecked(*cfg, checked)) checked = {false, checked.entry, e.text()};
    }
    base::logf("сетевые принтеры: %s", checked.line);
    if (checked.ok) storePrinters();
    set([&](App& a) { a.netAdd = {false, checked.ok, checked.line}; });
}

void App::watchNetworkList() {
    const std::string path = core::configPath();
    FileStamp seen = stampOf(path);
    // A save replaces the file (a new inode), so a changed stamp is cheap to
    // see; only then is the file read.
    while (tasks.sleep(std::chrono::seconds(1))) {
        FileStamp now = stampOf(path);
        if (now == seen) continue;
        seen = now;
        if (!cfg->takeNetworkFromFile()) continue;
        base::logf("сетевые принтеры: список в config.json изменён, ищу принтеры заново");
        storePrinters();
    }
}

}  // namespace app
