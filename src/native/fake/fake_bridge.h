// A recording stand-in for each native area, for tests of the core. A test
// installs the areas it wants, e.g. native::install(fake::all()). Every call
// into them is recorded in order under its zt_ name; USB, PDF and system
// answers come from what the test sets up. Safe to use from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "native/seam.h"

namespace fake {

struct Call {
    std::string name;
    std::vector<std::string> args;
};

const zt_window_area* window();
const zt_usb_area* usb();
const zt_pdf_area* pdf();
const zt_system_area* system();
const zt_dnssd_area* dnssd();
// Every area from the fake.
native::Areas all();

// Forgets recorded calls and restores every default answer.
void reset();
std::vector<Call> calls();
std::vector<Call> callsNamed(const std::string& name);
// The documents handed to zt_ui_state, oldest first.
std::vector<std::string> stateDocuments();
// Waits (for real, at most timeout) until at least n documents were handed over.
bool waitForStateDocuments(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10));
void record(std::string name, std::vector<std::string> args);

// zt_open_url answers this (default 1).
void setOpenURLResult(int32_t result);

// USB: the interfaces zt_list reports, and how zt_write answers.
struct UsbWrite {
    int32_t vid, pid, num;
    uint32_t location;
    std::vector<uint8_t> data;
};
struct UsbWriteAnswer {
    int32_t status = 0;
    int32_t written = -1;  // -1: all bytes
    std::string step = "write";
};
// How zt_usb_check answers (default: the interface can be opened).
struct UsbCheckAnswer {
    int32_t status = 0;
    std::string node, driver;
};
void setUsbInterfaces(std::vector<zt_usb_iface> list);
void setUsbCheckAnswer(std::function<UsbCheckAnswer(int32_t vid, int32_t pid, int32_t num)> answer);
void setUsbWriteAnswer(std::function<UsbWriteAnswer(const UsbWrite&)> answer);
std::vector<UsbWrite> usbWrites();
zt_usb_iface usbIface(int32_t vid, int32_t pid, int32_t cls, int32_t num, uint32_t location,
                      const std::string& serial = "", const std::string& vendor = "",
                      const std::string& product = "");

// PDF: what zt_pdf_open and zt_pdf_open_fd find in any bytes or file.
struct PdfPage {
    double widthPt = 0, heightPt = 0;
    int32_t rotation = 0;
};
struct PdfDocument {
    int32_t openStatus = 0;
    std::vector<PdfPage> pages;
    // Draws page into rgba (width*height*4); default leaves it white.
    std::function<bool(int32_t page, int32_t width, int32_t height, double scale, uint8_t* rgba)> draw;
};
void setPdfDocument(PdfDocument doc);
// Documents opened and not yet closed.
int openPdfCount();

// System answers.
void setAutostart(std::function<int32_t(int32_t action, std::string& error)> answer);
void setTrash(std::function<bool(const std::string& path, std::string& error)> answer);

// DNS-SD: the services the fake daemon announces. Setting them calls the
// changed callback of zt_dnssd_start, as the browser's events do.
zt_dnssd_service dnssdService(const std::string& name, const std::string& address, int32_t port,
                              int32_t kind = ZT_DNSSD_RAW, const std::string& pdl = "",
                              const std::string& product = "", const std::string& ty = "");
void setDnssdServices(std::vector<zt_dnssd_service> list);
// A reason makes zt_dnssd_start answer 0 with it, as without a daemon.
void setDnssdAbsent(std::string reason);

}  // namespace fake
