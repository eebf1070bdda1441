#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>
#include <functional>

class QDialog;
class QEventLoop;
class QWidget;

// A page of the service as the page windows show it, with what a page may ask of the program
// kept within bounds: its JavaScript dialogs block no window but wait in a box of their own, and
// a page that keeps opening them gets no more; a request for credentials is cancelled at once,
// without asking the member; requests for the location, notifications, camera or microphone are
// refused.
class ServicePage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit ServicePage(QWidget* view);
    ~ServicePage() override;

    // The view is going. A dialog still open is closed, and the page goes once the call that
    // opened it has returned; otherwise it goes with the view.
    void viewGoing();

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    // False, and no more dialogs from this page, once it asks for one while one is open or once
    // too many have come one right after another.
    bool mayOpenDialog();
    // Shows the box next to the page's window until it is answered or the view goes; then what
    // accepted reads of the box, or false when the view went.
    bool runDialog(QDialog* box, const std::function<bool(QDialog*)>& accepted);

    QPointer<QWidget> m_view;
    QPointer<QDialog> m_box;
    QEventLoop* m_loop = nullptr;
    bool m_viewGone = false;
    bool m_dialogsStopped = false;
    int m_dialogsInARow = 0;
    QElapsedTimer m_sinceDialogClosed;
};
