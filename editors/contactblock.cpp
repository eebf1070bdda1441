#include "contactblock.h"

ContactBlock::ContactBlock(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
}

void ContactBlock::setAboutUs(bool present)
{
    if (present || !AboutUs)
        return;
    delete lblAboutUs;
    delete AboutUs;
    lblAboutUs = nullptr;
    AboutUs = nullptr;
}

bool ContactBlock::logoEnabled() const
{
    return LogoSection->isEnabled();
}

void ContactBlock::setLogoEnabled(bool enabled)
{
    LogoSection->setEnabled(enabled);
}
