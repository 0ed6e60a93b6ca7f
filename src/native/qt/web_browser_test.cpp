// The browser build's web windows: in a build with Qt WebEngine the same
// through ZENTREL_NO_WEBENGINE=1.
#include <cstdlib>

#include <gtest/gtest.h>

#include "native/qt/test_session.h"
#include "native/qt/url_catcher.h"
#include "native/qt/web_windows.h"

namespace ztqt::test {

namespace {

class BrowserBuild : public ::testing::Test {
protected:
    // A build without Qt WebEngine needs no switch.
    void SetUp() override {
#ifdef TOLVANE_WEBENGINE
        // Has to be set before a test opens its first page, since the choice between engine and
        // browser reads it at that moment and is then kept.
        setenv("ZENTREL_NO_WEBENGINE", "1", 1);
#endif
    }
    // Later tests in the same process would otherwise get the browser too; unsetting a variable
    // that was not set does no harm.
    void TearDown() override { unsetenv("ZENTREL_NO_WEBENGINE"); }
};

}  // namespace

TEST_F(BrowserBuild, PagesOpenInTheBrowserAndAreKept) {
    UrlCatcher catcher;
    ControllerOptions options = offscreenOptions();
    options.offscreen = false;
    SessionScope s(options);
    s.controller().openWeb(0, "https://tolvane.ru/chat?p=1", "Чат с Tolvane");
    s.controller().openWeb(1, "https://tolvane.ru/me", "Мои данные");
    s.controller().openWeb(0, "https://tolvane.ru/chat?p=2", "Чат с Tolvane");
    // The browser gets a call for each open, three here, while the record below keeps one entry
    // per page: page 0 ends with p=2.
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl("https://tolvane.ru/chat?p=1"), QUrl("https://tolvane.ru/me"),
                                         QUrl("https://tolvane.ru/chat?p=2")}));
    EXPECT_EQ(s.controller().web().window(0), nullptr);
    auto shown = s.controller().web().shown();
    EXPECT_EQ(shown[0].title, "Чат с Tolvane");
    EXPECT_EQ(shown[0].url, "https://tolvane.ru/chat?p=2");
    EXPECT_EQ(shown[1].url, "https://tolvane.ru/me");
}

TEST_F(BrowserBuild, OffscreenOpensNothingAndOtherSchemesNever) {
    struct Case {
        bool offscreen;
        const char* url;
        bool kept;
    };
    const Case cases[] = {
        {true, "https://tolvane.ru/chat", true},
        {false, "file:///etc/passwd", false},
        {false, "tg://resolve?domain=tolvane", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The catcher also listens for file and tg, so a refused address that slipped through
        // would show up in its list.
        UrlCatcher catcher({"http", "https", "file", "tg"});
        ControllerOptions options = offscreenOptions();
        options.offscreen = c.offscreen;
        SessionScope s(options);
        s.controller().openWeb(0, c.url, "Чат с Tolvane");
        EXPECT_TRUE(catcher.urls.isEmpty());
        // WebWindows::open() records whatever reaches it, so no entry for page 0 means the address
        // was turned away earlier. That refusal leaves exactly one log line; the off-screen case
        // is kept and logs nothing.
        EXPECT_EQ(s.controller().web().shown().count(0), c.kept ? 1u : 0u);
        EXPECT_EQ(logLines().size(), c.kept ? 0u : 1u);
    }
}

}  // namespace ztqt::test
