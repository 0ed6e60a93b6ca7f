// The drop panel's edits, run on tasks the panel's callbacks start: each
// reads both settings files, writes drop.json and ends with a push.
#pragma once

#include <functional>
#include <string>

#include "printers/printer_settings.h"

namespace drop {

inline constexpr const char* kPanelChoosePrinter = "Выберите принтер.";
inline constexpr const char* kSizeNotUnderstood =
    "Размер не понял: нужно ширина×высота в мм, например 58×40.";
inline constexpr const char* kSizeOutOfRange =
    "Такой размер не подходит: ширина от 10 до 120 мм, высота от 10 до 300 мм.";

// One edit of the drop printer's own settings.
void changeLocal(const std::function<void(printers::PrinterSettings&)>& edit);
// Who chose the drop's printer: the seller in a list, or the window for
// them (the one printer there is, the printer its list shows).
enum class ChosenBy { seller, window };
void choosePrinter(const std::string& printerID, ChosenBy by);
void chooseSize(const std::string& typed);
// Index into the language list: 0 automatic, 1 TSPL, 2 ZPL; others are ignored.
void chooseProtocol(int index);
inline bool knownProtocolIndex(int index) { return index >= 0 && index <= 2; }

}  // namespace drop
