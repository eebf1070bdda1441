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

namespace {

// Two converters joined through UTF-16, for a text given in pieces: a character cut between two
// pieces waits in the first converter for its rest.
class Pipe {
public:
    Pipe(Converter source, Converter target)
        : m_source(std::move(source))
        , m_target(std::move(target))
        , m_out(new char[kOutSize])
    {
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool isValid() const { return m_source && m_target; }

    // Converts the bytes and hands what comes out to `take`; with `flush` the text ends there, and
    // what the converters held back comes out too. False when a converter meets what it cannot
    // convert, or `take` returns false.
    bool run(QByteArrayView in, bool flush, const std::function<bool(QByteArrayView)>& take)
    {
        const char* source = in.isEmpty() ? "" : in.data();
        const char* const sourceLimit = source + in.size();
        for (;;) {
            char* target = m_out.get();
            UErrorCode status = U_ZERO_ERROR;
            ucnv_convertEx(m_target.get(), m_source.get(), &target, m_out.get() + kOutSize, &source, sourceLimit,
                           m_pivot, &m_pivotSource, &m_pivotTarget, m_pivot + kPivotSize, m_reset, flush, &status);
            m_reset = false;
            if (target != m_out.get() && !take(QByteArrayView(m_out.get(), target - m_out.get())))
                return false;
            if (status != U_BUFFER_OVERFLOW_ERROR)
                return U_SUCCESS(status);
        }
    }

private:
    static constexpr int kPivotSize = 4096;
    static constexpr int kOutSize = 64 * 1024;
    Converter m_source;
    Converter m_target;
    std::unique_ptr<char[]> m_out;
    UChar m_pivot[kPivotSize];
    UChar* m_pivotSource = m_pivot;
    UChar* m_pivotTarget = m_pivot;
    bool m_reset = true;
};

// The declaration is short and comes first: the end of it is looked for this far.
constexpr qsizetype kDeclarationLimit = 64 * 1024;

} // namespace

struct XmlEncoder::Impl {
    enum class Kind { Unknown, Utf8, Wide, Other };
    Kind kind = Kind::Unknown;
    Output out;
    QByteArray mark;
    bool started = false;
    bool failed = false;
    std::unique_ptr<Pipe> forward;
    // Other encodings: what is written is read back, and kept only where it reads as the text
    // given, the declaration as it is.
    std::unique_ptr<Pipe> back;
    QByteArray unread; // the text given and not read back yet
    qsizetype read = 0;
    QByteArray head; // the text up to the end of the declaration
    qsizetype headEnd = -1;
    QByteArray headOut; // what was written of it, held until it is compared
    bool headChecked = false;

    void start()
    {
        if (started)
            return;
        started = true;
        if (!mark.isEmpty())
            out(mark.constData(), mark.size());
    }

    void noteHead(QByteArrayView text)
    {
        if (headEnd >= 0)
            return;
        const qsizetype from = std::max<qsizetype>(0, head.size() - 1);
        head.append(text.first(std::min(text.size(), kDeclarationLimit + 2)));
        const qsizetype end = head.indexOf("?>", from);
        if (end >= 0)
            headEnd = end + 2;
        else if (head.size() > kDeclarationLimit)
            headEnd = 1;
        if (headEnd >= 0)
            head.truncate(headEnd);
    }

    // Compares the written head once it is long enough, or at the end of the text (last).
    bool checkHead(bool last)
    {
        if (headChecked)
            return true;
        const qsizetype end = headEnd >= 0 ? headEnd : 1;
        if (!last && (headEnd < 0 || headOut.size() < end))
            return true;
        if (QByteArrayView(headOut).first(std::min(end, headOut.size())) != QByteArrayView(head).first(end))
            return false;
        headChecked = true;
        out(headOut.constData(), headOut.size());
        headOut = QByteArray();
        return true;
    }

    bool readBack(QByteArrayView again)
    {
        if (again.size() > unread.size() - read || QByteArrayView(unread).sliced(read, again.size()) != again)
            return false;
        read += again.size();
        return true;
    }

    bool written(QByteArrayView bytes)
    {
        if (!back->run(bytes, false, [this](QByteArrayView again) { return readBack(again); }))
            return false;
        if (headChecked) {
            out(bytes.data(), bytes.size());
            return true;
        }
        headOut.append(bytes);
        return checkHead(false);
    }

    bool writeOther(QByteArrayView text, bool last)
    {
        noteHead(text);
        unread.append(text);
        const auto take = [this](QByteArrayView bytes) { return written(bytes); };
        if (!forward->run(text, last, take)
            || (last && !back->run({}, true, [this](QByteArrayView again) { return readBack(again); })))
            return false;
        unread.remove(0, read);
        read = 0;
        return (!last || unread.isEmpty()) && checkHead(last);
    }
};

XmlEncoder::XmlEncoder(const QByteArray& declared, XmlForm loaded, bool bom, Output out)
    : d(std::make_unique<Impl>())
{
    d->out = std::move(out);
    XmlForm wide = loaded;
    bool utf8 = namesUtf8(declared) && loaded == XmlForm::Ascii;
    if (!utf8 && !declared.isEmpty()) {
        Converter converter = openConverter(declared);
        if (!converter)
            return;
        const QByteArray canonical = canonicalName(converter);
        if (canonical == "UTF-8") {
            utf8 = true;
        } else if (!wideFormOf(canonical, loaded, wide)) {
            d->kind = Impl::Kind::Other;
            d->forward = std::make_unique<Pipe>(openConverter("UTF-8"), std::move(converter));
            d->back = std::make_unique<Pipe>(openConverter(declared), openConverter("UTF-8"));
            if (!d->forward->isValid() || !d->back->isValid())
                d->kind = Impl::Kind::Unknown;
            return;
        } else if (wide != loaded) {
            // A wide form it was not loaded in gets its byte order mark, which the XML reader needs.
            bom = true;
        }
    }
    if (utf8) {
        d->kind = Impl::Kind::Utf8;
        if (bom && loaded == XmlForm::Ascii)
            d->mark = byteOrderMark(XmlForm::Ascii);
        return;
    }
    d->forward = std::make_unique<Pipe>(openConverter("UTF-8"), openConverter(formName(wide)));
    d->kind = d->forward->isValid() ? Impl::Kind::Wide : Impl::Kind::Unknown;
    if (bom)
        d->mark = byteOrderMark(wide);
}

XmlEncoder::~XmlEncoder() = default;

bool XmlEncoder::isValid() const
{
    return d->kind != Impl::Kind::Unknown;
}

// Converts the next piece, or what a converter still holds when last is set.
bool XmlEncoder::convert(QByteArrayView utf8, bool last)
{
    Impl& s = *d;
    if (s.failed || s.kind == Impl::Kind::Unknown)
        return false;
    s.start();
    switch (s.kind) {
    case Impl::Kind::Utf8:
        s.out(utf8.data(), utf8.size());
        break;
    case Impl::Kind::Wide:
        s.failed = !s.forward->run(utf8, last, [&s](QByteArrayView bytes) {
            s.out(bytes.data(), bytes.size());
            return true;
        });
        break;
    case Impl::Kind::Other:
        s.failed = !s.writeOther(utf8, last);
        break;
    case Impl::Kind::Unknown:
        break;
    }
    return !s.failed;
}

bool XmlEncoder::write(QByteArrayView utf8)
{
    return convert(utf8, false);
}

bool XmlEncoder::finish()
{
    const bool done = convert({}, true);
    // Nothing more is taken.
    d->failed = true;
    return done;
}

} // namespace pl
