// The Windows font faces the dialogs and panels name, mapped to the Korean
// faces installed here (fonts-nanum).
#pragma once

#include <QFont>
#include <QString>

// An installed family for a Windows face name: "MS Sans Serif", "굴림",
// "System", "Tahoma", "Arial" -> NanumGothic; "굴림체" -> NanumGothicCoding;
// "돋움"/"돋음" -> NanumBarunGothic. A face not in the table is kept when it
// is installed; otherwise, or when the mapped face is missing, NanumGothic,
// then the system's general font.
QString MapFontFace(const QString& windowsFace);

// A font as CreateFont(height, ..., weight, ..., face) made it: a negative
// height is the character height in pixels, a positive one the cell height
// (ascent + descent); weight 400 normal, 700 bold.
QFont MakeWindowsFont(const QString& windowsFace, int height, int weight = 400, bool italic = false);

// A font of a dialog template: face and size in points.
QFont MakePointFont(const QString& windowsFace, int pointSize, int weight = 400);
