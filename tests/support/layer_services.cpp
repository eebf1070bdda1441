#include "layer.h"

#include "apptest.h"

#include <QCoreApplication>

void PrepareLayer()
{
    QCoreApplication::setApplicationName(QStringLiteral("PelmorTests"));
}

void ResetLayerSeams()
{
    ResetServicesSeams();
}

void ResetLayer()
{
    ResetSignInState();
}
