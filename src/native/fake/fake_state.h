// Shared between the fake's files; not for tests.
#pragma once

#include <condition_variable>
#include <mutex>

#include "native/fake/fake_bridge.h"

namespace fake::detail {

struct State {
    std::mutex mu;
    // Signalled at every recorded call.
    std::condition_variable recorded;
    std::vector<Call> calls;
    int32_t openURLResult = 1;
    std::vector<zt_usb_iface> usb;
    std::function<UsbWriteAnswer(const UsbWrite&)> usbAnswer;
    std::vector<UsbWrite> usbWrites;
    std::function<UsbCheckAnswer(int32_t, int32_t, int32_t)> usbCheck;
    PdfDocument pdf;
    int openPdfs = 0;
    std::function<int32_t(int32_t, std::string&)> autostart;
    std::function<bool(const std::string&, std::string&)> trash;
    std::vector<zt_dnssd_service> dnssd;
    std::string dnssdAbsent;  // "" while the fake daemon answers
    void (*dnssdChanged)(void) = nullptr;
};

State& state();

// Each area's part of reset(), called with the state's lock held.
void resetUsb(State& s);
void resetPdf(State& s);
void resetSystem(State& s);
void resetDnssd(State& s);

}  // namespace fake::detail
