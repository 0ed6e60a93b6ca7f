// Batches dropped on the window or the taskbar icon: one at a time, with the
// progress and the summary on the window's status line.
#pragma once

#include <string>
#include <vector>

namespace drop {

inline constexpr const char* kStillPrinting = "Ещё печатаю прошлые файлы. Перетащите эти, когда закончу.";
inline constexpr const char* kPrintStopped = "Печать остановилась. Нажмите «Помочь с печатью», разберёмся.";

// Runs on the caller's task; a batch started while another runs is refused whole.
void dropFiles(const std::vector<std::string>& paths, bool fromDock);

// The LF-separated paths the native layer hands over, empty lines skipped.
std::vector<std::string> droppedPaths(const std::string& joined);

}  // namespace drop
