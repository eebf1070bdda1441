#pragma once

#include "platform/form.h"

#include <QString>

class PageBrowser;
class QPushButton;
class QWidget;

// What the feedback and social-accounts windows share: a page of the service for the signed-in
// member, requested again on every activation, and Close.
class PageWindow : public pl::Form {
    Q_OBJECT

public:
    // The browser, or nullptr while the window is not loaded or when the page module is missing.
    PageBrowser* wbSocialNetwork() const { return m_browser; }

    void Form_Load() override;
    void Form_Activate() override;
    void Close_Click();

protected:
    // script: the page's script and key, such as "feedback.php?memid=".
    PageWindow(const QString& name, const QString& script);

    // Puts the browser (or, without the page module, a plain message) into its place.
    void attachControls(QWidget* browserPlace, QPushButton* close);
    void controlsDestroyed() override;

private:
    QString m_script;
    PageBrowser* m_browser = nullptr;
};
