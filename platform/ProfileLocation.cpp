/*
 * Turns the command line and environment into the folders the profile uses. parseCommandLine
 * yields the --profile value, processProfileInputs gathers it with the environment and the
 * executable's folder, chooseProfile picks the kind and paths, and createProfileFolders makes them
 * on disk. Choosing creates nothing itself; that is left to the last step.
 */
#include "platform/ProfileLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace brevlan {

namespace {

QString baseFolder(const QString& xdgValue, const QString& home, const char* fallback) {
    // The XDG rules ignore a relative value.
    if (!xdgValue.isEmpty() && QDir::isAbsolutePath(xdgValue))
        return QDir::cleanPath(xdgValue);
    return QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(fallback));
}

// For /usr/bin this looks for the entry in /usr/share/applications; cleanPath folds the ".." as
// text, without following links.
bool isInstalledCopy(const QString& executableFolder) {
    return QFileInfo::exists(QDir::cleanPath(executableFolder +
                                             QStringLiteral("/../share/applications/") +
                                             QLatin1String(DesktopEntryName)));
}

bool makePrivateFolder(const QString& path) {
    // A folder already there keeps its mode.
    if (QFileInfo(path).isDir())
        return true;
    // Parents that are missing (e.g. ~/.local/share on a new account) are
    // created with the usual modes; only the program's own folder is private.
    const QString parent = QFileInfo(path).path();
    if (!QDir().mkpath(parent))
        return false;
    // mkdir fails if something else made the folder since the check above; the second isDir
    // accepts that.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isDir();
}

} // namespace

Profile chooseProfile(const ProfileInputs& inputs,
                      const std::function<bool(const QString&)>& isWritable) {
    // A relative name is resolved against the current directory.
    if (!inputs.explicitProfile.isEmpty())
        return {ProfileKind::Explicit, DataFolder(QDir(inputs.explicitProfile).absolutePath())};
    const QString exe = inputs.executableFolder;
    const bool hasConfig = QFileInfo::exists(exe + QStringLiteral("/Config.ini"));
    // A Config.ini settles it even in a read-only folder; isWritable is then not asked.
    if (hasConfig || (isWritable(exe) && !isInstalledCopy(exe)))
        return {ProfileKind::Portable, DataFolder(exe)};
    const QString name = QLatin1String(ProfileFolderName);
    // With XDG_CONFIG_HOME unset and home /home/u, the first folder is
    // /home/u/.config/brevlan-irc.
    return {ProfileKind::Installed,
            DataFolder(baseFolder(inputs.xdgConfigHome, inputs.home, ".config") + u'/' + name,
                       baseFolder(inputs.xdgDataHome, inputs.home, ".local/share") + u'/' + name)};
}

ProfileInputs processProfileInputs(const QString& explicitProfile) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ProfileInputs inputs;
    // Needs the QCoreApplication object to exist already.
    inputs.executableFolder = QCoreApplication::applicationDirPath();
    inputs.explicitProfile = explicitProfile;
    inputs.xdgConfigHome = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    inputs.xdgDataHome = env.value(QStringLiteral("XDG_DATA_HOME"));
    inputs.home = env.value(QStringLiteral("HOME"), QDir::homePath());
    return inputs;
}

bool createProfileFolders(const Profile& profile) {
    if (profile.kind == ProfileKind::Portable)
        return true; // beside the executable, as it has always been
    return makePrivateFolder(profile.folder.configRoot()) &&
           makePrivateFolder(profile.folder.dataRoot());
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--profile")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                result.error = QStringLiteral("Параметр --profile требует имя папки.");
                return result;
            }
            // The next argument is taken as the folder whatever it looks like, and the loop skips
            // it. A repeated option replaces the earlier value.
            result.profile = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--profile="))) {
            // 10 is the length of "--profile=", so --profile=/tmp/a leaves /tmp/a.
            result.profile = argument.mid(10);
            if (result.profile.isEmpty()) {
                result.error = QStringLiteral("Параметр --profile требует имя папки.");
                return result;
            }
        } else if (argument.startsWith(QLatin1String("irc://"), Qt::CaseInsensitive) ||
                   argument.startsWith(QLatin1String("ircs://"), Qt::CaseInsensitive)) {
            // On an error the fields filled so far are returned as well, so a caller must test
            // error first.
            if (!result.link.isEmpty()) {
                result.error = QStringLiteral("Можно передать только одну ссылку irc://.");
                return result;
            }
            result.link = argument;
        } else {
            result.ignored.append(argument);
        }
    }
    return result;
}

} // namespace brevlan
