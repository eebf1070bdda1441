#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

#include <gtest/gtest.h>

// Runs `answer` on the first modal window that comes up above `beneath`. A dialog that does not
// come within five seconds is a failure; whatever modal window is up then is closed, so that the
// test ends. Tests check answered(): a call that shows no dialog returns before the deadline.
class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer, QWidget* beneath = nullptr)
        : m_answer(std::move(answer))
        , m_beneath(beneath)
    {
        m_waited.start();
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &ModalAnswer::poll);
        m_poll.start();
    }

    bool answered() const { return m_answered; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != m_beneath && modal->isVisible()) {
            m_poll.stop();
            m_answered = true;
            m_answer(modal);
        } else if (m_waited.hasExpired(5000)) {
            m_poll.stop();
            ADD_FAILURE() << "no modal window came up";
            if (modal)
                modal->close();
        }
    }

    std::function<void(QWidget*)> m_answer;
    QWidget* m_beneath;
    QTimer m_poll;
    QElapsedTimer m_waited;
    bool m_answered = false;
};
