#include "MimeQpEncoder.h"

namespace {
const char hexDigits[] = "0123456789ABCDEF";
}

MimeQpEncoder::MimeQpEncoder(QObject* parent) : MimeContentEncoder(parent) {}

QByteArray MimeQpEncoder::encode(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size() * 3);
    for (int i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data.at(i));
        // A blank at the very end would be followed by the part's line break,
        // and decoders strip trailing white space, so it is escaped too.
        const bool lastBlank = byte == 0x20 && i == data.size() - 1;
        if (!lastBlank && ((byte >= 0x20 && byte <= 0x3C) || (byte >= 0x3E && byte <= 0x7E))) {
            out.append(static_cast<char>(byte));
        } else {
            out.append('=');
            out.append(hexDigits[byte >> 4]);
            out.append(hexDigits[byte & 0x0F]);
        }
    }
    return out;
}
