#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QWidget;

namespace pl {

// A window of the program: one instance per class, reached by name and created on first use.
// The instance holds the window's fields; its controls exist only while it is loaded. Unloading
// destroys the controls, and the next showing loads fresh ones and runs Form_Load again.
class Form : public QObject {
    Q_OBJECT

public:
    enum class Kind { MdiParent, MdiChild, Dialog };

    Form(const QString& name, Kind kind);
    ~Form() override;

    const QString& Name() const { return m_name; }
    Kind kind() const { return m_kind; }

    bool IsLoaded() const { return m_widget != nullptr; }
    void Load();
    // Modeless: the main window itself, or a child window inside the main window.
    void Show();
    // Modal, owned by the main window; returns once the window is unloaded or hidden.
    void ShowModal();
    void Hide();
    void Unload();
    bool Visible() const;
    // Brings the window to the front of its siblings (z-order 0) and activates it.
    void ZOrder();

    // The controls' top widget, or nullptr while the window is not loaded.
    QWidget* widget() const { return m_widget; }
    // What the member sees as the window: the MDI frame of a child, else the widget itself.
    QWidget* frame() const;

    QString Caption() const;
    void setCaption(const QString& caption);

    // Where the window stands, in its parent (a child window: in the main window's work area), and
    // its size, frame included, in pixels; a window not loaded has neither.
    QPoint pos() const;
    QSize size() const;
    // Loads the window and moves it there; a child window stays inside the work area.
    void move(const QPoint& pos);
    // Takes the size of its layout again after controls were shown or hidden, staying inside the
    // main window's work area.
    void fitToContents();

signals:
    void unloaded();

protected:
    // Builds the window's controls from its .ui layout and connects their handlers.
    virtual QWidget* createControls() = 0;
    // Called once the controls are gone: drop every pointer into them.
    virtual void controlsDestroyed() { }
    virtual void Form_Load() { }
    virtual void Form_Activate() { }
    virtual void Form_Unload() { }

    // The start window alone: unloading also discards the instance.
    void setDiscardOnUnload(bool discard) { m_discardOnUnload = discard; }
    // A child window without title bar and close box.
    void setBorderless(bool borderless) { m_borderless = borderless; }

private:
    // Watches the frame only: closing, activation. Controls bind their events in controlevents.h.
    bool eventFilter(QObject* watched, QEvent* event) override;

    friend class Forms;
    void activate();
    void attachFrame();
    QPoint insideWorkArea(QPoint pos) const;

    QString m_name;
    Kind m_kind;
    QWidget* m_widget = nullptr;
    QMdiSubWindow* m_sub = nullptr;
    bool m_unloading = false;
    bool m_activating = false;
    bool m_topLevelActive = false;
    bool m_discardOnUnload = false;
    bool m_borderless = false;
    // Where the window was moved while loaded: a child's frame, made when it is first shown, goes there.
    QPoint m_placed;
    bool m_positioned = false;
};

// A window's name is its class's name.
template <class T>
QString formName()
{
    return QString::fromLatin1(T::staticMetaObject.className());
}

// The program's collection of windows.
class Forms {
public:
    using Factory = std::function<Form*()>;

    // Puts a window, or a test's stand-in, under the name.
    static void registerForm(const QString& name, Factory factory);
    static bool isRegistered(const QString& name);
    // Makes the window class known under its name, unless a stand-in holds that name already.
    template <class T>
    static void add()
    {
        if (!isRegistered(formName<T>()))
            registerForm(formName<T>(), [] { return new T; });
    }

    // The window's one instance, created on first use; nullptr for a name nothing registered.
    static Form* instance(const QString& name);
    // The instance under the class's name: the window itself, or the stand-in a test put there.
    template <class T>
    static Form* instance()
    {
        add<T>();
        return instance(formName<T>());
    }
    // The window itself, where no stand-in can be.
    template <class T>
    static T& get()
    {
        T* form = qobject_cast<T*>(instance<T>());
        if (!form)
            qFatal("%s is a stand-in here", T::staticMetaObject.className());
        return *form;
    }

    // The instance when there is one, without creating it.
    static Form* find(const QString& name);
    template <class T>
    static Form* find()
    {
        return find(formName<T>());
    }
    // Loaded windows in the order they were loaded.
    static QList<Form*> loaded();

    static void setMdiArea(QMdiArea* area);
    static QMdiArea* mdiArea();
    // The main window's widget: the owner of modal windows.
    static QWidget* mainWindow();
    // The child window that was activated last and is still shown, or nullptr.
    static Form* activeChild();

    // Tests turn modal loops off: a modal window is shown and the call returns at once.
    static void setModalLoops(bool enabled);
    static bool modalLoops();

    // Unloads and deletes every window (end of the program, or between tests).
    static void reset();

private:
    friend class Form;
    static void discard(Form* form);
};

// A window whose controls come from its Designer layout. Self is the window's class, Layout the
// class generated from its .ui file, Base pl::Form or a skeleton several windows share. The layout
// object lives as long as the controls. Self's constructor is defined where the layout's header is
// included.
template <class Self, class Layout, class Base = Form>
class UiForm : public Base {
public:
    static Self& instance() { return Forms::get<Self>(); }

protected:
    // arg: Base's argument after the name (the window's kind, or what the skeleton asks for); never
    // another window, as windows are not copied. The layout is made and deleted through functions
    // set here, where the layout class is complete, not in every file that includes the window.
    template <class Arg, std::enable_if_t<!std::is_base_of_v<Form, std::decay_t<Arg>>, int> = 0>
    explicit UiForm(Arg&& arg)
        : Base(formName<Self>(), std::forward<Arg>(arg))
        , ui(nullptr, [](Layout* layout) { delete layout; })
        , m_build(&build)
    {
    }

    // What the window adds to the layout's controls: lists, pictures, timers, handlers.
    virtual void controlsCreated(QWidget* top) { Q_UNUSED(top) }
    void controlsDestroyed() override
    {
        ui.reset();
        Base::controlsDestroyed();
    }

    using LayoutPtr = std::unique_ptr<Layout, void (*)(Layout*)>;
    LayoutPtr ui;

private:
    QWidget* createControls() final
    {
        QWidget* top = m_build(ui);
        controlsCreated(top);
        return top;
    }

    // The top widget is of the type the layout was drawn on (a main window, or a plain widget).
    template <class L, class Top>
    static Top* topOf(void (L::*)(Top*));
    static QWidget* build(LayoutPtr& layout)
    {
        auto* top = new std::remove_pointer_t<decltype(topOf(&Layout::setupUi))>;
        layout.reset(new Layout);
        layout->setupUi(top);
        return top;
    }

    QWidget* (*m_build)(LayoutPtr&);
};

// A timer control of a window's controls, named as the window's code names it (tests find it by
// that name); its interval in milliseconds. It is not started.
QTimer* timerControl(QWidget* window, const QString& name, int interval);

// Holds a window across a yield (DoEvents), in which an event may unload the window or delete it.
class YieldGuard {
public:
    explicit YieldGuard(Form& form)
        : m_holder(&form)
        , m_form(&form)
    {
    }
    // holder: the object whose code yields, when that is not the window but a part of its controls.
    YieldGuard(QObject& holder, Form* form)
        : m_holder(&holder)
        , m_form(form)
    {
    }

    // Lets pending events run; then there() and loaded() tell what they left.
    YieldGuard& yield();
    // The holder (the window itself, unless another was given) is still there.
    bool there() const { return !m_holder.isNull(); }
    // ... and the window is still there and loaded.
    bool loaded() const { return m_holder && m_form && m_form->IsLoaded(); }

private:
    QPointer<QObject> m_holder;
    QPointer<Form> m_form;
};

} // namespace pl
