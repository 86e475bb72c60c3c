// What screen readers (through QAccessible) see of the date picker: an
// editable combo box named by its label, whose value is the text, and whose
// description says why a text is not taken (its tooltip), or else what the
// window made the picker's accessible description (the shown month with its
// phases).  While the calendar is dropped down, it is the picker's last
// child: a popup window is no child of the application in Qt's
// accessibility tree, and the calendar in it has the focus.
#pragma once

namespace quendar {

// Installs the accessibility factory for date pickers, once per process.
void install_picker_accessibility();

}  // namespace quendar
