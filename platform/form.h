#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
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

    // Position and size in twips.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void Move(double left, double top);
    void setLeft(double left);
    void setTop(double top);
    // Takes the size of its layout again after controls were shown or hidden, staying inside the
    // main window's work area.
    void fitToContents();

signals:
    void unloaded();

protected:
    // Builds the window's controls from its .ui layout and connects their handlers.
    virtual QWidget* CreateControls() = 0;
    // Called once the controls are gone: drop every pointer into them.
    virtual void ControlsDestroyed() = 0;
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Unload() {}

    // The start window alone: unloading also discards the instance.
    void setDiscardOnUnload(bool discard) { m_discardOnUnload = discard; }
    // A child window without title bar and close box.
    void setBorderless(bool borderless) { m_borderless = borderless; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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
    double m_left = 0;
    double m_top = 0;
    bool m_positioned = false;
};

// The program's collection of windows.
class Forms {
public:
    using Factory = std::function<Form*()>;

    static void registerForm(const QString& name, Factory factory);
    // The window's one instance, created on first use; nullptr for a name nothing registered.
    static Form* instance(const QString& name);
    template <class T>
    static T& get(const QString& name)
    {
        if (!isRegistered(name))
            registerForm(name, [] { return new T; });
        return *static_cast<T*>(instance(name));
    }
    static bool isRegistered(const QString& name);
    // The instance when there is one, without creating it.
    static Form* find(const QString& name);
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

} // namespace pl
