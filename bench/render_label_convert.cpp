// Developer tool: turns a PDF, PNG or JPEG file into TSPL or ZPL bytes.
//   label-convert [--zpl] [--size 58x40] [--gap 2] [--dpi 203] [--flip] FILE [OUT]
//   label-convert --vs FILE   times this whole process against pdftoppm -mono -r 203
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "native/pdf/pdf_area.h"
#include "native/seam.h"
#include "render/label_file.h"
#include "render/label_size.h"

// Converts one file to label bytes on standard output or in a second path, or, with --vs, races
// itself against pdftoppm. In the plain mode main parses the options into one request, reads the
// whole input and hands both to the render library. In the --vs mode it starts its own executable
// as a child, so the measured time includes process start and file reading. A result of -1 stands
// for a failed run all the way up the timing helpers.
extern char** environ;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: label-convert [--zpl] [--size WxH] [--gap MM] [--dpi N] [--flip] FILE [OUT]\n"
                 "       label-convert --vs FILE\n");
    return 2;
}

// Runs a program with its arguments as they are (no shell), its output
// discarded; the wall time in milliseconds, or -1 when it failed.
double runTimed(const std::vector<std::string>& args) {
    // The pointers borrow from args, which outlives the spawn, and the list must end in a null
    // pointer.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only descriptor 1 is redirected, so a child's error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program that cannot be executed may show up only here, as exit status 127; death by a
    // signal also counts as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the fastest run, since other load on the machine can only add time: 12, 9 and 11 ms give
// 9. One failed run fails the whole set.
double bestOf(int runs, const std::vector<std::string>& args) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        const double t = runTimed(args);
        if (t < 0) return -1;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

int versus(const std::string& self, const std::string& file) {
    // The process ID in the name keeps two comparisons running at once out of each other's pages.
    const auto dir = std::filesystem::temp_directory_path() / ("label-convert-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The child gets only the file and an output path, so options given next to --vs do not change
    // what is timed.
    const double ours = bestOf(5, {self, file, "/dev/null"});
    const double theirs = bestOf(5, {"pdftoppm", "-mono", "-r", "203", file, (dir / "page").string()});
    // Removed before the results are checked, so the failure returns leave no folder behind.
    std::filesystem::remove_all(dir);
    if (ours < 0) return std::fprintf(stderr, "label-convert: the conversion failed\n"), 1;
    if (theirs < 0)
        return std::fprintf(stderr, "label-convert: pdftoppm failed or is missing (poppler-utils)\n"), 1;
    // The ratio is theirs over ours: 10 ms against 35 ms prints 3.50x, and a value below 1 means
    // pdftoppm won.
    std::printf("label-convert %.1f ms, pdftoppm -mono -r 203 %.1f ms: %.2fx faster\n", ours, theirs,
                theirs / ours);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    native::install({.pdf = native::realPdf()});
    render::labelRequest request;
    std::vector<std::string> paths;
    bool vs = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // False for the last argument, so a trailing "--dpi" without a number falls through to the
        // "--" branch and prints the usage.
        const bool hasValue = i + 1 < argc;
        if (arg == "--zpl")
            request.language = "zpl";
        else if (arg == "--flip")
            request.flip = true;
        else if (arg == "--vs")
            vs = true;
        else if (arg == "--dpi" && hasValue)
            request.dpi = std::atoi(argv[++i]);
        else if (arg == "--gap" && hasValue)
            request.gapMm = std::atof(argv[++i]);
        else if (arg == "--size" && hasValue) {
            const auto size = render::parseSize(argv[++i]);
            if (!size.found) return usage();
            request.widthMm = size.width;
            request.heightMm = size.height;
        } else if (arg.starts_with("--"))
            return usage();
        else
            paths.push_back(arg);
    }
    if (paths.empty() || paths.size() > 2) return usage();
    if (vs) return versus(argv[0], paths[0]);

    std::ifstream in(paths[0], std::ios::binary);
    if (!in) return std::fprintf(stderr, "label-convert: cannot read %s\n", paths[0].c_str()), 1;
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto labels = render::labelsFromFile(bytes.str(), request);
    if (!labels) return std::fprintf(stderr, "label-convert: %s\n", labels.error().text().c_str()), 1;
    // OUT is opened only once the conversion has succeeded, so a failed one leaves an existing
    // file untouched.
    if (paths.size() == 2) {
        std::ofstream out(paths[1], std::ios::binary);
        out << *labels;
        return out ? 0 : 1;
    }
    std::cout << *labels;
    return 0;
}
