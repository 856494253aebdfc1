// Small generators of the hostile documents the budgets are tested with:
// files that cost little to make and to keep (nothing large is committed),
// but make a parser work or swell without bound when nothing stops it.
#pragma once

#include <string>
#include <vector>

namespace orna::testing {

// A PDF whose objects are given in order (object i + 1 is objects[i]), with
// a correct cross-reference table; object 1 must be the catalogue.
inline std::string MakePdf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    std::string n = std::to_string(offset);
    pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

inline std::string PdfStream(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Form XObjects nested `depth` deep, each drawing the one below ten times:
// a file of a few kilobytes that asks for 10^depth drawings of a word.
inline std::string NestedFormsPdf(int depth) {
  // 1 catalogue, 2 pages, 3 page, 4 font, 5 page content, 6.. the forms.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /XObject << /X 6 0 R >> >> "
      ">>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      PdfStream("", "/X Do"),
  };
  for (int level = depth; level >= 0; --level) {
    const int self = static_cast<int>(objects.size()) + 1;
    std::string content, resources = "/Font << /F 4 0 R >>";
    if (level == 0) {
      content = "BT /F 12 Tf 10 10 Td (word) Tj ET";
    } else {
      for (int i = 0; i < 10; ++i) content += "/X Do ";
      resources += " /XObject << /X " + std::to_string(self + 1) + " 0 R >>";
    }
    objects.push_back(
        PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << " + resources + " >>", content));
  }
  return MakePdf(objects);
}

// Many pages that share one long content stream: each page lays it out again.
inline std::string SharedContentPdf(int pages, size_t contentBytes) {
  std::string content;
  while (content.size() < contentBytes) content += "BT /F 12 Tf 10 10 Td (word word word) Tj ET\n";
  std::string kids;
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", PdfStream("", content)};
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(objects.size() + 1) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F 3 0 R >> >> "
        ">>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return MakePdf(objects);
}

}  // namespace orna::testing
