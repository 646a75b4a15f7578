// Where the program keeps its profile (Config.ini and the IRC data tree).
//
// The one place that decides, in this order:
// 1. `--profile DIR` on the command line: everything in DIR.
// 2. A portable copy: the executable's folder holds a Config.ini, or is
//    writable and is not an installed copy: everything beside the executable,
//    as a copy unpacked anywhere has always worked.
// 3. An installed copy (the executable's folder is read-only, or it is a
//    prefix's bin folder beside share/applications/<id>.desktop):
//    Config.ini in $XDG_CONFIG_HOME/brevlan-irc and IRC/ in
//    $XDG_DATA_HOME/brevlan-irc (with the XDG defaults under $HOME).
#pragma once

#include "platform/DataFolder.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace brevlan {

// The file name of the desktop entry the install rules put in
// <prefix>/share/applications, also the program's AppStream id.
inline constexpr char DesktopEntryName[] = "org.brevlan.BrevlanIrc.desktop";

// The program's own folder name below the XDG base folders.
inline constexpr char ProfileFolderName[] = "brevlan-irc";

struct ProfileInputs {
    QString executableFolder;
    QString explicitProfile; // from --profile; empty when not given
    QString xdgConfigHome;   // $XDG_CONFIG_HOME, may be empty
    QString xdgDataHome;     // $XDG_DATA_HOME, may be empty
    QString home;            // $HOME
};

enum class ProfileKind { Explicit, Portable, Installed };

struct Profile {
    ProfileKind kind;
    DataFolder folder;
};

// Decides where the profile lives. isWritable answers whether a folder may be
// written by this user (injected so tests need not change permissions).
Profile chooseProfile(const ProfileInputs& inputs,
                      const std::function<bool(const QString&)>& isWritable);

// The inputs of this process: the environment and the executable's folder.
ProfileInputs processProfileInputs(const QString& explicitProfile);

// Creates the profile's folders that are missing, each 0700. False when one
// cannot be created.
bool createProfileFolders(const Profile& profile);

// What the command line asks for: `--profile DIR` (or `--profile=DIR`) and at
// most one irc:// or ircs:// link. error is a Russian message for the user
// when the command line cannot be understood; other arguments (a Qt option
// the toolkit did not take, say) are listed in ignored.
struct CommandLine {
    QString profile;
    QString link;
    QString error;
    QStringList ignored;
};
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace brevlan
