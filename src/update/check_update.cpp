/*
 * Asks the server for an update, checks the offer, downloads and verifies the archive, and either
 * tells the user or passes it to installUpdate. updateLoop enters through checkUpdate, where
 * g_checkLock lets one check run at a time in the process. checkLocked then keeps a fixed order:
 * package check, key, pending record, server, refusals, download. Nothing is downloaded until the
 * offer has passed release::Check and the version text check.
 */
#include "update/check_update.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <random>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "base/spawn.h"
#include "base/strings.h"
#include "core/build_settings.h"
#include "core/server.h"
#include "download/fetch.h"
#include "install/location.h"
#include "release/check.h"
#include "release/update_pub.h"
#include "update/confirm.h"
#include "update/failed.h"
#include "update/paths.h"
#include "update/pending.h"
#include "update/report.h"
#include "update/swap.h"

namespace update {
namespace {

std::mutex g_checkLock;

struct UpdateAnswer {
    std::optional<release::Manifest> update;
};

bool decode(const base::Json& v, UpdateAnswer& out) {
    if (!v.is_object()) return v.is_null();
    const base::Json* m = base::member(v, "update");
    // A missing or null update means no offer and leaves out.update empty; an offer that does not
    // decode makes the answer fail instead.
    if (!m || m->is_null()) return true;
    release::Manifest manifest;
    if (!release::decode(*m, manifest)) return false;
    out.update = manifest;
    return true;
}

core::CallResult askServer(const core::Config& cfg, UpdateAnswer& answer) {
    base::OrderedJson req = base::OrderedJson::object();
    req["version"] = core::kVersion;
    req["platform"] = core::kUpdatePlatform;
    return core::call(cfg, "/agent/update", req, answer);
}

// An unpaired agent runs no job loop, so one good exchange here proves the
// newly installed version.
void confirmUnpaired(const core::Config& cfg, const Pending& p) {
    // The record is confirmed here only if it names the version now running; a paired agent
    // returns without asking the server.
    if (p.To != core::kVersion || cfg.paired()) return;
    UpdateAnswer answer;
    if (askServer(cfg, answer).error.ok()) confirmUpdate(cfg);
}

bool sameDigest(std::string_view a, std::string_view b) {
    // tolower is undefined for negative char values, hence the cast.
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// The version names the download file: only numbers joined by single dots.
base::Error versionTextRefusal(const std::string& version) {
    auto isNumber = [](const std::string& piece) {
        return !piece.empty() && piece.find_first_not_of("0123456789") == std::string::npos;
    };
    // 0.9..1 and 0.9. split into an empty piece, v0.9.0 and 0.9.0-rc1 into one with other
    // characters; each is refused.
    if (std::ranges::all_of(base::split(version, "."), isNumber)) return {};
    return base::errorf("версия обновления не из чисел через точку: %q", version);
}

std::string archiveURL(const core::Config& cfg, const std::string& url) {
    return url.starts_with('/') ? cfg.Server + url : url;
}

base::Error checkLocked(const core::Config& cfg, bool manual) {
    if (install::packaged(install::selfBundle())) {
        if (manual) std::printf("%s\n", kPackagedUpdates);
        return {};
    }
    std::string key = release::updatePub();
    if (key.empty()) return base::Error("в эту сборку не вшит ключ обновлений, обновляюсь только вручную");
    // While a record is pending, no new offer is asked for, whatever version the record names.
    if (auto p = readPending()) {
        confirmUnpaired(cfg, *p);
        return {};
    }
    UpdateAnswer answer;
    if (auto r = askServer(cfg, answer); r.error) return r.error;
    if (!answer.update) {
        if (manual)
            std::printf("Обновлений нет, стоит последняя версия %s\n", std::string(core::kVersion).c_str());
        return {};
    }
    const release::Manifest& m = *answer.update;
    // Stands before the checks that report, so the loop neither reports nor downloads a version
    // that failed recently.
    if (!manual && recentlyFailed(m.Version)) return {};
    auto refusal = release::Check(key, core::kUpdatePlatform, core::kVersion, m);
    if (!refusal) refusal = versionTextRefusal(m.Version);
    if (refusal) {
        // An offer that is no newer is returned as an error but is not reported to the server as a
        // failed update.
        if (!refusal.is(release::kNotNewer))
            reportUpdateLater(cfg, std::string(core::kVersion), m.Version, "failed", refusal.text());
        return refusal;
    }
    auto download = downloadUpdate(cfg, m);
    if (!download) return download.error();
    if (manual) {
        std::printf(
            "Есть версия %s, файл скачан и проверен: подпись и sha256 сходятся. Поставится сама в фоне.\n",
            m.Version.c_str());
        return {};
    }
    return installUpdate(cfg, std::move(*download), m);
}

}  // namespace

base::Error checkUpdate(const core::Config& cfg, bool manual) {
    // A second caller does not wait: it returns without an error while the first goes on.
    std::unique_lock lock(g_checkLock, std::try_to_lock);
    if (!lock.owns_lock()) return {};
    return checkLocked(cfg, manual);
}

base::Result<Download> downloadUpdate(const core::Config& cfg, const release::Manifest& m) {
    // Repeated here because this function can be called without checkLocked; it must come before
    // downloadPath, which takes the version into a file name.
    if (auto refusal = versionTextRefusal(m.Version)) return base::fail(refusal);
    std::string path = downloadPath(m.Version);
    if (auto err = base::mkdirAll(updateDir(), 0700)) return base::fail(err);
    // Taken before the file is touched and held through the digest check. If another holder
    // finished the file meanwhile, fetchResume has nothing left to fetch.
    auto lock = download::DownloadLock::take(path);
    if (!lock) return base::fail(lock.error());
    if (auto err = download::fetchResume(archiveURL(cfg, m.URL), path, m.Size))
        return base::fail(base::errorf("обновление %s не скачалось: %w", m.Version, err));
    auto digest = download::fileSHA256(path);
    if (!digest) return base::fail(digest.error());
    // A full file with the wrong digest cannot be mended by resuming, so it is removed; a short
    // one is kept and continued next time.
    if (!sameDigest(*digest, m.SHA256)) {
        ::unlink(path.c_str());
        return base::fail(base::errorf("файл обновления %s не сходится с подписью (sha256 %s) — удалён",
                                       m.Version, *digest));
    }
    return Download{path, std::move(*lock)};
}

void updateLoop(const core::Config& cfg) {
    std::mt19937_64 random{std::random_device{}()};
    // The extra is 0 to 1799999 ms, so the pause runs from 4 h to just under 4 h 30 min; a draw of
    // 600000 gives 4 h 10 min.
    std::uniform_int_distribution<int64_t> extraMs(0, 30 * 60 * 1000 - 1);
    base::sleepFor(std::chrono::seconds(60));
    while (true) {
        if (auto err = checkUpdate(cfg, false)) base::logf("обновление: %v", err);
        base::sleepFor(std::chrono::hours(4) + std::chrono::milliseconds(extraMs(random)));
    }
}

void startUpdateLoop(const core::Config& cfg) {
    static std::atomic<bool> started{false};
    // exchange returns the old value, so of several simultaneous callers only one goes on. The
    // flag is set for a packaged install too, which keeps its log line to one.
    if (started.exchange(true)) return;
    if (install::packaged(install::selfBundle())) {
        base::logf("%s", kPackagedLog);
        return;
    }
    // The task holds a reference to cfg and updateLoop never returns, so cfg must live as long as
    // the process.
    base::spawn([&cfg] { updateLoop(cfg); });
}

}  // namespace update
