#pragma once

class QLineEdit;

// Small editing behaviours of plain text fields.

// Letters typed (or pasted) into the field are turned to lower / upper case.
void CampoMinusculas(QLineEdit* edit);
void CampoMaiusculas(QLineEdit* edit);
// Masks the field with the character U+25CF.
void CampoSenha(QLineEdit* edit);
