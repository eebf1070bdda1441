#pragma once

namespace pl {
class Form;
}

// Centres the window on the screen, 500 twips above the centre.
void CenterForm(pl::Form& frm);
