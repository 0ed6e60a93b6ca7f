/*
 * Holds the process's one AppCalls, built on the first call.
 */
#include "update/app_calls.h"

namespace update {

AppCalls& appCalls() {
    static AppCalls calls;
    return calls;
}

}  // namespace update
