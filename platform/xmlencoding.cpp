#include "xmlencoding.h"

#include <QString>
#include <QStringDecoder>
#include <unicode/ucnv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace pl {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first byte or character it cannot convert; null when the name
// is not known.
Converter openConverter(const QByteArray& name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

QByteArray canonicalName(const Converter& converter)
{
    UErrorCode status = U_ZERO_ERROR;
    return QByteArray(ucnv_getName(converter.get(), &status));
}

bool toUnicode(const Converter& converter, const QByteArray& bytes, QString& out)
{
    if (bytes.size() > INT32_MAX / 4)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t needed =
        ucnv_toUChars(converter.get(), nullptr, 0, bytes.constData(), int32_t(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    status = U_ZERO_ERROR;
    out.resize(needed);
    ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()), needed, bytes.constData(),
                  int32_t(bytes.size()), &status);
    return U_SUCCESS(status);
}

// The bytes in UTF-8, converted at once without a UTF-16 copy between.
bool toUtf8(const Converter& converter, QByteArrayView bytes, QByteArray& out)
{
    if (!converter || bytes.size() > INT32_MAX / 4)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t needed =
        ucnv_toAlgorithmic(UCNV_UTF8, converter.get(), nullptr, 0, bytes.data(), int32_t(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    status = U_ZERO_ERROR;
    out.resize(needed);
    ucnv_toAlgorithmic(UCNV_UTF8, converter.get(), out.data(), needed, bytes.data(), int32_t(bytes.size()), &status);
    return U_SUCCESS(status);
}

bool fromUnicode(const Converter& converter, const QString& text, QByteArray& out)
{
    if (text.size() > INT32_MAX / 4)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const auto* units = reinterpret_cast<const UChar*>(text.constData());
    const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, units, int32_t(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    status = U_ZERO_ERROR;
    out.resize(needed);
    ucnv_fromUChars(converter.get(), out.data(), needed, units, int32_t(text.size()), &status);
    return U_SUCCESS(status);
}

const char* formName(XmlForm form)
{
    switch (form) {
    case XmlForm::Utf16LE:
        return "UTF-16LE";
    case XmlForm::Utf16BE:
        return "UTF-16BE";
    case XmlForm::Utf32LE:
        return "UTF-32LE";
    case XmlForm::Utf32BE:
        return "UTF-32BE";
    case XmlForm::Ascii:
        break;
    }
    return "UTF-8";
}

QByteArray byteOrderMark(XmlForm form)
{
    switch (form) {
    case XmlForm::Utf16LE:
        return QByteArray("\xFF\xFE", 2);
    case XmlForm::Utf16BE:
        return QByteArray("\xFE\xFF", 2);
    case XmlForm::Utf32LE:
        return QByteArray("\xFF\xFE\0\0", 4);
    case XmlForm::Utf32BE:
        return QByteArray("\0\0\xFE\xFF", 4);
    case XmlForm::Ascii:
        break;
    }
    return QByteArray("\xEF\xBB\xBF", 3);
}

bool isUtf16(const QByteArray& canonical)
{
    return canonical.startsWith("UTF-16");
}

bool isUtf32(const QByteArray& canonical)
{
    return canonical.startsWith("UTF-32");
}

// The UTF-16 or UTF-32 form a declared name stands for, given the form the bytes came in; the
// name without byte order ("UTF-16") leaves it to the byte order mark.
bool wideFormOf(const QByteArray& canonical, XmlForm loaded, XmlForm& form)
{
    const bool utf16 = isUtf16(canonical);
    if (!utf16 && !isUtf32(canonical))
        return false;
    const bool loadedUtf16 = loaded == XmlForm::Utf16LE || loaded == XmlForm::Utf16BE;
    const bool loadedUtf32 = loaded == XmlForm::Utf32LE || loaded == XmlForm::Utf32BE;
    if (canonical.endsWith("LE"))
        form = utf16 ? XmlForm::Utf16LE : XmlForm::Utf32LE;
    else if (canonical.endsWith("BE"))
        form = utf16 ? XmlForm::Utf16BE : XmlForm::Utf32BE;
    else if ((utf16 && loadedUtf16) || (!utf16 && loadedUtf32))
        form = loaded;
    else
        form = utf16 ? XmlForm::Utf16LE : XmlForm::Utf32LE;
    return true;
}

// No name, or UTF-8's own: known without asking ICU, which maps its tables in at the first use.
bool namesUtf8(const QByteArray& declared)
{
    return declared.isEmpty() || declared.compare("UTF-8", Qt::CaseInsensitive) == 0;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool validVersion(const QByteArray& value)
{
    return value.size() > 2 && value.startsWith("1.") && std::all_of(value.cbegin() + 2, value.cend(), isAsciiDigit);
}

bool validEncodingName(const QByteArray& value)
{
    return !value.isEmpty() && isAsciiLetter(value.front()) && std::all_of(value.cbegin(), value.cend(), [](char c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '_' || c == '-';
    });
}

} // namespace

bool readXmlDeclaration(QByteArrayView text, bool* present, QByteArray* encoding)
{
    if (present)
        *present = false;
    if (encoding)
        encoding->clear();
    // "<?xml-stylesheet ...?>" and the like are processing instructions, not a declaration.
    if (!text.startsWith("<?xml") || (text.size() > 5 && !isSpace(text[5]) && text[5] != '?'))
        return true;
    if (present)
        *present = true;
    qsizetype i = 5;
    const auto spaces = [&] {
        const qsizetype start = i;
        while (i < text.size() && isSpace(text[i]))
            ++i;
        return i > start;
    };
    const auto at = [&](const char* word) { return text.sliced(i).startsWith(word); };
    // name Eq quoted-value, the value checked by valid.
    const auto pseudoAttribute = [&](const char* name, bool (*valid)(const QByteArray&), QByteArray* value) {
        if (!at(name))
            return false;
        i += qsizetype(qstrlen(name));
        spaces();
        if (i >= text.size() || text[i] != '=')
            return false;
        ++i;
        spaces();
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return false;
        // Only the declaration is looked at, however long the text after it.
        const char quote = text[i];
        qsizetype close = i + 1;
        while (close < text.size() && text[close] != quote && text[close] != '>')
            ++close;
        if (close >= text.size() || text[close] != quote)
            return false;
        const QByteArray found = text.sliced(i + 1, close - i - 1).toByteArray();
        i = close + 1;
        if (value)
            *value = found;
        return valid(found);
    };

    if (!spaces() || !pseudoAttribute("version", validVersion, nullptr))
        return false;
    bool spaced = spaces();
    if (spaced && at("encoding")) {
        if (!pseudoAttribute("encoding", validEncodingName, encoding))
            return false;
        spaced = spaces();
    }
    if (spaced && at("standalone")) {
        const auto yesNo = [](const QByteArray& v) { return v == "yes" || v == "no"; };
        if (!pseudoAttribute("standalone", yesNo, nullptr))
            return false;
        spaces();
    }
    return text.sliced(i).startsWith("?>");
}

qsizetype xmlCharactersUpTo(QByteArrayView utf8)
{
    const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = begin + utf8.size();
    const auto* p = begin;
    const auto stop = [&] { return p - begin; };
    while (p < end) {
        // Sixteen characters at a time while they are ASCII and none is a control character but
        // a line break or a tab; then straight to the first that is not.
#if defined(__SSE2__)
        const __m128i blank = _mm_set1_epi8(0x20);
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Signed: a byte of 0x80 and above is below the blank too.
            const __m128i below = _mm_cmplt_epi8(chunk, blank);
            const __m128i spacing = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t'))),
                _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')));
            const int flagged = _mm_movemask_epi8(_mm_andnot_si128(spacing, below));
            if (flagged) {
                p += __builtin_ctz(unsigned(flagged));
                break;
            }
            p += 16;
        }
#endif
        if (p == end)
            break;
        const unsigned lead = *p;
        if (lead < 0x80) {
            if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
                return stop();
            ++p;
            continue;
        }
        if (lead < 0xE0) {
            if (lead < 0xC2 || end - p < 2 || (p[1] & 0xC0) != 0x80)
                return stop();
            p += 2;
            continue;
        }
        if (lead < 0xF0) {
            if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
                return stop();
            const char32_t code = (lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            // Too long a form, a surrogate, or one of the two XML leaves out.
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF) || code >= 0xFFFE)
                return stop();
            p += 3;
            continue;
        }
        if (lead > 0xF4 || end - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
            return stop();
        const char32_t code = (lead & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        if (code < 0x10000 || code > 0x10FFFF)
            return stop();
        p += 4;
    }
    return stop();
}

bool xmlCharacters(QByteArrayView utf8)
{
    return xmlCharactersUpTo(utf8) == utf8.size();
}

bool decodeXml(QByteArray bytes, XmlText& out, bool checkedUtf8)
{
    struct Mark {
        QByteArrayView bytes;
        XmlForm form;
        bool bom;
    };
    // Byte order marks first, then the first characters "<?" or "<" of a file without one.
    static const Mark marks[] = {
        {QByteArrayView("\0\0\xFE\xFF", 4), XmlForm::Utf32BE, true},
        {QByteArrayView("\xFF\xFE\0\0", 4), XmlForm::Utf32LE, true},
        {QByteArrayView("\xEF\xBB\xBF", 3), XmlForm::Ascii, true},
        {QByteArrayView("\xFE\xFF", 2), XmlForm::Utf16BE, true},
        {QByteArrayView("\xFF\xFE", 2), XmlForm::Utf16LE, true},
        {QByteArrayView("\0\0\0<", 4), XmlForm::Utf32BE, false},
        {QByteArrayView("<\0\0\0", 4), XmlForm::Utf32LE, false},
        {QByteArrayView("\0<\0?", 4), XmlForm::Utf16BE, false},
        {QByteArrayView("<\0?\0", 4), XmlForm::Utf16LE, false},
    };
    out = XmlText();
    for (const Mark& mark : marks) {
        if (QByteArrayView(bytes).startsWith(mark.bytes)) {
            out.form = mark.form;
            out.bom = mark.bom;
            break;
        }
    }
    const QByteArrayView body = QByteArrayView(bytes).sliced(out.bom ? byteOrderMark(out.form).size() : 0);

    if (out.form != XmlForm::Ascii) {
        if (!toUtf8(openConverter(formName(out.form)), body, out.utf8) || !xmlCharacters(out.utf8))
            return false;
        QByteArray declared;
        if (!readXmlDeclaration(out.utf8, &out.declaration, &declared))
            return false;
        if (declared.isEmpty())
            return true;
        const Converter converter = openConverter(declared);
        XmlForm named;
        return converter && wideFormOf(canonicalName(converter), out.form, named) && named == out.form;
    }

    QByteArray declared;
    if (!readXmlDeclaration(body, &out.declaration, &declared))
        return false;
    const bool utf8 = namesUtf8(declared);
    const Converter converter = utf8 ? nullptr : openConverter(declared);
    if (!utf8 && !converter)
        return false;
    if (utf8 || canonicalName(converter) == "UTF-8") {
        // Bytes that are not UTF-8 would read as U+FFFD, and every field written back so. The
        // bytes are the text: no copy is made.
        if (!checkedUtf8 && !xmlCharacters(body))
            return false;
        out.start = bytes.size() - body.size();
        out.utf8 = std::move(bytes);
        out.asGiven = true;
        return true;
    }
    // A UTF-8 byte order mark before another encoding's name contradicts it.
    if (out.bom)
        return false;
    if (!toUtf8(converter, body, out.utf8) || !xmlCharacters(out.utf8))
        return false;
    // An encoding that does not keep ASCII as it is (UTF-16 named in a file of single bytes)
    // cannot have given the declaration that names it.
    const qsizetype end = body.indexOf("?>") + 2;
    return QByteArrayView(out.utf8).first(std::min(end, out.utf8.size())) == body.first(end);
}

bool encodeXml(const QByteArray& utf8, const QByteArray& declared, XmlForm loaded, bool bom, QByteArray& out)
{
    out.clear();
    const bool markInFront = bom && loaded == XmlForm::Ascii;
    const QByteArrayView text = QByteArrayView(utf8).sliced(markInFront ? 3 : 0);
    if (namesUtf8(declared) && loaded == XmlForm::Ascii) {
        out = utf8;
        return true;
    }
    XmlForm wide = loaded;
    if (!declared.isEmpty()) {
        const Converter converter = openConverter(declared);
        if (!converter)
            return false;
        const QByteArray canonical = canonicalName(converter);
        if (canonical == "UTF-8") {
            out = utf8;
            return true;
        }
        if (!wideFormOf(canonical, loaded, wide)) {
            // Kept only where the bytes read back as the same text, the declaration as it is.
            const QString unicode = QString::fromUtf8(text);
            const qsizetype end = text.indexOf("?>") + 2;
            QString back;
            return fromUnicode(converter, unicode, out)
                && QByteArrayView(out).first(std::min(end, out.size())) == text.first(end)
                && toUnicode(converter, out, back) && back == unicode;
        }
        // A wide form it was not loaded in gets its byte order mark, which the XML reader needs.
        if (wide != loaded)
            bom = true;
    }
    if (!fromUnicode(openConverter(formName(wide)), QString::fromUtf8(text), out))
        return false;
    if (bom)
        out.prepend(byteOrderMark(wide));
    return true;
}

} // namespace pl
