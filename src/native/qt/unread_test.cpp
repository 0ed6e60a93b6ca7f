// The chat's unread count: the menu, the model of badge and title, the
// count drawn on the tray icon.
#include <gtest/gtest.h>
#include <QMenu>
#include <QSystemTrayIcon>

#include "native/qt/test_session.h"
#include "native/qt/tray_badge.h"

namespace ztqt::test {

namespace {

// The disc sits over the icon's top right corner.
QColor corner(const QIcon& icon) {
    // An icon may hand back a smaller pixmap than asked for, so the column is counted from the
    // image's real right edge: at 32 pixels wide this reads x = 28, y = 6.
    QImage picture = icon.pixmap(32, 32).toImage();
    return picture.pixelColor(picture.width() - 4, 6);
}

QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
}

}  // namespace

TEST(Unread, CountGoesOnTheTrayIconAndTheModel) {
    struct Case {
        int unread;
        QString badge, title;
        bool disc;
        const char* chatItem;
    };
    // Zero comes between two counts on purpose: badge, title and disc must go away after 3 and
    // come back for 120, which is shown in full. The title carries its own leading space.
    const Case cases[] = {
        {3, "3", " 3", true, "Чат с Tolvane — новый ответ"},
        {0, "", "", false, "Чат с Tolvane"},
        {120, "120", " 120", true, "Чат с Tolvane — новый ответ"},
    };
    SessionScope s;
    s.controller().apply(doc(R"({"chat": {"on": true, "line": "", "unread": 0}})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unread);
        s.controller().chatArrived(c.unread);
        EXPECT_EQ(s.controller().unread(), c.unread);
        EXPECT_EQ(s.controller().badge(), c.badge);
        EXPECT_EQ(s.controller().itemTitle(), c.title);
        // Compared in both directions, so a disc left over at zero fails as surely as one missing
        // at 3.
        EXPECT_EQ(corner(s.controller().tray()->icon()) == badgeColor(), c.disc);
        EXPECT_TRUE(menuTexts(s.controller().menu()).contains(c.chatItem));
    }
}

TEST(Unread, TheStateDocumentDrawsItToo) {
    SessionScope s;
    s.controller().apply(doc(R"({"chat": {"on": true, "line": "Есть новый ответ", "unread": 2}})"));
    EXPECT_EQ(corner(s.controller().tray()->icon()), badgeColor());
    // The same controller gets the second document, so this checks that the disc is taken off, not
    // just that it was absent from the start.
    s.controller().apply(doc(R"({"chat": {"on": true, "line": "", "unread": 0}})"));
    EXPECT_NE(corner(s.controller().tray()->icon()), badgeColor());
}

}  // namespace ztqt::test
