// A fresh home and data folder for one test: HOME, XDG_CONFIG_HOME and
// XDG_DATA_HOME point into a new temporary folder until the sandbox goes away.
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
    std::string dataHome() const { return m_root + "/home/.local/share"; }
    // The agent's data folder.
    std::string dataDir() const { return configHome() + "/Tolvane"; }
    std::string path(const std::string& name) const { return m_root + "/" + name; }
    void write(const std::string& path, const std::string& bytes) const;

private:
    std::string m_root;
    std::string m_oldHome, m_oldConfig, m_oldData;
    bool m_hadHome = false, m_hadConfig = false, m_hadData = false;
};

// Reads a whole file, "" when missing.
std::string slurp(const std::string& path);
// Permission bits of a path, -1 when missing.
int modeOf(const std::string& path);

}  // namespace testkit
