#include "xmlencoding.h"

#include <QString>
#include <QStringDecoder>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdint>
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

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

bool readXmlDeclaration(const QByteArray& text, bool* present, QByteArray* encoding)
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
    // name Eq quoted-value, the value checked by valid.
    const auto pseudoAttribute = [&](const char* name, bool (*valid)(const QByteArray&), QByteArray* value) {
        if (!text.mid(i).startsWith(name))
            return false;
        i += qsizetype(qstrlen(name));
        spaces();
        if (i >= text.size() || text[i] != '=')
            return false;
        ++i;
        spaces();
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return false;
        const qsizetype close = text.indexOf(text[i], i + 1);
        if (close < 0)
            return false;
        const QByteArray found = text.mid(i + 1, close - i - 1);
        i = close + 1;
        if (value)
            *value = found;
        return valid(found);
    };

    if (!spaces() || !pseudoAttribute("version", validVersion, nullptr))
        return false;
    bool spaced = spaces();
    if (spaced && text.mid(i).startsWith("encoding")) {
        if (!pseudoAttribute("encoding", validEncodingName, encoding))
            return false;
        spaced = spaces();
    }
    if (spaced && text.mid(i).startsWith("standalone")) {
        const auto yesNo = [](const QByteArray& v) { return v == "yes" || v == "no"; };
        if (!pseudoAttribute("standalone", yesNo, nullptr))
            return false;
        spaces();
    }
    return text.mid(i, 2) == "?>";
}

bool decodeXml(const QByteArray& bytes, XmlText& out)
{
    struct Mark {
        QByteArray bytes;
        XmlForm form;
        bool bom;
    };
    // Byte order marks first, then the first characters "<?" or "<" of a file without one.
    static const Mark marks[] = {
        {QByteArray("\0\0\xFE\xFF", 4), XmlForm::Utf32BE, true},
        {QByteArray("\xFF\xFE\0\0", 4), XmlForm::Utf32LE, true},
        {QByteArray("\xEF\xBB\xBF", 3), XmlForm::Ascii, true},
        {QByteArray("\xFE\xFF", 2), XmlForm::Utf16BE, true},
        {QByteArray("\xFF\xFE", 2), XmlForm::Utf16LE, true},
        {QByteArray("\0\0\0<", 4), XmlForm::Utf32BE, false},
        {QByteArray("<\0\0\0", 4), XmlForm::Utf32LE, false},
        {QByteArray("\0<\0?", 4), XmlForm::Utf16BE, false},
        {QByteArray("<\0?\0", 4), XmlForm::Utf16LE, false},
    };
    out = XmlText();
    for (const Mark& mark : marks) {
        if (bytes.startsWith(mark.bytes)) {
            out.form = mark.form;
            out.bom = mark.bom;
            break;
        }
    }
    const QByteArray body = out.bom ? bytes.mid(byteOrderMark(out.form).size()) : bytes;

    if (out.form != XmlForm::Ascii) {
        QString text;
        if (!toUnicode(openConverter(formName(out.form)), body, text))
            return false;
        out.utf8 = text.toUtf8();
        QByteArray declared;
        if (!readXmlDeclaration(out.utf8, nullptr, &declared))
            return false;
        if (declared.isEmpty())
            return true;
        const Converter converter = openConverter(declared);
        XmlForm named;
        return converter && wideFormOf(canonicalName(converter), out.form, named) && named == out.form;
    }

    QByteArray declared;
    if (!readXmlDeclaration(body, nullptr, &declared))
        return false;
    const Converter converter = openConverter(declared.isEmpty() ? QByteArray("UTF-8") : declared);
    if (!converter)
        return false;
    if (canonicalName(converter) == "UTF-8") {
        // Bytes that are not UTF-8 would read as U+FFFD, and every field written back so.
        out.utf8 = body;
        return isUtf8(body);
    }
    // A UTF-8 byte order mark before another encoding's name contradicts it.
    if (out.bom)
        return false;
    QString text;
    if (!toUnicode(converter, body, text))
        return false;
    out.utf8 = text.toUtf8();
    // An encoding that does not keep ASCII as it is (UTF-16 named in a file of single bytes)
    // cannot have given the declaration that names it.
    const qsizetype end = body.indexOf("?>") + 2;
    return out.utf8.left(end) == body.left(end);
}

bool encodeXml(const QByteArray& utf8, const QByteArray& declared, XmlForm loaded, bool bom, QByteArray& out)
{
    out.clear();
    if (declared.isEmpty() && loaded == XmlForm::Ascii) {
        out = bom ? byteOrderMark(XmlForm::Ascii) + utf8 : utf8;
        return true;
    }
    XmlForm wide = loaded;
    if (!declared.isEmpty()) {
        const Converter converter = openConverter(declared);
        if (!converter)
            return false;
        const QByteArray canonical = canonicalName(converter);
        if (canonical == "UTF-8") {
            out = bom && loaded == XmlForm::Ascii ? byteOrderMark(XmlForm::Ascii) + utf8 : utf8;
            return true;
        }
        if (!wideFormOf(canonical, loaded, wide)) {
            // Kept only where the bytes read back as the same text, the declaration as it is.
            const QString text = QString::fromUtf8(utf8);
            const qsizetype end = utf8.indexOf("?>") + 2;
            QString back;
            return fromUnicode(converter, text, out) && out.left(end) == utf8.left(end)
                && toUnicode(converter, out, back) && back == text;
        }
        // A wide form it was not loaded in gets its byte order mark, which the XML reader needs.
        if (wide != loaded)
            bom = true;
    }
    if (!fromUnicode(openConverter(formName(wide)), QString::fromUtf8(utf8), out))
        return false;
    if (bom)
        out.prepend(byteOrderMark(wide));
    return true;
}

} // namespace pl
