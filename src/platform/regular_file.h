// A user's file is opened for reading only when it is a regular file: a
// FIFO, a device or a socket (named like a picture, or reached through a
// link) would block the opener or read forever.
#pragma once

#include <string>

// True when path names a regular file, links followed.
bool IsRegularFile(const std::string& path);

// Opens path read-only (close on exec) when it names a regular file, links
// followed, without ever blocking in the open; -1 otherwise (errno is
// EINVAL when it is something else than a regular file).
int OpenRegularFile(const std::string& path);
