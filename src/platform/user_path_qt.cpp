#include "platform/user_path_qt.h"
#include "platform/utf8.h"

#include <QByteArray>

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace {

constexpr char16_t kRawBase = 0xDC00; // a kept byte b is kRawBase + b (b >= 0x80)

// The length of the well-formed UTF-8 sequence at s[i] (0 for none), its
// code point in *cp.
int Utf8Sequence(std::string_view s, std::size_t i, char32_t* cp)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = at(i);
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    int n = 0;
    char32_t c = 0;
    unsigned char lo = 0x80, hi = 0xBF; // the second byte's range (no overlongs, no surrogates)
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        c = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        c = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (i + std::size_t(n) > s.size())
        return 0;
    for (int k = 1; k < n; ++k) {
        const unsigned char b = at(i + std::size_t(k));
        if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    *cp = c;
    return n;
}

bool IsUtf8(std::string_view s)
{
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const int n = Utf8Sequence(s, i, &cp);
        if (n == 0)
            return false;
        i += std::size_t(n);
    }
    return true;
}

// The name read as CP949; false when it is not that.
bool FromCp949(std::string_view name, QString& out)
{
    iconv_t cd = ::iconv_open("UTF-8", "CP949");
    if (cd == iconv_t(-1))
        return false;
    std::string in(name);
    std::string buf(in.size() * 3 + 4, '\0');
    char* src = in.data();
    std::size_t srcLeft = in.size();
    char* dst = buf.data();
    std::size_t dstLeft = buf.size();
    const std::size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    ::iconv_close(cd);
    if (rc == std::size_t(-1) || srcLeft != 0)
        return false; // a byte CP949 has no character for, or a character cut short
    buf.resize(buf.size() - dstLeft);
    out = QString::fromStdString(buf);
    return true;
}

QString DisplayPart(std::string_view part)
{
    if (IsUtf8(part))
        return QString::fromUtf8(part.data(), qsizetype(part.size()));
    QString text;
    if (FromCp949(part, text))
        return text;
    return QString::fromLatin1(part.data(), qsizetype(part.size()));
}

} // namespace

QString UserPathFromBytes(std::string_view bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size()));
    char32_t cp = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const int n = Utf8Sequence(bytes, i, &cp);
        if (n == 0) {
            out.append(QChar(char16_t(kRawBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += std::size_t(n);
    }
    return out;
}

std::string UserPathBytes(const QString& path)
{
    std::string out;
    out.reserve(std::size_t(path.size()) * 3);
    const auto put = [&](char32_t c) { AppendUtf8(out, c); };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < path.size() && QChar::isLowSurrogate(path[i + 1].unicode())) {
            put(QChar::surrogateToUcs4(u, path[i + 1].unicode()));
            ++i;
        } else if (u >= kRawBase + 0x80 && u <= kRawBase + 0xFF) {
            out += char(u - kRawBase); // a kept byte
        } else if (QChar::isSurrogate(u)) {
            put(0xFFFD); // a lone surrogate no listing made
        } else {
            put(u);
        }
    }
    return out;
}

bool UserPathHasRawBytes(const QString& path)
{
    return std::any_of(path.begin(), path.end(), [](QChar c) {
        return c.unicode() >= kRawBase + 0x80 && c.unicode() <= kRawBase + 0xFF;
    });
}

QString UserPathDisplay(const QString& path)
{
    if (!UserPathHasRawBytes(path))
        return path;
    const std::string bytes = UserPathBytes(path);
    QString out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = bytes.find('/', start);
        out += DisplayPart(std::string_view(bytes).substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos)
            break;
        out += QLatin1Char('/');
        start = slash + 1;
    }
    return out;
}

QString UserPathFromShown(const QString& shown)
{
    if (!shown.startsWith(QLatin1Char('/')))
        return QString();
    std::string path; // the bytes found so far
    const QStringList parts = shown.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        std::string next = path + '/' + UserPathBytes(part);
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            // not there under its own name: the one whose name shows as it
            DIR* dir = ::opendir(path.empty() ? "/" : path.c_str());
            if (!dir)
                return QString();
            int matches = 0;
            while (const dirent* e = ::readdir(dir)) {
                const std::string_view name(e->d_name);
                if (name == "." || name == ".." || UserPathDisplay(UserPathFromBytes(name)) != part)
                    continue;
                if (++matches == 1)
                    next = path + '/' + e->d_name;
            }
            ::closedir(dir);
            if (matches != 1)
                return QString();
        }
        path = std::move(next);
    }
    return UserPathFromBytes(path.empty() ? "/" : path);
}

QString UserPathFromOffered(const QString& chosen, const QString& offered)
{
    if (!UserPathHasRawBytes(offered))
        return chosen;
    const QStringList given = offered.split(QLatin1Char('/'));
    QStringList parts = chosen.split(QLatin1Char('/'));
    const auto base = [](const QString& name) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot > 0 ? name.left(dot) : name;
    };
    for (qsizetype i = 0; i < parts.size() && i < given.size(); ++i) {
        if (parts[i] == UserPathDisplay(given[i])) {
            parts[i] = given[i];
            continue;
        }
        // the name kept with another extension ("그림.bmp" saved as "그림.jpg")
        const bool names = i == parts.size() - 1 && i == given.size() - 1;
        if (names && base(parts[i]) == UserPathDisplay(base(given[i])))
            parts[i] = base(given[i]) + parts[i].mid(base(parts[i]).size());
        break;
    }
    return parts.join(QLatin1Char('/'));
}

bool ListUserFolderFiles(const QString& folder, QStringList& names)
{
    names.clear();
    DIR* dir = ::opendir(UserPathBytes(folder).c_str());
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
    // sorted by what the grid shows
    std::vector<std::pair<QString, QString>> found; // shown, path name
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue; // hidden, and the folder itself and its parent
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode) || ::faccessat(fd, e->d_name, R_OK, 0) != 0)
            continue;
        QString name = UserPathFromBytes(e->d_name);
        QString shown = UserPathDisplay(name);
        found.emplace_back(std::move(shown), std::move(name));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (const int c = a.first.compare(b.first, Qt::CaseInsensitive); c != 0)
            return c < 0;
        return a.second < b.second;
    });
    names.reserve(qsizetype(found.size()));
    for (auto& f : found)
        names.append(std::move(f.second));
    return true;
}

namespace {

std::string FileUri(const QString& path)
{
    const QByteArray bytes = QByteArray::fromStdString(UserPathBytes(path));
    return "file://" + bytes.toPercentEncoding("/").toStdString();
}

} // namespace

QUrl UserPathUrl(const QString& path)
{
    if (!UserPathHasRawBytes(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded(QByteArray::fromStdString(FileUri(path)));
}

QString UserPathFromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    return UserPathFromBytes(QByteArray::fromPercentEncoding(path).toStdString());
}

std::string UserPathToProfile(const QString& path)
{
    return UserPathHasRawBytes(path) ? FileUri(path) : path.toStdString();
}

QString UserPathFromProfile(const std::string& text)
{
    constexpr std::string_view kScheme = "file://";
    if (text.rfind(kScheme, 0) != 0)
        return QString::fromStdString(text);
    const QByteArray encoded = QByteArray::fromStdString(text.substr(kScheme.size()));
    return UserPathFromBytes(QByteArray::fromPercentEncoding(encoded).toStdString());
}
