// The doctor's word on a print that just failed: the status line says why
// the printer failed and what to do, where the doctor knows more than the
// printer's own error.
#pragma once

#include <string>

#include "app/job.h"
#include "base/error.h"

namespace app {

class App;

// The first line of the status text after a server job failed.
inline constexpr const char* kJobFailed = "Этикетка с сервера не напечаталась. ";

// The doctor's sentence for that one printer, "" when it finds no fault.
// Runs its checks (each with its own time limit): call it from the failing
// task, never the main thread, and only after a failure.
std::string doctorSentence(const std::string& printerID);

// The doctor's sentence after a print on that printer failed, else the
// error's own text made a sentence.
std::string failureSentence(const std::string& printerID, const base::Error& failed);

// After a server job: a failure on its printer goes to the status line with
// failureSentence; a job that printed takes such a line away again.
void showJobOutcome(App& a, const std::string& printerID, const Handled& done);

}  // namespace app
