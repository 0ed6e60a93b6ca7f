/*
 * Names a dropped file's kind by content first and by extension last. Pictures and PDFs are
 * recognised from the raw bytes, printer languages from a cleaned window of the file's start. The
 * first match wins, so a PNG named .pdf is still "png".
 */
#include "drop/file_kind.h"

#include "base/format.h"
#include "base/strings.h"
#include "drop/texts.h"
#include "render/label_file.h"
#include "render/picture_decode.h"
#include "render/raw_labels.h"

namespace drop {
namespace {

// Leading blanks count towards this limit, and a mark beyond it goes unseen.
constexpr size_t kTextWindow = 4096;

// The start of the file as a printer would read it: no byte order mark, no
// leading white space or NULs, upper case.
std::string textWindow(std::string_view bytes) {
    std::string_view w = bytes.substr(0, kTextWindow);
    if (w.starts_with("\xEF\xBB\xBF")) w.remove_prefix(3);
    // The length is given because the set contains a NUL, which would otherwise end the string
    // early.
    const size_t start = w.find_first_not_of(std::string_view(" \t\r\n\0", 5));
    w.remove_prefix(start == std::string_view::npos ? w.size() : start);
    // Only ASCII letters matter for the marks and keywords compared below.
    return asciiUpper(w);
}

bool isZPL(std::string_view w) {
    if (w.starts_with("^XA") || w.starts_with("CT~~CD")) return true;
    // Other commands may precede the label, as in "^FX label\n^XA"; "~JA" alone has no ^XA and is
    // refused.
    return (w.starts_with("~") || w.starts_with("^")) && w.find("^XA") != std::string_view::npos;
}

bool isTSPL(std::string_view w) {
    // "GAP,2 mm" yields "GAP". Without a separator end is npos, and substr takes the whole window.
    const size_t end = w.find_first_of(" \t\r\n,");
    return render::isTsplKeyword(w.substr(0, end));
}

std::string kindByExtension(std::string_view name) {
    // Folders are cut off first, so "dir.pdf/label" has no extension.
    const size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) return "unknown";
    const std::string ext = base::asciiLower(file.substr(dot));
    if (ext == ".jpg" || ext == ".jpeg") return "jpeg";
    if (ext == ".pdf") return "pdf";
    if (ext == ".png") return "png";
    return "unknown";
}

}  // namespace

std::string detectKind(std::string_view name, std::string_view bytes) {
    if (render::isPNG(bytes)) return "png";
    if (render::isJPEG(bytes)) return "jpeg";
    if (render::looksLikePDF(bytes)) return "pdf";
    const std::string window = textWindow(bytes);
    if (isZPL(window)) return "zpl";
    if (isTSPL(window)) return "tspl";
    return kindByExtension(name);
}

base::Error langMismatch(std::string_view fileLang, std::string_view printerLang) {
    return base::errorf(
        "Это файл для принтера %s, а принтер печатает %s. Если ваш принтер понимает %s, нажмите «Помочь с "
        "печатью» "
        "в окне Tolvane: переключим.",
        fileLang, printerLang, fileLang);
}

}  // namespace drop
