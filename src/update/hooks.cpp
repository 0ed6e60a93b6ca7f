/*
 * Holds the one process-wide set of hooks, created on first use.
 */
#include "update/hooks.h"

namespace update {

Hooks& hooks() {
    static Hooks h;
    return h;
}

}  // namespace update
