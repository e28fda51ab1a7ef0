#pragma once

// Qt-side helpers of the reports library, for its own sources and the front ends.

#include <QFont>
#include <QString>

#include <string>
#include <string_view>

// The Qt font of a report font index, sized in points for its nominal 72-per-inch size.
QFont ReportQFont(int index);
// Windows-1252 text (the model's) to and from Qt's text.
QString Win1252ToQString(std::string_view text);
std::string QStringToWin1252(const QString& text);
