#include "app/server_features.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace app {
namespace {

// The list is replaced whole; the lock covers only the pointer swap, so
// readers never wait behind a poll.
struct Features {
    std::mutex mu;
    std::shared_ptr<const std::vector<std::string>> list = std::make_shared<const std::vector<std::string>>();
};

Features& features() {
    static Features f;
    return f;
}

std::shared_ptr<const std::vector<std::string>> current() {
    std::lock_guard lock(features().mu);
    return features().list;
}

}  // namespace

std::vector<std::string> serverFeatures() { return *current(); }

void setServerFeatures(std::vector<std::string> list) {
    auto fresh = std::make_shared<const std::vector<std::string>>(std::move(list));
    std::lock_guard lock(features().mu);
    features().list = std::move(fresh);
}

bool featureOn(std::string_view name) {
    auto list = current();
    return std::find(list->begin(), list->end(), name) != list->end();
}

}  // namespace app
