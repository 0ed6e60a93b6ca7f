/*
 * Drives the add-printer dialog through a whole session: a state document goes into the
 * controller, and the dialog is read or clicked as a seller would. What leaves the dialog is
 * checked through the recorded goAddPrinter calls, and what comes back through the netAdd part of
 * the next document.
 */
#include "native/qt/add_printer_dialog.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// Two printers, of which just the second carries the found flag, so a list that ignored the flag
// would show two rows.
base::Json pairedWith(bool busy, const char* line) {
    return {{"paired", true},
            {"printers",
             {{{"id", "tcp:10.0.0.4"}, {"name", "10.0.0.4"}, {"size", ""}, {"flip", false}},
              {{"id", "tcp:10.0.0.5:9100"},
               {"name", "Zebra Pack — найден в сети"},
               {"size", ""},
               {"flip", false},
               {"found", true}}}},
            {"netAdd", {{"busy", busy}, {"ok", false}, {"line", line}}}};
}

TEST(AddPrinterDialog, OffersTheFoundPrintersAndSendsTheAddress) {
    SessionScope session;
    ZTController& c = session.controller();
    c.apply(pairedWith(false, ""));
    QTest::mouseClick(c.ui().addPrinterButton, Qt::LeftButton);
    AddPrinterDialog* dialog = c.ui().addPrinter;
    ASSERT_TRUE(dialog->isVisible());

    ASSERT_EQ(dialog->found()->count(), 1) << "only the found printer is offered";
    // The row joins the name and the id without its "tcp:" prefix; picking it puts that same
    // address in the field.
    EXPECT_EQ(dialog->found()->item(0)->text(), "Zebra Pack — найден в сети — 10.0.0.5:9100");
    QListWidgetItem* item = dialog->found()->item(0);
    // An item view takes its mouse events on the viewport, so the click goes there, in the
    // viewport's coordinates.
    QTest::mouseClick(dialog->found()->viewport(), Qt::LeftButton, {},
                      dialog->found()->visualItemRect(item).center());
    EXPECT_EQ(dialog->address()->text(), "10.0.0.5:9100");

    dialog->anyway()->setChecked(true);
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    auto sent = callsNamed("goAddPrinter");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args, (std::vector<std::string>{"10.0.0.5:9100", "1"}));
}

TEST(AddPrinterDialog, ShowsTheCoresLookAndWaitsForIt) {
    SessionScope session;
    ZTController& c = session.controller();
    c.apply(pairedWith(true, "Проверяю принтер…"));
    // The document came before this call; ui() builds the window if there is none yet and applies
    // the kept document to it.
    AddPrinterDialog* dialog = c.ui().addPrinter;
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    EXPECT_EQ(dialog->result()->text(), "Проверяю принтер…");
    // With an address filled in, an empty field cannot be the reason that Return sends nothing.
    dialog->address()->setText("10.0.0.9");
    QTest::keyClick(dialog->address(), Qt::Key_Return);
    EXPECT_TRUE(callsNamed("goAddPrinter").empty()) << "one look at a time";

    c.apply(pairedWith(false, "Не добавил 10.0.0.9: принтер 10.0.0.9:9100 не ответил за 5 секунд."));
    EXPECT_TRUE(dialog->addButton()->isEnabled());
    EXPECT_EQ(dialog->result()->text(), "Не добавил 10.0.0.9: принтер 10.0.0.9:9100 не ответил за 5 секунд.");
}

}  // namespace
}  // namespace ztqt::test
