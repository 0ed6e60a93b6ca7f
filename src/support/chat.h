// The support chat: a short-lived pass from the agent's server, the chat
// server's "state" and "send" exchanges, and the profile page's link.
// Safe from any task; the chat lock serialises pass fetching.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/json.h"
#include "core/config.h"

namespace support {

struct chatPass {
    std::string URL;    // the page shown in the chat window
    std::string Token;  // sent as X-Chat-Token
    std::string API;    // "state" and "send" are appended to it
    int64_t Expires = 0;
    bool NameKnown = false;
    // URL, token and API present, URL and API on http or https.
    bool usable() const;
};

struct chatState {
    bool OK = false;
    int Unread = 0;
    int64_t Last = 0;
};

// The process-wide counters the window shows.
int unreadCount();
// The test hooks stand in for the chat loop's state check with it.
void setUnreadCount(int unread);
// 0 no pass yet, 1 the chat knows the user's name, 2 it does not.
int nameState();
// The window state document's "chat" member.
base::OrderedJson chatView(bool paired, bool chatFeatureOn);

// A cached pass that expires more than an hour ahead, unless forced; else a
// fresh one from the server.
base::Result<chatPass> chatPassFor(const core::Config& cfg, bool force);
base::Result<chatState> chatAsk(const chatPass& pass);

struct chatNews {
    int unread = 0;
    bool fresh = false;  // unread answers newer than the announced ones
};
// Raises announced (and saves it) when something is new.
base::Result<chatNews> chatCheck(const core::Config& cfg, int64_t& announced);

std::string chatSeenPath();
int64_t loadChatSeen();
void saveChatSeen(int64_t last);

// Tries once more with a fresh pass when the first send fails.
base::Error chatSend(const core::Config& cfg, const std::string& text);
base::Error chatSendWith(const core::Config& cfg, const std::string& text, bool force);

base::Result<std::string> profileURL(const core::Config& cfg);

// Every pass token this process was given, for masking in reports.
std::vector<std::string> chatTokensSeen();
// Forgets the cached pass and the counters; for tests, each with its own server.
void resetChat();
// Tests shorten the 20-second limit of the chat client.
void setChatTimeout(base::Duration timeout);

}  // namespace support
