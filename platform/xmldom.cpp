#include "xmldom.h"

#include "fileaccess.h"
#include "runtimeerror.h"
#include "xmlencoding.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pl {

struct DOMState {
    pugi::xml_document doc;
    // How the loaded file laid out its characters; a save lays them out alike.
    XmlForm form = XmlForm::Ascii;
    bool bom = false;
};

struct DOMNode::Impl {
    std::shared_ptr<DOMState> state;
    pugi::xml_node node;
    // A CDATA section made by createCDATASection and not appended yet: pugixml has no detached
    // nodes, so it lives here until appendChild places it.
    bool pendingCData = false;
    QString data;
};

namespace {

// Declaration, comments, processing instructions, doctype and white-space-only text are kept, so
// that a saved file carries over everything the loaded one held.
constexpr unsigned kParseFlags = pugi::parse_full | pugi::parse_ws_pcdata;

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Removes the whole content of the node leaf by leaf: pugixml frees a subtree recursively.
void removeContent(pugi::xml_node node)
{
    pugi::xml_node current = node.first_child();
    while (current) {
        if (pugi::xml_node child = current.first_child()) {
            current = child;
            continue;
        }
        pugi::xml_node parent = current.parent();
        parent.remove_child(current);
        current = parent == node ? node.first_child() : parent;
    }
}

// Whether every character reference in the raw text names a character that a save can write
// again: pugixml takes "&#0;" for the end of the text (what follows it is lost) and keeps a lone
// surrogate or a number beyond U+10FFFF as bytes that are not UTF-8. Other control characters
// are kept, as pugixml writes them back as references.
bool writableReferences(const char* text)
{
    for (const char* p = std::strstr(text, "&#"); p; p = std::strstr(p + 2, "&#")) {
        const bool hex = p[2] == 'x';
        const char* digit = p + (hex ? 3 : 2);
        unsigned long code = 0;
        int digits = 0;
        for (;; ++digit, ++digits) {
            const char c = *digit;
            int value = -1;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            if (value < 0)
                break;
            code = std::min(code * (hex ? 16 : 10) + unsigned(value), 0x110000ul);
        }
        if (digits == 0 || *digit != ';')
            continue; // no reference: the parser leaves it as text
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
    }
    return true;
}

// pugixml accepts several root elements, text beside the root and references to no character;
// none is well-formed XML.
bool wellFormed(const QByteArray& data)
{
    // Parsed again with references left as they are written.
    pugi::xml_document raw;
    const unsigned flags = (kParseFlags | pugi::parse_fragment) & ~pugi::parse_escapes;
    if (raw.load_buffer(data.constData(), size_t(data.size()), flags, pugi::encoding_utf8).status != pugi::status_ok)
        return false;
    int elements = 0;
    for (pugi::xml_node child : raw.children()) {
        if (child.type() == pugi::node_element)
            ++elements;
        else if (child.type() == pugi::node_cdata)
            return false;
        else if (child.type() == pugi::node_pcdata && !QByteArray(child.value()).trimmed().isEmpty())
            return false;
    }
    if (elements != 1)
        return false;
    struct References : pugi::xml_tree_walker {
        bool legal = true;
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() == pugi::node_pcdata)
                legal = writableReferences(node.value());
            for (pugi::xml_attribute attribute : node.attributes())
                legal = legal && writableReferences(attribute.value());
            return legal;
        }
    } references;
    raw.traverse(references);
    return references.legal;
}

// The XML declaration stands only at the very start; pugixml takes one anywhere at the top.
bool declarationFirst(const pugi::xml_document& doc, const QByteArray& data)
{
    bool present = false;
    readXmlDeclaration(data, &present);
    for (pugi::xml_node child : doc.children()) {
        if (child.type() == pugi::node_declaration && !(present && child == doc.first_child()))
            return false;
    }
    return true;
}

struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
};

QByteArray print(const DOMState& state)
{
    ByteWriter writer;
    // Text between the top-level nodes is not kept by the parser: one line each.
    for (pugi::xml_node child : state.doc.children()) {
        child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
        writer.bytes.append('\n');
    }
    return writer.bytes;
}

// Texts and CDATA sections holding a carriage return, which pugixml writes as it is: every
// reader, pugixml too, takes it for a line end.
std::vector<pugi::xml_node> textsWithReturns(pugi::xml_document& doc)
{
    struct Finder : pugi::xml_tree_walker {
        std::vector<pugi::xml_node> texts;
        bool for_each(pugi::xml_node& node) override
        {
            if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                && std::strchr(node.value(), '\r'))
                texts.push_back(node);
            return true;
        }
    } finder;
    doc.traverse(finder);
    return finder.texts;
}

// The document in UTF-8, with the byte order mark of a UTF-8 file that had one if asked.
QByteArray serialise(DOMState& state, bool withBom)
{
    QByteArray bytes = print(state);
    const std::vector<pugi::xml_node> texts = textsWithReturns(state.doc);
    if (!texts.empty()) {
        // Carriage returns go out as references (a CDATA section is cut around each), through a
        // control character that the document does not hold: pugixml writes it as a reference
        // in a text and as it is in a CDATA section.
        const auto reference = [](char c) { return QByteArray("&#") + char('0' + c / 10) + char('0' + c % 10) + ';'; };
        char marker = 0;
        for (char c = 1; c < 32 && !marker; ++c) {
            if (c != '\t' && c != '\n' && c != '\r' && !bytes.contains(c) && !bytes.contains(reference(c)))
                marker = c;
        }
        if (marker) {
            std::vector<QByteArray> values;
            for (pugi::xml_node text : texts) {
                values.emplace_back(text.value());
                text.set_value(QByteArray(values.back()).replace('\r', marker).constData());
            }
            bytes = print(state).replace(reference(marker), "&#13;").replace(marker, "]]>&#13;<![CDATA[");
            for (size_t i = 0; i < texts.size(); ++i)
                pugi::xml_node(texts[i]).set_value(values[i].constData());
        }
    }
    if (withBom && state.bom && state.form == XmlForm::Ascii)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

} // namespace

// ---- DOMNode

bool DOMNode::isNothing() const
{
    return !d || (!d->pendingCData && !d->node);
}

DOMNode DOMNode::selectSingleNode(const QString& name) const
{
    if (isNothing() || d->pendingCData)
        raise(errObjectNotSet);
    try {
        const pugi::xpath_node found = d->node.select_node(name.toUtf8().constData());
        return DOMDocument::wrap(d->state, found.node());
    } catch (const pugi::xpath_exception& e) {
        raise(5, QStringLiteral("Invalid query: ") + fromUtf8(e.what()));
    }
}

QString DOMNode::nodeName() const
{
    if (isNothing())
        raise(errObjectNotSet);
    if (d->pendingCData)
        return QStringLiteral("#cdata-section");
    return fromUtf8(d->node.name());
}

QByteArray textContent(const pugi::xml_node& node)
{
    struct Collector : pugi::xml_tree_walker {
        QByteArray out;
        bool for_each(pugi::xml_node& child) override
        {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                out.append(child.value());
            return true;
        }
    } collector;
    pugi::xml_node(node).traverse(collector);
    return collector.out;
}

QString DOMNode::text() const
{
    if (isNothing())
        raise(errObjectNotSet);
    if (d->pendingCData)
        return d->data;
    if (d->node.type() == pugi::node_pcdata || d->node.type() == pugi::node_cdata)
        return fromUtf8(d->node.value());
    return QString::fromUtf8(textContent(d->node));
}

void DOMNode::setText(const QString& text)
{
    if (isNothing())
        raise(errObjectNotSet);
    if (d->pendingCData) {
        d->data = text;
        return;
    }
    pugi::xml_node node = d->node;
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        node.set_value(text.toUtf8().constData());
        return;
    }
    removeContent(node);
    if (!text.isEmpty())
        node.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

void DOMNode::appendChild(const DOMNode& child)
{
    if (isNothing() || child.isNothing() || d->pendingCData)
        raise(errObjectNotSet);
    if (child.d->state != d->state)
        raise(5, QStringLiteral("The node belongs to another document."));
    if (!child.d->pendingCData) {
        if (!d->node.append_move(child.d->node))
            raise(5, QStringLiteral("This operation cannot be performed with a node of this type."));
        return;
    }
    pugi::xml_node section = d->node.append_child(pugi::node_cdata);
    if (!section)
        raise(5, QStringLiteral("This operation cannot be performed with a node of this type."));
    section.set_value(child.d->data.toUtf8().constData());
    child.d->node = section;
    child.d->pendingCData = false;
}

DOMNode DOMDocument::wrap(const std::shared_ptr<DOMState>& state, const pugi::xml_node& node)
{
    DOMNode result;
    if (node) {
        result.d = std::make_shared<DOMNode::Impl>();
        result.d->state = state;
        result.d->node = node;
    }
    return result;
}

// ---- DOMDocument

DOMDocument::DOMDocument()
    : m_state(std::make_shared<DOMState>())
{
}

bool DOMDocument::load(const QString& path)
{
    m_state->doc.reset();
    // A named pipe or any other file that is not regular is no document: a pipe without writer
    // would keep the reader waiting for ever.
    QFile file(path);
    if (openRegularFile(file) != OpenResult::Opened)
        return false;
    // A malformed declaration or an encoding not known here: the file is not a document.
    XmlText text;
    if (!decodeXml(file.readAll(), text))
        return false;
    return loadText(text);
}

bool DOMDocument::loadXML(const QString& xml)
{
    m_state->doc.reset();
    // The text is decoded already: whatever encoding its declaration names is left for a save.
    XmlText text;
    text.utf8 = xml.toUtf8();
    if (text.utf8.startsWith("\xEF\xBB\xBF")) {
        text.utf8.remove(0, 3);
        text.bom = true;
    }
    if (!readXmlDeclaration(text.utf8))
        return false;
    return loadText(text);
}

bool DOMDocument::loadText(const XmlText& text)
{
    DOMState& state = *m_state;
    state.doc.reset();
    state.form = text.form;
    state.bom = text.bom;
    const QByteArray& data = text.utf8;
    // Only a clean parse counts: on an error pugixml leaves the part it read in the tree.
    const pugi::xml_parse_result result =
        state.doc.load_buffer(data.constData(), size_t(data.size()), kParseFlags, pugi::encoding_utf8);
    if (result.status != pugi::status_ok || !state.doc.document_element() || !wellFormed(data)
        || !declarationFirst(state.doc, data)) {
        state.doc.reset();
        return false;
    }
    return true;
}

DOMNode DOMDocument::documentElement() const
{
    return DOMDocument::wrap(m_state, m_state->doc.document_element());
}

DOMNode DOMDocument::selectSingleNode(const QString& path) const
{
    try {
        const pugi::xpath_node found = m_state->doc.select_node(path.toUtf8().constData());
        return DOMDocument::wrap(m_state, found.node());
    } catch (const pugi::xpath_exception& e) {
        raise(5, QStringLiteral("Invalid query: ") + fromUtf8(e.what()));
    }
}

DOMNode DOMDocument::createCDATASection(const QString& data) const
{
    DOMNode section;
    section.d = std::make_shared<DOMNode::Impl>();
    section.d->state = m_state;
    section.d->pendingCData = true;
    section.d->data = data;
    return section;
}

QByteArray DOMDocument::xml() const
{
    return serialise(*m_state, true);
}

void DOMDocument::save(const QString& path) const
{
    // A document without root would replace a stored document by nothing.
    if (!m_state->doc.document_element())
        raise(errObjectNotSet);
    DOMState& state = *m_state;
    pugi::xml_node declaration = state.doc.first_child();
    if (declaration.type() != pugi::node_declaration)
        declaration = pugi::xml_node();
    QByteArray bytes;
    if (!encodeXml(serialise(state, false), declaration.attribute("encoding").value(), state.form, state.bom, bytes)) {
        // The encoding has no room for a character it was given (it would be lost), or is not
        // known here: the document is written in UTF-8 and its declaration says so.
        declaration.attribute("encoding").set_value("UTF-8");
        state.form = XmlForm::Ascii;
        state.bom = false;
        bytes = serialise(state, false);
    }

    // A read-only file stays as it is, whoever runs the program.
    const QFileInfo info(path);
    if (info.exists() && info.isFile() && !(QFile::permissions(path) & QFileDevice::WriteOwner))
        raise(errPermissionDenied);

    saveFile(path, bytes);
}

} // namespace pl
