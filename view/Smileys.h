// Smileys: text faces such as ":-)" that the conversation views show as
// pictures. Each view has its own table (MessageView::Smileys) and image list;
// the conversation pages fill the table with defaultSmileyTable() and give the view
// the eight pictures of loadSmileyImages().
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <array>

// One entry of a view's smiley table.
struct SmileyInfo {
    QString SmileText;  // the smiley as typed, at most 11 characters; empty = free entry
    int ImageIndex = 0; // index of the picture in the view's image list
};

inline constexpr int SmileyTableSize = 100;
using SmileyTable = std::array<SmileyInfo, SmileyTableSize>;

// The 17 smileys of a conversation view, in table order (entries 17..99 empty):
// ":)" "=)" ":-)" smiling (0), ":(" ":-(" sad (1), ":D" ":-D" laughing (2),
// ":P" ":-P" tongue (3), ";)" ";-)" winking (4), "8)" "8-)" sunglasses (5),
// ":\" ":-\" angry (6), "'(" ":'(" crying (7).
SmileyTable defaultSmileyTable();

// The eight 20 x 20 faces compiled into the program (`IRC_ImageList`):
// 0 smiling, 1 sad, 2 laughing, 3 tongue out, 4 winking, 5 sunglasses,
// 6 angry, 7 crying.
QList<QImage> loadSmileyImages();

// A smiley found in a text.
struct SmileyMatch {
    int Position = -1; // index in the text, -1 when none
    int Entry = -1;    // table index
    int Length = 0;    // length of the smiley's text
};

// The smiley whose text occurs leftmost in text at or after from; at equal
// positions the lower table index wins. Empty entries are skipped; matching is
// exact and case-sensitive.
SmileyMatch findSmiley(const SmileyTable& table, QStringView text, int from = 0);
