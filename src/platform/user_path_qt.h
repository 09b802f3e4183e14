// A user's file names are bytes: a Windows archive or an old Korean PC
// leaves names in CP949, others in Latin-1, and the system hands them over
// as they are. Inside the program a path is a QString that keeps those bytes:
// what decodes as UTF-8 is text, and each byte that does not is kept as the
// lone surrogate U+DC80..U+DCFF (no UTF-8 text decodes to one), so the bytes
// come back whole. Paths cross to and from the system only here; what the
// user reads is made by UserPathDisplay.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <string>
#include <string_view>

// The path as the system gave it.
QString UserPathFromBytes(std::string_view bytes);
// The bytes to hand the system.
std::string UserPathBytes(const QString& path);
// Whether the path holds bytes that are not UTF-8 text.
bool UserPathHasRawBytes(const QString& path);

// What a name or path shows: each part between '/' as UTF-8 if it is, else
// as CP949 if it reads as that, else as Latin-1.
QString UserPathDisplay(const QString& path);

// The path whose parts read as the parts of shown (an absolute path as
// UserPathDisplay shows it, or as typed from what it showed): each part is
// taken as it stands when it is there, else as the one name in its folder
// that shows as it. Empty when a part is not found or two names show alike.
// Reads the folders on the way: never on the window's thread.
QString UserPathFromShown(const QString& shown);

// The names of the regular files in folder, not the hidden ones, sorted as
// UserFolderNameLess sorts; false when the folder cannot be read. Whether a
// file can be read is left to whoever opens it. Entries whose type the
// listing does not tell (a link, a file system that tells none) are looked
// at one by one, or, with unsure given, left there for RegularUserFiles.
// Stops where cancel (may be null) is set.
bool ListUserFolderFiles(const QString& folder, QStringList& names, QStringList* unsure = nullptr,
                         const std::atomic<bool>* cancel = nullptr);
// Those of names in folder that are regular files (links followed), in
// their order; stops where cancel (may be null) is set.
QStringList RegularUserFiles(const QString& folder, const QStringList& names,
                             const std::atomic<bool>* cancel = nullptr);
// The order of a folder's files: as shown, without regard to case, then by
// their bytes.
bool UserFolderNameLess(const QString& a, const QString& b);

// The file URL of a path (its bytes percent-encoded where not UTF-8), for
// the desktop and for drags.
QUrl UserPathUrl(const QString& path);
// The path of a local file's URL, its bytes as the URL holds them.
QString UserPathFromUrl(const QUrl& url);

// The profile keeps text: a path that is not UTF-8 is stored as a file URI
// with its bytes percent-encoded ("file:///%B1%D7%B8%B2.bmp"), as desktop
// lists of recent files keep them.
std::string UserPathToProfile(const QString& path);
QString UserPathFromProfile(const std::string& text);
