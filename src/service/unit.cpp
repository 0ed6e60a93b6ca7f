#include "service/unit.h"

#include <cstdio>
#include <cstdlib>

#include "base/files.h"
#include "base/format.h"
#include "core/data_dir.h"
#include "install/location.h"
#include "printers/usb.h"
#include "update/handoff.h"
#include "update/swap.h"

namespace service {
namespace {

// What a unit line carries as it stands: no blank, quote, backslash, "%"
// (a specifier) or control character.
bool plainPath(const std::string& path) {
    if (!path.starts_with("/")) return false;
    for (unsigned char c : path)
        if (c <= ' ' || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '%' || c == ';') return false;
    return true;
}

// ProtectHome= hides these from the service, so it could not start from them.
bool underHomes(const std::string& path) {
    for (const char* top : {"/home/", "/root/", "/run/user/"})
        if (path.starts_with(top)) return true;
    return false;
}

// The hardening: everything a print agent does without. It needs the
// network (the server, TCP printers), Unix sockets (CUPS), netlink (libusb
// sees printers come and go), the USB device nodes (direct USB, usblp) and
// its own data folder; nothing else is writable. A call outside the filter
// fails with EPERM instead of killing the agent mid-print.
constexpr const char* kHardening = R"(NoNewPrivileges=yes
CapabilityBoundingSet=
ProtectSystem=strict
ProtectHome=yes
PrivateTmp=yes
PrivateIPC=yes
PrivateMounts=yes
RemoveIPC=yes
DevicePolicy=closed
DeviceAllow=char-usb_device rw
DeviceAllow=char-usb rw
RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK
RestrictNamespaces=yes
RestrictRealtime=yes
RestrictSUIDSGID=yes
LockPersonality=yes
MemoryDenyWriteExecute=yes
ProtectClock=yes
ProtectHostname=yes
ProtectKernelLogs=yes
ProtectKernelModules=yes
ProtectKernelTunables=yes
ProtectControlGroups=yes
ProtectProc=invisible
ProcSubset=pid
SystemCallArchitectures=native
SystemCallFilter=@system-service
SystemCallFilter=~@privileged @resources
SystemCallErrorNumber=EPERM
)";

}  // namespace

std::string bundleFolder(const std::string& exe) {
    install::Bundle bundle = install::bundleOf(exe);
    return bundle.inBundle ? base::dirName(bundle.path) : "";
}

std::string previousProgram(const std::string& exe) {
    const std::string bundle = install::bundleOf(exe).path;
    return base::joinPath(update::updateRoot(bundle),
                          "previous/" + base::baseName(bundle) + "/Contents/MacOS/" + base::baseName(exe));
}

std::string serviceUser() {
    const char* user = std::getenv("ZENTREL_TEST_SERVICE_USER");
    return user && *user ? user : "tolvane";
}

std::string unitPath() { return core::serviceRoot() + "/etc/systemd/system/" + kUnitName; }

std::string udevRulePath() { return core::serviceRoot() + "/etc/udev/rules.d/61-tolvane-service.rules"; }

base::Result<std::string> unitText(const std::string& exe, const std::string& user) {
    if (!plainPath(exe))
        return std::unexpected(base::errorf(
            "путь к программе %q не годится для службы: перенесите Tolvane в папку без пробелов и "
            "особых знаков, например /opt/tolvane/Tolvane.app",
            exe));
    if (underHomes(exe))
        return std::unexpected(
            base::errorf("служба не видит домашние папки, а Tolvane лежит в %s: перенесите его, например, в "
                         "/opt/tolvane/Tolvane.app и установите службу оттуда",
                         exe));
    const std::string folder = bundleFolder(exe);
    if (folder.empty())
        return std::unexpected(
            base::errorf("%s лежит не в Tolvane.app: служба ставится из папки программы", exe));
    return base::format(
        "[Unit]\n"
        "Description=Tolvane print agent\n"
        "Wants=network-online.target\n"
        "After=network-online.target cups.service\n"
        "\n"
        "[Service]\n"
        "Type=simple\n"
        "ExecStart=%s background\n"
        "Environment=ZENTREL_SERVICE=1\n"
        "User=%s\n"
        "Group=%s\n"
        "StateDirectory=tolvane\n"
        "StateDirectoryMode=0700\n"
        "UMask=0077\n"
        "Restart=on-failure\n"
        "RestartSec=5\n"
        // The agent's own update ends with this status for systemd to start the new bundle.
        "RestartForceExitStatus=%d\n"
        "SuccessExitStatus=%d\n"
        "TimeoutStopSec=20\n"
        "ReadWritePaths=%s\n"
        // The version before an update puts the bundle back when the new one
        // fails before it can watch itself; "-": a missing one is no failure.
        "ExecStopPost=-%s service %s\n"
        "%s"
        "\n"
        "[Install]\n"
        "WantedBy=multi-user.target\n",
        exe, user, user, update::kServiceRestartStatus, update::kServiceRestartStatus, folder,
        previousProgram(exe), kStoppedWord, kHardening);
}

std::string udevRuleText() {
    const std::string access = "GROUP=\"lp\", MODE=\"0660\"";
    std::string text =
        "# Lets the Tolvane service (its user is in the group lp) open USB label\n"
        "# printers directly; written by `Tolvane service install`.\n"
        "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ENV{ID_USB_INTERFACES}==\"*:07????:*\", " +
        access + "\n";
    for (int32_t vid : printers::usbVendorIDs()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(vid));
        text += std::string("SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"") + hex +
                "\", ENV{ID_USB_INTERFACES}==\"*:ff????:*\", " + access + "\n";
    }
    return text;
}

}  // namespace service
