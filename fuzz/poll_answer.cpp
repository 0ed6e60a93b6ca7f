// The poll answer as the job loop reads it: a JSON object whose job, settings
// and features members are decoded one by one, then the job's base64 data
// and its ID as a journal key and a result path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/job.h"
#include "base/encoding.h"
#include "base/json.h"
#include "printers/printer_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto doc = base::parseJson(text);
    if (!doc) return 0;
    double pollEvery = 0;
    base::JsonFields(*doc).field("poll_every", pollEvery);
    if (!doc->is_object()) return 0;
    if (const base::Json* m = base::member(*doc, "job")) {
        app::Job job;
        if (app::decode(*m, job)) {
            (void)base::base64Decode(job.Data);
            if (app::jobIDProblem(job.ID).empty()) (void)app::resultPath(job.ID);
        }
    }
    if (const base::Json* m = base::member(*doc, "settings")) {
        printers::PrinterSettingsTable table;
        using base::decode;
        if (decode(*m, table))
            for (const auto& [id, s] : table) (void)printers::toJson(s);
    }
    if (const base::Json* m = base::member(*doc, "features")) {
        std::vector<std::string> features;
        (void)base::decode(*m, features);
    }
    return 0;
}
