#pragma once

class QLabel;
class QLineEdit;
class QString;
class QWidget;

// Small editing behaviours of plain text fields.

// Letters typed (or pasted) into the field are turned to lower / upper case.
void CampoMinusculas(QLineEdit* edit);
void CampoMaiusculas(QLineEdit* edit);
// Masks the field with the character U+25CF.
void CampoSenha(QLineEdit* edit);

namespace ui {
// A field's caption: Alt + its underlined letter moves to the field. With
// spaceAbove, a little air separates it from the line of fields above.
QLabel* buddyLabel(const QString& text, QWidget* field, QWidget* parent, bool spaceAbove = false);
} // namespace ui
