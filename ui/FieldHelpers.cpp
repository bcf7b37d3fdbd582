/*
 * Gives line edits small behaviours: forced letter case through the bound-editor setup with only
 * the case option set, a password mask drawn by a proxy style that the field owns, and a caption
 * label tied to its field.
 */
#include "ui/FieldHelpers.h"

#include "ui/BoundEditors.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

void forcaCaixa(QLineEdit* edit, ui::CharCase caixa)
{
    ui::EditOptions o;
    o.charCase = caixa;
    ui::setupLineEdit(edit, o);
}

class MascaraSenha : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        // Only the password-character hint changes, returning U+25CF; every other hint goes to the
        // base style.
        if (hint == SH_LineEdit_PasswordCharacter) return 0x25CF;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

void CampoMinusculas(QLineEdit* edit) { forcaCaixa(edit, ui::CharCase::Lower); }
void CampoMaiusculas(QLineEdit* edit) { forcaCaixa(edit, ui::CharCase::Upper); }

void CampoSenha(QLineEdit* edit)
{
    auto* style = new MascaraSenha;
    // Parenting the style to the edit deletes it together with the field.
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

QLabel* ui::buddyLabel(const QString& text, QWidget* field, QWidget* parent, bool spaceAbove)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(field);
    if (spaceAbove) l->setContentsMargins(0, 6, 0, 0);
    return l;
}
