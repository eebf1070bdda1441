#pragma once

#include "ui_commandstrip.h"

#include <QFrame>

// The header strip every editor bears: the heading and the commands New, Open, Save, Upload and
// Close, under those names. Drawn once (commandstrip.ui) and promoted into each editor's layout,
// which sets the heading and whether the captions carry access keys.
class CommandStrip : public QFrame, public Ui::CommandStrip {
    Q_OBJECT
    Q_PROPERTY(QString heading READ heading WRITE setHeading)
    Q_PROPERTY(bool accessKeys READ accessKeys WRITE setAccessKeys)

public:
    explicit CommandStrip(QWidget* parent = nullptr);

    QString heading() const;
    void setHeading(const QString& text);
    // "&New", "&Open"...: each caption's first letter is its access key.
    bool accessKeys() const;
    void setAccessKeys(bool on);
};
