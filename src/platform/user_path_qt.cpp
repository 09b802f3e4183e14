/*
 * Carries user paths between the system's raw bytes, the QString form the program works with, URLs
 * and profile text. UserPathFromBytes and UserPathBytes are the inverse pair at the centre:
 * whatever goes to the system, into a URL or into a profile URI is turned into bytes first, and
 * whatever returns is decoded from bytes. Display text is a one-way product, so finding a path
 * from it means searching folders for a name that shows the same. Folder listing gathers entries,
 * sorts them by shown name, and leaves links and untyped entries to a second, slower check.
 */
#include "platform/user_path_qt.h"
#include "platform/user_path.h"
#include "platform/utf8.h"

#include <QByteArray>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace {

constexpr char16_t kRawBase = 0xDC00; // a kept byte b is kRawBase + b (b >= 0x80)

} // namespace

QString UserPathFromBytes(std::string_view bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size()));
    char32_t cp = 0;
    // A malformed byte moves the loop on by one only, so a valid sequence right after it still
    // decodes: the bytes 41 B1 42 become U+0041, U+DCB1, U+0042.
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
    // Three bytes per UTF-16 unit is the worst case: a surrogate pair makes four bytes from two
    // units, and a kept byte makes one.
    out.reserve(std::size_t(path.size()) * 3);
    const auto put = [&](char32_t c) { AppendUtf8(out, c); };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        // Pairs must be tested before kept bytes, since the low half of a real pair can fall in
        // the same range: U+1F480 is D83D DC80, and its DC80 must not come out as byte 0x80.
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
    return QString::fromStdString(UserPathShown(UserPathBytes(path)));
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
        // lstat does not follow links, so a link whose target is gone still counts as being there.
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
                // The first match is used, but counting goes on: a second name that shows alike
                // makes the part ambiguous and the result empty.
                if (++matches == 1)
                    next = path + '/' + e->d_name;
            }
            ::closedir(dir);
            if (matches != 1)
                return QString();
        }
        path = std::move(next);
    }
    // A shown path of "/" alone has no parts, which leaves path empty and stands for the root.
    return UserPathFromBytes(path.empty() ? "/" : path);
}

namespace {

// A name as the grid sorts it: as shown, then by its bytes.
struct FolderName {
    QString shown;
    QString name;
    bool operator<(const FolderName& other) const
    {
        // Names equal but for case, such as "A.bmp" and "a.bmp", fall through to the stored name,
        // so different names never tie.
        if (const int c = shown.compare(other.shown, Qt::CaseInsensitive); c != 0)
            return c < 0;
        return name < other.name;
    }
};

FolderName Named(QString name)
{
    // The shown text has to be made before name is moved into the result.
    QString shown = UserPathDisplay(name);
    return {std::move(shown), std::move(name)};
}

// Moves the names out of found, whose entries are spent afterwards. The shown text was made once
// per entry, not at each comparison.
QStringList SortedNames(std::vector<FolderName>& found)
{
    std::sort(found.begin(), found.end());
    QStringList names;
    names.reserve(qsizetype(found.size()));
    for (auto& f : found)
        names.append(std::move(f.name));
    return names;
}

} // namespace

bool UserFolderNameLess(const QString& a, const QString& b) { return Named(a) < Named(b); }

bool ListUserFolderFiles(const QString& folder, QStringList& names, QStringList* unsure,
                         const std::atomic<bool>* cancel)
{
    names.clear();
    if (unsure)
        unsure->clear();
    DIR* dir = ::opendir(UserPathBytes(folder).c_str());
    if (!dir)
        return false;
    // By the listing's own types: a look at each entry would cost a call
    // per name on a slow mount before the first one shows.
    std::vector<FolderName> found, asked;
    while (const dirent* e = ::readdir(dir)) {
        // A cancelled listing still sorts what it has and returns true, so the caller must look at
        // cancel itself to know that names may be incomplete.
        if (cancel && cancel->load())
            break;
        if (e->d_name[0] == '.')
            continue; // hidden, and the folder itself and its parent
        if (e->d_type == DT_REG)
            found.push_back(Named(UserPathFromBytes(e->d_name)));
        else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
            asked.push_back(Named(UserPathFromBytes(e->d_name)));
    }
    ::closedir(dir);
    QStringList toLook = SortedNames(asked);
    if (unsure) {
        *unsure = std::move(toLook);
    } else {
        // The confirmed names join found before the final sort, so links land among the plain
        // files in order.
        for (QString& name : RegularUserFiles(folder, toLook, cancel))
            found.push_back(Named(std::move(name)));
    }
    names = SortedNames(found);
    return true;
}

QStringList RegularUserFiles(const QString& folder, const QStringList& names, const std::atomic<bool>* cancel)
{
    QStringList files;
    // The names are looked up relative to this one descriptor. A folder that cannot be opened
    // gives an empty list, the same as one with no regular files.
    const int fd = ::open(UserPathBytes(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return files;
    for (const QString& name : names) {
        if (cancel && cancel->load())
            break;
        struct stat st {};
        // With flags 0 fstatat follows links, so a link to a regular file counts and a broken one
        // is dropped.
        if (::fstatat(fd, UserPathBytes(name).c_str(), &st, 0) == 0 && S_ISREG(st.st_mode))
            files.append(name);
    }
    ::close(fd);
    return files;
}

namespace {

std::string FileUri(const QString& path)
{
    const QByteArray bytes = QByteArray::fromStdString(UserPathBytes(path));
    // Slashes stay as separators, while '%' itself becomes %25, so decoding gives back the exact
    // bytes.
    return "file://" + bytes.toPercentEncoding("/").toStdString();
}

} // namespace

QUrl UserPathUrl(const QString& path)
{
    // fromLocalFile works on text and cannot turn a lone surrogate back into its byte, so such
    // paths go through the encoded form.
    if (!UserPathHasRawBytes(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded(QByteArray::fromStdString(FileUri(path)));
}

QString UserPathFromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    // A fully encoded path is plain ASCII, so toLatin1 loses nothing; undoing the percent signs
    // then yields raw bytes, UTF-8 or not.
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
    // Only a scheme at the very start marks a URI; other text is taken as the path itself, percent
    // signs included.
    if (text.rfind(kScheme, 0) != 0)
        return QString::fromStdString(text);
    const QByteArray encoded = QByteArray::fromStdString(text.substr(kScheme.size()));
    return UserPathFromBytes(QByteArray::fromPercentEncoding(encoded).toStdString());
}
