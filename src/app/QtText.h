#pragma once

#include <QString>

class QFontMetrics;
#include <string>
#include <string_view>

// The model keeps Windows-1252 bytes; widgets show QString. These convert at that edge.

// Every byte has a character, so this never fails.
QString ToQ(std::string_view win1252);
// Characters Windows-1252 cannot store, and NUL, become "?"; edit controls refuse them before
// this.
std::string FromQ(const QString& text);
// Whether every character of the text can be stored as Windows-1252 in a record (no NUL).
bool IsStorableText(const QString& text);
bool IsStorableChar(QChar c);

// What a VCL caption with accelerators shows: "&&" becomes "&", a single "&" disappears.
QString StripAccelerators(const QString& caption);
// Every "&" doubled, so that the text shows as it is in a menu, button or label.
QString EscapeAmpersandsQ(const QString& text);

// The text whole when its measured width (QFontMetrics::horizontalAdvance) is within width,
// else cut with an ellipsis. A text measured to fit is never cut: eliding on its own compares
// the unrounded width, which may be a fraction above the measure.
QString FitText(const QFontMetrics& metrics, const QString& text, int width);

// Windows line breaks ("\r\n", "\n\r" or a lone "\r") as "\n", for labels and message boxes.
QString NormaliseLineBreaks(const QString& text);
