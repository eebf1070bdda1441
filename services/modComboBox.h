#pragma once

class QComboBox;

// Widens the box's drop-down list to its widest entry plus a margin of 23 pixels, never narrower
// than the box and never wider than twice the box.
void SetComboDropWidth(QComboBox* cbo);
