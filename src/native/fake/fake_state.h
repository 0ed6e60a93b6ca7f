// Shared between the fake's files; not for tests.
#pragma once

#include <mutex>

#include "native/fake/fake_bridge.h"

namespace fake::detail {

using Resetter = void (*)(struct State&);

struct State {
    std::mutex mu;
    std::vector<Resetter> resetters;
    std::vector<Call> calls;
    int32_t openURLResult = 1;
    std::vector<zt_usb_iface> usb;
    std::function<UsbWriteAnswer(const UsbWrite&)> usbAnswer;
    std::vector<UsbWrite> usbWrites;
    PdfDocument pdf;
    int openPdfs = 0;
    std::function<int32_t(int32_t, std::string&)> autostart;
    std::function<bool(const std::string&, std::string&)> trash;
};

State& state();

// Each area's file registers how to reset its part. reset() must not name
// them: a test that takes one area from a real native layer would otherwise
// pull the fake's functions of that area in beside the real ones.
bool addResetter(Resetter r);

}  // namespace fake::detail
