#include "support/web_url.h"

#include "base/strings.h"

namespace support {

bool isWebURL(std::string_view url) {
    const std::string lower = base::asciiLower(url.substr(0, 8));
    const bool http = lower.starts_with("http://") && url.size() > 7;
    const bool https = lower.starts_with("https://") && url.size() > 8;
    return http || https;
}

}  // namespace support
