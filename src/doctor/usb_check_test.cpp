// Direct USB printers on a bus emulated by umockdev, looked at by the built
// program (the preload library must be in place before a program starts): a
// printer that can be opened, a node without permission (the program run as
// the user nobody), one bound to usblp, one held by helpers standing in for
// ipp-usb and a second agent, and one that is not connected.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "base/files.h"
#include "base/json.h"
#include "doctor/usb_check.h"
#include "native/usb/emulated_usb.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"

#if __has_include(<umockdev.h>)
#include <umockdev.h>
#define TOLVANE_HAVE_UMOCKDEV 1
#endif

extern char** environ;

namespace doctor {
namespace {

using namespace std::chrono_literals;
namespace usb = testkit::usb;

const std::string kPrinterID = "usb:VID_0483&PID_5743#@01200000";

const usb::Device kPrinter{"/devices/pci0000:00/usb1/1-2", 1,  2,          0x0483,   0x5743, 0,
                           {{0, 7, {usb::kBulkOut}}},      "", "Xprinter", "XP-365B"};

// A process holding the printer's node open under a name of its choosing.
class NodeHolder {
public:
    NodeHolder(const std::string& wrapper, const std::string& name, const std::string& node) {
        char* argv[] = {const_cast<char*>(wrapper.c_str()),
                        const_cast<char*>("/bin/sh"),
                        const_cast<char*>("-c"),
                        const_cast<char*>("exec 3<\"$1\"; exec \"$0\" 60"),
                        const_cast<char*>(name.c_str()),
                        const_cast<char*>(node.c_str()),
                        nullptr};
        if (::posix_spawn(&m_pid, wrapper.c_str(), nullptr, nullptr, argv, environ) != 0) m_pid = -1;
    }
    ~NodeHolder() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Waits (10 s at most) until the helper runs under its name with the node open.
    bool ready(const std::string& name) const {
        for (int i = 0; m_pid > 0 && i < 500; ++i) {
            if (testkit::slurp("/proc/" + std::to_string(m_pid) + "/comm") == name + "\n" &&
                ::access(("/proc/" + std::to_string(m_pid) + "/fd/3").c_str(), F_OK) == 0)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    int pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

#ifdef TOLVANE_HAVE_UMOCKDEV

class EmulatedPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        const char* wrapper = std::getenv("TOLVANE_UMOCKDEV_WRAPPER");
        if (!wrapper || ::geteuid() != 0)
            GTEST_SKIP() << "needs umockdev-wrapper and root (to run as nobody)";
        m_wrapper = wrapper;
        ::chmod(box.root().c_str(), 0711);
    }
    // A bus with its root hub only; each case starts from one.
    void freshBus() {
        if (m_bed) g_object_unref(m_bed);
        m_bed = umockdev_testbed_new();
        // A user other than root makes its own event socket in there.
        ::chmod(umockdev_testbed_get_root_dir(m_bed), 01777);
        add("P: /devices/pci0000:00/usb1\nN: bus/usb/001/001\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
            "A: busnum=1\nA: devnum=1\nA: idVendor=1d6b\nA: idProduct=0002\nA: bConfigurationValue=1\n"
            "H: descriptors=" +
            usb::hex(usb::descriptors(0x1d6b, 0x0002, 9, {{0, 9, {{0x81, 3}}}})) + "\n");
    }
    void TearDown() override {
        if (m_bed) g_object_unref(m_bed);
    }
    void add(const std::string& text) {
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(m_bed, text.c_str(), &error))
            << (error ? error->message : "");
    }
    // umockdev answers a node's ioctls through a socket of its own; another
    // user must be able to connect to reach the node's permission check.
    void letEveryoneAsk() const {
        std::error_code ec;
        const std::string ioctls = std::string(umockdev_testbed_get_root_dir(m_bed)) + "/ioctl";
        for (const auto& e : std::filesystem::recursive_directory_iterator(ioctls, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::all, ec);
    }
    std::string nodeFile() const { return umockdev_testbed_get_root_dir(m_bed) + usb::usbfsNode(kPrinter); }

    // The finding of `Tolvane doctor --json ID`, run as the user given.
    base::Json examine(const std::string& id, bool asNobody) {
        std::vector<std::string> args = {testkit::agentPath(), "doctor", "--json", id};
        if (asNobody) {
            letEveryoneAsk();
            const std::string home = box.path("nobody");
            (void)::mkdir(home.c_str(), 0777);
            ::chmod(home.c_str(), 0777);
            args.insert(args.begin(),
                        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        }
        auto r = testkit::runChild(
            m_wrapper, args,
            {"ZENTREL_USB_DIRECT=1", "CUPS_SERVER=" + box.path("no-cups.sock"),
             asNobody ? "HOME=" + box.path("nobody") : "HOME=" + box.home(),
             asNobody ? "XDG_CONFIG_HOME=" + box.path("nobody") : "XDG_CONFIG_HOME=" + box.configHome()});
        auto json = base::parseJson(r.out);
        EXPECT_TRUE(json.has_value() && json->size() == 1) << r.out << r.err;
        return json && !json->empty() ? (*json)[0] : base::Json::object();
    }

    testkit::Sandbox box;
    std::string m_wrapper;
    UMockdevTestbed* m_bed = nullptr;
};

TEST_F(EmulatedPrinter, Causes) {
    const std::string node = usb::usbfsNode(kPrinter);
    const std::string why =
        installedRule().empty()
            ? "правило udev из комплекта агента не установлено, а пользователь nobody не в группе lp"
            : "правило " + installedRule() + " есть, но пользователь nobody не в группе lp";
    std::unique_ptr<NodeHolder> holder;
    std::string holderName;
    // The kernel shows a program's claim as the usbfs driver; the program
    // itself is a process with the node open under the name given.
    auto holdAs = [&](const std::string& name) {
        add(usb::interfaceRecord(kPrinter, 0, "usbfs"));
        const std::string program = box.path("bin-" + name) + "/" + name;
        ASSERT_TRUE(base::mkdirAll(box.path("bin-" + name), 0755).ok());
        ASSERT_EQ(::symlink("/bin/sleep", program.c_str()), 0);
        holder = std::make_unique<NodeHolder>(m_wrapper, program, node);
        holderName = name;
        ASSERT_TRUE(holder->ready(name));
    };
    struct Case {
        const char* name;
        std::string id;
        std::function<void()> setUp;
        bool asNobody;
        std::string verdict, problem, fix;
    };
    const Case cases[] = {
        {"opens", kPrinterID, [] {}, false, "ok", "", ""},
        {"node without permission", kPrinterID, [&] { ::chmod(nodeFile().c_str(), 0600); }, true, "fault",
         "Нет доступа к USB-принтеру " + node + ": " + why,
         "Установите правило: sudo install -m 0644 60-tolvane-usb-printers.rules /etc/udev/rules.d/ (см. "
         "packaging/udev/README.md) и переподключите принтер, или sudo usermod -aG lp nobody и войдите "
         "заново"},
        {"bound to usblp", kPrinterID,
         [&] {
             add(usb::interfaceRecord(kPrinter, 0, "usblp"));
             add(usb::usblpRecord(kPrinter, 0, "lp0"));
         },
         false, "warning",
         "Принтер занят драйвером ядра usblp: агент отнимет его на время печати, а другие программы в это "
         "время "
         "его потеряют",
         "Печатайте на этот же принтер как на файл устройства: выберите в агенте «dev:/dev/usb/lp0»"},
        {"held by ipp-usb", kPrinterID, [&] { holdAs("ipp-usb"); }, false, "fault", "",
         "Отключите службу ipp-usb: sudo systemctl disable --now ipp-usb, затем переподключите принтер"},
        {"held by a second agent", kPrinterID, [&] { holdAs("Tolvane"); }, false, "fault", "",
         "Если агент сейчас печатает, дождитесь конца печати; иначе закройте лишнюю копию агента"},
        {"not connected", "usb:VID_0483&PID_5743#@01900000", [] {}, false, "fault",
         "USB-принтер не найден: отключён, выключен или подключён в другое гнездо",
         "Подключите принтер кабелем USB, включите его и обновите список принтеров"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshBus();
        add(usb::deviceRecord(kPrinter));
        c.setUp();
        base::Json f = examine(c.id, c.asNobody);
        EXPECT_EQ(f.value("verdict", ""), c.verdict);
        const std::string problem = holder ? "Принтер занят другой программой: " + holderName + " (PID " +
                                                 std::to_string(holder->pid()) + ")"
                                           : c.problem;
        EXPECT_EQ(f.value("problem", ""), problem);
        EXPECT_EQ(f.value("fix", ""), c.fix);
        holder.reset();
    }
}

#endif

}  // namespace
}  // namespace doctor
