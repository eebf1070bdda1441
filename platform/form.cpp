#include "form.h"

#include "doevents.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QIcon>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace pl {

namespace {

struct Registry {
    QHash<QString, Forms::Factory> factories;
    QHash<QString, QPointer<Form>> instances;
    QList<QPointer<Form>> loaded;
    QPointer<QMdiArea> mdiArea;
    QPointer<Form> activeChild;
    bool modalLoops = true;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// True when the window is (or holds) a loaded window of the program.
bool isFormWindow(QWidget* window)
{
    if (!window)
        return false;
    for (const QPointer<Form>& f : registry().loaded)
        if (f && f->frame() && f->frame()->window() == window)
            return true;
    return false;
}

Form* formOfSubWindow(QMdiSubWindow* sub)
{
    for (const QPointer<Form>& f : registry().loaded)
        if (f && f->frame() == sub)
            return f;
    return nullptr;
}

// The icon of a child window's title bar: the program's. Where it has none (a test without the main
// window), each frame left to itself would ask the style for a new one, and painting an icon the
// first time keeps a scaled copy of it in the program-wide pixmap cache: one icon made once serves
// every frame.
QIcon frameIcon(QWidget* frame)
{
    if (!QApplication::windowIcon().isNull())
        return QApplication::windowIcon();
    static const QIcon fallback = frame->style()->standardIcon(QStyle::SP_TitleBarMenuButton, nullptr, frame);
    return fallback;
}

} // namespace

Form::Form(const QString& name, Kind kind)
    : m_name(name)
    , m_kind(kind)
{
}

Form::~Form()
{
    delete frame();
}

QWidget* Form::frame() const
{
    return m_sub ? static_cast<QWidget*>(m_sub) : m_widget;
}

void Form::Load()
{
    if (m_widget)
        return;
    m_widget = createControls();
    m_widget->installEventFilter(this);
    m_positioned = false;
    registry().loaded.append(this);
    Form_Load();
}

void Form::attachFrame()
{
    if (m_kind == Kind::MdiChild && !m_sub) {
        QMdiArea* area = registry().mdiArea;
        Qt::WindowFlags flags = m_borderless ? Qt::FramelessWindowHint : Qt::WindowFlags();
        m_sub = area->addSubWindow(m_widget, flags);
        m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!m_sub->testAttribute(Qt::WA_SetWindowIcon))
            m_sub->setWindowIcon(frameIcon(m_sub));
        m_sub->installEventFilter(this);
        if (m_positioned)
            m_sub->move(insideWorkArea(m_placed));
    } else if (m_kind == Kind::Dialog && m_widget->parentWidget() != Forms::mainWindow()) {
        // Owned by the main window: it stays above it and goes with it. A dialog's frame: the
        // buttons a top-level window was made with (minimise, maximise) go.
        const Qt::WindowFlags kept = m_widget->windowFlags()
            & ~(Qt::WindowType_Mask | Qt::WindowMinMaxButtonsHint | Qt::WindowFullscreenButtonHint);
        m_widget->setParent(Forms::mainWindow(), kept | Qt::Dialog);
    }
}

void Form::Show()
{
    Load();
    QPointer<Form> self(this);
    attachFrame();
    frame()->show();
    // Showing may activate the window, whose Form_Activate may yield and see it closed.
    if (!self || !m_widget)
        return;
    if (m_kind == Kind::MdiChild) {
        m_widget->show();
        ZOrder();
    } else {
        frame()->raise();
        frame()->activateWindow();
        if (self && !m_topLevelActive)
            activate();
    }
}

void Form::ShowModal()
{
    Load();
    QPointer<Form> self(this);
    attachFrame();
    m_widget->setWindowModality(Qt::ApplicationModal);
    m_widget->show();
    m_widget->activateWindow();
    if (!m_topLevelActive)
        activate();
    if (!self || !m_widget || !registry().modalLoops)
        return;
    QEventLoop loop;
    connect(this, &Form::unloaded, &loop, &QEventLoop::quit);
    QPointer<QWidget> shown(m_widget);
    // Hiding a modal window ends its modal showing as well.
    struct HideWatch : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                loop->quit();
            return false;
        }
    } watch;
    watch.loop = &loop;
    m_widget->installEventFilter(&watch);
    loop.exec();
    if (shown)
        shown->removeEventFilter(&watch);
}

void Form::Hide()
{
    if (!m_widget)
        Load();
    frame()->hide();
    m_topLevelActive = false;
    if (registry().activeChild == this)
        registry().activeChild = nullptr;
}

bool Form::Visible() const
{
    return m_widget && !frame()->isHidden();
}

void Form::ZOrder()
{
    if (!m_widget)
        return;
    if (m_kind == Kind::MdiChild && m_sub) {
        QPointer<Form> self(this);
        m_sub->raise();
        if (QMdiArea* area = registry().mdiArea)
            area->setActiveSubWindow(m_sub);
        if (self && m_widget && registry().activeChild != this) {
            registry().activeChild = this;
            activate();
        }
    } else {
        frame()->raise();
        frame()->activateWindow();
    }
}

void Form::activate()
{
    if (m_activating)
        return;
    m_activating = true;
    m_topLevelActive = m_kind != Kind::MdiChild;
    QPointer<Form> self(this);
    Form_Activate();
    if (self)
        m_activating = false;
}

void Form::Unload()
{
    if (!m_widget || m_unloading)
        return;
    m_unloading = true;
    QPointer<Form> self(this);
    if (m_kind == Kind::MdiParent) {
        // The main window takes every other window with it, each running its own unload. Each
        // unload takes its window out of the list, so walk a copy.
        const QList<QPointer<Form>> others = registry().loaded;
        for (const QPointer<Form>& other : others) {
            if (other && other != this)
                other->Unload();
        }
    }
    if (!self)
        return;
    Form_Unload();
    if (!self)
        return;

    Registry& r = registry();
    r.loaded.removeAll(QPointer<Form>(this));
    if (r.activeChild == this)
        r.activeChild = nullptr;

    // Controls die with the window: no timer ticks and no signal of theirs is handled after this.
    QWidget* top = frame();
    for (QTimer* timer : top->findChildren<QTimer*>())
        timer->stop();
    for (QObject* child : top->findChildren<QObject*>())
        child->blockSignals(true);
    top->removeEventFilter(this);
    m_widget->removeEventFilter(this);
    top->hide();
    top->deleteLater();
    m_widget = nullptr;
    m_sub = nullptr;
    m_topLevelActive = false;
    controlsDestroyed();
    m_unloading = false;
    emit unloaded();
    if (self && m_discardOnUnload)
        Forms::discard(this);
}

QString Form::Caption() const
{
    return m_widget ? m_widget->windowTitle() : QString();
}

void Form::setCaption(const QString& caption)
{
    Load();
    m_widget->setWindowTitle(caption);
}

QPoint Form::pos() const
{
    return m_widget ? frame()->pos() : QPoint();
}

QSize Form::size() const
{
    return m_widget ? frame()->size() : QSize();
}

void Form::move(const QPoint& pos)
{
    Load();
    m_placed = pos;
    m_positioned = true;
    frame()->move(insideWorkArea(pos));
}

void Form::fitToContents()
{
    if (!m_widget)
        return;
    if (QLayout* layout = m_widget->layout())
        layout->activate();
    frame()->adjustSize();
    frame()->move(insideWorkArea(frame()->pos()));
}

QPoint Form::insideWorkArea(QPoint pos) const
{
    // A child window that would stand partly outside the main window's work area is moved just far
    // enough to be inside it; one larger than the area keeps its top left corner in view.
    QMdiArea* area = registry().mdiArea;
    if (m_kind != Kind::MdiChild || !m_sub || !area || !area->isVisible())
        return pos;
    const QSize room = area->viewport()->size();
    const QSize size = m_sub->size();
    pos.setX(qMax(0, qMin(pos.x(), room.width() - size.width())));
    pos.setY(qMax(0, qMin(pos.y(), room.height() - size.height())));
    return pos;
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != frame())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        // The close box unloads the window, as the window's own Close does.
        event->ignore();
        Unload();
        return true;
    case QEvent::WindowActivate:
        if (m_kind != Kind::MdiChild && !m_topLevelActive)
            activate();
        break;
    case QEvent::WindowDeactivate:
        // Only another window of the program ends the activation: a message box or another
        // application does not, so their closing runs no Form_Activate.
        if (m_kind != Kind::MdiChild && !m_activating && isFormWindow(QApplication::activeWindow()))
            m_topLevelActive = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

YieldGuard& YieldGuard::yield()
{
    DoEvents();
    return *this;
}

void Forms::registerForm(const QString& name, Factory factory)
{
    registry().factories.insert(name, std::move(factory));
}

bool Forms::isRegistered(const QString& name)
{
    return registry().factories.contains(name);
}

Form* Forms::instance(const QString& name)
{
    Registry& r = registry();
    QPointer<Form>& slot = r.instances[name];
    if (!slot) {
        const auto factory = r.factories.constFind(name);
        if (factory == r.factories.constEnd())
            return nullptr;
        slot = (*factory)();
    }
    return slot;
}

Form* Forms::find(const QString& name)
{
    return registry().instances.value(name);
}

QList<Form*> Forms::loaded()
{
    QList<Form*> result;
    for (const QPointer<Form>& f : registry().loaded)
        if (f)
            result.append(f);
    return result;
}

void Forms::setMdiArea(QMdiArea* area)
{
    Registry& r = registry();
    r.mdiArea = area;
    if (!area)
        return;
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* sub) {
        Registry& reg = registry();
        Form* form = sub ? formOfSubWindow(sub) : nullptr;
        if (form && reg.activeChild != form && form->Visible()) {
            reg.activeChild = form;
            form->activate();
        }
    });
}

QMdiArea* Forms::mdiArea()
{
    return registry().mdiArea;
}

QWidget* Forms::mainWindow()
{
    QMdiArea* area = registry().mdiArea;
    return area ? area->window() : nullptr;
}

Form* Forms::activeChild()
{
    Form* form = registry().activeChild;
    return form && form->Visible() ? form : nullptr;
}

void Forms::setModalLoops(bool enabled)
{
    registry().modalLoops = enabled;
}

bool Forms::modalLoops()
{
    return registry().modalLoops;
}

void Forms::discard(Form* form)
{
    Registry& r = registry();
    for (auto it = r.instances.begin(); it != r.instances.end(); ++it) {
        if (it.value() == form) {
            r.instances.erase(it);
            break;
        }
    }
    form->deleteLater();
}

void Forms::reset()
{
    Registry& r = registry();
    const QList<Form*> all = loaded();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        (*it)->Unload();
    const auto instances = r.instances;
    r.instances.clear();
    r.loaded.clear();
    r.activeChild = nullptr;
    for (const QPointer<Form>& f : instances)
        delete f.data();
    r.mdiArea = nullptr;
}

QTimer* timerControl(QWidget* window, const QString& name, int interval)
{
    auto* timer = new QTimer(window);
    timer->setObjectName(name);
    timer->setInterval(interval);
    return timer;
}

} // namespace pl
