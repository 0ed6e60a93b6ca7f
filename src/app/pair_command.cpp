#include "app/pair_command.h"

#include <cstdio>

#include "app/claim.h"
#include "base/log.h"

namespace app {

void pairCommand(core::Config& cfg, const std::vector<std::string>& args) {
    if (args.empty()) base::fatalf("Tolvane pair КОД");
    if (base::Error e = pair(cfg, args[0])) base::fatalf("привязка не удалась: %v", e);
    std::fputs("Готово: помощник привязан. Запустите его — печать пойдёт сама.\n", stdout);
}

}  // namespace app
