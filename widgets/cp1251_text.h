// Windows-1251 bytes to and from widget text, directly by table: a text box
// can hold tens of megabytes, and a detour through UTF-8 would double the
// work and the memory. Agrees with platform/cp1251 character for character.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace orna::widgets {

QString FromCp1251(std::string_view text);

// A character the code page cannot hold becomes '?'; so does a surrogate
// pair (one character) and a lone surrogate.
std::string ToCp1251(QStringView text);

// The text of a text box's document as the engine reads it: its paragraph
// and line separators (U+2029, U+2028) become CR LF.
std::string DocumentTextToCp1251(QStringView rawText);

// The file form of a text (CR LF line breaks) as a text box takes it: every
// CR LF becomes one LF.
QString FromCp1251WithLfBreaks(std::string_view text);

}  // namespace orna::widgets
