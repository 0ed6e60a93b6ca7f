// The feature names of the last successful poll ("backup", "chat",
// "notices"), readable from any task without the app lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

std::vector<std::string> serverFeatures();
void setServerFeatures(std::vector<std::string> features);
// Whether the exact name is in the list.
bool featureOn(std::string_view name);

}  // namespace app
