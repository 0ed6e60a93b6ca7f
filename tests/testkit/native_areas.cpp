/*
 * Wraps the areas in a gtest environment, so they are installed when the test run starts, not when
 * the call is made.
 */
#include "testkit/native_areas.h"

#include <gtest/gtest.h>

namespace testkit {

namespace {

class NativeAreas : public testing::Environment {
public:
    explicit NativeAreas(native::Areas areas) : m_areas(areas) {}
    void SetUp() override { native::install(m_areas); }

private:
    native::Areas m_areas;
};

}  // namespace

bool installForEveryTest(native::Areas areas) {
    // gtest takes ownership of the environment and deletes it.
    testing::AddGlobalTestEnvironment(new NativeAreas(areas));
    return true;
}

}  // namespace testkit
