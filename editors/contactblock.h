#pragma once

#include "ui_contactblock.h"

#include <QWidget>

// The contact block every editor bears: the member's name, position, company, e-mail, country,
// website and contact number (and the about-us text where the kind has it), and the logo, under
// those names. Drawn once (contactblock.ui) and promoted into each editor's layout, which says
// whether the about-us text is there and whether the logo's commands work at load.
class ContactBlock : public QWidget, public Ui::ContactBlock {
    Q_OBJECT
    Q_PROPERTY(bool aboutUs READ hasAboutUs WRITE setAboutUs)
    Q_PROPERTY(bool logoEnabled READ logoEnabled WRITE setLogoEnabled)

public:
    explicit ContactBlock(QWidget* parent = nullptr);

    // Without it, the about-us text and its label are taken out for good: AboutUs is then null.
    bool hasAboutUs() const { return AboutUs != nullptr; }
    void setAboutUs(bool present);
    bool logoEnabled() const;
    void setLogoEnabled(bool enabled);
};
