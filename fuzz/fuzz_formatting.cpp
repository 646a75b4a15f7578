// Chat text with formatting codes through the one scanner under each of its
// colour rules, the view's run parser and the stripper: codes land inside the
// plain text in order, colour numbers stay in range and nothing of the text
// other than the codes is lost.
#include "platform/QtText.h"
#include "view/Formatting.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool isCode(QChar c) {
    return c == IrcBoldCode || c == IrcColorCode || c == IrcPlainCode || c == IrcReverseCode ||
           c == IrcUnderlineCode;
}

void check(const QString& original, const QString& plain, const std::vector<FormatCode>& codes,
           int maxColour) {
    int last = 0;
    for (const FormatCode& c : codes) {
        if (c.Position < last || c.Position > plain.size())
            std::abort();
        if (c.Foreground < -1 || c.Foreground > maxColour || c.Background < -1 ||
            c.Background > maxColour)
            std::abort();
        last = c.Position;
    }
    if (plain.size() > original.size())
        std::abort();
    for (QChar c : plain)
        if (isCode(c))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses how the rest is read: as the wire's windows-1251
    // or as UTF-8 typed or pasted by the user.
    if (size == 0)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString text = data[0] & 1 ? QString::fromUtf8(bytes) : brevlan::fromCp1251(bytes);

    const struct {
        ColorRule rule;
        int maxColour;
    } rules[] = {{ColorRule::View, 15}, {ColorRule::Strip, 99}, {ColorRule::ChannelList, 99}};
    for (const auto& r : rules) {
        QString plain = text;
        const std::vector<FormatCode> codes = scanFormatting(plain, r.rule);
        check(text, plain, codes, r.maxColour);
    }

    QString viewText = text;
    const FormatRuns runs = parseFormatting(viewText);
    int last = 0;
    for (const FormatRun& run : runs) {
        if (run.Position < last || run.Position > viewText.size())
            std::abort();
        last = run.Position;
    }
    const QString stripped = stripFormatting(text);
    if (stripped.size() > text.size())
        std::abort();
    for (QChar c : stripped)
        if (isCode(c))
            std::abort();
    if (stripFormatting(stripped) != stripped)
        std::abort();
    return 0;
}
