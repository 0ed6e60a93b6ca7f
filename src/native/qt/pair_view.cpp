/*
 * Builds the section where the pairing code is typed: one parent widget with a title, a hint, the
 * code field, two buttons and an empty message label. The pieces a later update has to reach are
 * kept in the shared Widgets struct; the title and the hint are not, as they stay fixed. Enter in
 * the field and the pair button both run ZTController::pair, so typing and clicking take the same
 * path.
 */
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/sections.h"

namespace ztqt {

namespace {

QLineEdit* makeCodeField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText("ABCD-EF23");
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    field->setFont(font);
    // Files dragged over the field belong to the window's drop target.
    field->setAcceptDrops(false);
    place(field, kSectionHeight, {20, 190, 230, 28});
    return field;
}

}  // namespace

void buildPairView(Widgets& ui, ZTController* controller) {
    // Inside the section a larger y stands higher: the title at 310 is above the hint, whose upper
    // edge is at 234 + 68 = 302, and the message at 120 is lowest.
    QWidget* view = makeSection(ui.content, kContentHeight, {0, 150, 500, kSectionHeight});
    ui.pairView = view;
    makeLabel(view, kSectionHeight, {20, 310, 460, 22}, "Привязка к аккаунту Norvessa", 15, Tone::normal,
              true);
    makeLabel(view, kSectionHeight, {20, 234, 460, 68},
              "Код даёт любое приложение Tolvane, которое печатает этикетки: вкладка «Принтер», "
              "кнопка «Получить код». В «Vaultmere» код получают в карточке «Копия на "
              "компьютер». Введите его здесь, пока не прошли десять минут.",
              13);
    ui.codeField = makeCodeField(view);
    ui.pairButton = makeButton(view, kSectionHeight, {262, 188, 130, 32}, "Привязать");
    ui.pairMsg = makeLabel(view, kSectionHeight, {20, 120, 460, 56}, "", 13);
    ui.backButton = makeButton(view, kSectionHeight, {394, 188, 92, 32}, "Назад");
    QObject::connect(ui.codeField, &QLineEdit::returnPressed, controller, &ZTController::pair);
    QObject::connect(ui.pairButton, &QPushButton::clicked, controller, &ZTController::pair);
    QObject::connect(ui.backButton, &QPushButton::clicked, controller, &ZTController::back);
}

}  // namespace ztqt
