/*
 * Writes down what the application currently shows: a text report on the menus, show mode, icons,
 * status lines, chat and web pages, and PNG pictures of the window's content and its two icons.
 * snapshotReport() hands one string through the report functions, each of which appends its lines,
 * so the order of the calls is the order of the text. writeSnapshot() saves the pictures first and
 * the report after them.
 */
#include "native/qt/snapshot.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QSystemTrayIcon>

#include "native/qt/controller.h"
#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/web_windows.h"

namespace ztqt {

namespace {

// The tray icon is drawn 18 by 18 points, as the menu-bar image it stands for.
constexpr int kTrayIconPoints = 18;
// The point sizes are just printed in the report; the pixel sizes are the sides of the pictures
// that get drawn.
constexpr int kAppIconPoints = 256;
constexpr int kDockPixels = 256;
constexpr int kMenuIconPixels = 36;

QString yesNo(bool on, const char* yes, const char* no) { return on ? yes : no; }

// Writes one line per item and goes one level deep: a submenu's items follow their parent,
// indented, with a tick for the checked ones. Greyed items are marked at the top level.
void reportMenu(QString& out, const QMenu* menu) {
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            out += "----\n";
            continue;
        }
        out += action->text() + (action->isEnabled() ? "" : "  (серым)") + "\n";
        if (!action->menu()) continue;
        for (const QAction* item : action->menu()->actions())
            out += QString("    %1 %2\n").arg(item->isChecked() ? "✓" : " ", item->text());
    }
}

// Writes the choice and the state in force separately, because they can differ: mode 1 without a
// tray reads "Док нет" by choice and "Док есть" in fact.
void reportShowMode(QString& out, ZTController& c) {
    out +=
        QString("====\nзаголовок окна: %1\nв окне выбрано: %2\nпо выбору: Док %3, значок в строке меню %4\n")
            .arg(c.ui().window->windowTitle(), c.ui().showPopup->currentText(),
                 yesNo(c.wantDock(), "есть", "нет"), yesNo(c.wantItem(), "виден", "скрыт"));
    out += QString("на деле%1: Док %2, значок в строке меню %3\n")
               .arg(c.offscreen() ? " (без экрана)" : "", yesNo(c.policyRegular(), "есть", "нет"),
                    yesNo(c.itemShown(), "виден", "скрыт"));
}

// A mask icon is drawn in the panel's own colour, as a template image is.
QString describe(const QIcon& icon, int points) {
    QStringList pixels;
    for (const QSize& size : icon.availableSizes())
        pixels << QString("%1x%2").arg(size.width()).arg(size.height());
    // arg() fills the lowest number still left, so the two single calls take %1 and %2 and the
    // last call takes %3 and %4. Sizes of 16 and 32 pixels are listed as "16x16 32x32".
    return QString("%1x%2 точек, шаблон %3, пиксели %4")
        .arg(points)
        .arg(points)
        .arg(yesNo(icon.isMask(), "да", "нет"), pixels.join(' '));
}

void reportIcons(QString& out, ZTController& c) {
    out += QString("значок строки меню: %1\nзначок Дока: %2\n")
               .arg(describe(c.tray()->icon(), kTrayIconPoints),
                    describe(c.ui().window->windowIcon(), kAppIconPoints));
}

// The tooltip's lines on one line of the report.
void reportTray(QString& out, ZTController& c) {
    out += QString("значок в трее: предупреждение %1, подсказка «%2»\n")
               .arg(yesNo(!c.warning().isEmpty(), "есть", "нет"), c.tray()->toolTip().replace('\n', " / "));
}

// The status line and the drop panel's line, where they show, and which is
// drawn as a failure.
void reportLines(QString& out, ZTController& c) {
    const std::pair<const char*, const QLabel*> lines[] = {{"строка окна", c.ui().msg},
                                                           {"строка панели", c.ui().dropLine}};
    for (const auto& [name, label] : lines) {
        // Asks whether the label would show if the window did, so a line is reported even while
        // the window itself is hidden.
        if (!label->isVisibleTo(c.ui().window)) continue;
        // Failure is read off the colour really set on the label, compared with the error colour
        // for its parent's palette, and not from the document.
        const bool red =
            label->palette().color(QPalette::WindowText) == errorColor(label->parentWidget()->palette());
        out += QString("%1: «%2»%3\n").arg(name, unwrappedText(label), red ? "  (красным)" : "");
    }
}

void reportChat(QString& out, ZTController& c) {
    // Numbers are made strings first so that all values go into one arg() call. That call
    // substitutes in a single pass, so a chat line that contains "%3" is kept as it is.
    out += QString("чат: ряд %1, строка «%2», непрочитанных %3, на Доке «%4», у значка «%5»\n")
               .arg(yesNo(c.ui().chatRow->isVisibleTo(c.ui().window), "виден", "скрыт"),
                    c.ui().chatLine->text(), QString::number(c.unread()), c.badge(), c.itemTitle());
    if (!c.lastNotice().isEmpty()) out += QString("уведомление: %1\n").arg(c.lastNotice());
}

// Either build keeps what each page was last asked to show, so the report
// reads the same with web windows or with the desktop's browser.
void reportWeb(QString& out, ZTController& c) {
    // The address is cut at the first '#', so "page#part" is reported as "page".
    for (const auto& [page, shown] : c.web().shown())
        out += QString("окно %1: «%2», адрес %3\n")
                   .arg(QString::number(page), shown.title, shown.url.section('#', 0, 0));
}

void reportDockMenu(QString& out, ZTController& c) {
    out += "меню Дока:\n";
    // The menu is built for this call and freed at its end, so no action may be kept.
    std::unique_ptr<QMenu> dock = c.dockMenu();
    for (const QAction* action : dock->actions())
        out += "  " + (action->isSeparator() ? QString("----") : action->text()) + "\n";
}

// Through a temporary file and a rename: a reader never sees half a file.
void saveWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(bytes);
    file.commit();
}

void savePng(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    // Without a commit QSaveFile discards its temporary file, so a picture that fails to encode
    // leaves the earlier file as it was.
    if (image.save(&file, "PNG")) file.commit();
}

QImage iconImage(const QIcon& icon, int side) {
    QImage image(side, side, QImage::Format_RGBA8888);
    // A new QImage holds undefined pixels, which would show through wherever the icon is
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, side, side));
    return image;
}

QString withoutExtension(const QString& path) {
    QFileInfo info(path);
    // For "shot.png" this keeps 8 - 3 - 1 = 4 characters, "shot". A path without a suffix comes
    // back unchanged, and "a.b.png" loses its last part alone.
    return info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
}

}  // namespace

QString snapshotReport(ZTController& c) {
    QString out;
    reportMenu(out, c.menu());
    reportShowMode(out, c);
    reportIcons(out, c);
    reportTray(out, c);
    reportLines(out, c);
    reportChat(out, c);
    reportWeb(out, c);
    reportDockMenu(out, c);
    return out;
}

void writeSnapshot(ZTController& c, const std::string& picturePath, const std::string& reportPath) {
    const QString picture = QString::fromStdString(picturePath);
    // grab() renders the widget itself, so the picture has no window frame and needs no window on
    // the screen.
    savePng(c.ui().content->grab().toImage(), picture);
    // The icon pictures are named after the main one: "out/shot.png" gives "out/shot-dock.png" and
    // "out/shot-menuicon.png".
    const QString stem = withoutExtension(picture);
    savePng(iconImage(c.ui().window->windowIcon(), kDockPixels), stem + "-dock.png");
    savePng(iconImage(c.tray()->icon(), kMenuIconPixels), stem + "-menuicon.png");
    // Last: whoever sees the report finds the pictures in place.
    saveWhole(QString::fromStdString(reportPath), snapshotReport(c).toUtf8());
}

}  // namespace ztqt
