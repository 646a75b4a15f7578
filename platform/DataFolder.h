// The program's files: Config.ini in the configuration folder, the help file
// and the IRC data tree in the data folder. A portable copy keeps both beside
// its executable (one folder); an installed copy keeps them in the user's XDG
// folders (see ProfileLocation). The folders are passed in, so nothing here
// looks at the running program.
//
//   <config>/Config.ini
//   <data>/irc_faq.html
//   IRC/Findtext.txt
//   IRC/Dictionary.txt (the user's own spelling words, UTF-8, one a line)
//   IRC/Logs/<host>/<name>.txt
//   IRC/Favorite/<server>.fav
//   IRC/Bot/Kick.txt, Op.txt, Voice.txt
//   IRC/Channel_Settings/Topic/<host>/<channel>.txt
//
// Every name that goes into a path (host, server, nick, channel) goes through
// safePathComponent. A path helper returns an empty string when a name cannot
// be made safe ("", "." or ".."); callers then read nothing and write nothing.
#pragma once

#include "engine/Transport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brevlan {

class DataFolder {
public:
    // One folder holding Config.ini and the data tree (a portable profile).
    explicit DataFolder(QString root);
    // Config.ini in configRoot, everything else in dataRoot.
    DataFolder(QString configRoot, QString dataRoot);

    const QString& configRoot() const { return m_configRoot; }
    const QString& dataRoot() const { return m_root; }

    QString configIni() const;     // <config>/Config.ini
    QString helpFile() const;      // <data>/irc_faq.html
    QString ircFolder() const;     // <data>/IRC
    QString findTextFile() const;  // <data>/IRC/Findtext.txt
    QString userWordsFile() const; // <data>/IRC/Dictionary.txt

    QString logFile(const QString& host, const QString& name) const;
    QString favoriteFile(const QString& server) const;
    // fileName is one of the program's own names ("Kick.txt", "Op.txt", "Voice.txt").
    QString botFile(const QString& fileName) const;
    QString topicFile(const QString& host, const QString& channel) const;

    // Creates the folders from the root down to the folder holding filePath,
    // one level at a time, ignoring a level that already exists; a level it
    // creates is the owner's only. True when the folder exists afterwards.
    // filePath must lie under one of the two roots, which must exist.
    bool makeFoldersFor(const QString& filePath) const;

private:
    QString under(const QString& relative) const;

    QString m_configRoot;
    QString m_root;
};

// The encoding of a data file: windows-1251 (the default, every file of a
// windows-1251 server and the program's own lists), or UTF-8 for the files of
// a server set to UTF-8. A UTF-8 file is written without a byte-order mark; a
// line that is not valid UTF-8 in it (written before the server was switched)
// is read as windows-1251. Characters windows-1251 lacks are written as "?".
enum class FileEncoding { Cp1251, Utf8 };

// The files of a server follow its wire: UTF-8 for a server set to UTF-8.
inline FileEncoding fileEncodingOf(WireEncoding wire) {
    return wire == WireEncoding::Utf8 ? FileEncoding::Utf8 : FileEncoding::Cp1251;
}

QByteArray encodeFileText(const QString& text, FileEncoding encoding);
QString decodeFileText(QByteArrayView bytes, FileEncoding encoding);

// Writes lines to path, each ended by CR LF, replacing the file through
// FileWriter. False when it could not be written (the old file then stays as
// it was).
bool saveTextLines(const QString& path, const QStringList& lines,
                   FileEncoding encoding = FileEncoding::Cp1251);

// Reads a text file of lines (lines ended by CR LF, LF or CR; a last empty
// line is not counted). ok, when given, tells whether the file could be read;
// a missing file reads as no lines with ok false.
QStringList loadTextLines(const QString& path, bool* ok = nullptr,
                          FileEncoding encoding = FileEncoding::Cp1251);

// Appends one line ended by CR LF, creating the file owner-only when missing.
// False on failure.
bool appendTextLine(const QString& path, const QString& line,
                    FileEncoding encoding = FileEncoding::Cp1251);

} // namespace brevlan
