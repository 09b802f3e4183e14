/*
 * Turns Windows face names and sizes into QFonts. Both makers send the face through MapFontFace,
 * which tries the table, then the installed families, then two fallbacks. The font database is
 * asked on each call, so a QGuiApplication must exist first.
 */
#include "platform/fonts_qt.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

namespace {

const char* TableFace(const QString& face)
{
    static const struct {
        const char* windows;
        const char* installed;
    } table[] = {
        {"MS Sans Serif", "NanumGothic"},
        {"MS Shell Dlg", "NanumGothic"},
        {"굴림", "NanumGothic"},
        {"Gulim", "NanumGothic"},
        {"굴림체", "NanumGothicCoding"},
        {"GulimChe", "NanumGothicCoding"},
        {"돋움", "NanumBarunGothic"},
        {"돋음", "NanumBarunGothic"}, // misspelt so in some dialogs; same face
        {"Dotum", "NanumBarunGothic"},
        {"System", "NanumGothic"},
        {"Tahoma", "NanumGothic"},
        {"Arial", "NanumGothic"},
    };
    for (const auto& row : table)
        if (face.compare(QString::fromUtf8(row.windows), Qt::CaseInsensitive) == 0)
            return row.installed;
    return nullptr;
}

bool Installed(const QString& family)
{
    return QFontDatabase::hasFamily(family);
}

} // namespace

QString MapFontFace(const QString& windowsFace)
{
    const QString face = windowsFace.trimmed();
    // The table wins even where the named face is installed itself: "Arial" gives NanumGothic.
    // When the mapped face is missing, the name asked for is not tried; the fallback follows.
    if (const char* mapped = TableFace(face)) {
        const QString family = QString::fromUtf8(mapped);
        if (Installed(family))
            return family;
    } else if (!face.isEmpty() && Installed(face)) {
        return face;
    }
    const QString fallback = QStringLiteral("NanumGothic");
    if (Installed(fallback))
        return fallback;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont MakeWindowsFont(const QString& windowsFace, int height, int weight, bool italic)
{
    QFont font(MapFontFace(windowsFace));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight <= 0 ? 400 : weight, 1, 1000)));
    font.setItalic(italic);
    // Negative on purpose: 0 becomes a 12 pixel character height and skips the cell-height loop.
    if (height == 0)
        height = -12;
    // For a cell height of 20 the em starts at 20 pixels and steps down until ascent plus descent
    // is at most 20, or the em reaches 1.
    font.setPixelSize(std::max(1, std::abs(height)));
    if (height > 0) {
        // Cell height: shrink the em until ascent + descent fits.
        while (font.pixelSize() > 1 && QFontMetrics(font).height() > height)
            font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

QFont MakePointFont(const QString& windowsFace, int pointSize, int weight)
{
    QFont font(MapFontFace(windowsFace));
    font.setPointSize(std::max(1, pointSize));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight <= 0 ? 400 : weight, 1, 1000)));
    return font;
}
