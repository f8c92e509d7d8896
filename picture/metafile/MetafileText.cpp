// Text of metafile records: bytes in the character set of the font that
// draws them, turned into UTF-8 that may stand as XML character data.

#include "MetafileSvg.h"

#include <QStringDecoder>

#include <array>

namespace nerumbo::picture {

namespace {

// Windows character set numbers, as fonts in metafiles give them.
enum Charset : int {
    AnsiCharset = 0,
    DefaultCharset = 1,
    SymbolCharset = 2,
    MacCharset = 77,
    ShiftJisCharset = 128,
    HangulCharset = 129,
    JohabCharset = 130,
    Gb2312Charset = 134,
    ChineseBig5Charset = 136,
    GreekCharset = 161,
    TurkishCharset = 162,
    VietnameseCharset = 163,
    HebrewCharset = 177,
    ArabicCharset = 178,
    BalticCharset = 186,
    RussianCharset = 204,
    ThaiCharset = 222,
    EastEuropeCharset = 238,
    OemCharset = 255,
};

// Windows-1252 from 0x80 to 0x9F; the rest of the code page is Latin-1.
// Unassigned bytes are 0.
constexpr std::array<char16_t, 32> Cp1252High {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The Symbol font from 0x20 to 0xFF: Greek letters and mathematical signs
// where its code page departs from ASCII. Unassigned bytes are 0.
constexpr std::array<char16_t, 224> SymbolTable {// 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C,
    0x2212, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C,
    0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B,
    0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234,
    0x005D, 0x22A5, 0x005F,
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB,
    0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C,
    0x007D, 0x223C, 0,
    // 0x80, 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190,
    0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026,
    0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282,
    0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0,
    0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7,
    0x23A8, 0x23A9, 0x23AA,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC,
    0x23AD, 0};

QString FromTable(QByteArrayView text, bool symbol)
{
    QString decoded;
    decoded.reserve(text.size());
    for (const char byte : text) {
        const auto code = std::uint8_t(byte);
        char16_t unicode = 0;
        if (symbol)
            unicode = code >= 0x20 ? SymbolTable[code - 0x20] : 0;
        else if (code >= 0x80 && code < 0xA0)
            unicode = Cp1252High[code - 0x80];
        else
            unicode = code;
        // An unassigned byte still takes a place in the line.
        decoded.append(QChar(unicode ? unicode : u' '));
    }
    return decoded;
}

// Code pages known by name to Qt's converters (through ICU), for the
// character sets that are neither Western nor Symbol.
const char* CodePageName(int charset)
{
    switch (charset) {
    case MacCharset: return "macintosh";
    case ShiftJisCharset: return "Shift_JIS";
    case HangulCharset: return "windows-949";
    case JohabCharset: return "johab";
    case Gb2312Charset: return "GBK";
    case ChineseBig5Charset: return "Big5";
    case GreekCharset: return "windows-1253";
    case TurkishCharset: return "windows-1254";
    case VietnameseCharset: return "windows-1258";
    case HebrewCharset: return "windows-1255";
    case ArabicCharset: return "windows-1256";
    case BalticCharset: return "windows-1257";
    case RussianCharset: return "windows-1251";
    case ThaiCharset: return "windows-874";
    case EastEuropeCharset: return "windows-1250";
    case OemCharset: return "IBM437";
    default: return nullptr;
    }
}

bool IsSymbolFace(QByteArrayView faceName)
{
    return QByteArrayView(faceName).trimmed().compare("Symbol", Qt::CaseInsensitive) == 0;
}

void AppendEscaped(QByteArray& out, char32_t code)
{
    switch (code) {
    case U'&': out.append("&amp;"); return;
    case U'<': out.append("&lt;"); return;
    case U'>': out.append("&gt;"); return;
    case U'"': out.append("&quot;"); return;
    case U'\'': out.append("&apos;"); return;
    default: break;
    }
    // XML allows no control characters but white space, nor the two
    // non-characters at the end of the basic plane.
    if (code < 0x20 || code == 0xFFFE || code == 0xFFFF)
        code = U' ';
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6))).append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12))).append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18))).append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F))).append(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

QByteArray MetafileTextToXml(QByteArrayView text, int charset, QByteArrayView faceName)
{
    QString decoded;
    if (IsSymbolFace(faceName)) {
        decoded = FromTable(text, true);
    } else if (const char* name = CodePageName(charset)) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            decoded = decoder.decode(text);
        else
            decoded = FromTable(text, false);
    } else {
        // Western, and whatever character set Windows would draw as Western.
        decoded = FromTable(text, false);
    }

    QByteArray out;
    out.reserve(decoded.size() * 2);
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar ch = decoded.at(i);
        if (ch.isHighSurrogate() && i + 1 < decoded.size() && decoded.at(i + 1).isLowSurrogate()) {
            AppendEscaped(out, QChar::surrogateToUcs4(ch, decoded.at(i + 1)));
            ++i;
        } else if (ch.isSurrogate()) {
            AppendEscaped(out, 0xFFFD);
        } else {
            AppendEscaped(out, ch.unicode());
        }
    }
    return out;
}

} // namespace nerumbo::picture
