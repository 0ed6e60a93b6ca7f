#include <gtest/gtest.h>

#include "native/qt/web_rules.h"

namespace ztqt::test {

TEST(WebRules, SchemesOfPagesAndLinks) {
    struct Case {
        const char* url;
        bool page, link;
    };
    const Case cases[] = {
        {"https://tolvane.ru/chat", true, true},
        {"HTTP://127.0.0.1:8080/x", true, true},
        {"mailto:help@tolvane.ru", false, true},
        {"mailto:", false, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"tg://resolve?domain=tolvane", false, false},
        {"https://", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(pageUrlAllowed(QUrl(c.url)), c.page);
        EXPECT_EQ(linkUrlAllowed(QUrl(c.url)), c.link);
    }
}

TEST(WebRules, OnlyTheServicePagesOverHttpsRecordSoundAlone) {
    struct Case {
        const char* origin;
        bool audio, video, granted;
    };
    const Case cases[] = {
        {"https://tolvane.ru", true, false, true},
        {"https://tolvane.ru", false, true, false},
        {"https://tolvane.ru", true, true, false},
        {"http://tolvane.ru", true, false, false},
        {"https://chat.tolvane.ru", true, false, false},
        {"https://tolvane.ru.example.com", true, false, false},
        {"https://tolvane.ru", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + (c.audio ? " audio" : "") + (c.video ? " video" : ""));
        EXPECT_EQ(captureAllowed(QUrl(c.origin), {c.audio, c.video}, "tolvane.ru"), c.granted);
    }
    EXPECT_FALSE(captureAllowed(QUrl("https://tolvane.ru"), {true, false}, ""));
}

TEST(WebRules, FramesOfTheTwoPages) {
    const QRect area(0, 0, 1920, 1080);
    EXPECT_EQ(webFrame(0, area), QRect(720, 200, 480, 680));
    EXPECT_EQ(webFrame(1, area), QRect(740, 280, 520, 600));
    // A screen shorter than the chat: it starts at the top, the profile below it.
    const QRect small(0, 0, 800, 600);
    EXPECT_EQ(webFrame(0, small).topLeft(), QPoint(160, 0));
    EXPECT_EQ(webFrame(1, small).topLeft(), QPoint(180, 40));
}

}  // namespace ztqt::test
