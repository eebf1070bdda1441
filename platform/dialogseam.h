#pragma once

#include <QList>
#include <QQueue>
#include <functional>

namespace pl {

// What a test seam in place of a dialog holds: while enabled, each showing is recorded and
// passed to the callback, and answered from the queue.
template <class Shown, class Answer>
struct DialogSeam {
    bool enabled = false;
    QQueue<Answer> answers;
    QList<Shown> shown;
    std::function<void(const Shown&)> onShow;

    void clear()
    {
        answers.clear();
        shown.clear();
        onShow = nullptr;
    }
};

} // namespace pl
