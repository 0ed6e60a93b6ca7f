/*
 * Lets the user add a network printer by typing an address or picking one from a list. submit()
 * hands the address to the host callback; the outcome comes back through apply(), which takes a
 * state document and refreshes the list, the result line and whether input is allowed. The
 * button's enabled state also serves as the busy flag that submit() checks.
 */
#include "native/qt/add_printer_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "native/qt/controller.h"
#include "native/qt/host.h"

namespace ztqt {
namespace {

QString textOf(const base::Json& doc, const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Anything but a JSON true counts as false, a missing key or a number included.
bool flagOf(const base::Json& doc, const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

AddPrinterDialog::AddPrinterDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Добавить сетевой принтер");
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel("Адрес принтера в сети и, если нужно, порт (обычно 9100):", this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_address = new QLineEdit(this);
    m_address->setPlaceholderText("192.168.1.50 или 192.168.1.50:9100");
    layout->addWidget(m_address);
    layout->addWidget(new QLabel("Найдены в сети (нажмите, чтобы выбрать):", this));
    m_found = new QListWidget(this);
    m_found->setMinimumHeight(90);
    layout->addWidget(m_found);
    m_anyway = new QCheckBox("Добавить, даже если принтер сейчас не отвечает", this);
    layout->addWidget(m_anyway);
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_result->setMinimumWidth(380);
    layout->addWidget(m_result);
    auto* buttons = new QDialogButtonBox(this);
    m_add = buttons->addButton("Проверить и добавить", QDialogButtonBox::AcceptRole);
    buttons->addButton("Закрыть", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    // Accept would close the dialog before the core's answer arrives.
    connect(m_add, &QPushButton::clicked, this, &AddPrinterDialog::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_address, &QLineEdit::returnPressed, this, &AddPrinterDialog::submit);
    connect(m_found, &QListWidget::itemClicked, this, &AddPrinterDialog::pick);
}

void AddPrinterDialog::apply(const base::Json& doc) {
    QString key;
    std::vector<std::pair<QString, QString>> offered;  // shown name, address
    if (auto it = doc.find("printers"); it != doc.end() && it->is_array()) {
        for (const auto& p : *it) {
            if (!p.is_object() || !flagOf(p, "found")) continue;
            const QString id = textOf(p, "id");
            if (!id.startsWith("tcp:")) continue;
            // mid(4) drops the four characters of the tcp: prefix and leaves the bare address.
            offered.emplace_back(textOf(p, "name"), id.mid(4));
            // The ids in their order, one to a line, are compared with the last offer, so a
            // reordered list counts as a change.
            key += id + "\n";
        }
    }
    // Rebuilt only when the offer changed, so a pick in progress stays.
    if (key != m_foundKey) {
        m_foundKey = key;
        m_found->clear();
        for (const auto& [name, address] : offered) {
            // The list owns the item from construction, so clear() above also deletes the old
            // ones.
            auto* item = new QListWidgetItem(name + " — " + address, m_found);
            // The visible text mixes in the name, so pick() reads the address from here.
            item->setData(Qt::UserRole, address);
        }
    }
    // Without netAdd the empty object gives busy false and an empty line: input is enabled and the
    // old result disappears.
    const base::Json netAdd = doc.value("netAdd", base::Json::object());
    const bool busy = flagOf(netAdd, "busy");
    m_add->setEnabled(!busy);
    m_address->setEnabled(!busy);
    m_result->setText(textOf(netAdd, "line"));
}

void AddPrinterDialog::pick() {
    if (QListWidgetItem* item = m_found->currentItem())
        m_address->setText(item->data(Qt::UserRole).toString());
}

void AddPrinterDialog::submit() {
    // Return in the address field leads here as well as the click, hence the check.
    if (!m_add->isEnabled()) return;
    // A named array, because constData() points into it and must stay valid through the call.
    const QByteArray typed = m_address->text().toUtf8();
    go().add_printer(typed.constData(), m_anyway->isChecked() ? 1 : 0);
}

// The controller's action, here with the dialog it shows.
void ZTController::addNetworkPrinter() {
    m_ui.addPrinter->show();
    // A dialog that is already open gains nothing from show(); these two bring it to the front.
    m_ui.addPrinter->raise();
    m_ui.addPrinter->activateWindow();
}

}  // namespace ztqt
