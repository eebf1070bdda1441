#pragma once

#include <QEvent>
#include <functional>

class QObject;
class QWidget;

namespace pl {

// The control events the original platform raised for every control and Qt delivers as events
// only, bound like signals. A binding lives as long as its control and is off once the window is
// unloaded (which blocks its controls' signals).

// The handler tells whether the event is used up.
void onEvent(QObject* control, QEvent::Type type, std::function<bool(QEvent*)> handler);

// A double-click on the control; it goes no further (not to the window behind it).
void onDblClick(QObject* control, std::function<void()> handler);
// Runs after the control's own focus handling, which may select all of a box.
void onGotFocus(QObject* control, std::function<void()> handler);
// The mouse moving over the control, buttons held or not.
void onMouseMove(QWidget* control, std::function<void()> handler);
// Enter in the control, as KeyAscii 13; the only key the program gives a meaning. Other keys
// are left to the control.
void onEnterKey(QObject* control, std::function<void(int KeyAscii)> handler);

} // namespace pl
