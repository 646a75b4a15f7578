// Checking and converting the fields of a DCC offer. The engine hands them
// over as the words received; nothing here trusts them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace brevlan::dcc {

// The sender's IPv4 address written as one unsigned decimal number (first
// byte most significant); empty when it is not such a number.
std::optional<quint32> parseAddress(const QString& text);

// A TCP port 1..65535 in decimal; empty otherwise.
std::optional<quint16> parsePort(const QString& text);

// A file size in bytes that fits a signed 32-bit number (0..2147483647);
// empty for negative numbers, larger numbers and anything else.
std::optional<qint32> parseSize(const QString& text);

// a.b.c.d from the address number.
QString dottedAddress(quint32 address);

// "500 Byte(s)", "1.50 KB", "1.00 MB", "1.00 GB", with the decimal separator
// of the current locale (QLocale()) and no group separators.
QString readableSize(qint64 size);

// The name the save dialog proposes for an offered file name: its last path
// component without control characters and without leading dots or blanks,
// so the proposal can never point into another folder or be hidden. Never
// empty.
QString proposedFileName(const QString& offered);

} // namespace brevlan::dcc
