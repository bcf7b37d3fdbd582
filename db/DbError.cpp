/*
 * Turns a DbError's code and server text into what the clerk reads. userText asks sentence for a
 * Portuguese sentence chosen by the code. For refused values, column pulls the column name out of
 * the server's message so the sentence can name the field. When sentence returns nothing (code 0
 * or TextTooLong), the message is shown alone. Otherwise the server's own text follows as a
 * detail.
 */
#include "db/DbError.h"

#include <QRegularExpression>

namespace db {

namespace {

// The column a server message names ("... for column 'lote' at row 1",
// "... for column `base`.`tabela`.`lote` at row 1", "Column 'nome' cannot be null").
QString column(const QString& message)
{
    // Static, so the pattern is compiled once. Any run of quoted qualifiers ending in a dot is
    // skipped, so for "column `base`.`tabela`.`lote`" group 1 captures lote. Opening and closing
    // quotes may be of either kind.
    static const QRegularExpression re(QStringLiteral("column (?:[`'][^`']*[`']\\.)*[`']([^`']+)[`']"),
                                       QRegularExpression::CaseInsensitiveOption);
    // With no match the capture is empty, and the sentence then shows the field as ''.
    return re.match(message).captured(1);
}

QString sentence(unsigned code, const QString& message)
{
    switch (code) {
    case 1406:
        return QStringLiteral("O texto informado no campo '%1' é mais longo do que o campo aceita. Nada foi gravado.")
            .arg(column(message));
    case 1366:
        return QStringLiteral("O texto informado no campo '%1' tem caracteres que o banco de dados não aceita. "
                              "Nada foi gravado.").arg(column(message));
    case 1264:
        return QStringLiteral("O valor informado no campo '%1' está fora do intervalo aceito. Nada foi gravado.")
            .arg(column(message));
    case 1048:
        return QStringLiteral("O campo '%1' precisa ser preenchido. Nada foi gravado.").arg(column(message));
    // This first group reads as a connection that could not be made. The next group holds the same
    // codes as isConnectionLost except CommitUnknown, which has a sentence of its own.
    case 2002: case 2003: case 2005:
        return QStringLiteral("Não foi possível conectar ao servidor de banco de dados. Verifique a rede e o "
                              "endereço do servidor.");
    case 2006: case 2013: case 2055: case 1927: case 4031: case 1053:
        return QStringLiteral("A conexão com o banco de dados foi perdida (rede interrompida ou servidor sem "
                              "resposta). A operação não foi gravada; tente novamente.");
    case DbError::CommitUnknown:
        return QStringLiteral("A conexão com o banco de dados caiu durante a gravação e não foi possível "
                              "confirmar se ela foi concluída. Confira se os dados foram gravados antes de "
                              "repeti-la.");
    case 1205:
        return QStringLiteral("Os dados estão sendo gravados por outra estação e o tempo de espera se esgotou. "
                              "Nada foi gravado; tente novamente.");
    case 1213:
        return QStringLiteral("A gravação coincidiu com a de outra estação e foi desfeita. Nada foi gravado; "
                              "tente novamente.");
    case 1062:
        return QStringLiteral("Outra estação gravou ao mesmo tempo com o mesmo número. Nada foi gravado; "
                              "tente novamente.");
    case 1047:
        return QStringLiteral("O servidor de banco de dados não está pronto para gravar (fora do grupo de "
                              "servidores ou se sincronizando). Nada foi gravado; tente novamente em instantes.");
    case 1044: case 1045: case 1698:
        return QStringLiteral("Acesso negado pelo servidor de banco de dados. Verifique o usuário e a senha.");
    case 1142: case 1143: case 1227:
        return QStringLiteral("O usuário do banco de dados não tem permissão para esta operação.");
    case 1049:
        return QStringLiteral("A base de dados informada não existe no servidor.");
    case 0: case DbError::TextTooLong:
        return {};          // the program's own texts, already in Portuguese
    // Codes 2000 to 2999 not listed above get the communication-failure sentence, so 2014 lands
    // there. Every other code gets the general refusal.
    default:
        // Any other refusal still tells the clerk, in Portuguese, where it came from.
        if (code >= 2000 && code < 3000)
            return QStringLiteral("Falha na comunicação com o servidor de banco de dados.");
        return QStringLiteral("O servidor de banco de dados recusou a operação.");
    }
}

} // namespace

QString DbError::userText() const
{
    const QString s = sentence(m_code, m_message);
    // An empty sentence means the message is already Portuguese, so it is shown without the
    // "Detalhe" part.
    if (s.isEmpty()) return m_message;
    return s + QStringLiteral("\n\nDetalhe: ") + m_message;
}

} // namespace db
