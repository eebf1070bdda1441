# Run by cmake --install: writes the desktop entry naming the program where it is installed.
set(program "${CMAKE_INSTALL_PREFIX}/pelmor")
# Exec holds the path quoted, with what quoting reserves escaped and "%" doubled; a desktop
# entry's string value then doubles every backslash once more.
string(REPLACE "\\" "\\\\" exec "${program}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" PELMOR_DESKTOP_EXEC "\"${exec}\"")
configure_file("${PELMOR_DESKTOP_SOURCE}/pelmor.desktop.in" "${PELMOR_DESKTOP_BUILD}/pelmor.desktop" @ONLY)
file(INSTALL "${PELMOR_DESKTOP_BUILD}/pelmor.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
