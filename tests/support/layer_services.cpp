#include "layer.h"

#include "apptest.h"

#include <QCoreApplication>

void prepareLayer()
{
    QCoreApplication::setApplicationName(QStringLiteral("PelmorTests"));
}

void resetLayerSeams()
{
    resetServicesSeams();
}

void resetLayer()
{
    resetSignInState();
}
