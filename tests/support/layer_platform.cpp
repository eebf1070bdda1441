#include "layer.h"

#include <QCoreApplication>

void prepareLayer()
{
    QCoreApplication::setApplicationName(QStringLiteral("PelmorTests"));
}

void resetLayerSeams()
{
}

void resetLayer()
{
}
