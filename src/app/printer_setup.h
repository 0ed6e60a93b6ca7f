// The printer set-up actions of the paired window: saving a printer's label
// size and rotation on the server, and printing a test label. Each runs in a
// task of its own and ends with its outcome in the record's status line.
#pragma once

#include <string>

#include "app/app.h"
#include "base/clock.h"

namespace app {

inline constexpr const char* kChooseSize = "Выберите размер этикетки, которая стоит в принтере.";
inline constexpr const char* kTestFailed = "Пробная этикетка не напечаталась. ";
inline constexpr const char* kNoServer = "Нет связи с сервером. Попробуйте ещё раз через минуту.";

// "Печатать сюда": saves the size (and rotation) as the printer's setting.
void printHere(App& a, const std::string& id, const std::string& sizeText, bool flip);
// "Пробная этикетка": prints the test label; asks no server and saves nothing.
void testPrint(App& a, const std::string& id, const std::string& sizeText, bool flip);
// "Перевернуть": saves the rotation alone.
void saveFlip(App& a, const std::string& id, bool flip);

// The test label of the window and the `test` command, captioned with the
// local day.month hours:minutes of at; flip turns it by 180 degrees.
std::string setupTestLabel(double widthMm, double heightMm, double gapMm, bool flip, base::TimePoint at);

}  // namespace app
