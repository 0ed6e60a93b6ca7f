/*
 * Holds the one AppCalls, built on first use and shared by reference.
 */
#include "drop/app_calls.h"

namespace drop {

AppCalls& appCalls() {
    static AppCalls calls;
    return calls;
}

}  // namespace drop
