// A gzip-compressed tar file written entry by entry (libarchive). Release
// archives are made with it, and so are the tests' hostile ones.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

struct archive;

namespace make_release {

class TarWriter {
public:
    static base::Result<TarWriter> create(const std::string& path);
    TarWriter(TarWriter&&) noexcept;
    ~TarWriter();

    base::Error addFolder(std::string_view name, int mode = 0755);
    base::Error addFile(std::string_view name, std::string_view content, int mode = 0644);
    base::Error addSymlink(std::string_view name, std::string_view target);
    base::Error addHardlink(std::string_view name, std::string_view target);
    // Writes the trailer; the file is complete only after this.
    base::Error close();

private:
    explicit TarWriter(archive* a) : m_archive(a) {}
    base::Error add(std::string_view name, unsigned type, int mode, std::string_view content,
                    std::string_view link, bool hard);
    archive* m_archive;
};

// Packs the bundle folder as "Tolvane.app/..." entries: folders, regular
// files with their modes, and symbolic links as they are.
base::Error packBundle(const std::string& bundleDir, const std::string& archivePath);

}  // namespace make_release
