#pragma once

#include <QList>
#include <QQueue>
#include <functional>
#include <optional>

namespace pl {

// A test seam in place of a dialog: while enabled, each showing is recorded and passed to the
// callback, and answered from the queue. One state per kind of dialog.
template <class ShownDialog, class Answer>
class DialogSeam {
public:
    using Shown = ShownDialog;

    static void enable() { state().enabled = true; }
    static void disable() { state().enabled = false; }
    static bool isEnabled() { return state().enabled; }
    // Runs while the dialog is "open", before the answer is given (to act as the member would meanwhile).
    static void setOnShow(std::function<void(const Shown&)> callback) { state().onShow = std::move(callback); }
    static const QList<Shown>& shown() { return state().shown; }
    // Forgets the showings, answers and callback; leaves the seam on or off.
    static void clear()
    {
        State& s = state();
        s.answers.clear();
        s.shown.clear();
        s.onShow = nullptr;
    }

protected:
    struct State {
        bool enabled = false;
        QQueue<Answer> answers;
        QList<Shown> shown;
        std::function<void(const Shown&)> onShow;
    };

    static State& state()
    {
        static State s;
        return s;
    }

    // Records a showing and returns the next answer queued, if any.
    static std::optional<Answer> answer(const Shown& shown)
    {
        State& s = state();
        s.shown.append(shown);
        if (s.onShow) {
            // The callback may show dialogs of its own; keep it from being re-entered.
            auto callback = std::move(s.onShow);
            callback(shown);
            if (!s.onShow)
                s.onShow = std::move(callback);
        }
        if (s.answers.isEmpty())
            return std::nullopt;
        return s.answers.dequeue();
    }
};

} // namespace pl
