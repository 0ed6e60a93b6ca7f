// Device files: missing, a FIFO and a regular file where a device should be,
// a character device this user may write, and one it may not (the built
// program run as the user nobody).
#include "doctor/device_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "base/files.h"
#include "base/json.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"

namespace doctor {
namespace {

constexpr uid_t kNobody = 65534;

// A character device like /dev/null (1,3) owned by root and the group lp,
// writable by them only.
std::string deviceNode(const testkit::Sandbox& box) {
    const std::string node = box.path("lp-node");
    if (::mknod(node.c_str(), S_IFCHR | 0660, makedev(1, 3)) != 0) return "";
    if (::chown(node.c_str(), 0, 7) != 0) return "";
    return node;
}

TEST(DeviceFile, Causes) {
    testkit::Sandbox box;
    const std::string fifo = box.path("fifo"), file = box.path("file.txt"), missing = box.path("lp9");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    box.write(file, "");
    const std::string node = deviceNode(box);
    struct Case {
        std::string path;
        Verdict verdict;
        std::string problem, fix;
    };
    const std::string chooseAgain =
        "Выберите принтер заново из списка: печать идёт только в устройства вроде /dev/usb/lp0";
    std::vector<Case> cases = {
        {missing, Verdict::Fault, "Файла устройства " + missing + " нет: принтер отключён или выключен",
         "Подключите принтер кабелем USB и включите его, затем обновите список принтеров"},
        {fifo, Verdict::Fault,
         fifo + " — именованный канал, а не устройство принтера: печатать в него нельзя", chooseAgain},
        {file, Verdict::Fault, file + " — обычный файл, а не устройство принтера: печатать в него нельзя",
         chooseAgain},
    };
    if (::geteuid() == 0) cases.push_back({node, Verdict::Ok, "", ""});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto found = checkDevice({"dev:" + c.path, "dev", c.path});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].verdict, c.verdict);
        EXPECT_EQ(found[0].Problem, c.problem);
        EXPECT_EQ(found[0].Fix, c.fix);
    }
}

// Only root can hand a device to the group lp and then look at it as
// someone else; the doctor runs as a child with the user nobody.
TEST(DeviceFile, NoWritePermissionNamesTheGroup) {
    if (::geteuid() != 0 || !base::pathExists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root and setpriv to look at a device as another user";
    testkit::Sandbox box;
    ::chmod(box.root().c_str(), 0711);
    const std::string node = deviceNode(box), home = box.path("nobody");
    ASSERT_FALSE(node.empty());
    ASSERT_TRUE(base::mkdirAll(home, 0777).ok());
    ::chown(home.c_str(), kNobody, kNobody);
    auto r =
        testkit::runChild("/usr/bin/setpriv",
                          {"--reuid=65534", "--regid=65534", "--clear-groups", testkit::agentPath(), "doctor",
                           "--json", "dev:" + node},
                          {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "ZENTREL_USB_DIRECT=0"});
    EXPECT_EQ(r.status, 1) << r.err;
    auto json = base::parseJson(r.out);
    ASSERT_TRUE(json.has_value()) << r.out;
    ASSERT_EQ(json->size(), 1u) << r.out;
    const auto& f = (*json)[0];
    EXPECT_EQ(f["verdict"], "fault");
    EXPECT_EQ(f["problem"], "Нет права записи в " + node + ": устройство принадлежит группе lp");
    EXPECT_EQ(f["fix"],
              "Добавьте пользователя в группу lp (sudo usermod -aG lp nobody) и войдите в систему заново");
}

}  // namespace
}  // namespace doctor
