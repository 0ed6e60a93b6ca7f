/*
 * Checks the web rules without an engine or a window, since they take plain URLs and rectangles.
 * Each test walks a table of inputs with expected answers, and SCOPED_TRACE names the row that
 * failed.
 */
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
    // Hosts are compared whole, so neither a subdomain nor a longer name that begins with the
    // service's passes. The last row asks for nothing and is refused, since audio must be
    // requested.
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
    // With no service host set nothing is granted, even to an https origin.
    EXPECT_FALSE(captureAllowed(QUrl("https://tolvane.ru"), {true, false}, ""));
}

TEST(WebRules, FramesOfTheTwoPagesFitTheScreenWithTheirTitleBars) {
    struct Case {
        const char* name;
        QRect area;
        QRect chat, profile;
    };
    // In full HD the title bar leaves 1040 of height from y 40, so the chat is at x (1920 − 480) /
    // 2 = 720 and y 40 + (1040 − 680) / 2 = 220. At 800 × 600 the profile's offset would put it at
    // y 80, but its 560 of height fills the room, so it is held at 40.
    const Case cases[] = {
        {"full HD", QRect(0, 0, 1920, 1080), QRect(720, 220, 480, 680), QRect(740, 300, 520, 600)},
        // Shorter than the chat: it starts below the title bar, the profile beside it.
        {"800 × 600", QRect(0, 0, 800, 600), QRect(160, 40, 480, 560), QRect(180, 40, 520, 560)},
        // 1920 × 1080 at scale 2, a panel of 30 below: 960 × 510 points.
        {"scale 2", QRect(0, 0, 960, 510), QRect(240, 40, 480, 470), QRect(260, 40, 520, 470)},
        {"second screen", QRect(1920, 0, 1280, 800), QRect(2320, 80, 480, 680), QRect(2340, 160, 520, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(webFrame(0, c.area), c.chat);
        EXPECT_EQ(webFrame(1, c.area), c.profile);
        for (int page : {0, 1}) {
            QRect frame = webFrame(page, c.area);
            // Raising the top by 40 adds the title bar back to the frame; both together must lie
            // in the area.
            EXPECT_TRUE(c.area.contains(frame.adjusted(0, -40, 0, 0))) << page;
            EXPECT_EQ(webMinimumSize(frame), QSize(360, 420).boundedTo(frame.size()));
        }
    }
    // A frame below 360 × 420 lowers the minimum to its own size, so the minimum never forces the
    // window to grow.
    EXPECT_EQ(webMinimumSize(QRect(0, 0, 300, 400)), QSize(300, 400));
}

}  // namespace ztqt::test
