// The readers of the table in document_text.cpp, one per format. Each fills
// the lines of a LineBuilder (or, for plain text, the result itself) and
// refuses what it cannot read by throwing ReadFailure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/document_text.h"
#include "documents/read_support.h"
#include "documents/zip_archive.h"

namespace orna::documents {

void ReadPlainText(std::string& bytes, const ReadOptions& options, DocumentText& result);
void ReadDocx(ZipArchive& zip, const ReadBudgets& budgets, LineBuilder& lines);
void ReadOdt(ZipArchive& zip, const ReadBudgets& budgets, LineBuilder& lines);
void ReadEpub(ZipArchive& zip, const ReadBudgets& budgets, LineBuilder& lines);
void ReadFb2(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines, std::string& encoding);
void ReadHtml(std::string_view bytes, const std::string& fallbackEncoding, const ReadBudgets& budgets,
              LineBuilder& lines, std::string& encoding);
void ReadRtf(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines, std::string& encoding);
void ReadXhtmlChapter(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines);
void ReadPdf(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines);
void ReadWordBinary(std::string_view bytes, const ReadBudgets& budgets, std::uint64_t maxBytes, LineBuilder& lines);
void ReadDjvu(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines);

// The encoding an XML or HTML document declares in its first bytes
// (<?xml encoding="..."?> or <meta charset="...">), canonical, or empty.
std::string DeclaredEncoding(std::string_view bytes);

}  // namespace orna::documents
