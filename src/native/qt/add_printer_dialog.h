// The add-printer dialog: an address field, the printers the network
// announces to pick from, and what the core's look at the printer found.
// The look and the edit of the list are the core's (goAddPrinter); the
// dialog only shows the "netAdd" part of each window state document.
// Main thread only.
#pragma once

#include <QDialog>

#include "base/json.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ztqt {

class AddPrinterDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddPrinterDialog(QWidget* parent);
    // The document's found printers (offered) and its "netAdd" member.
    void apply(const base::Json& doc);

    QLineEdit* address() const { return m_address; }
    QListWidget* found() const { return m_found; }
    QCheckBox* anyway() const { return m_anyway; }
    QLabel* result() const { return m_result; }
    QPushButton* addButton() const { return m_add; }

private:
    void submit();
    void pick();

    QLineEdit* m_address;
    QListWidget* m_found;
    QCheckBox* m_anyway;
    QLabel* m_result;
    QPushButton* m_add;
    QString m_foundKey;
};

}  // namespace ztqt
