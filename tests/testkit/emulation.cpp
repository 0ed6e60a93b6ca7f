#include "testkit/emulation.h"

#include <cstdlib>
#include <filesystem>

#include "testkit/sandbox.h"

namespace testkit {

bool underEmulation() {
    const char* emulator = std::getenv("TOLVANE_EMULATED");
    return emulator != nullptr && *emulator != '\0';
}

std::string programOf(pid_t pid) {
    namespace fs = std::filesystem;
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    const fs::path exe = fs::read_symlink(proc / "exe", ec);
    if (ec) return "";
    if (!underEmulation() || !exe.filename().string().starts_with("qemu-")) return exe.string();
    // binfmt_misc starts the emulator with the program's path as its first argument.
    const std::string cmdline = slurp((proc / "cmdline").string());
    const size_t first = cmdline.find('\0');
    if (first == std::string::npos) return "";
    const std::string program = cmdline.substr(first + 1, cmdline.find('\0', first + 1) - first - 1);
    if (!program.starts_with('/')) return program;
    // With links resolved, as the kernel's link has it.
    const fs::path resolved = fs::weakly_canonical(program, ec);
    return ec ? program : resolved.string();
}

}  // namespace testkit
