#include <condition_variable>

#include "app/agent_fixture.h"
#include "app/claim.h"
#include "app/hooks.h"
#include "app/server_features.h"
#include "app/support_side.h"
#include "app/test_hooks.h"
#include "support/chat.h"
#include "support/support_settings.h"
#include "testkit/child.h"

namespace app::testing {
namespace {

class Support : public AgentFixture {
protected:
    Support() {
        support::resetChat();
        setServerFeatures({});
        installDesktopHooks();
        fake::setOpenURLResult(1);
    }
    void claim() {
        demo.addCode("TEST-CODE");
        ASSERT_FALSE(claimCode(cfg, "TEST-CODE"));
        a.paired = true;
    }
    std::string field(std::string App::*member) {
        std::lock_guard lock(a.mu);
        return a.*member;
    }
};

TEST_F(Support, StartAgentRunsTheChatAndNoticeLoops) {
    demo.setFeature("chat", true);
    demo.setFeature("notices", true);
    support.answer("Здравствуйте!");
    support.addNotice("Новое в складе", "Печать быстрее.", "file:///etc/passwd");
    support.addNotice("Второе", "", "");
    a.supportLoops = true;
    startPaired();
    ASSERT_TRUE(awaitPolls(1));
    ASSERT_TRUE(clock.awaitSleepers(3));
    for (int i = 0; i < 10; ++i) clock.advance(2s);
    EXPECT_EQ(fake::callsNamed("zt_chat_new").size(), 1u);
    ASSERT_EQ(fake::callsNamed("zt_notice").size(), 1u);
    EXPECT_EQ(fake::callsNamed("zt_notice")[0].args,
              (std::vector<std::string>{"Новое в складе", "Печать быстрее. И ещё 1.", ""}))
        << "a link that is not a web one is not offered";
    EXPECT_EQ(fake::callsNamed("zt_chat_new")[0].args, std::vector<std::string>{"1"});
    std::lock_guard lock(a.mu);
    EXPECT_EQ(a.stateDocument()["chat"],
              base::Json::parse(R"({"on":true,"line":"Новый ответ в чате","unread":1})"));
}

TEST_F(Support, OpenWebOpensTheChatWithAFreshPassAndTheProfile) {
    claim();
    a.openWeb(0);
    a.openWeb(0);
    a.openWeb(1);
    const auto calls = fake::callsNamed("zt_web_open");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"0", http.url() + "/chat", "Чат с Tolvane"}));
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{"1", http.url() + "/profile", "Мои данные"}));
    EXPECT_EQ(support.passesGiven(), 2) << "each chat window takes a fresh pass";

    struct Case {
        int page;
        const char* path;
        const char* msg;
    };
    const Case cases[] = {
        {0, "/agent/chat", "Чат с Tolvane сейчас не открывается: чат на обслуживании"},
        {1, "/agent/profile-link", "Мои данные сейчас не открывается: чат на обслуживании"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        support.setFault(c.path, {503, "чат на обслуживании"});
        a.openWeb(c.page);
        EXPECT_EQ(field(&App::msg), c.msg);
    }
    EXPECT_EQ(fake::callsNamed("zt_web_open").size(), 3u);
}

TEST_F(Support, SupportOpensTheBotOrNamesIt) {
    openSupport(a);
    ASSERT_EQ(fake::callsNamed("zt_open_url").size(), 1u);
    EXPECT_EQ(fake::callsNamed("zt_open_url")[0].args[0], support::kSupportLink);
    EXPECT_EQ(field(&App::dropText), "");
    fake::setOpenURLResult(0);
    const std::string said = "Напишите нам в Telegram: @" + std::string(support::kSupportBot) + ".";
    openSupport(a);
    EXPECT_EQ(field(&App::dropText), said);
    a.paired = true;
    openSupport(a);
    EXPECT_EQ(field(&App::msg), said);
}

TEST_F(Support, TwoQuickPressesMakeOneUpload) {
    claim();
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    setFault([&](const httplib::Request& req, httplib::Response&) {
        if (req.path != "/agent/diag") return false;
        std::unique_lock lock(m);
        cv.wait_for(lock, 10s, [&] { return release; });
        return false;
    });
    std::thread first([&] { a.help(); });
    while (field(&App::msg) != "Отправляю разбор…") std::this_thread::yield();
    a.help();
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    first.join();
    EXPECT_EQ(support.uploads().size(), 1u);
    std::lock_guard lock(a.mu);
    EXPECT_EQ(a.msg, "Отправил разбор, посмотрим и ответим.");
    EXPECT_EQ(a.helpMsg, a.msg);
    EXPECT_FALSE(a.helpBusy);
}

TEST_F(Support, UnpairedHelpSavesTheZipAndOpensTheSupportChat) {
    a.help();
    const std::string said = field(&App::dropText);
    EXPECT_TRUE(said.starts_with("Сохранил разбор на рабочем столе: «Tolvane разбор печати ")) << said;
    EXPECT_TRUE(said.ends_with("». Открыл чат поддержки, приложите этот файл в чат.")) << said;
    EXPECT_TRUE(support.uploads().empty());
}

TEST_F(Support, WaitHelpWaitsASecondThenForTheRunToEnd) {
    a.helpBusy = true;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = waitHelp(a) ? 1 : 0; });
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(1s);
    clock.advance(500ms);
    EXPECT_EQ(result, -1);
    {
        std::lock_guard lock(a.mu);
        a.helpBusy = false;
    }
    clock.advance(500ms);
    waiter.join();
    EXPECT_EQ(result, 1);

    a.helpBusy = true;
    std::thread giveUp([&] { result = waitHelp(a) ? 1 : 0; });
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(1s);
    for (int i = 0; i < 60; ++i) clock.advance(500ms);
    giveUp.join();
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace app::testing
