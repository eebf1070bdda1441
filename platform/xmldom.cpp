#include "xmldom.h"

#include "fileaccess.h"
#include "runtimeerror.h"
#include "xmlencoding.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pl {

struct DOMState {
    // The text the tree was parsed from, in place: the tree's strings lie in it, so it outlives
    // the tree (members go in reverse order).
    QByteArray source;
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
// that a saved file carries over everything the loaded one held. Top-level text is kept to be
// looked at. References are decoded by the parser only where it decodes them as XML does: it
// takes "&nbsp;" or "&#1;" as they are.
constexpr unsigned kParseFlags =
    (pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment) & ~pugi::parse_escapes;

// Text of the document as a string: a leading U+FEFF is a character of the text, not a byte
// order mark to drop.
QString fromUtf8(QByteArrayView text)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(text);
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

// A character XML 1.0 allows: no control character but tab, line feed and carriage return, no
// lone surrogate, no U+FFFE or U+FFFF.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Text given to the document in UTF-8, without the characters XML cannot carry: a file holding
// one would not load again, neither here nor in any XML reader.
QByteArray toXmlUtf8(const QString& text)
{
    const auto unfit = [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF;
    };
    if (std::none_of(text.cbegin(), text.cend(), unfit))
        return text.toUtf8();
    QString kept = text;
    kept.removeIf(unfit);
    return kept.toUtf8();
}

void appendUtf8(char*& out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
}

// The reference whose "&" begins the bytes, when the parser decodes it as XML does: one of the
// five entities XML predefines, or a character reference to a character XML allows. Its length;
// 0 for any other, which needs the text's context to be judged; -1 when the bytes end first.
int plainReference(QByteArrayView bytes)
{
    // Longer ones (leading zeros) are judged in their context too.
    constexpr qsizetype kLongest = 16;
    const auto cut = [&](qsizetype at) { return at >= bytes.size() && bytes.size() < kLongest; };
    static const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    if (bytes.size() < 2)
        return -1;
    if (bytes[1] != '#') {
        for (const char* entity : kEntities) {
            const QByteArrayView name(entity);
            if (bytes.startsWith(name))
                return int(name.size());
            if (name.startsWith(bytes))
                return -1;
        }
        return 0;
    }
    qsizetype at = 2;
    const bool hex = at < bytes.size() && bytes[at] == 'x';
    if (hex)
        ++at;
    char32_t code = 0;
    const qsizetype first = at;
    for (; at < bytes.size() && at < kLongest; ++at) {
        const char c = bytes[at];
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            break;
        code = std::min<char32_t>(code * (hex ? 16 : 10) + char32_t(value), 0x110000);
    }
    if (cut(at))
        return -1;
    if (at == first || at >= bytes.size() || bytes[at] != ';' || !isXmlChar(code))
        return 0;
    return int(at + 1);
}

// How many bytes from the start hold only references that the parser decodes as XML does: up to
// the first "&" that needs its context, or that the bytes cut short.
qsizetype plainReferencesUpTo(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const void* found = std::memchr(bytes.data() + at, '&', size_t(bytes.size() - at));
        if (!found)
            return bytes.size();
        at = static_cast<const char*>(found) - bytes.data();
        const int length = plainReference(bytes.sliced(at));
        if (length <= 0)
            return at;
        at += length;
    }
    return at;
}

// Decodes the references of a text or an attribute value in place; a character is never longer
// than its reference. Only the five entities XML predefines and references to characters XML
// allows are kept: an entity of the document's own DTD or of none, "&" without a reference, and
// "&#1;" have no faithful place in the tree, and a save would change them.
bool decodeReferences(char* text)
{
    char* out = std::strchr(text, '&');
    if (!out)
        return true;
    const char* in = out;
    static const struct {
        const char* name;
        char c;
    } kEntities[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    while (*in) {
        if (*in != '&') {
            const char* next = std::strchr(in, '&');
            const size_t length = next ? size_t(next - in) : std::strlen(in);
            std::memmove(out, in, length);
            out += length;
            in += length;
            continue;
        }
        ++in;
        if (*in != '#') {
            bool known = false;
            for (const auto& entity : kEntities) {
                const size_t length = std::strlen(entity.name);
                if (std::strncmp(in, entity.name, length) == 0) {
                    *out++ = entity.c;
                    in += length;
                    known = true;
                    break;
                }
            }
            if (!known)
                return false;
            continue;
        }
        ++in;
        const bool hex = *in == 'x';
        if (hex)
            ++in;
        char32_t code = 0;
        int digits = 0;
        for (;; ++in, ++digits) {
            int value = -1;
            if (*in >= '0' && *in <= '9')
                value = *in - '0';
            else if (hex && *in >= 'a' && *in <= 'f')
                value = *in - 'a' + 10;
            else if (hex && *in >= 'A' && *in <= 'F')
                value = *in - 'A' + 10;
            if (value < 0)
                break;
            code = std::min<char32_t>(code * (hex ? 16 : 10) + char32_t(value), 0x110000);
        }
        if (digits == 0 || *in != ';' || !isXmlChar(code))
            return false;
        ++in;
        appendUtf8(out, code);
    }
    *out = '\0';
    return true;
}

// Decodes every reference of the tree's texts and attribute values, in document order, without
// recursion: a document may nest deeper than the stack.
bool decodeReferences(pugi::xml_document& doc, const QByteArray& source)
{
    const auto decode = [&source](auto& holder) {
        const char* value = holder.value();
        if (!std::strchr(value, '&'))
            return true;
        // The parse left the value in the source, which is ours to change.
        if (value >= source.constData() && value < source.constData() + source.size())
            return decodeReferences(const_cast<char*>(value));
        QByteArray copy(value);
        return decodeReferences(copy.data()) && holder.set_value(copy.constData());
    };
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata && !decode(node))
            return false;
        if (node.type() == pugi::node_element) {
            for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
                 attribute = attribute.next_attribute()) {
                if (!decode(attribute))
                    return false;
            }
        }
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent() == doc ? pugi::xml_node() : node.parent();
        if (node)
            node = node.next_sibling();
    }
    return true;
}

// One root element and nothing but white space, comments, processing instructions and a doctype
// beside it; the white space goes, as a save lays the top level out anew. pugixml takes several
// roots and text beside the root; neither is well-formed XML.
bool oneRoot(pugi::xml_document& doc)
{
    int elements = 0;
    for (pugi::xml_node child = doc.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        switch (child.type()) {
        case pugi::node_element:
            ++elements;
            break;
        case pugi::node_cdata:
            return false;
        case pugi::node_pcdata:
            if (std::strspn(child.value(), " \t\n\r") != std::strlen(child.value()))
                return false;
            doc.remove_child(child);
            break;
        default:
            break;
        }
        child = next;
    }
    return elements == 1;
}

// The XML declaration stands only at the very start; pugixml takes one anywhere at the top.
bool declarationFirst(const pugi::xml_document& doc, bool declared)
{
    for (pugi::xml_node child : doc.children()) {
        if (child.type() == pugi::node_declaration && !(declared && child == doc.first_child()))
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

QByteArray print(const DOMState& state, bool withBom)
{
    ByteWriter writer;
    // About the size it was loaded at: the text grows without moving.
    writer.bytes.reserve(state.source.size() + state.source.size() / 8 + 4096);
    if (withBom)
        writer.bytes.append("\xEF\xBB\xBF");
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

// The document in UTF-8, with the byte order mark of a UTF-8 file that had one.
QByteArray serialise(DOMState& state)
{
    const bool withBom = state.bom && state.form == XmlForm::Ascii;
    QByteArray bytes = print(state, withBom);
    // pugixml writes a carriage return as it is only in a text or a CDATA section.
    if (!bytes.contains('\r'))
        return bytes;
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
            bytes = print(state, withBom).replace(reference(marker), "&#13;").replace(marker, "]]>&#13;<![CDATA[");
            for (size_t i = 0; i < texts.size(); ++i)
                pugi::xml_node(texts[i]).set_value(values[i].constData());
        }
    }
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

namespace {

// The text content of a node: the text of all its descendants in document order. A leading
// U+FEFF is kept: it is a character of the text. Walked without recursion: a document may nest
// deeper than the stack.
QString textContent(const pugi::xml_node& node)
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
    return fromUtf8(collector.out);
}

} // namespace

QString DOMNode::text() const
{
    if (isNothing())
        raise(errObjectNotSet);
    if (d->pendingCData)
        return d->data;
    if (d->node.type() == pugi::node_pcdata || d->node.type() == pugi::node_cdata)
        return fromUtf8(d->node.value());
    return textContent(d->node);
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
        node.set_value(toXmlUtf8(text).constData());
        return;
    }
    removeContent(node);
    if (!text.isEmpty())
        node.append_child(pugi::node_pcdata).set_value(toXmlUtf8(text).constData());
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
    section.set_value(toXmlUtf8(child.d->data).constData());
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

namespace {

// A file read in pieces of the cache's size, each checked as soon as it is in: whether the bytes
// are UTF-8 of characters XML allows, and whether every reference is one the parser decodes as
// XML does. A UTF-8 document is parsed from these very bytes.
struct ReadFile {
    QByteArray bytes;
    bool xmlUtf8 = false;
    bool plainReferences = false;
};

ReadFile readChecked(QFile& file)
{
    constexpr qsizetype kPiece = 256 * 1024;
    ReadFile read;
    read.bytes = QByteArray(file.size(), Qt::Uninitialized);
    qsizetype size = 0;
    qsizetype characters = 0;
    qsizetype references = 0;
    while (size < read.bytes.size()) {
        const qint64 got = file.read(read.bytes.data() + size, std::min(kPiece, read.bytes.size() - size));
        if (got <= 0)
            break;
        size += qsizetype(got);
        const QByteArrayView in(read.bytes.constData(), size);
        characters += xmlCharactersUpTo(in.sliced(characters));
        references += plainReferencesUpTo(in.sliced(references));
    }
    read.bytes.truncate(size);
    read.xmlUtf8 = characters == size;
    read.plainReferences = references == size;
    return read;
}

} // namespace

bool DOMDocument::load(const QString& path)
{
    m_state->doc.reset();
    m_state->source.clear();
    // A named pipe or any other file that is not regular is no document: a pipe without writer
    // would keep the reader waiting for ever.
    QFile file(path);
    if (openRegularFile(file) != OpenResult::Opened)
        return false;
    // A malformed declaration or an encoding not known here: the file is not a document.
    ReadFile read = readChecked(file);
    XmlText text;
    if (!decodeXml(std::move(read.bytes), text, read.xmlUtf8))
        return false;
    // A text transcoded from another encoding is looked at anew.
    const bool plain = text.asGiven ? read.plainReferences : plainReferencesUpTo(text.utf8) == text.utf8.size();
    return loadText(text, plain);
}

bool DOMDocument::loadXML(const QString& xml)
{
    // The text is decoded already: whatever encoding its declaration names is left for a save.
    return loadUtf8(xml.toUtf8());
}

bool DOMDocument::loadUtf8(QByteArray xml)
{
    m_state->doc.reset();
    m_state->source.clear();
    XmlText text;
    text.utf8 = std::move(xml);
    if (text.utf8.startsWith("\xEF\xBB\xBF")) {
        text.start = 3;
        text.bom = true;
    }
    const QByteArrayView body = QByteArrayView(text.utf8).sliced(text.start);
    if (!readXmlDeclaration(body, &text.declaration) || !xmlCharacters(body))
        return false;
    return loadText(text, plainReferencesUpTo(text.utf8) == text.utf8.size());
}

bool DOMDocument::loadText(XmlText& text, bool plainReferences)
{
    DOMState& state = *m_state;
    state.doc.reset();
    state.form = text.form;
    state.bom = text.bom;
    state.source = std::move(text.utf8);
    if (state.source.isEmpty())
        return false;
    // The parse works in the text itself and keeps its strings there. It ends at the zero that
    // follows the last byte of every QByteArray, as pugixml's own load_file ends its buffer; a
    // zero inside is not XML, and refused before. The parser decodes the references itself
    // where each is one it decodes as XML does; otherwise they are judged in their context after.
    const unsigned flags = plainReferences ? kParseFlags | pugi::parse_escapes : kParseFlags;
    char* data = state.source.data();
    const pugi::xml_parse_result result =
        state.doc.load_buffer_inplace(data, size_t(state.source.size()) + 1, flags, pugi::encoding_utf8);
    // Only a clean parse counts: on an error pugixml leaves the part it read in the tree.
    if (result.status != pugi::status_ok || !oneRoot(state.doc) || !declarationFirst(state.doc, text.declaration)
        || (!plainReferences && !decodeReferences(state.doc, state.source))) {
        state.doc.reset();
        state.source.clear();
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
    return serialise(*m_state);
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
    if (!encodeXml(serialise(state), declaration.attribute("encoding").value(), state.form, state.bom, bytes)) {
        // The encoding has no room for a character it was given (it would be lost), or is not
        // known here: the document is written in UTF-8 and its declaration says so.
        declaration.attribute("encoding").set_value("UTF-8");
        state.form = XmlForm::Ascii;
        state.bom = false;
        bytes = serialise(state);
    }

    // A read-only file stays as it is, whoever runs the program.
    const QFileInfo info(path);
    if (info.exists() && info.isFile() && !(QFile::permissions(path) & QFileDevice::WriteOwner))
        raise(errPermissionDenied);

    saveFile(path, bytes);
}

} // namespace pl
