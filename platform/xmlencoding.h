#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

namespace pl {

// How the bytes of an XML file carry their characters: UTF-8 or another encoding that keeps
// ASCII as it is (the declaration tells which), or UTF-16 or UTF-32 in either byte order.
enum class XmlForm { Ascii, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct XmlText {
    // The text in UTF-8, from start on: a UTF-8 file's bytes are taken as they are, their byte
    // order mark left in front of the text.
    QByteArray utf8;
    qsizetype start = 0;
    XmlForm form = XmlForm::Ascii;
    bool bom = false;
    // Whether the text begins with an XML declaration.
    bool declaration = false;
    // Whether utf8 holds the bytes as they were given, not transcoded.
    bool asGiven = false;
};

// The XML declaration at the start of the text, if any: false when it is not well-formed.
// encoding receives the name it declares ("" when it names none).
bool readXmlDeclaration(QByteArrayView text, bool* present = nullptr, QByteArray* encoding = nullptr);

// Whether the bytes are UTF-8 that holds only characters XML 1.0 allows: no control character
// but tab, line feed and carriage return, no U+FFFE or U+FFFF.
bool xmlCharacters(QByteArrayView utf8);
// How many bytes from the start pass that test: up to the first character that does not, or that
// the bytes cut short (the rest of it may follow in the next bytes read).
qsizetype xmlCharactersUpTo(QByteArrayView utf8);

// Turns the bytes of a file into UTF-8 by their byte order mark and the encoding their
// declaration names; UTF-8 is taken as it is. False for a malformed declaration, an encoding
// that is unknown or that contradicts the byte order mark, bytes that are not text in that
// encoding (UTF-8 where none is named), and characters XML does not allow. checkedUtf8: the
// bytes passed xmlCharacters already.
bool decodeXml(QByteArray bytes, XmlText& out, bool checkedUtf8 = false);

// Writes the UTF-8 text of a document, given in pieces, in the encoding its declaration names
// (declared, "" for none), laid out as the document was loaded (form, byte order mark), and hands
// the bytes to `out` in pieces as they are made: memory stays the same whatever the text's size.
// The text given carries no byte order mark: the encoder writes the one the document was loaded
// with, and the one a UTF-16 or UTF-32 form needs that it was not loaded in. What `out` raises
// goes through to the caller of write or finish.
class XmlEncoder {
public:
    using Output = std::function<void(const char* data, qint64 size)>;
    XmlEncoder(const QByteArray& declared, XmlForm loaded, bool bom, Output out);
    ~XmlEncoder();
    XmlEncoder(const XmlEncoder&) = delete;
    XmlEncoder& operator=(const XmlEncoder&) = delete;

    // False when the encoding is not known here: nothing can be written in it.
    bool isValid() const;
    // False when a character of the text cannot be written in the encoding and read back as the
    // same character, or when the encoding would not write the declaration as it is: the text
    // cannot be written so, and what went out is no document. Nothing more is taken then.
    bool write(QByteArrayView utf8);
    // The end of the text; false as write.
    bool finish();

private:
    bool convert(QByteArrayView utf8, bool last);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pl
