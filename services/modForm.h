#pragma once

class QLineEdit;

namespace pl {
class Form;
}

// Centres the window on the screen, 500 twips above the centre.
void CenterForm(pl::Form& frm);

// Selects the box's first 100 characters (its whole text when shorter).
void selectFirst100(QLineEdit* box);
