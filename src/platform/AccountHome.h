// The account's home folder and the preferences folder in it. A program started without HOME
// (by a service, `env -i`, `su` without a login) would otherwise be given "/" by Qt and write
// its files into the root of the file system.
#pragma once

#include <filesystem>

namespace platform {

// The account's home from the password database (getpwuid(getuid())); empty when the account
// has no entry or its entry names no absolute folder other than "/".
std::filesystem::path passwordDatabaseHome();

// HOME when it is an absolute path other than "/"; otherwise the password database's home;
// empty when neither names one.
std::filesystem::path accountHome();

// $XDG_CONFIG_HOME when it is absolute (a relative one is to be ignored), otherwise
// accountHome()/.config; empty without a home.
std::filesystem::path configHome();

// Whether root can take `folder` for its own: an absolute path whose every component, the folder
// included, is a real folder (no link) of root's that nobody else can write. A folder above it
// that others may write but that is sticky (as /tmp is) lets nobody else rename or remove what
// root made in it, so it counts as root's too.
bool rootsOwnFolder(const std::filesystem::path& folder);

// Points HOME at accountHome() for the whole process, so that what reads HOME itself (Qt's own
// settings files, fontconfig's cache) follows the program's folders. Call it before anything
// else starts, QApplication included. False, and HOME left as it was, when there is no home.
// With effective user id 0, HOME and every XDG_*_HOME are taken only when they are root's own
// folders: an inherited user's HOME (sudo -E, su without "-") gives way to root's home from the
// password database, and such an XDG_*_HOME is removed, so nothing of that account steers root.
bool settleHome();

}  // namespace platform
