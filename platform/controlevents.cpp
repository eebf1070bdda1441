#include "controlevents.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace pl {

namespace {

// A child of the control: it goes with the control, and so does the binding.
class EventBinding : public QObject {
public:
    EventBinding(QObject* control, QEvent::Type type, std::function<bool(QEvent*)> handler)
        : QObject(control)
        , m_type(type)
        , m_handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != m_type || signalsBlocked())
            return false;
        // A copy: the handler may unload the window, and the control with this binding.
        const auto handler = m_handler;
        return handler(event);
    }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent*)> m_handler;
};

} // namespace

void onEvent(QObject* control, QEvent::Type type, std::function<bool(QEvent*)> handler)
{
    new EventBinding(control, type, std::move(handler));
}

void onDblClick(QObject* control, std::function<void()> handler)
{
    onEvent(control, QEvent::MouseButtonDblClick, [handler = std::move(handler)](QEvent*) {
        handler();
        return true;
    });
}

void onGotFocus(QObject* control, std::function<void()> handler)
{
    onEvent(control, QEvent::FocusIn, [control, handler = std::move(handler)](QEvent*) {
        QTimer::singleShot(0, control, [control, handler] {
            // Unloaded meanwhile: the control only waits to be deleted.
            if (!control->signalsBlocked())
                handler();
        });
        return false;
    });
}

void onMouseMove(QWidget* control, std::function<void()> handler)
{
    control->setMouseTracking(true);
    onEvent(control, QEvent::MouseMove, [handler = std::move(handler)](QEvent*) {
        handler();
        return false;
    });
}

void onEnterKey(QObject* control, std::function<void(int KeyAscii)> handler)
{
    onEvent(control, QEvent::KeyPress, [handler = std::move(handler)](QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        handler(13);
        return true;
    });
}

} // namespace pl
