// Settings answers applied from two tasks at once, as the job loop and a save
// of the window do: the record and the three files always hold one answer.
#include <gtest/gtest.h>

#include <barrier>
#include <random>
#include <thread>

#include "app/app.h"
#include "app/flips.h"
#include "core/config.h"
#include "printers/printer_settings.h"
#include "testkit/sandbox.h"

namespace app {
namespace {

using printers::PrinterSettingsTable;

// Which of the two answers each place holds; -1 for neither.
struct Holder {
    int record, flips, local, config, saved;
};

int which(const std::vector<bool>& matches) {
    for (size_t i = 0; i < matches.size(); ++i)
        if (matches[i]) return int(i);
    return -1;
}

std::map<std::string, core::LabelSize> sizesOf(const PrinterSettingsTable& t) {
    std::map<std::string, core::LabelSize> sizes;
    for (const auto& [id, s] : t) sizes[id] = {s.W, s.H, s.Gap};
    return sizes;
}

FlipTable flipsOf(const PrinterSettingsTable& t) {
    FlipTable flips;
    for (const auto& [id, s] : t)
        if (s.Flip) flips[id] = true;
    return flips;
}

Holder holders(App& a, const PrinterSettingsTable (&answers)[2]) {
    std::map<std::string, savedSize> record;
    std::map<std::string, core::LabelSize> config;
    {
        std::lock_guard lock(a.mu);
        record = a.settings;
        config = a.cfg->Settings;
    }
    const FlipTable flips = loadFlips();
    const PrinterSettingsTable local = printers::loadPrinterSettings();
    const auto saved = core::loadConfig().Settings;
    auto each = [&](auto matches) { return which({matches(answers[0]), matches(answers[1])}); };
    return {
        each([&](const PrinterSettingsTable& t) {
            return record.size() == t.size() && record.count(t.begin()->first) &&
                   record.at(t.begin()->first).W == t.begin()->second.W;
        }),
        each([&](const PrinterSettingsTable& t) { return flips == flipsOf(t); }),
        each([&](const PrinterSettingsTable& t) { return local == t; }),
        each([&](const PrinterSettingsTable& t) { return config == sizesOf(t); }),
        each([&](const PrinterSettingsTable& t) { return saved == sizesOf(t); }),
    };
}

TEST(ApplySettings, TwoTasksAtOnceLeaveOneAnswerEverywhere) {
    testkit::Sandbox sandbox;
    core::Config cfg = core::loadConfig();
    App a;
    a.cfg = &cfg;
    // A short answer with rotations and a long one without: their files take
    // unlike times to write, so an unguarded pair would finish them in
    // different orders.
    PrinterSettingsTable answers[2] = {
        {{"usb:A", {58, 40, 2, 203, true, "tspl", 1}}, {"usb:C", {43, 25, 2, 203, true, "", 1}}},
        {},
    };
    for (int i = 0; i < 600; ++i)
        answers[1]["tcp:10.0.0." + std::to_string(i)] = {100, 150, 3, 300, false, "zpl", 2};
    constexpr int kRounds = 50;
    std::barrier round(3);
    auto applying = [&](const PrinterSettingsTable& table, unsigned seed) {
        std::minstd_rand random(seed);
        std::chrono::nanoseconds took{0};
        for (int i = 0; i < kRounds; ++i) {
            // A start staggered by up to one apply's time lets either task
            // overtake the other half-way through.
            const auto from = std::chrono::steady_clock::now();
            const auto stagger = took * (random() % 100) / 100;
            while (std::chrono::steady_clock::now() - from < stagger) {
            }
            const auto began = std::chrono::steady_clock::now();
            a.applySettings(table);
            took = std::chrono::steady_clock::now() - began;
            round.arrive_and_wait();  // applied
            round.arrive_and_wait();  // checked
        }
    };
    std::thread first(applying, answers[0], 1u), second(applying, answers[1], 2u);
    for (int i = 0; i < kRounds; ++i) {
        round.arrive_and_wait();
        const Holder h = holders(a, answers);
        SCOPED_TRACE(i);
        EXPECT_NE(h.record, -1);
        EXPECT_EQ(h.flips, h.record);
        EXPECT_EQ(h.local, h.record);
        EXPECT_EQ(h.config, h.record);
        EXPECT_EQ(h.saved, h.record);
        round.arrive_and_wait();
    }
    first.join();
    second.join();
}

}  // namespace
}  // namespace app
