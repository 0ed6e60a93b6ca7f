// Test help: stand-ins for lpstat, lp and cancel (or the tools named) on PATH. Each answers a
// call with the files named after the call ("lpstat -p Q", or
// "lpstat -p Q.2" for the second such call): the file itself as standard
// output, ".err" as standard error, ".exit" as the exit status. Every call is
// logged to calls.log, and what lp reads goes to lp.stdin.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "testkit/sandbox.h"

namespace printers::testing {

class StandInTools {
public:
    explicit StandInTools(const testkit::Sandbox& sandbox,
                          std::initializer_list<const char*> tools = {"lpstat", "lp", "cancel"})
        : m_sandbox(sandbox), m_dir(sandbox.path("tools")) {
        const std::string script =
            "#!/bin/sh\n"
            "d='" +
            m_dir +
            "'\n"
            "key=\"$(basename \"$0\") $*\"\n"
            "printf '%s\\n' \"$key\" >> \"$d/calls.log\"\n"
            "n=$(grep -cxF -- \"$key\" \"$d/calls.log\")\n"
            "f=\"$d/$key\"; [ -f \"$f.$n\" ] && f=\"$f.$n\"\n"
            "[ \"$(basename \"$0\")\" = lp ] && cat > \"$d/lp.stdin\"\n"
            "[ -f \"$f.err\" ] && cat \"$f.err\" >&2\n"
            "[ -f \"$f\" ] && cat \"$f\"\n"
            "[ -f \"$f.exit\" ] && exit \"$(cat \"$f.exit\")\"\n"
            "exit 0\n";
        for (const char* tool : tools) {
            sandbox.write(m_dir + "/" + tool, script);
            ::chmod((m_dir + "/" + tool).c_str(), 0755);
        }
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        ::setenv("PATH", (m_dir + ":" + m_oldPath).c_str(), 1);
    }
    ~StandInTools() { ::setenv("PATH", m_oldPath.c_str(), 1); }
    StandInTools(const StandInTools&) = delete;
    StandInTools& operator=(const StandInTools&) = delete;

    // What the call prints; suffix "" for standard output, ".err" or ".exit".
    void answer(const std::string& call, const std::string& text, const std::string& suffix = "") const {
        m_sandbox.write(m_dir + "/" + call + suffix, text);
    }
    std::string calls() const { return testkit::slurp(m_dir + "/calls.log"); }
    std::string lpInput() const { return testkit::slurp(m_dir + "/lp.stdin"); }
    const std::string& dir() const { return m_dir; }

private:
    const testkit::Sandbox& m_sandbox;
    std::string m_dir;
    std::string m_oldPath;
};

}  // namespace printers::testing
