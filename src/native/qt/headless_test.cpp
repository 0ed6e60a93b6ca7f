/*
 * Checks how the display variables decide between headless and not, and that a headless process
 * gets the offscreen platform. The tests change the real process environment, so each variable is
 * held by a SavedEnv that restores it when the test ends.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "native/qt/headless.h"

namespace ztqt {
namespace {

// Keeps the pointer to the name, not a copy, so the name must outlive the object; the tests pass
// literals.
class SavedEnv {
public:
    explicit SavedEnv(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) m_value = v;
    }
    ~SavedEnv() {
        if (m_value)
            setenv(m_name, m_value->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // nullptr removes the variable, which is a different case from setting it to "".
    void set(const char* value) {
        if (value)
            setenv(m_name, value, 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_value;
};

TEST(Headless, OnlyWithoutAnyDisplayOrChosenPlatform) {
    struct Case {
        const char *display, *wayland, *platform;
        bool headless;
    };
    // The second row has empty display names and is still headless; in the last three, one
    // variable alone is enough to end that.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true}, {"", "", nullptr, true},
        {":0", nullptr, nullptr, false},   {nullptr, "wayland-0", nullptr, false},
        {nullptr, nullptr, "xcb", false},
    };
    SavedEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), platform("QT_QPA_PLATFORM");
    for (const auto& c : cases) {
        display.set(c.display);
        wayland.set(c.wayland);
        platform.set(c.platform);
        EXPECT_EQ(isHeadless(), c.headless);
    }
}

TEST(Headless, ChoosesTheOffscreenPlatform) {
    SavedEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), platform("QT_QPA_PLATFORM");
    display.set(nullptr);
    wayland.set(nullptr);
    platform.set(nullptr);
    // This writes QT_QPA_PLATFORM itself, and the destructor of platform undoes it.
    useOffscreenPlatformWhenHeadless();
    ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
}

}  // namespace
}  // namespace ztqt
