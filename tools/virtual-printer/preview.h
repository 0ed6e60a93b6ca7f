// PNG previews of label bitmaps.
#pragma once

#include <string>

#include "base/error.h"
#include "label_job.h"

namespace vprinter {

// One 8-bit gray PNG of the label (its size from the job when known, else
// just large enough) with the bitmap drawn at its place, black on white.
base::Error writePreview(const std::string& path, const LabelJob& job, const Bitmap& bitmap);

}  // namespace vprinter
