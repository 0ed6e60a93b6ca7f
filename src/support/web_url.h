// Which links the agent opens itself.
#pragma once

#include <string_view>

namespace support {

// An http or https URL (the scheme in any letter case). Pages and servers
// named by the server are reached only so: a file: or custom scheme would
// read local files or start other programs.
bool isWebURL(std::string_view url);

}  // namespace support
