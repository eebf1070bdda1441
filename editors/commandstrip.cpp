#include "commandstrip.h"

CommandStrip::CommandStrip(QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
}

QString CommandStrip::heading() const
{
    return Label8->text();
}

void CommandStrip::setHeading(const QString& text)
{
    Label8->setText(text);
}

bool CommandStrip::accessKeys() const
{
    return New->text().startsWith(QLatin1Char('&'));
}

void CommandStrip::setAccessKeys(bool on)
{
    for (QPushButton* command : {New, Open, Save, Upload, Close}) {
        QString caption = command->text();
        if (caption.startsWith(QLatin1Char('&')))
            caption.remove(0, 1);
        command->setText(on ? QLatin1Char('&') + caption : caption);
    }
}
