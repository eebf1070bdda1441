#pragma once

#include "services/documenteditor.h"

// Makes the three editors known to the program's collection of windows under their names.
void addDocumentEditors();

// The editor of a kind: the factory the program's start hands the tree menu.
DocumentEditor& documentEditor(DocumentKind kind);
