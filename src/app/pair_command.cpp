/*
 * Claims the first argument as a code, exactly as typed, and returns 0 on success or the status
 * from commandFailed.
 */
#include "app/pair_command.h"

#include <cstdio>

#include "app/claim.h"
#include "core/app_calls.h"

namespace app {

int pairCommand(core::Config& cfg, const std::vector<std::string>& args) {
    if (args.empty()) return core::commandFailed("Tolvane pair КОД");
    if (base::Error e = pair(cfg, args[0])) return core::commandFailed("привязка не удалась: %v", e);
    std::fputs("Готово: помощник привязан. Запустите его — печать пойдёт сама.\n", stdout);
    return 0;
}

}  // namespace app
