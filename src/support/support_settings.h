// Support values fixed when the agent is built.
#pragma once

#include <string_view>

#ifndef TOLVANE_SUPPORT_LINK
#define TOLVANE_SUPPORT_LINK "https://t.me/tolvane_support_bot"
#endif
#ifndef TOLVANE_SUPPORT_BOT
#define TOLVANE_SUPPORT_BOT "tolvane_support_bot"
#endif
#ifndef TOLVANE_SERVICE_HOST
#define TOLVANE_SERVICE_HOST "tolvane.ru"
#endif

namespace support {

// The support bot in Telegram, opened by "Чат с поддержкой".
inline constexpr std::string_view kSupportLink = TOLVANE_SUPPORT_LINK;
// Its handle, named to the user when no link can be opened.
inline constexpr std::string_view kSupportBot = TOLVANE_SUPPORT_BOT;
// The only host whose pages may use the microphone in a web window.
inline constexpr std::string_view kServiceHost = TOLVANE_SERVICE_HOST;

}  // namespace support
