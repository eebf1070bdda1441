#include "probeform.h"

#include <QLineEdit>
#include <QWidget>

ProbeForm::ProbeForm(const QString& name, Kind kind)
    : pl::Form(name, kind)
{
}

QWidget* ProbeForm::createControls()
{
    auto* w = new QWidget;
    // A box whose text shows whether the window kept its contents.
    (new QLineEdit(w))->setObjectName(QStringLiteral("Text"));
    w->resize(300, 200);
    w->setWindowTitle(Name());
    return w;
}

void registerProbe(const QString& name, pl::Form::Kind kind)
{
    pl::Forms::registerForm(name, [name, kind] { return new ProbeForm(name, kind); });
}

ProbeForm& probeFor(const QString& name, pl::Form::Kind kind)
{
    pl::Form* existing = pl::Forms::find(name);
    if (!existing)
        registerProbe(name, kind);
    auto* probe = dynamic_cast<ProbeForm*>(pl::Forms::instance(name));
    if (!probe)
        qFatal("%s is a real window here, not a probe", qPrintable(name));
    return *probe;
}
