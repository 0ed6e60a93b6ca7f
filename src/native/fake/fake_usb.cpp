/*
 * Simulates USB interfaces for tests: list copies out the configured records, write keeps every
 * payload and check reports whether an interface can be opened. The outcomes of write and check
 * come from functions the test sets, with success as the default. Those functions are copied under
 * the lock and called outside it, so they can call the fake's own locking functions.
 */
#include <algorithm>
#include <cstring>

#include "native/fake/fake_state.h"

namespace fake {
using detail::state;

void detail::resetUsb(State& s) {
    s.usb.clear();
    s.usbAnswer = nullptr;
    s.usbWrites.clear();
    s.usbCheck = nullptr;
}

void setUsbInterfaces(std::vector<zt_usb_iface> list) {
    std::lock_guard lock(state().mu);
    state().usb = std::move(list);
}

void setUsbWriteAnswer(std::function<UsbWriteAnswer(const UsbWrite&)> answer) {
    std::lock_guard lock(state().mu);
    state().usbAnswer = std::move(answer);
}

void setUsbCheckAnswer(std::function<UsbCheckAnswer(int32_t vid, int32_t pid, int32_t num)> answer) {
    std::lock_guard lock(state().mu);
    state().usbCheck = std::move(answer);
}

std::vector<UsbWrite> usbWrites() {
    std::lock_guard lock(state().mu);
    return state().usbWrites;
}

zt_usb_iface usbIface(int32_t vid, int32_t pid, int32_t cls, int32_t num, uint32_t location,
                      const std::string& serial, const std::string& vendor, const std::string& product) {
    zt_usb_iface r{};
    r.vid = vid;
    r.pid = pid;
    r.cls = cls;
    r.num = num;
    r.location = location;
    // Each target field has to hold 128 bytes: up to 127 of text and the closing zero. Longer text
    // is cut.
    auto put = [](char* dst, const std::string& s) {
        std::strncpy(dst, s.c_str(), 127);
        dst[127] = 0;
    };
    put(r.serial, serial);
    put(r.vendor, vendor);
    put(r.product, product);
    return r;
}

}  // namespace fake

namespace {

int32_t list(zt_usb_iface* out, int32_t capacity) {
    fake::record("zt_list", {std::to_string(capacity)});
    std::lock_guard lock(fake::state().mu);
    auto& list = fake::state().usb;
    // The result is the number copied, not the number configured: three interfaces and a capacity
    // of 2 give 2.
    int32_t n = std::min<int32_t>(capacity, static_cast<int32_t>(list.size()));
    std::copy_n(list.begin(), n, out);
    return n;
}

int32_t write(int32_t vid, int32_t pid, int32_t num, uint32_t location, const uint8_t* data, int32_t len,
              int32_t timeout_ms, int32_t* written, char step[64]) {
    fake::record("zt_write", {std::to_string(vid), std::to_string(pid), std::to_string(num),
                              std::to_string(location), std::to_string(len), std::to_string(timeout_ms)});
    // The bytes are copied because the record outlives the call, while the caller's buffer need
    // not.
    fake::UsbWrite w{vid, pid, num, location, std::vector<uint8_t>(data, data + len)};
    std::function<fake::UsbWriteAnswer(const fake::UsbWrite&)> answerFn;
    {
        std::lock_guard lock(fake::state().mu);
        // Stored before the answer runs, so an answer that calls usbWrites() already finds this
        // write in it.
        fake::state().usbWrites.push_back(w);
        answerFn = fake::state().usbAnswer;
    }
    fake::UsbWriteAnswer answer;
    if (answerFn) answer = answerFn(w);
    *written = answer.written < 0 ? len : answer.written;
    // strncpy adds no terminator when the text fills all 63 bytes, so the last byte is set by
    // hand.
    std::strncpy(step, answer.step.c_str(), 63);
    step[63] = 0;
    return answer.status;
}

int32_t check(int32_t vid, int32_t pid, int32_t num, uint32_t location, char node[64], char driver[64]) {
    fake::record("zt_usb_check",
                 {std::to_string(vid), std::to_string(pid), std::to_string(num), std::to_string(location)});
    std::function<fake::UsbCheckAnswer(int32_t, int32_t, int32_t)> answerFn;
    {
        std::lock_guard lock(fake::state().mu);
        answerFn = fake::state().usbCheck;
    }
    fake::UsbCheckAnswer answer;
    // The location is logged but not passed on, so an answer cannot tell two devices with equal
    // vid, pid and num apart.
    if (answerFn) answer = answerFn(vid, pid, num);
    std::strncpy(node, answer.node.c_str(), 63);
    node[63] = 0;
    std::strncpy(driver, answer.driver.c_str(), 63);
    driver[63] = 0;
    return answer.status;
}

const zt_usb_area kUsb = {.list = list, .write = write, .check = check};

}  // namespace

const zt_usb_area* fake::usb() { return &kUsb; }
