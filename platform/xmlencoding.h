#pragma once

#include <QByteArray>

namespace pl {

// How the bytes of an XML file carry their characters: UTF-8 or another encoding that keeps
// ASCII as it is (the declaration tells which), or UTF-16 or UTF-32 in either byte order.
enum class XmlForm { Ascii, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct XmlText {
    QByteArray utf8;
    XmlForm form = XmlForm::Ascii;
    bool bom = false;
};

// The XML declaration at the start of the text, if any: false when it is not well-formed.
// encoding receives the name it declares ("" when it names none).
bool readXmlDeclaration(const QByteArray& text, bool* present = nullptr, QByteArray* encoding = nullptr);

// Turns the bytes of a file into UTF-8 by their byte order mark and the encoding their
// declaration names. False for a malformed declaration, an encoding that is unknown or that
// contradicts the byte order mark, and bytes that are not text in that encoding (UTF-8 where
// none is named).
bool decodeXml(const QByteArray& bytes, XmlText& out);

// The UTF-8 text of a document in the encoding its declaration names (declared, "" for none),
// laid out as it was loaded (form, byte order mark). False when the encoding is unknown or a
// character of the text cannot be written in it.
bool encodeXml(const QByteArray& utf8, const QByteArray& declared, XmlForm loaded, bool bom, QByteArray& out);

} // namespace pl
