// A fresh home and data folder for one test: HOME and XDG_CONFIG_HOME point
// into a new temporary folder until the sandbox goes away.
#pragma once

#include <string>

namespace testkit {

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return m_root; }
    std::string home() const { return m_root + "/home"; }
    std::string configHome() const { return m_root + "/home/.config"; }
    // The agent's data folder.
    std::string dataDir() const { return configHome() + "/Tolvane"; }
    std::string path(const std::string& name) const { return m_root + "/" + name; }
    void write(const std::string& path, const std::string& bytes) const;

private:
    std::string m_root;
    std::string m_oldHome, m_oldConfig;
    bool m_hadHome = false, m_hadConfig = false;
};

// Reads a whole file, "" when missing.
std::string slurp(const std::string& path);
// Permission bits of a path, -1 when missing.
int modeOf(const std::string& path);

}  // namespace testkit
