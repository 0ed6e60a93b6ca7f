#include "native/qt/snapshot.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>

#include "native/qt/controller.h"
#include "native/qt/drop_view.h"
#include "native/qt/menu_icon.h"

namespace ztqt {

namespace {

QString yesNo(bool on, const char* yes, const char* no) { return on ? yes : no; }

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

QString describe(const QIcon& icon, int points) {
    QStringList pixels;
    for (const QSize& size : icon.availableSizes())
        pixels << QString("%1x%2").arg(size.width()).arg(size.height());
    return QString("%1x%2 точек, шаблон нет, пиксели %3").arg(points).arg(points).arg(pixels.join(' '));
}

void saveIcon(const QIcon& icon, int side, const QString& path) {
    icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_RGBA8888).save(path, "PNG");
}

QString withoutExtension(const QString& path) {
    QFileInfo info(path);
    return info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
}

}  // namespace

QString snapshotReport(ZTController& c) {
    QString out;
    reportMenu(out, c.menu());
    out += QString(
               "====\nзаголовок окна: %1\nв окне выбрано: %2\nпо выбору: Док %3, значок в "
               "строке меню %4\n")
               .arg(c.ui().window->windowTitle(), c.ui().showPopup->currentText(),
                    yesNo(c.wantDock(), "есть", "нет"), yesNo(c.wantItem(), "виден", "скрыт"));
    out += QString("на деле%1: Док %2, значок в строке меню %3\n")
               .arg(c.offscreen() ? " (без экрана)" : "", yesNo(c.policyRegular(), "есть", "нет"),
                    yesNo(c.itemVisible(), "виден", "скрыт"));
    out += QString("значок строки меню: %1\nзначок Дока: %2\n")
               .arg(describe(menuIcon(), 18), describe(appIcon(), 256));
    out += QString("чат: ряд %1, строка «%2», непрочитанных %3, на Доке «%4», у значка «%5»\n")
               .arg(yesNo(c.ui().chatRow->isVisibleTo(c.ui().window), "виден", "скрыт"),
                    c.ui().chatLine->text(), QString::number(c.unread()), c.badge(), c.itemTitle());
    if (!c.lastNotice().isEmpty()) out += QString("уведомление: %1\n").arg(c.lastNotice());
    out += "меню Дока:\n";
    std::unique_ptr<QMenu> dock = c.dockMenu();
    for (const QAction* action : dock->actions())
        out += "  " + (action->isSeparator() ? QString("----") : action->text()) + "\n";
    return out;
}

void writeSnapshot(ZTController& c, const std::string& picturePath, const std::string& reportPath) {
    QString picture = QString::fromStdString(picturePath);
    c.ui().window->grab().save(picture, "PNG");
    QSaveFile report(QString::fromStdString(reportPath));
    if (report.open(QIODevice::WriteOnly)) {
        report.write(snapshotReport(c).toUtf8());
        report.commit();
    }
    QString stem = withoutExtension(picture);
    saveIcon(appIcon(), 256, stem + "-dock.png");
    saveIcon(menuIcon(), 36, stem + "-menuicon.png");
}

}  // namespace ztqt
