// Config.ini access with the semantics of the Windows private-profile
// functions, so files written by earlier versions of the program read and
// write the same.
//
// Reading:
//  - a missing file, section or key yields the default the caller names;
//  - section and key names are compared ignoring letter case (the Russian
//    Windows rule) and ignoring surrounding blanks; the first matching section
//    is searched, and in it the first matching key;
//  - a value loses its surrounding blanks, then one pair of double quotes
//    around it; at most 2047 characters are returned;
//  - lines may end in CR LF, LF or CR; a key is a line "name=value" inside a
//    section; "name=" holds the empty value; blank lines, comment lines
//    (starting with ";"), lines without "=" and lines before the first
//    section hold no key.
//
// Writing a key replaces that key's line, or adds the key at the end of its
// section, or adds the section at the end of the file; every other line stays
// as it was, byte for byte. New lines end in CR LF. The contents are
// windows-1251 (a file that starts with a UTF-8 byte-order mark is read and
// written as UTF-8). A value that would lose characters on reading (blanks at
// either end, or a pair of surrounding quotes) is written inside double quotes,
// so it reads back exactly; NUL, CR and LF cannot be stored and become blanks.
// A section or key name holding NUL, CR or LF is not written at all.
//
// An unreadable file or one that holds junk never fails a read: it gives the
// defaults. save() replaces the file through FileWriter: a failed write keeps
// the old file as it was; a file it creates is readable and writable by its
// owner only (it holds the scrambled password), an existing one keeps its
// permissions.
#pragma once

#include <QString>
#include <QStringList>

namespace brevlan {

class IniFile {
public:
    // Reads the file at path now (the file is not kept open).
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // The most characters a string read returns.
    static constexpr int MaxValueLength = 2047;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // A value that is not a valid integer (decimal, or hexadecimal written
    // "$1F" or "0x1F") gives the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    // An integer that counts as true when it is not 0.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // The names of the sections as the file writes them, in file order.
    QStringList sectionNames() const;
    // True when the section, or the key in its section, is present.
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Written as "1" or "0".
    void writeBool(const QString& section, const QString& key, bool value);

    // Writes the changes, if any, to the file. False when the file could not
    // be written (the old file then stays, and the changes stay pending for a
    // later save), or when it exists but could not be read (writing would
    // then drop what it holds).
    bool save();

private:
    struct Line {
        enum Kind { Other, Section, Key };
        QString text;   // without its line end
        QString ending; // "\r\n", "\n", "\r" or "" (last line)
        Kind kind = Other;
        QString name; // a section's or key's name, trimmed and upper-cased
    };
    static Line parsed(QString text, QString ending);
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    void appendLine(const QString& text);

    QString m_path;
    QList<Line> m_lines;
    bool m_utf8 = false;    // the file started with a UTF-8 byte-order mark
    bool m_readable = true; // false: the file exists but could not be read
    bool m_modified = false;
};

} // namespace brevlan
