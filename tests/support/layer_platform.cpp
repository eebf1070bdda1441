#include "layer.h"

#include <QCoreApplication>

void PrepareLayer()
{
    QCoreApplication::setApplicationName(QStringLiteral("PelmorTests"));
}

void ResetLayerSeams()
{
}

void ResetLayer()
{
}
