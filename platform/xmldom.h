#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace pugi {
class xml_node;
}

namespace pl {

class DOMDocument;
struct DOMState;
struct XmlText;

// A node of a DOMDocument, or Nothing. Copies refer to the same node; a node keeps its document
// alive. Reading or writing through Nothing raises error 91.
class DOMNode {
public:
    DOMNode() = default;

    bool isNothing() const;

    // On an element, a bare name: its first child element of that name, or Nothing.
    DOMNode selectSingleNode(const QString& name) const;
    QString nodeName() const;
    // The character data of the content, text and CDATA sections alike, joined in order.
    QString text() const;
    // Replaces the whole content by the text; "" leaves the element without content. Characters
    // XML cannot carry (control characters but tab and line breaks, U+FFFE, U+FFFF) are left
    // out, here and in a CDATA section's data.
    void setText(const QString& text);
    // Adds the node as the last child of this element.
    void appendChild(const DOMNode& child);

private:
    friend class DOMDocument;
    struct Impl;
    std::shared_ptr<Impl> d;
};

// An XML document held in memory. Whatever a loaded file holds (declaration, comments,
// processing instructions, attributes, order, white space) is written back by save.
class DOMDocument {
public:
    DOMDocument();

    // Parses the file, read in the encoding its declaration names. A missing, empty or not
    // well-formed file, a malformed declaration and an encoding not known here leave the
    // document without a root element; nothing is raised. So does a file that the tree cannot
    // hold as it is written: an entity other than the five XML predefines (the DTD is kept but
    // never read, nor anything it names fetched), a character XML does not allow, given or
    // referred to. Returns whether it parsed.
    bool load(const QString& path);
    bool loadXML(const QString& xml);
    // As loadXML, from the text in UTF-8, which the document keeps and parses in place: no copy
    // of it is made. Bytes that are not UTF-8, or hold a character XML does not allow (a zero
    // among them), are no document.
    bool loadUtf8(QByteArray xml);

    DOMNode documentElement() const;
    // "//name": the first element of that name in document order, or Nothing.
    DOMNode selectSingleNode(const QString& path) const;
    // A CDATA section holding the data, to be appended to an element of this document.
    DOMNode createCDATASection(const QString& data) const;

    // Writes the whole document into the file in one step: either the new file is in place or
    // the old one is left whole. Raises a run-time error on failure (61 when the disk is full).
    // The file is written in the encoding the declaration names and laid out as the loaded one
    // was; where a character cannot be written in it, in UTF-8, and the declaration then says so.
    void save(const QString& path) const;
    // The document as it would be saved, in UTF-8.
    QByteArray xml() const;

private:
    friend class DOMNode;
    bool loadText(XmlText& text, bool plainReferences);
    static DOMNode wrap(const std::shared_ptr<DOMState>& state, const pugi::xml_node& node);

    std::shared_ptr<DOMState> m_state;
};

} // namespace pl
