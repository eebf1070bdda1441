#include "xmldom.h"

#include "fileaccess.h"
#include "runtimeerror.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

#include <algorithm>

namespace pl {

struct DOMState {
    pugi::xml_document doc;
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

void collectText(pugi::xml_node node, QByteArray& out)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out.append(child.value());
        else if (child.type() == pugi::node_element)
            collectText(child, out);
    }
}

// pugixml accepts several root elements and text beside the root; neither is well-formed XML.
bool wellFormedTopLevel(const QByteArray& data)
{
    pugi::xml_document fragment;
    if (fragment.load_buffer(data.constData(), size_t(data.size()), kParseFlags | pugi::parse_fragment).status
        != pugi::status_ok)
        return false;
    int elements = 0;
    for (pugi::xml_node child : fragment.children()) {
        if (child.type() == pugi::node_element)
            ++elements;
        else if (child.type() == pugi::node_cdata)
            return false;
        else if (child.type() == pugi::node_pcdata && !QByteArray(child.value()).trimmed().isEmpty())
            return false;
    }
    return elements == 1;
}

pugi::xml_encoding saveEncoding(const pugi::xml_document& doc)
{
    const pugi::xml_node first = doc.first_child();
    if (first.type() != pugi::node_declaration)
        return pugi::encoding_utf8;
    const QByteArray encoding = QByteArray(first.attribute("encoding").value()).toLower();
    if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "latin-1")
        return pugi::encoding_latin1;
    return pugi::encoding_utf8;
}

struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), qsizetype(size)); }
};

QByteArray serialise(const DOMState& state, pugi::xml_encoding encoding)
{
    ByteWriter writer;
    if (state.bom && encoding == pugi::encoding_utf8)
        writer.bytes.append("\xEF\xBB\xBF");
    // Text between the top-level nodes is not kept by the parser: one line each.
    for (pugi::xml_node child : state.doc.children()) {
        child.print(writer, "", pugi::format_raw, encoding);
        writer.bytes.append('\n');
    }
    return writer.bytes;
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

QString DOMNode::text() const
{
    if (isNothing())
        raise(errObjectNotSet);
    if (d->pendingCData)
        return d->data;
    if (d->node.type() == pugi::node_pcdata || d->node.type() == pugi::node_cdata)
        return fromUtf8(d->node.value());
    QByteArray out;
    collectText(d->node, out);
    return QString::fromUtf8(out);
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
    while (pugi::xml_node child = node.first_child())
        node.remove_child(child);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_state->doc.reset();
        return false;
    }
    return loadBytes(file.readAll());
}

bool DOMDocument::loadXML(const QString& xml)
{
    return loadBytes(xml.toUtf8());
}

bool DOMDocument::loadBytes(const QByteArray& data)
{
    DOMState& state = *m_state;
    state.doc.reset();
    state.bom = data.startsWith("\xEF\xBB\xBF");
    // Only a clean parse counts: on an error pugixml leaves the part it read in the tree.
    const pugi::xml_parse_result result = state.doc.load_buffer(data.constData(), size_t(data.size()), kParseFlags);
    if (result.status != pugi::status_ok || !state.doc.document_element() || !wellFormedTopLevel(data)) {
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
    return serialise(*m_state, pugi::encoding_utf8);
}

void DOMDocument::save(const QString& path) const
{
    // A document without root would replace a stored document by nothing.
    if (!m_state->doc.document_element())
        raise(errObjectNotSet);
    pugi::xml_encoding encoding = saveEncoding(m_state->doc);
    if (encoding == pugi::encoding_latin1) {
        // Latin-1 has no room for other letters (they would be written as "?"): such a document
        // is written in UTF-8 and its declaration says so.
        const QString text = QString::fromUtf8(serialise(*m_state, pugi::encoding_utf8));
        if (std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() > 0xFF; })) {
            m_state->doc.first_child().attribute("encoding").set_value("UTF-8");
            encoding = pugi::encoding_utf8;
        }
    }
    const QByteArray bytes = serialise(*m_state, encoding);

    // A read-only file stays as it is, whoever runs the program.
    const QFileInfo info(path);
    if (info.exists() && info.isFile() && !(QFile::permissions(path) & QFileDevice::WriteOwner))
        raise(errPermissionDenied);

    saveFile(path, bytes);
}

} // namespace pl
