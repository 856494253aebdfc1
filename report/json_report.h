// The JSON form of one run, as orna-cli --json prints it: one object per
// run, with the fields file, topic, verdict, decided_at, stopped, metrics,
// dialogs and protocol, in that order, and, for a file read through the
// document readers, format, encoding and replaced after them, and warnings last when the text
// does not look like Russian prose. Every text is UTF-8 in the JSON.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "report/run_record.h"

namespace orna::report {

// The explain object: marks, counts and profile. Offsets in characters of the
// text as loaded.
nlohmann::ordered_json ExplainJson(const Explanation& explanation);

// Field order is part of the form, hence the ordered object. The record's
// explanation is not in it: RenderRecordJson puts it last.
nlohmann::ordered_json JsonReport(const RunRecord& record);

// One line of JSON without the line break: no spaces, non-ASCII characters
// as they are, control characters other than \n, \r and \t as \u00XX, and a
// metric in the decimal form of the protocol ("4.995", "0", "-12.5").
std::string RenderJson(const nlohmann::ordered_json& report);

// RenderJson(ExplainJson(explanation)), written directly.
std::string RenderExplainJson(const Explanation& explanation);

// The record's line as orna-cli --json prints it: RenderJson of JsonReport,
// with "explain" last when the record has an explanation.
std::string RenderRecordJson(const RunRecord& record);

}  // namespace orna::report
