// The chat and notice loops of the paired agent. What they need of the
// desktop app comes in, so this folder does not depend on it.
#pragma once

#include <functional>
#include <string_view>

#include "base/clock.h"
#include "core/config.h"
#include "support/notices.h"

namespace support {

struct LoopSide {
    std::function<bool(std::string_view feature)> featureOn;
    // Waits on the process clock; false when the loop is to end.
    std::function<bool(base::Duration)> sleep;
    // Each may be empty: then it is skipped.
    std::function<void(int unread)> chatNew;
    std::function<void()> pushUI;
    std::function<void(int count, const notice& first)> showNotice;
};

// First check after 15 s, then every 60 s. Ends only when side.sleep says
// so or on a fault of its own, which it logs.
void chatLoop(const core::Config& cfg, const LoopSide& side);
// First check after 20 s, then every 60 s.
void noticeLoop(const core::Config& cfg, const LoopSide& side);

}  // namespace support
