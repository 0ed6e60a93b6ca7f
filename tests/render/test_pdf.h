// A tiny PDF writer for the tests and benchmarks: pages with a media box, an
// optional crop box and rotation, and a content stream of drawing operators.
// Not part of the library.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace render::testing {

struct PdfPageSpec {
    std::string mediaBox = "0 0 200 100";
    std::string cropBox;  // empty: none
    std::string rotate;   // empty: none
    std::string content;  // e.g. "0 g 20 10 40 20 re f"
};

// A PDF of the objects given, numbered from 1; object 1 is the catalogue.
inline std::string writeObjects(const std::vector<std::string>& bodies) {
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (const auto& body : bodies) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t at : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// resources go on every page, e.g. "<< /Font << /F1 << ... >> >> >>".
inline std::string writePDF(const std::vector<PdfPageSpec>& pages, const std::string& resources = "") {
    std::vector<std::string> objects;
    auto object = [&](const std::string& body) { objects.push_back(body); };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto& p = pages[i];
        std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [" + p.mediaBox + "]";
        if (!p.cropBox.empty()) page += " /CropBox [" + p.cropBox + "]";
        if (!p.rotate.empty()) page += " /Rotate " + p.rotate;
        if (!resources.empty()) page += " /Resources " + resources;
        page += " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>";
        object(page);
        object("<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content +
               "\nendstream");
    }
    return writeObjects(objects);
}

}  // namespace render::testing
