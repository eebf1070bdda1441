#pragma once

#include "platform/form.h"

// A window that records what happens to it, standing in for one a test does not need whole.
class ProbeForm : public pl::Form {
public:
    explicit ProbeForm(const QString& name, Kind kind = Kind::MdiChild);

    int loads = 0;
    int activations = 0;
    int unloads = 0;

protected:
    QWidget* createControls() override;
    void controlsDestroyed() override { }
    void Form_Load() override { ++loads; }
    void Form_Activate() override { ++activations; }
    void Form_Unload() override { ++unloads; }
};

// Puts a probe in place of the window of that name in this test program; creates no instance.
void registerProbe(const QString& name, pl::Form::Kind kind = pl::Form::Kind::MdiChild);
// The probe of that name, registered and created when needed.
ProbeForm& probeFor(const QString& name, pl::Form::Kind kind = pl::Form::Kind::MdiChild);
