// The fields of a DCC offer as a hostile sender writes them: address, port,
// size and file name. Parsed values stay in their ranges and the proposed
// file name can never leave the folder it is saved in.
#include "platform/QtText.h"
#include "tools/DccOffer.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace dcc = brevlan::dcc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        brevlan::fromCp1251(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // "name address port size", split as the offer's words are.
    const QStringList words = text.split(u' ');
    const QString name = words.value(0);

    if (const auto address = dcc::parseAddress(words.value(1))) {
        if (dcc::dottedAddress(*address).count(u'.') != 3)
            std::abort();
    }
    if (const auto port = dcc::parsePort(words.value(2)); port && *port == 0)
        std::abort();
    if (const auto bytes = dcc::parseSize(words.value(3))) {
        if (*bytes < 0 || dcc::readableSize(*bytes).isEmpty())
            std::abort();
    }
    for (const QString& offered : {name, text}) {
        const QString proposed = dcc::proposedFileName(offered);
        if (proposed.isEmpty() || proposed.startsWith(u'.') || proposed.startsWith(u' ') ||
            proposed.contains(u'/') || proposed.contains(u'\\'))
            std::abort();
        for (QChar c : proposed)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                std::abort();
    }
    return 0;
}
