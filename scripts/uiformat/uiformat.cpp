// Writes each .ui file given as Qt Designer writes it when the form is opened and saved with no
// change, or with --check reports the files that are not so. The form is opened and saved by
// Designer's own form editor (the components Designer itself is made of, offscreen), so the output
// has Designer's layout and its content choices too: properties in Designer's order, the form's
// geometry, a size hint on each spacer, flags spelled as Designer spells them.
//
// Two sizes are kept from the file instead, where it gives them: the form's width and height and its
// menu bar's height. Designer takes those from the fonts the machine has (the form's only where its
// layout needs more room than the file gives); keeping them keeps the check the same everywhere.
//
// A form is refused, and left as it is, where Designer's save would lose or change what it means:
// a comment (Designer drops it), a class not named as its top widget (Designer renames the class),
// a property dropped, added or moved between setter and name (an unknown property or class becomes
// a dynamic one), anything Designer warns about while reading or writing it, a save that a second
// save would change again.

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/private/ui4_p.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Qt's messages while a form is read or written: Designer reports there what it could not take.
QStringList* g_warnings = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class Warnings {
public:
    Warnings() { g_warnings = &m_list; }
    ~Warnings() { g_warnings = nullptr; }
    const QStringList& list() const { return m_list; }

private:
    QStringList m_list;
};

bool holdsWhatDesignerDrops(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Reads the form as uic reads it: one <ui> element, nothing else.
std::unique_ptr<DomUI> readDom(const QByteArray& text, QString* problem)
{
    QXmlStreamReader reader(text);
    std::unique_ptr<DomUI> ui;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("ui") && !ui) {
            ui = std::make_unique<DomUI>();
            ui->read(reader);
        } else {
            reader.raiseError(QStringLiteral("unexpected element ") + reader.name().toString());
        }
    }
    if (reader.hasError() || !ui) {
        *problem = reader.hasError() ? QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString())
                                     : QStringLiteral("holds no <ui> element");
        return nullptr;
    }
    return ui;
}

// As QAbstractFormBuilder::save sets up its writer, which Designer's save goes through.
QByteArray writeDom(DomUI& ui)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeStartDocument();
    ui.write(writer);
    writer.writeEndDocument();
    return out;
}

DomProperty* geometryOf(DomWidget* widget)
{
    if (!widget)
        return nullptr;
    for (DomProperty* property : widget->elementProperty()) {
        if (property->attributeName() == QLatin1String("geometry") && property->kind() == DomProperty::Rect)
            return property;
    }
    return nullptr;
}

class DesignerSave {
public:
    DesignerSave()
        : m_core(QDesignerComponents::createFormEditor(nullptr))
    {
        // As Designer sets itself up: its plugins, its tool windows, its integration.
        QDesignerComponents::initializeResources();
        QDesignerComponents::initializePlugins(m_core);
        m_core->setWidgetBox(QDesignerComponents::createWidgetBox(m_core, nullptr));
        m_core->setPropertyEditor(QDesignerComponents::createPropertyEditor(m_core, nullptr));
        m_core->setObjectInspector(QDesignerComponents::createObjectInspector(m_core, nullptr));
        m_core->setActionEditor(QDesignerComponents::createActionEditor(m_core, nullptr));
        m_core->setIntegration(new QDesignerIntegration(m_core, m_core));
    }

    // What Designer's File > Save writes after File > Open of `text` from `path`.
    std::optional<QByteArray> save(const QString& path, const QByteArray& text, QString* problem)
    {
        // Designer shows the form in a window just as large as the form; the spacers mark their
        // size hints as set once they are laid out there.
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        QDesignerFormWindowInterface* form = m_core->formWindowManager()->createFormWindow(&host);
        layout->addWidget(form);
        form->setFileName(path);
        QByteArray saved;
        {
            Warnings warnings;
            QBuffer in;
            in.setData(text);
            in.open(QIODevice::ReadOnly);
            QString error;
            if (!form->setContents(&in, &error) || !warnings.list().isEmpty()) {
                *problem = QStringLiteral("Qt Designer cannot read it as it is: ")
                    + (error.isEmpty() ? warnings.list().join(QLatin1String("; ")) : error);
                return std::nullopt;
            }
        }
        if (QWidget* top = form->mainContainer())
            host.resize(top->size());
        host.show();
        QApplication::processEvents();
        QApplication::processEvents();
        {
            Warnings warnings;
            QString contents = form->contents();
            if (!warnings.list().isEmpty()) {
                *problem =
                    QStringLiteral("Qt Designer warns on saving it: ") + warnings.list().join(QLatin1String("; "));
                return std::nullopt;
            }
            // Designer keeps the line ends of the file's first line.
            const qsizetype lineEnd = text.indexOf('\n');
            if (lineEnd > 0 && text.at(lineEnd - 1) == '\r')
                contents.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            saved = contents.toUtf8();
        }
        host.hide();
        delete form;
        return saved;
    }

private:
    QDesignerFormEditorInterface* m_core;
};

// What uic makes of a form, by object: its class, each property and attribute and whether it is set
// through its setter; the custom widget classes the form declares, its tab order, its connections.
using Meaning = QMap<QString, QString>;

void addProperties(Meaning* meaning, const QString& owner, const QList<DomProperty*>& properties, const char* kind)
{
    for (const DomProperty* property : properties) {
        const bool setter = !property->hasAttributeStdset() || property->attributeStdset() != 0;
        meaning->insert(owner + QLatin1String(kind) + property->attributeName(),
                        setter ? QStringLiteral("set by its setter") : QStringLiteral("set by name"));
    }
}

void addLayout(Meaning* meaning, const DomLayout* layout);

void addWidget(Meaning* meaning, const DomWidget* widget)
{
    const QString name = widget->attributeName();
    meaning->insert(name, widget->attributeClass());
    addProperties(meaning, name, widget->elementProperty(), " property ");
    addProperties(meaning, name, widget->elementAttribute(), " attribute ");
    for (const DomLayout* layout : widget->elementLayout())
        addLayout(meaning, layout);
    for (const DomWidget* child : widget->elementWidget())
        addWidget(meaning, child);
    for (const DomAction* action : widget->elementAction())
        addProperties(meaning, action->attributeName(), action->elementProperty(), " property ");
}

void addLayout(Meaning* meaning, const DomLayout* layout)
{
    meaning->insert(layout->attributeName(), layout->attributeClass());
    addProperties(meaning, layout->attributeName(), layout->elementProperty(), " property ");
    addProperties(meaning, layout->attributeName(), layout->elementAttribute(), " attribute ");
    for (const DomLayoutItem* item : layout->elementItem()) {
        if (item->elementWidget())
            addWidget(meaning, item->elementWidget());
        if (item->elementLayout())
            addLayout(meaning, item->elementLayout());
        if (const DomSpacer* spacer = item->elementSpacer())
            addProperties(meaning, spacer->attributeName(), spacer->elementProperty(), " property ");
    }
}

Meaning meaningOf(DomUI& ui)
{
    Meaning meaning;
    if (ui.elementWidget())
        addWidget(&meaning, ui.elementWidget());
    if (const DomCustomWidgets* custom = ui.elementCustomWidgets()) {
        for (const DomCustomWidget* widget : custom->elementCustomWidget())
            meaning.insert(QStringLiteral("custom widget ") + widget->elementClass(), QStringLiteral("declared"));
    }
    if (const DomTabStops* tabStops = ui.elementTabStops())
        meaning.insert(QStringLiteral("tab order"), tabStops->elementTabStop().join(QLatin1Char(' ')));
    if (const DomConnections* connections = ui.elementConnections()) {
        for (const DomConnection* c : connections->elementConnection()) {
            meaning.insert(QStringLiteral("connection %1 %2 %3 %4")
                               .arg(c->elementSender(), c->elementSignal(), c->elementReceiver(), c->elementSlot()),
                           QStringLiteral("made"));
        }
    }
    return meaning;
}

// Designer's save may add what uic builds no differently or what the layout overrides: a geometry
// (the form's, its menu bar's) and a spacer's size hint; it must not drop or change anything else.
QStringList meaningChanges(const Meaning& given, const Meaning& saved)
{
    QStringList changes;
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (!saved.contains(it.key()))
            changes << it.key() + QStringLiteral(" dropped");
        else if (saved.value(it.key()) != it.value())
            changes << it.key() + QStringLiteral(" ") + saved.value(it.key());
    }
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        const bool harmless = it.key().endsWith(QLatin1String(" property geometry"))
            || it.key().endsWith(QLatin1String(" property sizeHint"));
        if (!given.contains(it.key()) && !harmless)
            changes << it.key() + QStringLiteral(" added");
    }
    return changes;
}

// The sizes Designer takes from the fonts the machine has: the form's width and height (Designer
// keeps the file's, unless the form's layout needs more room) and its menu bar's height (Designer
// writes the height the bar is laid out with).
struct FontSizes {
    std::optional<QSize> form;
    std::optional<int> menuBar;
};

DomWidget* menuBarOf(DomWidget* top)
{
    if (top) {
        for (DomWidget* child : top->elementWidget()) {
            if (child->attributeClass() == QLatin1String("QMenuBar"))
                return child;
        }
    }
    return nullptr;
}

FontSizes fontSizesOf(DomUI& ui)
{
    FontSizes sizes;
    if (const DomProperty* geometry = geometryOf(ui.elementWidget())) {
        const DomRect* rect = geometry->elementRect();
        sizes.form = QSize(rect->elementWidth(), rect->elementHeight());
    }
    if (const DomProperty* geometry = geometryOf(menuBarOf(ui.elementWidget())))
        sizes.menuBar = geometry->elementRect()->elementHeight();
    return sizes;
}

// Designer's save, with the sizes that depend on the fonts kept where the file gives them, so that
// the check gives the same answer on every machine.
std::optional<QByteArray> saveKeepingFontSizes(DesignerSave& designer, const QString& path, const QByteArray& text,
                                               const FontSizes& kept, QString* problem)
{
    std::optional<QByteArray> saved = designer.save(path, text, problem);
    if (!saved)
        return std::nullopt;
    std::unique_ptr<DomUI> ui = readDom(*saved, problem);
    if (!ui)
        return std::nullopt;
    bool changed = false;
    if (DomProperty* geometry = geometryOf(ui->elementWidget()); geometry && kept.form) {
        DomRect* rect = geometry->elementRect();
        changed = changed || rect->elementWidth() != kept.form->width() || rect->elementHeight() != kept.form->height();
        rect->setElementWidth(kept.form->width());
        rect->setElementHeight(kept.form->height());
    }
    if (DomProperty* geometry = geometryOf(menuBarOf(ui->elementWidget())); geometry && kept.menuBar) {
        changed = changed || geometry->elementRect()->elementHeight() != *kept.menuBar;
        geometry->elementRect()->setElementHeight(*kept.menuBar);
    }
    return changed ? writeDom(*ui) : saved;
}

std::optional<QByteArray> designerForm(DesignerSave& designer, const QString& path, const QByteArray& text,
                                       QString* problem)
{
    if (holdsWhatDesignerDrops(text)) {
        *problem = QStringLiteral("holds a comment, DTD, processing instruction or entity, which "
                                  "Qt Designer drops on save");
        return std::nullopt;
    }
    const std::unique_ptr<DomUI> given = readDom(text, problem);
    if (!given)
        return std::nullopt;
    DomWidget* top = given->elementWidget();
    if (!top || top->attributeName() != given->elementClass()) {
        *problem = QStringLiteral("the class %1 is not named as its top widget %2: Qt Designer's save would "
                                  "rename the class")
                       .arg(given->elementClass(), top ? top->attributeName() : QStringLiteral("(none)"));
        return std::nullopt;
    }
    const FontSizes kept = fontSizesOf(*given);

    const std::optional<QByteArray> saved = saveKeepingFontSizes(designer, path, text, kept, problem);
    if (!saved)
        return std::nullopt;
    const std::unique_ptr<DomUI> savedUi = readDom(*saved, problem);
    if (!savedUi)
        return std::nullopt;
    if (const QStringList changes = meaningChanges(meaningOf(*given), meaningOf(*savedUi)); !changes.isEmpty()) {
        *problem =
            QStringLiteral("Qt Designer's save would change what it means: ") + changes.join(QLatin1String("; "));
        return std::nullopt;
    }
    // What the form editor writes, it reads back and writes again unchanged.
    QString again;
    if (saveKeepingFontSizes(designer, path, *saved, kept, &again) != saved) {
        *problem = QStringLiteral("Qt Designer's save of it is not stable: a second save changes it again")
            + (again.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(again));
        return std::nullopt;
    }
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    bool check = false;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--check"))
            check = true;
        else
            files << arg;
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: uiformat [--check] FILE.ui...\n");
        return 2;
    }

    // No display is needed; Designer's settings of this machine's user play no part.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
        QSettings::setPath(QSettings::IniFormat, scope, settings.path());
    // What the plugins and the offscreen platform say while Designer is set up is of no concern.
    qInstallMessageHandler(collectWarnings);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    DesignerSave designer;

    int status = 0;
    for (const QString& name : std::as_const(files)) {
        const QByteArray path = name.toLocal8Bit();
        QFile in(name);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", path.constData(), qPrintable(in.errorString()));
            status = 2;
            continue;
        }
        const QByteArray text = in.readAll();
        in.close();
        QString problem;
        const std::optional<QByteArray> laidOut =
            designerForm(designer, QFileInfo(name).absoluteFilePath(), text, &problem);
        if (!laidOut) {
            std::fprintf(stderr, "%s: %s\n", path.constData(), qPrintable(problem));
            status = 2;
            continue;
        }
        if (*laidOut == text)
            continue;
        if (check) {
            std::printf("%s\n", path.constData());
            status = qMax(status, 1);
            continue;
        }
        // QSaveFile can report success for bytes that never reached a full disk: read them back.
        QSaveFile out(name);
        const bool written = out.open(QIODevice::WriteOnly) && out.write(*laidOut) == laidOut->size() && out.commit();
        if (!written || !in.open(QIODevice::ReadOnly) || in.readAll() != *laidOut) {
            std::fprintf(stderr, "%s: not written: %s\n", path.constData(),
                         written ? "the bytes read back differ" : qPrintable(out.errorString()));
            status = 2;
        }
    }
    return status;
}
