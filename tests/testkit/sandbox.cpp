/*
 * Gives a test its own folder and points three environment variables into it; the destructor
 * restores them and then deletes the folder. The environment belongs to the whole process, so
 * sandboxes that overlap must end in reverse order, or the later one restores paths of a folder
 * already gone.
 */
#include "testkit/sandbox.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testkit {

Sandbox::Sandbox() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    m_root = tmpl;
    // Makes the home folder too, as its parent; the data home is only named, not created.
    std::filesystem::create_directories(configHome());
    // The flag tells a variable that was unset from one that was empty, so the destructor can
    // remove the first and restore the second.
    if (const char* h = std::getenv("HOME")) m_hadHome = true, m_oldHome = h;
    if (const char* c = std::getenv("XDG_CONFIG_HOME")) m_hadConfig = true, m_oldConfig = c;
    if (const char* d = std::getenv("XDG_DATA_HOME")) m_hadData = true, m_oldData = d;
    ::setenv("HOME", home().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    ::setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
}

Sandbox::~Sandbox() {
    if (m_hadHome)
        ::setenv("HOME", m_oldHome.c_str(), 1);
    else
        ::unsetenv("HOME");
    if (m_hadConfig)
        ::setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    if (m_hadData)
        ::setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::filesystem::remove_all(m_root, ec);
}

void Sandbox::write(const std::string& path, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int modeOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    // Keeps the set-ID and sticky bits besides the nine permission bits.
    return static_cast<int>(st.st_mode & 07777);
}

}  // namespace testkit
