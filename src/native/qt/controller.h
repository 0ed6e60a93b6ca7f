// ZTController: the window, its three sections, the tray icon with its menu
// and the taskbar presence. It turns window state documents into control
// states and clicks into go callbacks; every decision is the core's.
// At rest only the tray icon and its menu exist: the window (its widgets,
// fonts and style) is built the first time it is shown or its controls are
// asked for, from the last document. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "base/json.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QSystemTrayIcon;
class QWidget;

namespace ztqt {

class AddPrinterDialog;
class Notifier;
class WebWindows;
class ZTDropView;

struct ControllerOptions {
    bool quiet = false;
    int show = 0;
    bool offscreen = false;
    // Whether the desktop has a system tray; the real check unless a test sets it.
    std::function<bool()> trayAvailable;
    // The program whose uninstall command the window runs; this process's own unless a test sets it.
    QString program;
    // Ends the application; QCoreApplication::quit unless a test sets it.
    std::function<void()> quit;
    // Run from the Tolvane.app layout: notifications are for the installed agent.
    bool bundled = false;
    // The bus of the notification service; empty for the session bus.
    QString busAddress;
    // The tray icon's message, where notifications cannot go; tests record it.
    std::function<bool(const QString& title, const QString& body)> trayMessage;
};

// The controls the document and the actions reach, by their names.
struct Widgets {
    ZTDropView* window = nullptr;
    // The main menu above the content; the content holds every section and
    // row, in a scroll area that scrolls only when the screen is too short.
    QMenuBar* menuBar = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QWidget *pairView = nullptr, *dropView = nullptr, *mainView = nullptr;
    QWidget *backupView = nullptr, *chatRow = nullptr, *connectRow = nullptr;
    QLineEdit* codeField = nullptr;
    QLabel *pairMsg = nullptr, *conn = nullptr, *msg = nullptr, *note = nullptr;
    QLabel *noPrinters = nullptr, *backupDir = nullptr, *backupStatus = nullptr;
    QLabel *chatLine = nullptr, *dropLine = nullptr;
    QLabel* lastPrint = nullptr;  // the paired view's trace of the last printed label
    QPushButton *pairButton = nullptr, *backButton = nullptr, *connectButton = nullptr;
    QPushButton *hereButton = nullptr, *testButton = nullptr, *helpButton = nullptr;
    QPushButton *backupButton = nullptr, *chatButton = nullptr, *profileButton = nullptr;
    QPushButton *dropHelp = nullptr, *supportButton = nullptr;
    QPushButton* addPrinterButton = nullptr;
    AddPrinterDialog* addPrinter = nullptr;  // add_printer_dialog.h; shown on demand
    QCheckBox *flipBox = nullptr, *dropFlip = nullptr;
    QComboBox *printerPopup = nullptr, *sizePopup = nullptr, *showPopup = nullptr;
    QComboBox *dropPrinter = nullptr, *dropProto = nullptr, *dropSize = nullptr;
};

// Titles of the show modes and of the drop panel's printer languages, by index.
QStringList showModeTitles();
QStringList protocolTitles();

class ZTController : public QObject {
    Q_OBJECT

public:
    explicit ZTController(ControllerOptions options);
    ~ZTController() override;

    // The application has finished launching: tray, callbacks, first window.
    void launch();
    void apply(const base::Json& doc);

    void showWindow();
    // A click on the tray icon: the Dock-icon click of the other platform.
    void reopen();
    // Files opened with the application: one goDropFiles with source 1.
    void openFiles(const QStringList& paths);
    void hideForHandoff();
    void unhideAfterHandoff();
    // The support pages and notifications.
    void openWeb(int page, const QString& url, const QString& title);
    void chatArrived(int unread);
    void noticeTitle(const QString& title, const QString& text, const QString& link);

    void chooseShow(int index);
    void applyShow();

    // Actions of the controls.
    void pair();
    void connectAccount();
    void back();
    void printHere();
    void testPrint();
    void flipChanged();
    void printerChanged();
    void help();
    // «Добавить сетевой принтер…»: shows the dialog (add_printer_dialog.cpp).
    void addNetworkPrinter();
    void support();
    void openChat();
    void openProfile();
    void chooseBackupDir();
    // Asks, then undoes the installation as the uninstall command and the
    // README do: autostart and menu entry gone, the bundle in the Trash.
    void uninstall();
    void dropPrinterChanged(int index);
    void dropSizeEdited();
    void dropSizePicked(int index);
    void dropFlipChanged();
    void dropProtoChanged(int index);

    QString selectedPrinter() const;
    QString selectedSize() const;

    // What the snapshot and the tests read; builds the window when there is none yet.
    const Widgets& ui();
    bool windowBuilt() const { return m_ui.window != nullptr; }
    QMenu* menu() const { return m_menu; }
    std::unique_ptr<QMenu> dockMenu();
    QStringList lines() const { return m_lines; }
    int show() const { return m_show; }
    bool wantItem() const { return m_wantItem; }
    bool wantDock() const { return m_wantDock; }
    bool handoff() const { return m_handoff; }
    bool paired() const { return m_paired; }
    bool policyRegular() const { return m_policyRegular; }
    bool itemVisible() const { return m_itemVisible; }
    // The tray icon as it shows; the model's flag where the desktop has no tray.
    bool itemShown() const;
    bool offscreen() const { return m_options.offscreen; }
    int unread() const { return m_unread; }
    QString badge() const { return m_badge; }
    QString itemTitle() const { return m_itemTitle; }
    QString lastNotice() const { return m_lastNotice; }
    const WebWindows& web() const { return *m_web; }
    Notifier& notifier() { return *m_notifier; }
    QSystemTrayIcon* tray() const { return m_tray; }
    // What the document says is wrong; the tray icon shows a warning while it stands.
    QString warning() const { return m_warning; }

private:
    void buildMenu();
    void ensureWindow();
    void buildWindow();
    void buildMainMenu();
    void buildContent();
    void buildSupport();
    void about();
    void sellerHelp();
    void showEditMenu(bool textFields);
    QString backupFolderShown() const;
    void quit();
    // Grows the texts to fit, then the window to its content (reflow.h).
    void fitWindow();
    void fillMenu(const QStringList& lines);
    bool menuShapeFits() const;
    void refreshMenu();
    void rebuildMenu();
    QString chatTitle() const;
    void addLines(const QStringList& lines, QMenu* to);
    QMenu* showItem(QMenu* parent);
    void showUnread();
    void askNotify();
    void noticeClicked(const QString& kind, const QString& link);
    bool trayMessage(const QString& title, const QString& body);
    bool trayAvailable() const;
    bool regularFor(int show) const;
    void setPolicy(bool regular);
    void setItemVisible(bool visible);
    void bringWindowForward();

    // What a document changes beside the window: the menu, the tray icon, the
    // printer and drop choices and the callbacks they make. True for each
    // list whose popup is to be filled again.
    struct Refill {
        bool printers = false, dropPrinters = false;
    };
    Refill applyModel(const base::Json& doc);
    // The document into the window's controls.
    void applyWindow(const base::Json& doc, Refill refill);
    void applyTexts(const base::Json& doc, bool busy);
    void applyCodeField(const QString& code, bool busy);
    bool notePrinters(const base::Json& doc);
    void rebuildPopups(const base::Json& doc);
    void keepDropOnShownPrinter(const QString& dropPrinter);
    // The drop list's entry as the drop's printer; bySeller false when the
    // window chose it for the seller.
    void chooseDropPrinter(int index, bool bySeller);
    void applyPrinterControls(const base::Json& doc, bool busy);
    void applyBackup(const base::Json& backup);
    void noteChat(const base::Json& chat);
    void applyChat(const base::Json& chat);
    // The tray icon's warning and tooltip; the window's last-print line.
    void noteTray(const base::Json& doc);
    void applyLastPrint(const base::Json& doc);
    // The icon with the unread count and the warning mark.
    void refreshTrayIcon();
    bool noteDropPrinters(const base::Json& drop, bool unpaired);
    void applyDrop(const base::Json& drop, bool unpaired);
    void fillDropPrinters();
    void applyDropSettings(const base::Json& drop);
    void selectSize(const QString& key);
    // The index in m_printers of that ID; -1 when none or empty.
    int indexOfPrinter(const QString& id) const;
    void showFlip(const base::Json& printer);
    bool flipOn() const;

    ControllerOptions m_options;
    Widgets m_ui;
    // The last document applied; the window built late starts from it.
    base::Json m_doc;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
    QPointer<QMenu> m_showMenu;
    QMenu* m_editMenu = nullptr;
    // The tray menu's status items and chat item as last built; the chat flag
    // it was built with; a rebuild waiting for the open menu to close.
    QList<QPointer<QAction>> m_menuLines;
    QPointer<QAction> m_chatItem;
    bool m_menuChat = false;
    bool m_menuStale = false;
    QStringList m_lines;
    base::Json m_printers = base::Json::array();
    QString m_printersKey;
    // The entry of m_printers the printer list shows; -1 for none.
    int m_printerShown = -1;
    // The printer the seller picked or print-here chose; without one the
    // list shows the menu's printer.
    QString m_printerPick;
    // The backup block's folder line, which names the folder the chooser opens in.
    QString m_backupDir;
    // The drop panel's printers and selection as last noted, with their IDs.
    base::Json m_dropPrinters = base::Json::array();
    int m_dropSel = -1;
    QStringList m_dropIDs;
    QString m_dropKey;
    bool m_dropKeySet = false;
    bool m_paired = false;
    int m_show = 0;
    int m_unread = 0;
    bool m_chatOn = false;
    bool m_handoff = false;
    bool m_wantItem = true;
    bool m_wantDock = true;
    bool m_policyRegular = true;
    bool m_itemVisible = false;
    // The window is centred once, when it first opens; later it stays where
    // the seller put it.
    bool m_placed = false;
    // The code field had the focus when a check disabled it.
    bool m_codeFocusLost = false;
    mutable bool m_trayMendLogged = false;
    QString m_badge;
    QString m_itemTitle;
    QString m_lastNotice;
    QString m_warning;
    std::unique_ptr<WebWindows> m_web;
    // Freed before the rest: its tray fallback calls back into the controller.
    std::unique_ptr<Notifier> m_notifier;
    bool m_askedNotify = false;
};

}  // namespace ztqt
