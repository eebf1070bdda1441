#pragma once

// Registers every window of the shell under its name.
void RegisterShellForms();
