#pragma once

// Registers the three document editors under their names, so that the tree menu reaches them.
void RegisterEditorForms();
