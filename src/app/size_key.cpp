/*
 * Builds the key of a label size and turns a key into readable text: 58.5 and 40 give "58.5x40",
 * shown as "58.5 × 40 мм".
 */
#include "app/app.h"
#include "base/format.h"

namespace app {

std::string sizeKey(double width, double height) {
    return base::formatFloat(width, 'f', -1) + "x" + base::formatFloat(height, 'f', -1);
}

std::string shownSize(const std::string& key) {
    std::string text = key;
    // A key without an "x" passes through and just gets the unit.
    if (size_t x = text.find('x'); x != std::string::npos) text.replace(x, 1, " × ");
    return text + " мм";
}

}  // namespace app
